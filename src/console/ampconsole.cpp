// ampconsole: what an SSH login runs. Relays each line typed on standard input to the
// amplifier's local text command port and prints everything the port sends back (replies
// and lines that changes made elsewhere broadcast). No arguments, no configuration, no log.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kServerAddress = "127.0.0.1";
constexpr int kServerPort = 1883;
constexpr size_t kReceiveBufferSize = 1024;
// Handled here, never sent: the server has no such command.
constexpr const char* kExitWord = "exit";
constexpr const char* kServerGone = "Connection closed by the amplifier.\n";
constexpr int kServerGoneStatus = 1;

std::atomic<bool> running{true};
// Set once no more lines will be sent: the server's close is then the normal end.
std::atomic<bool> inputDone{false};

// Prints everything the server sends until it closes the connection.
void ReceiveLoop(int sock) {
    char buffer[kReceiveBufferSize];
    for (;;) {
        const ssize_t count = recv(sock, buffer, sizeof buffer - 1, 0);
        if (count <= 0)
            break;
        buffer[count] = '\0';
        fputs(buffer, stdout);
        fflush(stdout);
    }
    running = false;
    if (!inputDone) {
        // The main thread waits for a line that can no longer go anywhere: end here.
        fputs(kServerGone, stderr);
        _exit(kServerGoneStatus);
    }
}

}  // namespace

int main() {
    // A server or terminal that has gone costs a failed write, never the program.
    signal(SIGPIPE, SIG_IGN);

    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0)
        return -1;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(kServerPort);
    if (inet_pton(AF_INET, kServerAddress, &server.sin_addr) != 1 ||
        connect(sock, reinterpret_cast<sockaddr*>(&server), sizeof server) < 0) {
        close(sock);
        return -1;
    }

    std::thread receiver(ReceiveLoop, sock);

    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while (running && (length = getline(&line, &capacity, stdin)) >= 0) {
        std::string command(line, static_cast<size_t>(length));
        if (!command.empty() && command.back() == '\n')
            command.pop_back();
        if (command == kExitWord)
            break;
        command.push_back('\n');
        if (send(sock, command.data(), command.size(), 0) < 0) {
            fputs("send error\n", stderr);
            break;
        }
    }
    free(line);

    // Only the sending side: the replies to the last lines are still on their way, and the
    // server closes the connection once it has sent them.
    inputDone = true;
    shutdown(sock, SHUT_WR);
    receiver.join();
    close(sock);
    return 0;
}
