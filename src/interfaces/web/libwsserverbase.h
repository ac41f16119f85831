#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <libwebsockets.h>

#include "foundation/clock.h"
#include "interfaces/web/constants.h"
#include "interfaces/web/webplaces.h"

class DeviceControl;
class WsClientData;

// The websocket server of the web pages, on libwebsockets: every received request goes to
// WSHandle::cmdhandler and its answer back to the pages; BroadcastMessage is how the rest of
// the program pushes a text to them.
//
// Threads. The library is driven from the service thread alone (run_server, and every
// callback). Other threads only queue texts and wake the service thread with
// lws_cancel_service; it then asks for the writable callbacks. Locks: the client-list lock,
// then a connection's lock (WsClientData), then the hub's records lock.
//
// Who gets what. A page that has logged in or presented a valid token (its WebSession) gets
// the pushes and every such page's replies; any other page gets only its own replies; the
// login answer goes to its page alone and an empty answer "{}" to nobody. Each page's queue
// is bounded: a page that stops reading is closed, so it cannot make the daemon grow.
//
// Who gets in. The server accepts from its own listening socket (weblistener.h), which the
// library watches for it: a connection is refused at once when it would eat into the
// descriptors kept for the rest of the program, or when WebPlaces has no place for it; a
// connection that has not logged in loses its place after a while, or to a newcomer.
class LibWSServerBase {
public:
    using Text = std::shared_ptr<const std::string>;

    static LibWSServerBase& getInstance();

    // Serves the port on the calling thread until stop() (or SIGINT), checking the pages'
    // origins against the device's own names: 0 after a stop, -1 when the server cannot be
    // created.
    int run_server(int port, DeviceControl& device);
    // Queues the text on every logged-in page. Any thread.
    void BroadcastMessage(const std::string& text);
    // Ends run_server from another thread and waits (kWebStopWaitMs at most) until it has
    // closed its connections.
    void stop();

private:
    struct WsClient {
        lws* connection;
        WsClientData* data;
    };

    LibWSServerBase() = default;

    static int callback_echo(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                             size_t length);
    bool openListener(int port);
    void acceptConnections();
    void refuse(int fd, const std::string& address, const char* why);
    static void resumeAccepting(lws_sorted_usec_list_t* timer);
    bool acceptHandshake(lws* wsi);
    void onEstablished(lws* wsi, void* user);
    void onClosed(lws* wsi, void* user);
    int onReceive(lws* wsi, WsClientData& data, const void* in, size_t length);
    int onWriteable(lws* wsi, WsClientData* data);
    void onWakeUp();
    // The text on every logged-in page: from the service thread the writable callbacks are
    // asked for at once, from another the service thread is woken to do it.
    void fanOut(const Text& text);
    void closeSoon(lws* wsi);
    // Closes the connections that have not logged in in time, and sets the timer for the next.
    static void checkPlaces(lws_sorted_usec_list_t* timer);
    // Closes a connection that has not logged in; a page is told why.
    void endStranger(lws* wsi, const char* why);
    void schedulePlacesCheck(Clock::TimePoint now);

    // The client-list lock: the list, and the context for the threads that wake it.
    std::mutex clientsMutex;
    std::vector<WsClient> mWsi;
    lws_context* context = nullptr;

    std::atomic<bool> stopFlag{false};
    std::atomic<bool> wakePending{false};
    // Service thread only from here on.
    // The device whose names a page's origin must name (run_server).
    DeviceControl* device = nullptr;
    // A text with the library's headroom in front.
    std::vector<unsigned char> writeBuffer;
    lws_vhost* vhost = nullptr;
    int listenFd = -1;
    // The library's watch of the listening socket (it owns the descriptor).
    lws* listener = nullptr;
    lws_sorted_usec_list_t acceptPause{};
    WebPlaces places;
    lws_sorted_usec_list_t placesTimer{};

    std::mutex runMutex;
    std::condition_variable runChanged;
    bool running = false;
};
