#include "gpioline.h"

#include <fcntl.h>
#include <unistd.h>

namespace ampboard {

bool gpioLineHigh(const std::string& valuePath) {
    const int fd = open(valuePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char level = 0;
    const bool high = ::read(fd, &level, 1) == 1 && level == '1';
    close(fd);
    return high;
}

}  // namespace ampboard
