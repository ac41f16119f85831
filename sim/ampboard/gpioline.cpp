#include "gpioline.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>

namespace ampboard {

bool gpioLineHigh(const std::string& valuePath) {
    // What each line showed last (the simulator serves from one thread).
    static std::map<std::string, bool> shown;
    const int fd = open(valuePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return shown[valuePath] = false;
    char level = 0;
    const ssize_t got = ::read(fd, &level, 1);
    close(fd);
    // An empty file is one being written: the program's write empties it before it fills it,
    // and in between the line keeps its level.
    if (got == 1)
        shown[valuePath] = level == '1';
    return shown[valuePath];
}

}  // namespace ampboard
