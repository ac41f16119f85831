/*
 * Answers a factory test station over TCP from one thread, with an epoll set holding the listening
 * socket and the connections it keeps. initIp has to return 0 before the thread starts, because
 * run only repeats recv_msg, which waits on that set. Each pass charges the wait to the clients'
 * idle time, closes those over the limit, then accepts connections or reads requests. process
 * picks the JSON or the code parser; both act through the hub's faces and leave a reply for it to
 * send. The client map owns the per-connection state until removeFd ends it.
 */
#include "interfaces/factory/iphandle.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <cjson/cJSON.h>

#include "foundation/logdigest.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/tools.h"
#include "interfaces/factory/constants.h"
#include "interfaces/factory/factorylink.h"

namespace {

constexpr char kFail[] = "Cmd:Fail\n";

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// What a station, or anyone who reaches the port, causes as often as it likes.
LogDigest factoryRefused("factory-test connections refused");
LogDigest idleClosed("factory-test connections closed without a request");
LogDigest jsonRequests("factory-test requests in JSON");

void setTrigger(StandbyControl& standby, const char* operation) {
    standby.SetTrigger("on");
    standby.SetTriggerMode("no");
    standby.SetTriggerOperation(operation);
}

void setAnalogTypes(InputsControl& inputs, AnalogType type) {
    for (int input = 0; input < 4; ++input)
        inputs.SetInputAnalogType(input, type, 1);
}

}  // namespace

iphandle& iphandle::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static iphandle* instance = new iphandle();
    return *instance;
}

iphandle::iphandle() : faces(FactoryLink::faces()) {
    LOG_DEBUG("____%s____start", "iphandle");
}

int iphandle::initIp() {
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0) {
        LOG_DEBUG("Socket init fail");
        return -1;
    }
    // SO_REUSEADDR lets a restarted server bind again while old connections on the port are still
    // in TIME_WAIT.
    const int on = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(kFtmPort);
    if (inet_pton(AF_INET, kFtmListenAddress, &address.sin_addr) != 1 ||
        bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        LOG_DEBUG("Socket bind fail");
        close(listenFd);
        listenFd = -1;
        return -1;
    }
    if (listen(listenFd, kFtmBacklog) != 0) {
        LOG_DEBUG("Socket listen fail");
        close(listenFd);
        listenFd = -1;
        return -1;
    }
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd < 0) {
        LOG_DEBUG("Socket init fail");
        return -1;
    }
    addFd(listenFd);
    LOG_DEBUG("Ftmtest server success start:%d", listenFd);
    return 0;
}

void iphandle::run() {
    for (;;)
        recv_msg();
}

// Registration is level-triggered, so bytes left after one read are reported again and taken as a
// further request. O_NONBLOCK keeps accept4 from hanging the thread if a pending connection
// vanishes between the event and the call.
void iphandle::addFd(int fd) {
    epoll_event event = {};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (fd != listenFd) {
        auto client = std::make_unique<Client>();
        client->fd = fd;
        clients[fd] = std::move(client);
    }
}

// Destroys the Client as well as the descriptor, so a reference to it is dead after this call. The
// descriptor leaves the epoll set before it is closed, while its number still names this
// connection.
void iphandle::removeFd(int fd) {
    epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    clients.erase(fd);
}

int iphandle::waitMs() const {
    Clock::Duration longest{};
    for (const auto& [fd, client] : clients)
        longest = std::max(longest, client->idle);
    // Without clients nothing can time out, and -1 lets epoll_wait block until a connection
    // arrives.
    if (clients.empty())
        return -1;
    const Clock::Duration left =
        std::chrono::duration_cast<Clock::Duration>(kFtmIdleTimeout) - longest;
    // Rounding up keeps the wait from ending just short of the limit: 0.4 ms left becomes 1 ms,
    // where 0 would make the loop spin. The lower bound matters because a wait of -1 would never
    // time out.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(Clock::real(left)).count();
    return static_cast<int>(std::max<decltype(ms)>(ms, 0));
}

void iphandle::closeIdle(Clock::Duration waited) {
    for (auto it = clients.begin(); it != clients.end();) {
        // The iterator moves on before removeFd can erase the entry it pointed to; the other map
        // iterators stay valid.
        Client& client = *(it++)->second;
        client.idle += waited;
        if (client.idle >= kFtmIdleTimeout) {
            if (idleClosed.admit())
                LOG_INFO("factory-test connection fd %d: no request in %d s, closed", client.fd,
                         static_cast<int>(kFtmIdleTimeout.count()));
            removeFd(client.fd);
        }
    }
}

