#include <unistd.h>

#include <cstdio>

#include "commands.h"
#include "files.h"

namespace {

// Where the network script keeps the interface's addressing: a static address is a stanza the
// program looks for, DHCP its absence.
constexpr const char* kInterfaces = "/media/userdata/interfaces";

}  // namespace

int configureNetwork(const Arguments& args) {
    if (args.empty())
        return 0;
    if (args[0] == "static")
        return writeText(kInterfaces, "auto eth0\niface eth0 inet static\n") ? 0 : 1;
    if (args[0] == "dhcp" && access(kInterfaces, F_OK) == 0 && unlink(kInterfaces) != 0) {
        std::perror(kInterfaces);
        return 1;
    }
    return 0;
}
