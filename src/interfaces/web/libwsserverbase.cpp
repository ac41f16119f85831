#include "interfaces/web/libwsserverbase.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>

#include "control/devicecontrol.h"
#include "control/signalrelay.h"
#include "foundation/clock.h"
#include "foundation/log.h"
#include "foundation/logdigest.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/zlog.h"
#include "interfaces/web/constants.h"
#include "interfaces/web/logmask.h"
#include "interfaces/web/weblibrarylog.h"
#include "interfaces/web/weblistener.h"
#include "interfaces/web/weborigin.h"
#include "interfaces/web/wsclientdata.h"
#include "interfaces/web/wshandle.h"

namespace {

// The library's log levels: errors, warnings and notices.
constexpr int kLibraryLogLevel = LLL_ERR | LLL_WARN | LLL_NOTICE;
constexpr char kTooBig[] = "message too big";
constexpr char kWebLoginTimedOut[] = "not logged in in time";
constexpr char kPlaceTaken[] = "place taken by a newcomer";

thread_local bool onServiceThread = false;

// What clients cause as often as they like is summed up when it comes fast.
LogDigest refusals("web connections refused");
LogDigest acceptErrors("failed accepts on the web port", ZLOG_LEVEL_ERROR);
LogDigest pagesCame("web pages connected");
LogDigest pagesLeft("web pages gone");
LogDigest strangersEnded("web pages not logged in closed");
LogDigest pagesFaulted("web pages closed for a fault");

const lws_extension kExtensions[] = {
    {"permessage-deflate", lws_extension_callback_pm_deflate,
     "permessage-deflate; client_no_context_takeover; client_max_window_bits"},
    {"deflate-frame", lws_extension_callback_pm_deflate, "deflate_frame"},
    {nullptr, nullptr, nullptr},
};

// The connection's own record, kept in the library's per-connection memory.
WsClientData* dataOf(void* user) {
    return user ? *static_cast<WsClientData**>(user) : nullptr;
}

// The library's timers run on the wall clock: the program's duration as the wall clock
// lasts it, rounded up.
lws_usec_t wallMicroseconds(Clock::Duration nominal) {
    const auto real = std::chrono::ceil<std::chrono::microseconds>(Clock::real(nominal));
    return static_cast<lws_usec_t>(std::max<long long>(real.count(), 0));
}

void closeWith(lws* wsi, lws_close_status status, const char* why, size_t length) {
    lws_close_reason(wsi, status, reinterpret_cast<unsigned char*>(const_cast<char*>(why)), length);
}

}  // namespace

LibWSServerBase& LibWSServerBase::getInstance() {
    // Never destroyed: other threads push to it until the process ends.
    static LibWSServerBase* instance = new LibWSServerBase();
    return *instance;
}

int LibWSServerBase::run_server(int port, DeviceControl& deviceControl) {
    device = &deviceControl;
    routeLibraryLog(kLibraryLogLevel);
    lwsl_notice("Built to support server operations\n");
    LOG_INFO("Running websocket in server mode");

    // One protocol without a name (pages connect without naming a subprotocol), then the end.
    const lws_protocols protocols[] = {
        {"", &LibWSServerBase::callback_echo, sizeof(WsClientData*), kWebMessageMax, 0, nullptr, 0},
        {nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    lws_context_creation_info info{};
    // The server listens itself (openListener): the library serves the connections it hands over.
    info.port = CONTEXT_PORT_NO_LISTEN_SERVER;
    info.protocols = protocols;
    info.extensions = kExtensions;
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_VALIDATE_UTF8;
    info.fd_limit_per_thread = kWebDescriptorsMax;

    onServiceThread = true;
    lws_context* created = lws_create_context(&info);
    if (!created) {
        LOG_ERROR("libwebsocket init failed: %s", strerror(errno));
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        context = created;
    }
    if (!openListener(port)) {
        {
            std::lock_guard<std::mutex> lock(clientsMutex);
            context = nullptr;
        }
        lws_context_destroy(created);
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(runMutex);
        running = true;
    }
    SignalRelay::getInstance().Route(SIGINT, [this] {
        LOG_INFO("SIGINT: the program ends");
        stop();
        // _exit skips the exit handlers, the log's flush among them.
        zlog_flush();
        _exit(0);
    });

    // The library waits for its descriptors and its timers alone (its timeout argument is
    // ignored): every text queued by another thread comes with a wake-up.
    while (!stopFlag && lws_service(created, 0) >= 0) {
    }

    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        context = nullptr;
    }
    lws_context_destroy(created);
    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        for (const WsClient& client : mWsi)
            delete client.data;
        mWsi.clear();
    }
    LOG_INFO("websocket server exited cleanly");
    {
        std::lock_guard<std::mutex> lock(runMutex);
        running = false;
    }
    runChanged.notify_all();
    return 0;
}

