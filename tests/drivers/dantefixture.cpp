// The Dante module handle in a process of its own, for black-box tests of the module link
// against the module simulator before the key handling reaches it in ampcontrold: the hub's
// start-up, then one request per line on standard input, each answered with a line that
// begins with "= " (the link's own printouts share standard output, line by line):
//   plug 1|0                 what the card's detect key does: SystemControl::SetDantePlugged
//   connect RX CHANNEL DEVICE   DanteHandle::ConnectChannel; its result
//   disconnect RX            DanteHandle::DisconnectChannel; its result
//   status N                 DanteHandle::GetConnectStatus, in double quotes
//   start                    DanteHandle::start; its result
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "daemonhub.h"
#include "foundation/constants.h"
#include "foundation/logging.h"

namespace {

std::string word(std::string& rest) {
    const size_t blank = rest.find(' ');
    std::string first = rest.substr(0, blank);
    rest = blank == std::string::npos ? "" : rest.substr(blank + 1);
    return first;
}

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    InitLog(*GetLogCategory(), kLogConfPath);
    SystemControl& hub = startDaemonHub();
    DanteHandle& dante = DanteHandle::getInstance();

    char* input = nullptr;
    size_t capacity = 0;
    while (getline(&input, &capacity, stdin) >= 0) {
        std::string rest(input, strcspn(input, "\n"));
        const std::string verb = word(rest);
        if (verb == "plug") {
            hub.SetDantePlugged(atoi(rest.c_str()));
            printf("= ok\n");
        } else if (verb == "connect") {
            const int rx = atoi(word(rest).c_str());
            const std::string channel = word(rest);
            printf("= %d\n", dante.ConnectChannel(rest, channel, rx));
        } else if (verb == "disconnect") {
            printf("= %d\n", dante.DisconnectChannel(atoi(rest.c_str())));
        } else if (verb == "status") {
            printf("= \"%s\"\n",
                   dante.GetConnectStatus(static_cast<unsigned>(atoi(rest.c_str()))).c_str());
        } else if (verb == "start") {
            printf("= %d\n", dante.start());
        } else {
            printf("= unknown request\n");
        }
    }
    free(input);
    // The hub's threads still run: end here, as the daemon does.
    _exit(0);
}