void iphandle::recv_msg() {
    epoll_event events[kFtmEvents];
    // Read right before the wait and again right after it, so time spent in process is charged to
    // nobody.
    const Clock::TimePoint waitStart = Clock::now();
    const int count = epoll_wait(epollFd, events, kFtmEvents, waitMs());
    closeIdle(Clock::now() - waitStart);
    for (int i = 0; i < count; ++i) {
        const int fd = events[i].data.fd;
        if (events[i].events & (EPOLLERR | EPOLLHUP)) {
            LOG_DEBUG("epoll error");
            if (fd != listenFd)
                removeFd(fd);
        } else if (fd == listenFd) {
            const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                LOG_DEBUG("accept error");
            } else if (clients.size() >= static_cast<size_t>(kFtmMaxClients)) {
                if (factoryRefused.admit())
                    LOG_INFO("factory-test server holds %d connections: one refused",
                             kFtmMaxClients);
                close(client);
            } else {
                addFd(client);
            }
        } else if (events[i].events & EPOLLIN) {
            // closeIdle may have removed this client after epoll_wait had reported it.
            const auto found = clients.find(fd);
            if (found == clients.end())
                continue;
            Client& client = *found->second;
            // Clearing the buffer keeps the tail of an earlier, longer request from following a
            // shorter one, and gives the text its terminating zero as long as kFtmRequestSize
            // stays below the buffer's 5120 bytes.
            memset(client.buffer, 0, sizeof client.buffer);
            if (read(fd, client.buffer, kFtmRequestSize) <= 0) {
                LOG_DEBUG("client fd close");
                removeFd(fd);
                continue;
            }
            process(client);
        } else {
            LOG_DEBUG("unkonw epoll");
        }
    }
}