void LibWSServerBase::stop() {
    stopFlag = true;
    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        if (context)
            lws_cancel_service(context);
    }
    std::unique_lock<std::mutex> lock(runMutex);
    Clock::waitFor(runChanged, lock, std::chrono::milliseconds(kWebStopWaitMs),
                   [this] { return !running; });
}

bool LibWSServerBase::openListener(int port) {
    vhost = lws_get_vhost_by_name(context, "default");
    listenFd = openWebListener(port);
    if (!vhost || listenFd < 0)
        return false;
    // The library watches the socket like a file it reads: each time a connection waits, the
    // callback gets LWS_CALLBACK_RAW_RX_FILE. The library owns the descriptor from here on.
    lws_sock_file_fd_type descriptor;
    descriptor.filefd = listenFd;
    listener =
        lws_adopt_descriptor_vhost(vhost, LWS_ADOPT_RAW_FILE_DESC, descriptor, nullptr, nullptr);
    if (!listener) {
        LOG_ERROR("web port %d: the library does not take the listening socket", port);
        return false;
    }
    return true;
}

void LibWSServerBase::acceptConnections() {
    const Clock::TimePoint now = Clock::now();
    for (int taken = 0; taken < kWebAcceptsPerWake; ++taken) {
        const WebAccepted accepted = acceptWebConnection(listenFd);
        if (accepted.fd < 0) {
            if (accepted.error == 0)
                return;
            if (mustRestAfter(accepted.error)) {
                // The listener stays readable: rest instead of spinning.
                lws_rx_flow_control(listener, 0);
                lws_sul_schedule(context, 0, &acceptPause, &LibWSServerBase::resumeAccepting,
                                 wallMicroseconds(std::chrono::milliseconds(kWebAcceptPauseMs)));
            }
            if (acceptErrors.admit())
                LOG_ERROR("web port: accept error: %s", strerror(accepted.error));
            return;
        }
        if (!leavesDescriptorReserve(accepted.fd)) {
            refuse(accepted.fd, accepted.address, "too few descriptors left");
            continue;
        }
        const WebPlaces::Decision decision = places.admit(accepted.address, now);
        switch (decision.verdict) {
            case WebPlaces::Verdict::Full:
                refuse(accepted.fd, accepted.address, "every place taken");
                continue;
            case WebPlaces::Verdict::AddressFull:
                refuse(accepted.fd, accepted.address,
                       "too many pages not logged in from that address");
                continue;
            case WebPlaces::Verdict::Penalized:
                refuse(accepted.fd, accepted.address,
                       "too many pages not logged in, and that address gave one up lately");
                continue;
            case WebPlaces::Verdict::Admitted:
                break;
        }
        if (decision.displaced) {
            endStranger(static_cast<lws*>(const_cast<void*>(*decision.displaced)), kPlaceTaken);
            if (strangersEnded.admit(accepted.address))
                LOG_INFO("web page not logged in closed: a page from %s takes its place",
                         accepted.address.c_str());
        }
        // The library closes the descriptor when it cannot take it.
        lws* wsi = lws_adopt_socket_vhost(vhost, accepted.fd);
        if (!wsi) {
            if (refusals.admit(accepted.address))
                LOG_ERROR("web port: the library does not take a connection from %s",
                          accepted.address.c_str());
            continue;
        }
        places.add(wsi, accepted.address, now);
        schedulePlacesCheck(now);
    }
}

void LibWSServerBase::refuse(int fd, const std::string& address, const char* why) {
    close(fd);
    if (refusals.admit(address))
        LOG_INFO("web port: connection from %s refused: %s", address.c_str(), why);
}

void LibWSServerBase::resumeAccepting(lws_sorted_usec_list_t*) {
    LibWSServerBase& server = getInstance();
    if (server.listener)
        lws_rx_flow_control(server.listener, 1);
}

void LibWSServerBase::schedulePlacesCheck(Clock::TimePoint now) {
    std::optional<Clock::TimePoint> next = places.nextExpiry();
    // With every page logged in the check still comes round now and then: a token revoked
    // elsewhere (a logout, a password change) makes its page a stranger again.
    if (!next && places.size() > 0)
        next = now + std::chrono::seconds(kWebLoginWaitSeconds);
    if (!next) {
        lws_sul_cancel(&placesTimer);
        return;
    }
    lws_sul_schedule(context, 0, &placesTimer, &LibWSServerBase::checkPlaces,
                     wallMicroseconds(*next - now));
}

