#include "foundation/ttybase.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "foundation/logging.h"

TtyBase tty;

TtyBase::TtyBase() = default;

TtyBase::~TtyBase() {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void TtyBase::flush() {
    tcflush(fd, TCIOFLUSH);
}

int TtyBase::OpenDev(const std::string& device) {
    int opened;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (fd >= 0) {
            flush();
            close(fd);
        }
        opened = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        fd = opened;
    }
    if (opened < 0) {
        LOG_ERROR("Failed to open serial port: %s", device.c_str());
        return -1;
    }
    return 0;
}

int TtyBase::Write(const void* buffer, int length) {
    if (fd < 0)
        return -1;
    std::lock_guard<std::mutex> lock(mutex);
    return write(fd, buffer, length);
}

int TtyBase::Read(void* buffer, int size) {
    const int port = fd;
    if (port < 0)
        return -1;
    return read(port, buffer, size);
}

void TtyBase::Close() {
    if (fd < 0)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0)
        return;
    flush();
    close(fd);
    fd = -1;
}
