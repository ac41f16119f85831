#include "hardware/buses/busnode.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hardware/buses/busframe.h"
#include "hardware/buses/spitransferrecord.h"

namespace {

// The largest 7-bit address.
constexpr unsigned long kMaxSlave = 0x7F;
// The kernel's bound on the messages of one I2C_RDWR request.
constexpr size_t kMaxI2cMessages = I2C_RDWR_IOCTL_MAX_MSGS;
constexpr size_t kMaxSpiRecords = 8;
// Header and data of every message, plus the frame.
constexpr size_t kMaxParts = 2 * kMaxI2cMessages + 1;

int failWith(int error) {
    errno = error;
    return -1;
}

// The pieces of one packet's payload, gathered when sent and scattered when received.
class Parts {
public:
    // The callers stay within kMaxParts: their counts of messages and records are bounded.
    void add(const void* data, size_t length) {
        if (length > 0)
            parts[count++] = {const_cast<void*>(data), length};
        bytes += length;
    }

    iovec parts[kMaxParts];
    size_t count = 0;
    size_t bytes = 0;
};

int connectNode(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return failWith(ENAMETOOLONG);
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        const int error = errno;
        ::close(fd);
        return failWith(error);
    }
    return fd;
}

// Sends one request and waits for its reply, whose payload lands in `in` (*received tells how
// much). The reply's value, or -1 with errno set.
int exchange(int fd, BusOp op, uint32_t request, int32_t value, const Parts& out, Parts& in,
             size_t* received = nullptr) {
    if (out.bytes > kBusFrameMaxPayload || in.bytes > kBusFrameMaxPayload)
        return failWith(EMSGSIZE);
    BusFrame frame{static_cast<uint32_t>(out.bytes), op, 0, request, value};
    iovec sent[kMaxParts + 1] = {{&frame, sizeof frame}};
    memcpy(sent + 1, out.parts, out.count * sizeof(iovec));
    msghdr message{};
    message.msg_iov = sent;
    message.msg_iovlen = out.count + 1;
    ssize_t n;
    do {
        n = sendmsg(fd, &message, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    if (static_cast<size_t>(n) != sizeof frame + out.bytes)
        return failWith(EIO);

    BusFrame reply{};
    iovec wanted[kMaxParts + 1] = {{&reply, sizeof reply}};
    memcpy(wanted + 1, in.parts, in.count * sizeof(iovec));
    message = {};
    message.msg_iov = wanted;
    message.msg_iovlen = in.count + 1;
    do {
        n = recvmsg(fd, &message, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    const size_t payload = static_cast<size_t>(n) - sizeof reply;
    if (static_cast<size_t>(n) < sizeof reply || (message.msg_flags & MSG_TRUNC) ||
        reply.size != payload || reply.op != op)
        return failWith(EIO);
    if (reply.value < 0)
        return failWith(-reply.value);
    if (received)
        *received = payload;
    return reply.value;
}

int socketWrite(int fd, uint16_t slave, const void* data, size_t length) {
    Parts out, in;
    out.add(data, length);
    return exchange(fd, kBusWrite, slave, 0, out, in);
}

int socketRead(int fd, uint16_t slave, void* data, size_t length) {
    Parts out, in;
    in.add(data, length);
    size_t received = 0;
    const int result =
        exchange(fd, kBusRead, slave, static_cast<int32_t>(length), out, in, &received);
    return result >= 0 && static_cast<size_t>(result) != received ? failWith(EIO) : result;
}

int socketI2cTransfer(int fd, const i2c_rdwr_ioctl_data& transfer) {
    if (transfer.nmsgs > kMaxI2cMessages)
        return failWith(EINVAL);
    BusI2cMessage headers[kMaxI2cMessages];
    Parts out, in;
    for (size_t i = 0; i < transfer.nmsgs; ++i) {
        const i2c_msg& msg = transfer.msgs[i];
        headers[i] = {msg.addr, msg.flags, msg.len, 0};
        out.add(&headers[i], sizeof headers[i]);
        if (msg.flags & I2C_M_RD)
            in.add(msg.buf, msg.len);
        else
            out.add(msg.buf, msg.len);
    }
    size_t received = 0;
    const int result = exchange(fd, kBusControl, I2C_RDWR, static_cast<int32_t>(transfer.nmsgs),
                                out, in, &received);
    return result >= 0 && received != in.bytes ? failWith(EIO) : result;
}

int socketSpiTransfer(int fd, unsigned long request, const SpiTransferRecord* records) {
    const size_t count = _IOC_SIZE(request) / kSpiRecordSize;
    if (count > kMaxSpiRecords)
        return failWith(EINVAL);
    BusSpiRecord headers[kMaxSpiRecords];
    Parts out, in;
    for (size_t i = 0; i < count; ++i) {
        const SpiTransferRecord& record = records[i];
        headers[i] = {record.length, record.receive != 0};
        out.add(&headers[i], sizeof headers[i]);
        out.add(reinterpret_cast<const void*>(static_cast<uintptr_t>(record.transmit)),
                record.length);
        if (record.receive)
            in.add(reinterpret_cast<void*>(static_cast<uintptr_t>(record.receive)), record.length);
    }
    size_t received = 0;
    const int result = exchange(fd, kBusControl, static_cast<uint32_t>(request),
                                static_cast<int32_t>(count), out, in, &received);
    return result >= 0 && received != in.bytes ? failWith(EIO) : result;
}

int socketControl(int fd, unsigned long request, void* argument) {
    if (request == I2C_RDWR)
        return socketI2cTransfer(fd, *static_cast<const i2c_rdwr_ioctl_data*>(argument));
    if (isSpiTransfer(static_cast<uint32_t>(request)))
        return socketSpiTransfer(fd, request, static_cast<const SpiTransferRecord*>(argument));
    const size_t size = _IOC_SIZE(request);
    Parts out, in;
    if (_IOC_DIR(request) & _IOC_WRITE)
        out.add(argument, size);
    if (_IOC_DIR(request) & _IOC_READ)
        in.add(argument, size);
    size_t received = 0;
    const int result =
        exchange(fd, kBusControl, static_cast<uint32_t>(request), 0, out, in, &received);
    return result >= 0 && received != in.bytes ? failWith(EIO) : result;
}

}  // namespace

int BusNode::open(const std::string& path) {
    close();
    descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    socket = false;
    slave = 0;
    // A socket cannot be opened as a file (ENXIO); the board simulator serves it.
    struct stat node {};
    if (descriptor < 0 && errno == ENXIO && stat(path.c_str(), &node) == 0 &&
        S_ISSOCK(node.st_mode)) {
        descriptor = connectNode(path);
        socket = descriptor >= 0;
    }
    return descriptor;
}

int BusNode::close() {
    if (descriptor < 0)
        return -1;
    const int result = ::close(descriptor);
    descriptor = -1;
    socket = false;
    return result;
}

ssize_t BusNode::write(const void* data, size_t length) {
    if (socket)
        return socketWrite(descriptor, slave, data, length);
    return ::write(descriptor, data, length);
}

ssize_t BusNode::read(void* data, size_t length) {
    if (socket)
        return socketRead(descriptor, slave, data, length);
    return ::read(descriptor, data, length);
}

int BusNode::ioctlValue(unsigned long request, unsigned long value) {
    if (!socket)
        return ioctl(descriptor, request, value);
    switch (request) {
        case I2C_SLAVE:
        case I2C_SLAVE_FORCE:
            if (value > kMaxSlave)
                return failWith(EINVAL);
            slave = static_cast<uint16_t>(value);
            return 0;
        case I2C_TENBIT:
            // The simulated adapters address in 7 bits only.
            return value == 0 ? 0 : failWith(EINVAL);
        case I2C_TIMEOUT:
        case I2C_RETRIES:
            return 0;
        default: {
            Parts out, in;
            return exchange(descriptor, kBusControl, static_cast<uint32_t>(request),
                            static_cast<int32_t>(value), out, in);
        }
    }
}

int BusNode::ioctlPointer(unsigned long request, void* argument) {
    if (socket)
        return socketControl(descriptor, request, argument);
    return ioctl(descriptor, request, argument);
}
