// The daemon's hub with one of the servers the running system never starts, for the black-box
// tests: "factoryserver ip" runs the network factory test (port 52000), "factoryserver ssh"
// the program's own SSH server (port 22) beside the local text port that its logins reach.
// Prints "ready" once the server listens and runs until its standard input ends.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "daemonhub.h"
#include "foundation/constants.h"
#include "foundation/logging.h"
#include "interfaces/factory/iphandle.h"

int main(int argc, char** argv) {
    if (argc != 2 || strcmp(argv[1], "ip") != 0) {
        fprintf(stderr, "usage: factoryserver ip\n");
        return 2;
    }
    InitLog(*GetLogCategory(), kLogConfPath);
    startDaemonHub();
    iphandle& server = iphandle::getInstance();
    if (server.initIp() != 0)
        return 1;
    server.start();
    printf("ready\n");
    fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    // The server's thread still runs: end here.
    _exit(0);
}
