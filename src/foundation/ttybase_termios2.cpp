// The termios2 side of TtyBase: the one unit of the daemon that uses the kernel's termios
// records, so it includes nothing that pulls in the C library's <termios.h>.
#include "foundation/ttybase.h"

#include <sys/ioctl.h>

#include <cstdio>
#include <mutex>

#include "foundation/logging.h"
#include "foundation/ttyframing.h"

namespace {

// VTIME counts tenths of a second: a read returns after 15 s without input.
constexpr cc_t kReadTimeoutTenths = 150;

}  // namespace

int TtyBase::SetSpeed(int baudRate) {
    if (fd < 0)
        return -1;
    if (baudRate <= 0) {
        fprintf(stderr, "Unsupported baud rate:%d\r\n", baudRate);
        return -1;
    }
    std::lock_guard<TimedLock> lock(mutex);
    if (fd < 0)
        return -1;
    termios2 options{};
    if (ioctl(fd, TCGETS2, &options) != 0) {
        perror("TCGETS2");
        return -1;
    }
    flush();
    // BOTHER takes the rate from the speed fields as it is, standard or not.
    options.c_cflag &= ~CBAUD;
    options.c_cflag |= BOTHER;
    options.c_ispeed = static_cast<speed_t>(baudRate);
    options.c_ospeed = static_cast<speed_t>(baudRate);
    if (ioctl(fd, TCSETS2, &options) != 0) {
        perror("TCSETS2");
        return -1;
    }
    flush();
    return 0;
}

int applyTtyFraming(termios2& options, int dataBits, int stopBits, int parity, int flowControl) {
    // Raw mode. Software flow control: IXON follows the setting; IXOFF is set when it is off
    // and left as it was when it is on, as this port has always done.
    options.c_iflag &= ~(BRKINT | INPCK | ISTRIP | ICRNL | IXON);
    if (flowControl)
        options.c_iflag |= IXON;
    else
        options.c_iflag |= IXOFF;
    options.c_oflag &= ~(ONLCR | OCRNL | ONOCR | ONLRET);
    options.c_lflag &= ~(ICANON | ECHO | ECHOE | ISIG);
    options.c_cflag &= ~CSIZE;

    switch (dataBits) {
        case 5:
            options.c_cflag |= CS5;
            break;
        case 6:
            options.c_cflag |= CS6;
            break;
        case 7:
            options.c_cflag |= CS7;
            break;
        case 8:
            options.c_cflag |= CS8;
            break;
        default:
            fprintf(stderr, "Unsupported data size:%d\r\n", dataBits);
            return -1;
    }

    switch (parity) {
        case 'n':
        case 'N':
            options.c_cflag &= ~PARENB;
            options.c_iflag &= ~INPCK;
            break;
        case 'e':
        case 'E':
            options.c_cflag &= ~PARODD;
            options.c_cflag |= PARENB;
            options.c_iflag |= INPCK;
            break;
        case 'o':
        case 'O':
            options.c_cflag |= PARENB | PARODD;
            options.c_iflag |= INPCK;
            break;
        case 's':
        case 'S':
            // Space parity is sent as no parity; the stop bits below set CSTOPB again for 2.
            options.c_cflag &= ~(PARENB | CSTOPB);
            break;
        default:
            fprintf(stderr, "Unsupported parity:%d\r\n", parity);
            return -1;
    }

    switch (stopBits) {
        case 1:
            options.c_cflag &= ~CSTOPB;
            break;
        case 2:
            options.c_cflag |= CSTOPB;
            break;
        default:
            fprintf(stderr, "Unsupported stop bits:%d\r\n", stopBits);
            return -1;
    }

    if (parity != 'n' && parity != 'N')
        options.c_iflag |= INPCK;
    options.c_cc[VTIME] = kReadTimeoutTenths;
    options.c_cc[VMIN] = 0;
    return 0;
}

int TtyBase::set_Parity(int dataBits, int stopBits, int parity, int flowControl) {
    LOG_DEBUG("data:%d, stop:%d, parity:%d, flow:%d", dataBits, stopBits, parity, flowControl);
    if (fd < 0)
        return -1;
    std::lock_guard<TimedLock> lock(mutex);
    if (fd < 0)
        return -1;
    termios2 options{};
    if (ioctl(fd, TCGETS2, &options) != 0) {
        perror("SetupSerial 1");
        return -1;
    }

    if (applyTtyFraming(options, dataBits, stopBits, parity, flowControl) != 0)
        return -1;
    flush();
    if (ioctl(fd, TCSETS2, &options) != 0) {
        perror("SetupSerial 3");
        return -1;
    }
    return 0;
}
