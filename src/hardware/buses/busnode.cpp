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
#include <map>
#include <memory>
#include <mutex>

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

// What a send finds when the simulator has closed its end: nothing of the request reached it.
bool closedByPeer(int error) {
    return error == EPIPE || error == ECONNRESET || error == ENOTCONN;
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

}  // namespace

// The connection to the board simulator's socket of one bus node, which every descriptor of the
// node in this process shares. Made at the first open of the node and kept until the process
// ends; one the simulator has closed is made again at the next exchange.
class SimulatorConnection {
public:
    explicit SimulatorConnection(std::string path) : path(std::move(path)) {}
    SimulatorConnection(const SimulatorConnection&) = delete;
    SimulatorConnection& operator=(const SimulatorConnection&) = delete;

    // The node's connection; the first call for a path makes it (not yet connected).
    static SimulatorConnection& of(const std::string& path);
    // The node's connection when an earlier open found the path to be a simulator's socket.
    static SimulatorConnection* known(const std::string& path);

    // Connects unless connected: the connection's descriptor, or -1 with errno set.
    int connect();
    // Sends one request and waits for its reply, whose payload lands in `in` (*received tells
    // how much): the reply's value, or -1 with errno set.
    int exchange(BusOp op, uint32_t request, int32_t value, const Parts& out, Parts& in,
                 size_t* received = nullptr);

private:
    int connectLocked();
    void dropLocked();
    // One send of the request: the sendmsg result.
    ssize_t sendLocked(const BusFrame& frame, const Parts& out);

    const std::string path;
    // One exchange at a time.
    std::mutex mutex;
    int fd = -1;
};

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<SimulatorConnection>> connections;
};

// Never destroyed: a thread may use its node's connection until the process ends.
Registry& registry() {
    static auto* instance = new Registry();
    return *instance;
}

}  // namespace

SimulatorConnection& SimulatorConnection::of(const std::string& path) {
    Registry& all = registry();
    std::lock_guard<std::mutex> lock(all.mutex);
    std::unique_ptr<SimulatorConnection>& entry = all.connections[path];
    if (!entry)
        entry = std::make_unique<SimulatorConnection>(path);
    return *entry;
}

SimulatorConnection* SimulatorConnection::known(const std::string& path) {
    Registry& all = registry();
    std::lock_guard<std::mutex> lock(all.mutex);
    const auto found = all.connections.find(path);
    return found == all.connections.end() ? nullptr : found->second.get();
}

int SimulatorConnection::connect() {
    std::lock_guard<std::mutex> lock(mutex);
    return connectLocked();
}