void LibWSServerBase::checkPlaces(lws_sorted_usec_list_t*) {
    LibWSServerBase& server = getInstance();
    const Clock::TimePoint now = Clock::now();
    // The pages past their handshake; their records are freed on this thread only.
    std::vector<WsClient> pages;
    {
        std::lock_guard<std::mutex> lock(server.clientsMutex);
        pages = server.mWsi;
    }
    for (const WsClient& page : pages)
        server.places.setLoggedIn(page.connection, page.data->session().hasToken(), now);
    for (const WebPlaces::Id id : server.places.expired(now)) {
        lws* wsi = static_cast<lws*>(const_cast<void*>(id));
        const std::string address = server.places.address(id);
        server.places.remove(id);
        if (strangersEnded.admit(address))
            LOG_INFO("web page not logged in within %d s: connection closed", kWebLoginWaitSeconds);
        server.endStranger(wsi, kWebLoginTimedOut);
    }
    server.schedulePlacesCheck(now);
}

void LibWSServerBase::endStranger(lws* wsi, const char* why) {
    bool established = false;
    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        for (const WsClient& client : mWsi) {
            if (client.connection != wsi)
                continue;
            // Closed from its writable callback, so that the page is told why.
            closeWith(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, why, strlen(why));
            client.data->startClosing();
            established = true;
        }
    }
    if (established)
        lws_callback_on_writable(wsi);
    else
        closeSoon(wsi);
}

void LibWSServerBase::BroadcastMessage(const std::string& text) {
    fanOut(std::make_shared<const std::string>(text));
}

void LibWSServerBase::fanOut(const Text& text) {
    std::vector<lws*> overflowed;
    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        bool queued = false;
        for (const WsClient& client : mWsi) {
            if (!client.data || !client.data->loggedIn())
                continue;
            const WsClientData::Push result = client.data->push(text);
            if (result != WsClientData::Push::Queued) {
                if (result == WsClientData::Push::Overflow && pagesFaulted.admit())
                    LOG_INFO("web page not reading: its connection is closed");
                overflowed.push_back(client.connection);
                continue;
            }
            queued = true;
            if (onServiceThread)
                lws_callback_on_writable(client.connection);
        }
        if (!onServiceThread) {
            // Asking for writable callbacks is the service thread's alone: wake it (once for
            // any number of texts queued before it looks).
            if ((queued || !overflowed.empty()) && context && !wakePending.exchange(true))
                lws_cancel_service(context);
            return;
        }
    }
    for (lws* wsi : overflowed)
        closeSoon(wsi);
}

void LibWSServerBase::closeSoon(lws* wsi) {
    lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
}

void LibWSServerBase::onWakeUp() {
    wakePending = false;
    std::vector<lws*> overflowed;
    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        for (const WsClient& client : mWsi) {
            if (client.data->overflowed())
                overflowed.push_back(client.connection);
            else if (client.data->pending())
                lws_callback_on_writable(client.connection);
        }
    }
    for (lws* wsi : overflowed)
        closeSoon(wsi);
}

bool LibWSServerBase::acceptHandshake(lws* wsi) {
    size_t open = 0;
    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        open = mWsi.size();
    }
    if (open >= kWebConnectionsMax) {
        if (refusals.admit(places.address(wsi)))
            LOG_INFO("websocket refused: %zu connections are open", open);
        return false;
    }
    // Browsers name the page's site; other clients send no Origin.
    const int length = lws_hdr_total_length(wsi, WSI_TOKEN_ORIGIN);
    if (length <= 0)
        return true;
    std::string origin(static_cast<size_t>(length) + 1, '\0');
    if (lws_hdr_copy(wsi, &origin[0], length + 1, WSI_TOKEN_ORIGIN) < 0)
        return false;
    origin.resize(static_cast<size_t>(length));
    const std::string deviceName = device->GetSystemSetting().devicename;
    if (isOwnOrigin(origin, ownHosts(deviceName)))
        return true;
    if (refusals.admit(places.address(wsi)))
        LOG_INFO("websocket refused: the origin %s is not this device", LogExcerpt(origin).c_str());
    return false;
}

void LibWSServerBase::onEstablished(lws* wsi, void* user) {
    // A small compressor for pages that compress (its context lives as long as the page):
    // about 16 KiB instead of 256 KiB each. A smaller window than the page allows is within
    // what permessage-deflate lets the sender choose.
    lws_set_extension_option(wsi, "permessage-deflate", "mem_level", "4");
    WsClientData*& slot = *static_cast<WsClientData**>(user);
    delete slot;
    slot = new WsClientData();
    if (pagesCame.admit(places.address(wsi)))
        LOG_INFO("websock coming.....");
    std::lock_guard<std::mutex> lock(clientsMutex);
    mWsi.push_back({wsi, slot});
}

