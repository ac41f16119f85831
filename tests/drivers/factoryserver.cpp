// The daemon's hub with one of the servers the running system never starts, for the black-box
// tests: "factoryserver ip" runs the network factory test (port 52000), "factoryserver ssh"
// the program's own SSH server (port 22) beside the local text port that its logins reach.
// "factoryserver ssh KEYFILE" also lets the public key in KEYFILE log in. Prints "ready" once
// the server listens (the SSH server: once its thread runs) and runs until its standard input
// ends.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "daemonhub.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "interfaces/factory/iphandle.h"
#include "interfaces/ssh/sshserver.h"
#include "interfaces/text/sshapicontrol.h"

namespace {

int startIpServer() {
    iphandle& server = iphandle::getInstance();
    if (server.initIp() != 0)
        return -1;
    server.start();
    return 0;
}

int startSshServer(const char* keys) {
    // Its logins run the console, which reaches the local text port.
    auto* local = new SshApiControl();
    local->start();
    if (keys)
        SSHServer::SetAuthorizedKeys(keys);
    auto* server = new SSHServer();
    return server->start() == 1 ? 0 : -1;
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
    startDaemonHub();
    if ((ip ? startIpServer() : startSshServer(argc == 3 ? argv[2] : nullptr)) != 0)
        return 1;
    printf("ready\n");
    fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    SSHServer::Stop();
    // The server's thread still runs: end here.
    _exit(0);
}
