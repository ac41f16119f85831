#pragma once

#include <sys/epoll.h>

#include <map>
#include <memory>
#include <string>

#include "control/hubfaces.h"
#include "foundation/clock.h"
#include "foundation/tinythread.h"

// The network factory test: a server on TCP port 52000 through which a test station writes the
// serial number and MAC address, sets the volume, switches power states and mutes, sets the
// input types, runs the LED tests and reads identity values. The running system never starts
// it; a test or a build that wants it calls initIp and starts the thread.
//
// It listens on the build's AMP_FTM_LISTEN_ADDRESS (the loopback address unless a build names
// another): what it writes needs no login. Each read of a connection is one request: a JSON
// object ("csn", "vol", "mac") or a code of 3 or 4 bytes; the reply goes back on the same
// connection. A serial number or MAC that the serial factory test would refuse is refused.
// At most kFtmMaxClients connections at once; more are closed when accepted. A connection
// that sends no whole request (a JSON object, a code of 3 or 4 bytes) for kFtmIdleTimeout of
// the server's waiting is closed, whatever else trickles in; the time the server spends on
// another station's request (a power-on takes seconds) does not count.
class iphandle : public TinyThread {
public:
    // Built on first use, once FactoryLink is connected: it takes the hub's faces.
    static iphandle& getInstance();

    // Listens and makes the event set: 0, or -1 (logged).
    int initIp();

protected:
    void run() override;

private:
    struct Client {
        int fd;
        char buffer[5120];
        std::string reply;
        // How long the server has waited for a whole request since this connection's last.
        Clock::Duration idle{};
    };

    iphandle();

    void recv_msg();
    // How long the next wait may last: until the first connection's idle time is up, or -1.
    int waitMs() const;
    // Counts the wait towards the idle time of every connection, and closes those idle too
    // long.
    void closeIdle(Clock::Duration waited);
    void addFd(int fd);
    void removeFd(int fd);
    // One request of the client; its reply is written to it.
    void process(Client& client);
    // Each tells whether the request was whole: a JSON object, a code of 3 or 4 bytes.
    bool processJson(Client& client, const char* text);
    bool processCode(Client& client, const std::string& request);
    void send(const Client& client, const std::string& text);

    const HubFaces faces;
    int listenFd = -1;
    int epollFd = -1;
    std::map<int, std::unique_ptr<Client>> clients;
};