void LibWSServerBase::onClosed(lws* wsi, void* user) {
    WsClientData*& slot = *static_cast<WsClientData**>(user);
    {
        std::lock_guard<std::mutex> lock(clientsMutex);
        for (auto client = mWsi.begin(); client != mWsi.end(); ++client) {
            if (client->connection == wsi) {
                mWsi.erase(client);
                break;
            }
        }
    }
    delete slot;
    slot = nullptr;
    if (pagesLeft.admit(places.address(wsi)))
        LOG_INFO("websock leave.....");
}

int LibWSServerBase::onReceive(lws* wsi, WsClientData& data, const void* in, size_t length) {
    const bool last = lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0;
    switch (data.addPiece(in, length, last)) {
        case WsClientData::Assembly::Partial:
        case WsClientData::Assembly::Ignored:
            return 0;
        case WsClientData::Assembly::TooBig:
            if (pagesFaulted.admit(places.address(wsi)))
                LOG_INFO("websocket message over %zu bytes: connection closed", kWebMessageMax);
            closeWith(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, kTooBig, sizeof kTooBig - 1);
            // While the library inflates a compressed message it does not act on the -1: the
            // page reads nothing more and is closed from its writable callback.
            lws_rx_flow_control(wsi, 0);
            lws_callback_on_writable(wsi);
            return -1;
        case WsClientData::Assembly::Complete:
            break;
    }

    places.spoke(wsi);
    WebSession session = data.session();
    WebReply reply = WSHandle::getInstance().cmdhandler(data.takeMessage(), session);
    places.setLoggedIn(wsi, session.hasToken(), Clock::now());
    if (reply.text.find("heartbeat_request") == std::string::npos)
        LOG_DEBUG("response:%s", loggedText(reply.text).c_str());

    // One request in flight per page: the next is read once a text has been written to it.
    lws_rx_flow_control(wsi, 0);
    // "{}" answers nothing.
    if (reply.text.size() == 2) {
        data.setSession(session);
        lws_rx_flow_control(wsi, 1);
        return 0;
    }
    const Text text = std::make_shared<const std::string>(std::move(reply.text));
    if (!reply.isPrivate && session.loggedIn()) {
        data.setSession(session);
        fanOut(text);
        return 0;
    }
    // A login's answer goes first: the session that lets pushes reach the page comes with it.
    if (data.answer(text, session) != WsClientData::Push::Queued) {
        if (pagesFaulted.admit(places.address(wsi)))
            LOG_INFO("web page not reading: its connection is closed");
        return -1;
    }
    lws_callback_on_writable(wsi);
    return 0;
}

int LibWSServerBase::onWriteable(lws* wsi, WsClientData* data) {
    if (!data) {
        Log::writeLog("pss is null");
        return 0;
    }
    if (data->overflowed() || data->closing())
        return -1;
    bool more = false;
    if (const Text text = data->pop(more)) {
        writeBuffer.resize(LWS_PRE + text->size());
        memcpy(writeBuffer.data() + LWS_PRE, text->data(), text->size());
        const int written =
            lws_write(wsi, writeBuffer.data() + LWS_PRE, text->size(), LWS_WRITE_TEXT);
        if (written < 0) {
            lwsl_err("ERROR %d writing to socket, hanging up\n", written);
            return 1;
        }
        if (more)
            lws_callback_on_writable(wsi);
    }
    lws_rx_flow_control(wsi, 1);
    return 0;
}

int LibWSServerBase::callback_echo(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                                   size_t length) {
    LibWSServerBase& server = getInstance();
    switch (reason) {
        case LWS_CALLBACK_RAW_RX_FILE:
            if (wsi == server.listener)
                server.acceptConnections();
            return 0;
        case LWS_CALLBACK_RAW_CLOSE_FILE:
            if (wsi == server.listener)
                server.listener = nullptr;
            return 0;
        case LWS_CALLBACK_WSI_DESTROY:
            server.places.remove(wsi);
            return 0;
        case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
            if (server.acceptHandshake(wsi))
                return 0;
            lws_return_http_status(wsi, HTTP_STATUS_FORBIDDEN, nullptr);
            return 1;
        case LWS_CALLBACK_ESTABLISHED:
            server.onEstablished(wsi, user);
            return 0;
        case LWS_CALLBACK_CLOSED:
            server.onClosed(wsi, user);
            return 0;
        case LWS_CALLBACK_RECEIVE:
            if (WsClientData* data = dataOf(user))
                return server.onReceive(wsi, *data, in, length);
            return 0;
        case LWS_CALLBACK_SERVER_WRITEABLE:
            return server.onWriteable(wsi, dataOf(user));
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            server.onWakeUp();
            return 0;
        default:
            return 0;
    }
}