int SimulatorConnection::connectLocked() {
    if (fd >= 0)
        return fd;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return failWith(ENAMETOOLONG);
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int made = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (made < 0)
        return -1;
    if (::connect(made, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        const int error = errno;
        ::close(made);
        return failWith(error);
    }
    fd = made;
    return fd;
}

void SimulatorConnection::dropLocked() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

ssize_t SimulatorConnection::sendLocked(const BusFrame& frame, const Parts& out) {
    iovec sent[kMaxParts + 1] = {{const_cast<BusFrame*>(&frame), sizeof frame}};
    memcpy(sent + 1, out.parts, out.count * sizeof(iovec));
    msghdr message{};
    message.msg_iov = sent;
    message.msg_iovlen = out.count + 1;
    ssize_t n;
    do {
        n = sendmsg(fd, &message, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

int SimulatorConnection::exchange(BusOp op, uint32_t request, int32_t value, const Parts& out,
                                  Parts& in, size_t* received) {
    if (out.bytes > kBusFrameMaxPayload || in.bytes > kBusFrameMaxPayload)
        return failWith(EMSGSIZE);
    std::lock_guard<std::mutex> lock(mutex);
    if (connectLocked() < 0)
        return -1;
    const BusFrame frame{static_cast<uint32_t>(out.bytes), op, 0, request, value};
    ssize_t n = sendLocked(frame, out);
    // Dropped by the simulator since the last exchange: a new connection carries the request.
    if (n < 0 && closedByPeer(errno)) {
        dropLocked();
        if (connectLocked() < 0)
            return -1;
        n = sendLocked(frame, out);
    }
    if (n < 0) {
        const int error = errno;
        dropLocked();
        return failWith(error);
    }
    if (static_cast<size_t>(n) != sizeof frame + out.bytes)
        return failWith(EIO);

    BusFrame reply{};
    iovec wanted[kMaxParts + 1] = {{&reply, sizeof reply}};
    memcpy(wanted + 1, in.parts, in.count * sizeof(iovec));
    msghdr message{};
    message.msg_iov = wanted;
    message.msg_iovlen = in.count + 1;
    do {
        n = recvmsg(fd, &message, 0);
    } while (n < 0 && errno == EINTR);
    // No reply at all: the simulator has gone, or dropped the connection.
    if (n <= 0) {
        const int error = n < 0 ? errno : EIO;
        dropLocked();
        return failWith(error);
    }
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

namespace {

int socketWrite(SimulatorConnection& connection, uint16_t slave, const void* data, size_t length) {
    Parts out, in;
    out.add(data, length);
    return connection.exchange(kBusWrite, slave, 0, out, in);
}

int socketRead(SimulatorConnection& connection, uint16_t slave, void* data, size_t length) {
    Parts out, in;
    in.add(data, length);
    size_t received = 0;
    const int result =
        connection.exchange(kBusRead, slave, static_cast<int32_t>(length), out, in, &received);
    return result >= 0 && static_cast<size_t>(result) != received ? failWith(EIO) : result;
}

int socketI2cTransfer(SimulatorConnection& connection, const i2c_rdwr_ioctl_data& transfer) {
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
    const int result = connection.exchange(
        kBusControl, I2C_RDWR, static_cast<int32_t>(transfer.nmsgs), out, in, &received);
    return result >= 0 && received != in.bytes ? failWith(EIO) : result;
}

int socketSpiTransfer(SimulatorConnection& connection, unsigned long request,
                      const SpiTransferRecord* records) {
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
    const int result = connection.exchange(kBusControl, static_cast<uint32_t>(request),
                                           static_cast<int32_t>(count), out, in, &received);
    return result >= 0 && received != in.bytes ? failWith(EIO) : result;
}

int socketControl(SimulatorConnection& connection, unsigned long request, void* argument) {
    if (request == I2C_RDWR)
        return socketI2cTransfer(connection, *static_cast<const i2c_rdwr_ioctl_data*>(argument));
    if (isSpiTransfer(static_cast<uint32_t>(request)))
        return socketSpiTransfer(connection, request,
                                 static_cast<const SpiTransferRecord*>(argument));
    const size_t size = _IOC_SIZE(request);
    Parts out, in;
    if (_IOC_DIR(request) & _IOC_WRITE)
        out.add(argument, size);
    if (_IOC_DIR(request) & _IOC_READ)
        in.add(argument, size);
    size_t received = 0;
    const int result =
        connection.exchange(kBusControl, static_cast<uint32_t>(request), 0, out, in, &received);
    return result >= 0 && received != in.bytes ? failWith(EIO) : result;
}

}  // namespace

int BusNode::open(const std::string& path) {
    close();
    slave = 0;
    if (SimulatorConnection* known = SimulatorConnection::known(path))
        return attach(*known);
    descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // A socket cannot be opened as a file (ENXIO); the board simulator serves it.
    struct stat node {};
    if (descriptor < 0 && errno == ENXIO && stat(path.c_str(), &node) == 0 &&
        S_ISSOCK(node.st_mode))
        return attach(SimulatorConnection::of(path));
    return descriptor;
}

int BusNode::attach(SimulatorConnection& connection) {
    const int fd = connection.connect();
    if (fd >= 0)
        simulator = &connection;
    return fd;
}

int BusNode::close() {
    if (simulator) {
        simulator = nullptr;
        return 0;
    }
    if (descriptor < 0)
        return -1;
    const int result = ::close(descriptor);
    descriptor = -1;
    return result;
}

ssize_t BusNode::write(const void* data, size_t length) {
    if (simulator)
        return socketWrite(*simulator, slave, data, length);
    return ::write(descriptor, data, length);
}

ssize_t BusNode::read(void* data, size_t length) {
    if (simulator)
        return socketRead(*simulator, slave, data, length);
    return ::read(descriptor, data, length);
}

int BusNode::ioctlValue(unsigned long request, unsigned long value) {
    if (!simulator)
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
            return simulator->exchange(kBusControl, static_cast<uint32_t>(request),
                                       static_cast<int32_t>(value), out, in);
        }
    }
}

int BusNode::ioctlPointer(unsigned long request, void* argument) {
    if (simulator)
        return socketControl(*simulator, request, argument);
    return ioctl(descriptor, request, argument);
}
