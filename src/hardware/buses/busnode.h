#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

class SimulatorConnection;

// One open descriptor of a register bus node ("/dev/i2c-0", "/dev/cs49xxx_spi", ...). On the
// amplifier the node is a character device and every operation is the plain system call. On
// the simulated board the node is a Unix socket of the board simulator, and every operation
// that reaches the driver is one request/reply exchange of busframe.h (the descriptor's I2C
// settings stay with it, as with i2c-dev). Which of the two is decided when the node is opened,
// from what the node is; nothing above this class knows.
//
// A connection to the simulator carries no state of a descriptor, so the descriptors of one
// node in this process share one, kept from the first open to the end of the process: opening
// a kernel driver's node costs next to nothing, and a connect and accept around every transfer
// would cost the simulated board far more than the transfer. The shared connection serves one
// exchange at a time under a lock of its own, a leaf that takes no other lock.
//
// Results are those of the system calls: -1 with errno set on failure.
class BusNode {
public:
    BusNode() = default;
    ~BusNode() { close(); }
    BusNode(const BusNode&) = delete;
    BusNode& operator=(const BusNode&) = delete;

    // Opens the node read-write and close-on-exec: the descriptor (on the simulated board the
    // shared connection's).
    int open(const std::string& path);
    // close()'s result; -1 when nothing is open.
    int close();
    bool isOpen() const { return descriptor >= 0 || simulator != nullptr; }

    ssize_t write(const void* data, size_t length);
    ssize_t read(void* data, size_t length);
    // A driver request whose argument is a plain value (I2C_SLAVE, I2C_TENBIT, ...).
    int ioctlValue(unsigned long request, unsigned long value);
    // A driver request whose argument points to data (I2C_RDWR, the SPI driver's requests).
    int ioctlPointer(unsigned long request, void* argument);

private:
    int attach(SimulatorConnection& connection);

    int descriptor = -1;
    // While open on a node of the board simulator: the node's shared connection.
    SimulatorConnection* simulator = nullptr;
    // A socket's I2C_SLAVE address, kept here as i2c-dev keeps it with the descriptor.
    uint16_t slave = 0;
};
