// ampboard: the chip simulator of the simulated board. It serves the register bus nodes
// ("/dev/i2c-0", "/dev/i2c-1", "/dev/i2c-gpio-no-adap", "/dev/cs49xxx_spi") as the chips on
// them would answer, and a control socket through which tests read and drive the chips
// (control.h; "help" lists its verbs). The control socket appears once everything is served.
#include <sys/stat.h>

#include <csignal>

#include "board.h"
#include "server.h"

namespace {

constexpr const char* kControlDirectory = "/dev/board";
constexpr const char* kControlSocket = "/dev/board/ampboard";

}  // namespace

int main() {
    signal(SIGPIPE, SIG_IGN);
    mkdir(kControlDirectory, 0755);
    ampboard::Board board;
    ampboard::Server server(board, kControlSocket);
    if (!server.listen())
        return 1;
    server.run();
}
