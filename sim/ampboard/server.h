#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "busnodemodel.h"

namespace ampboard {

class Board;

// Serves the board's bus nodes and the control socket from one thread that sleeps in
// epoll_wait while nobody talks to it. Bounded: the connections of each kind, a control
// request's line and the answers a control client has not read yet.
class Server {
public:
    static constexpr size_t kMaxBusConnections = 64;
    static constexpr size_t kMaxControlConnections = 16;
    static constexpr size_t kMaxControlLine = 64 * 1024;
    static constexpr size_t kMaxControlBacklog = 16 * 1024 * 1024;

    Server(Board& board, std::string controlPath);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Makes every socket; the control socket appears at its path last, once all of them
    // accept. False, with a message on standard error, when one cannot be made.
    bool listen();
    // Serves until the process ends.
    void run();

private:
    struct Listener {
        int fd;
        BusNodeModel* node;  // nullptr: the control socket
    };
    struct Connection {
        int fd;
        BusNodeModel* node;  // nullptr: a control client
        std::string input;
        std::string output;
        bool writing = false;
    };

    bool listenOn(const std::string& path, int type, BusNodeModel* node,
                  const std::string& boundPath);
    void accept(const Listener& listener);
    void drop(Connection* connection);
    void serveBus(Connection* connection);
    void readControl(Connection* connection);
    void writeControl(Connection* connection);
    size_t count(bool bus) const;

    Board& board;
    std::string controlPath;
    int epoll = -1;
    std::vector<std::unique_ptr<Listener>> listeners;
    std::unordered_map<int, std::unique_ptr<Connection>> connections;
    // The request being served and its reply's payload, kept from one request to the next.
    std::vector<uint8_t> packet;
    std::vector<uint8_t> reply;
};

}  // namespace ampboard
