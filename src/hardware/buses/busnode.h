#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// One open descriptor of a register bus node ("/dev/i2c-0", "/dev/cs49xxx_spi", ...). On the
// amplifier the node is a character device and every operation is the plain system call. On
// the simulated board the node is a Unix socket of the board simulator, and every operation
// that reaches the driver is one request/reply exchange of busframe.h on a connection of its
// own (the descriptor's I2C settings stay with it, as with i2c-dev). Which of the two is
// decided when the node is opened, from what the node is; nothing above this class knows.
//
// Results are those of the system calls: -1 with errno set on failure.
class BusNode {
public:
    BusNode() = default;
    ~BusNode() { close(); }
    BusNode(const BusNode&) = delete;
    BusNode& operator=(const BusNode&) = delete;

    // Opens the node read-write and close-on-exec: the descriptor.
    int open(const std::string& path);
    // close()'s result; -1 when nothing is open.
    int close();
    int fd() const { return descriptor; }
    bool isOpen() const { return descriptor >= 0; }

    ssize_t write(const void* data, size_t length);
    ssize_t read(void* data, size_t length);
    // A driver request whose argument is a plain value (I2C_SLAVE, I2C_TENBIT, ...).
    int ioctlValue(unsigned long request, unsigned long value);
    // A driver request whose argument points to data (I2C_RDWR, the SPI driver's requests).
    int ioctlPointer(unsigned long request, void* argument);

private:
    int descriptor = -1;
    bool socket = false;
    // A socket's I2C_SLAVE address, kept here as i2c-dev keeps it with the descriptor.
    uint16_t slave = 0;
};
