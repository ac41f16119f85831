// The Dante module handle in a process of its own, for black-box tests of the module link
// against the module simulator before the key handling reaches it in ampcontrold: the hub's
// start-up, then one request per line on standard input, each answered with one line on the
// descriptor its one argument names. The link's own printouts go to standard output: the link
// thread writes a line in several pieces, so an answer that shared the stream could land
// inside one of them.
//   plug 1|0                 what the card's detect key does: SystemControl::SetDantePlugged
//   connect RX CHANNEL DEVICE   DanteHandle::ConnectChannel; its result
//   disconnect RX            DanteHandle::DisconnectChannel; its result
//   status N                 DanteHandle::GetConnectStatus, in double quotes
//   start                    DanteHandle::start; its result
#include <fcntl.h>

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

int main(int argc, char** argv) {
    const int answerFd = argc == 2 ? atoi(argv[1]) : -1;
    // Not handed on to the programs the hub runs, which could hold the pipe open.
    FILE* answers = fcntl(answerFd, F_SETFD, FD_CLOEXEC) == 0 ? fdopen(answerFd, "w") : nullptr;
    if (!answers) {
        fprintf(stderr, "usage: dantefixture ANSWER-DESCRIPTOR\n");
        return 2;
    }
    setvbuf(answers, nullptr, _IOLBF, 0);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    InitLog(*GetLogCategory(), kLogConfPath);
    startDaemonHub();
    DanteHandle& dante = DanteHandle::getInstance();

    char* input = nullptr;
    size_t capacity = 0;
    while (getline(&input, &capacity, stdin) >= 0) {
        std::string rest(input, strcspn(input, "\n"));
        const std::string verb = word(rest);
        if (verb == "plug") {
            daemonBoardHub().powerOn.SetDantePlugged(atoi(rest.c_str()));
            fprintf(answers, "ok\n");
        } else if (verb == "connect") {
            const int rx = atoi(word(rest).c_str());
            const std::string channel = word(rest);
            fprintf(answers, "%d\n", dante.ConnectChannel(rest, channel, rx));
        } else if (verb == "disconnect") {
            fprintf(answers, "%d\n", dante.DisconnectChannel(atoi(rest.c_str())));
        } else if (verb == "status") {
            fprintf(answers, "\"%s\"\n",
                    dante.GetConnectStatus(static_cast<unsigned>(atoi(rest.c_str()))).c_str());
        } else if (verb == "start") {
            fprintf(answers, "%d\n", dante.start());
        } else {
            fprintf(answers, "unknown request\n");
        }
    }
    free(input);
    // The hub's threads still run: end here, as the daemon does.
    _exit(0);
}
