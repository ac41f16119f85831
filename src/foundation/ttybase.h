#pragma once

#include <atomic>
#include <mutex>
#include <string>

// One serial port: any baud rate (termios2), raw mode, 5 to 8 data bits, 1 or 2 stop bits,
// a parity letter and software flow control, with a 15-second read timeout.
//
// Users call OpenDev, SetSpeed, set_Parity, then Read and Write, and Close at the end (or
// OpenDev again to start over). Writes and reconfiguration run under `mutex`, so buffers from
// several threads never interleave on the wire; Read takes no lock, so a reader waiting up to
// 15 s never holds up a writer. `fd` is atomic because Read looks at it unlocked.
class TtyBase {
public:
    TtyBase();
    ~TtyBase();
    TtyBase(const TtyBase&) = delete;
    TtyBase& operator=(const TtyBase&) = delete;

    // Reopens when open. 0, or -1 when the device cannot be opened (the port is closed then).
    int OpenDev(const std::string& device);
    // Any positive rate, standard or not. 0, or -1.
    int SetSpeed(int baudRate);
    // Data bits 5..8, stop bits 1 or 2, parity 'N', 'E', 'O' or 'S' in either case, flow
    // control on when non-zero; raw mode and the read timeout too. 0, or -1.
    int set_Parity(int dataBits, int stopBits, int parity, int flowControl);
    // One write call: what it returns, or -1 on a closed port.
    int Write(const void* buffer, int length);
    // One read call: bytes read, 0 after 15 s without input, or -1.
    int Read(void* buffer, int size);
    // The open port's descriptor, -1 while closed: to wait for input (poll) before a Read that
    // then returns at once.
    int descriptor() const { return fd; }
    void Close();

private:
    // Both queues of the open port are dropped; called with `mutex` held.
    void flush();

    std::mutex mutex;
    std::atomic<int> fd{-1};
};

// The RS-232 control port "/dev/ttyS1"; opened by its owner in the control interfaces.
extern TtyBase tty;