void iphandle::send(const Client& client, const std::string& text) {
    // A client that does not read loses the reply, never the server its thread.
    if (::send(client.fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
        LOG_DEBUG("factory-test reply to fd %d failed: %s", client.fd, strerror(errno));
}

void iphandle::process(Client& client) {
    LOG_DEBUG("process...");
    client.reply.clear();
    // The request is a zero-terminated text: a code ends at its first zero byte.
    const char* text = client.buffer;
    const bool whole = strchr(text, '{') && strchr(text, '}') ? processJson(client, text)
                                                              : processCode(client, text);
    // Only a whole request keeps the connection: bytes that trickle in do not.
    if (whole)
        client.idle = Clock::Duration::zero();
    // An empty reply means that nothing is left to send: handlers that must answer before they act
    // call send themselves and leave it empty.
    if (!client.reply.empty())
        send(client, client.reply);
}

// The keys are handled in the order csn, vol, mac, and each reply replaces the one before: a valid
// csn with vol 30 answers only Cmd:VolAdjusted. A refused value stops the keys after it, but what
// earlier keys wrote stays. It still counts as a whole request, since the result tells only
// whether the text parsed.
bool iphandle::processJson(Client& client, const char* text) {
    if (jsonRequests.admit())
        LOG_INFO("ftm receive is json:%s", LogExcerpt(text).c_str());
    JsonPtr json(cJSON_Parse(text), cJSON_Delete);
    if (!json)
        LOG_DEBUG("cJSON_Parse failed!!");
    // cJSON's lookups and type checks accept null, so text that does not parse falls through all
    // three keys, gets no reply and returns false.
    const cJSON* root = json.get();
    const bool whole = root != nullptr;

    const cJSON* csn = cJSON_GetObjectItemCaseSensitive(root, "csn");
    if (cJSON_IsString(csn)) {
        // Checked as the serial port's csn checks it: nothing reaches flash otherwise.
        const std::string serialNumber = csn->valuestring;
        if (!Tools::IsValidSerialNumber(serialNumber)) {
            client.reply = kFail;
            return whole;
        }
        Tools::writeSerialNumber(serialNumber);
        // Success is judged by what reads back from storage, and the device face is given that
        // value, not the requested one.
        const std::string stored = Tools::readSerialNumber();
        faces.device.UpdateSerialNumber(stored);
        client.reply = stored == serialNumber ? "Cmd:WriteSerialNumberSuccess\n" : kFail;
    }

    const cJSON* vol = cJSON_GetObjectItemCaseSensitive(root, "vol");
    // valueint drops the fraction, so 0.5 counts as 0 and is passed over without a reply, while
    // 101 is refused.
    if (cJSON_IsNumber(vol) && vol->valueint != 0) {
        if (vol->valueint < 1 || vol->valueint > 100) {
            client.reply = kFail;
            return whole;
        }
        faces.outputs.SetSystemVolume(vol->valueint);
        client.reply = "Cmd:VolAdjusted";
    }

    const cJSON* mac = cJSON_GetObjectItemCaseSensitive(root, "mac");
    if (cJSON_IsString(mac)) {
        const std::string address = mac->valuestring;
        if (!Tools::IsValidMac(address)) {
            client.reply = kFail;
            return whole;
        }
        faces.device.UpdateMacAddress(address);
        Tools::WriteMacAddress(address);
        // The factory reset ends the device's useful life: the answer goes first.
        send(client, "Cmd:WriteMacSuccess\n");
        // Emptied so that process does not send an earlier csn or vol reply after the MAC answer.
        client.reply.clear();
        faces.standby.resetDevice();
    }
    return whole;
}

bool iphandle::processCode(Client& client, const std::string& request) {
    // The size ends at the first zero byte, so FF 55 01 00 arrives as three bytes. A line end
    // after a four-byte code makes five and fails.
    if (request.size() != 3 && request.size() != 4) {
        send(client, kFail);
        return false;
    }
    // The bytes are packed with the first one highest and a missing fourth as 0: FF 55 01 becomes
    // 0xFF550100. The cast to uint8_t prevents sign extension, by which a byte of FF in a signed
    // char would set the higher bits too.
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = code << 8 | (i < request.size() ? static_cast<uint8_t>(request[i]) : 0);

    std::string& reply = client.reply;
    switch (code) {
        case 0xFF550100:
            reply = "MCUVersion:" + faces.device.GetSystemSetting().firmware_version + "\n";
            break;
        // Does nothing and answers nothing, but counts as a whole request, so it resets the idle
        // time.
        case 0xFF550101:
            break;
        case 0xFF550114:
            // Sent ahead of the switch to DHCP, which can change the address this connection runs
            // over.
            send(client, "Cmd:IP_MODE\n");
            faces.network.setNetWorkDhcpEnable();
            break;
        case 0xFF55011F:
            FactoryLink::hardware()->device_powersleep();
            reply = "Cmd:EnterLowPowerStandby\n";
            break;
        case 0xFF550120:
            faces.standby.device_poweroff();
            reply = "Cmd:EnterNetworkStandby\n";
            break;
        case 0xFF550121:
            faces.standby.device_poweron();
            reply = "Cmd:ExitNetworkStandby\n";
            break;
        case 0xFF550122:
            reply = "csn:" + faces.device.GetSystemSetting().serialnumber;
            break;
        case 0xFF550124:
            faces.standby.resetDevice();
            reply = "Cmd:AllReset\n";
            break;
        case 0xFF550125:
            reply = "Mac:" + faces.device.GetSystemSetting().macaddress + "\n";
            break;
        case 0xFF55020C:
            reply = "device_model:" + faces.device.GetSystemSetting().devicemodel;
            break;
        case 0xFF55020D:
            faces.outputs.muteoutput(1);
            reply = "Cmd:PreMute";
            break;
        case 0xFF55020E:
            faces.outputs.setAmpMute(1);
            reply = "Cmd:AmpMute";
            break;
        case 0xFF55020F:
            setTrigger(faces.standby, "network_standby");
            reply = "Cmd:SetTriggerMode-Standby";
            break;
        case 0xFF550210:
            setTrigger(faces.standby, "mute");
            reply = "Cmd:SetTriggerMode-Mute";
            break;
        case 0xFF550211:
            setAnalogTypes(faces.inputs, AnalogType::Balance);
            reply = "Cmd:Balance";
            break;
        case 0xFF550212:
            setAnalogTypes(faces.inputs, AnalogType::Unbalance);
            reply = "Cmd:Unbalance";
            break;
        case 0xFF550213:
            setAnalogTypes(faces.inputs, AnalogType::Microphone);
            reply = "Cmd:Mic";
            break;
        case 0xFF550214:
            FactoryLink::hardware()->TestStatusLeds();
            reply = "Cmd:SourceLed";
            break;
        case 0xFF550215:
            FactoryLink::hardware()->TestAllLeds();
            reply = "Cmd:PowerLed";
            break;
        case 0xFF550216:
            FactoryLink::hardware()->TestLevelBar();
            reply = "Cmd:VolLed";
            break;
        case 0xFF550217:
            FactoryLink::hardware()->SetAllLeds(0);
            reply = "Cmd:LedOff";
            break;
        default:
            // Not a request: trickled bytes read together can make four of anything.
            reply = kFail;
            return false;
    }
    return true;
}
