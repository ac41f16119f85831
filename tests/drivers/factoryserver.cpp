// The daemon's hub with one of the servers the running system never starts, for the black-box
// tests: "factoryserver ip" runs the network factory test (port 52000), "factoryserver ssh"
// the program's own SSH server (port 22) beside the local text port that its logins reach.
// "factoryserver ssh KEYFILE" also lets the public key in KEYFILE log in. Prints "ready" once
// the server listens and runs until its standard input ends; a server that cannot listen ends
// it with status 1 and says so on standard error.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "daemonhub.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "interfaces/factory/constants.h"
#include "interfaces/factory/iphandle.h"
#include "interfaces/ssh/constants.h"
#include "interfaces/ssh/sshserver.h"
#include "interfaces/text/sshapicontrol.h"

namespace {

int startIpServer() {
    iphandle& server = iphandle::getInstance();
    if (server.initIp() != 0) {
        fprintf(stderr, "factoryserver: the network factory test cannot listen on %s port %d\n",
                kFtmListenAddress, kFtmPort);
        return -1;
    }
    server.start();
    return 0;
}

// Whether a TCP socket of this network listens on the port, as the kernel lists them.
bool listensOn(int port) {
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                return true;
        }
    }
    return false;
}

int startSshServer(const HubFaces& faces, const char* keys) {
    // Its logins run the console, which reaches the local text port.
    auto* local = new SshApiControl(faces);
    local->start();
    if (keys)
        SSHServer::SetAuthorizedKeys(keys);
    // Served on a thread of this program's own, whose end tells that the server could not
    // listen (the library has said why on standard error).
    static std::atomic<bool> ended{false};
    std::thread([&accounts = faces.accounts] {
        SSHServer server(accounts);
        server.serve();
        ended = true;
    }).detach();
    const int port = atoi(kSshServerPort);
    while (!listensOn(port)) {
        if (ended) {
            fprintf(stderr,
                    "factoryserver: the SSH server cannot listen on port %d (why: the line "
                    "above; its host keys %s and %s are made by ssh-keygen -A)\n",
                    port, kSshHostKeys[0], kSshHostKeys[1]);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool ip = argc == 2 && strcmp(argv[1], "ip") == 0;
    const bool ssh = (argc == 2 || argc == 3) && strcmp(argv[1], "ssh") == 0;
    if (!ip && !ssh) {
        fprintf(stderr, "usage: factoryserver ip | factoryserver ssh [KEYFILE]\n");
        return 2;
    }
    InitLog(*GetLogCategory(), kLogConfPath);
    const HubFaces faces = startDaemonHub().faces();
    // The hub's and the server's threads still run when it ends: it ends at once.
    if ((ip ? startIpServer() : startSshServer(faces, argc == 3 ? argv[2] : nullptr)) != 0)
        _exit(1);
    printf("ready\n");
    fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    SSHServer::Stop();
    _exit(0);
}
