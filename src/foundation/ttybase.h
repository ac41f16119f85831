#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "foundation/timedlock.h"

// One serial port: any baud rate (termios2), raw mode, 5 to 8 data bits, 1 or 2 stop bits,
// a parity letter and software flow control, with a 15-second read timeout.
//
// Users call OpenDev, SetSpeed, set_Parity, then Read and Write, and Close at the end (or
// OpenDev again to start over). Writes and reconfiguration run under `mutex`, so buffers from
// several threads never interleave on the wire; Read takes no lock, so a reader waiting up to
// 15 s never holds up a writer. `fd` is atomic because Read looks at it unlocked.
//
// No wait is unbounded: the descriptor is non-blocking, Read waits for input in poll, and a
// Write waits at most kWriteWait for the port's lock and for room in its output queue. A port
// that has not taken a write within that time (flow control holding it, nobody reading) is
// stalled: later writes try once without waiting until one goes out whole again.
class TtyBase {
public:
    static constexpr std::chrono::seconds kReadTimeout{15};
    static constexpr std::chrono::seconds kWriteWait{1};

    TtyBase();
    ~TtyBase();
    TtyBase(const TtyBase&) = delete;
    TtyBase& operator=(const TtyBase&) = delete;

    // Reopens when open, keeping the descriptor's number, so that a reader waiting on the old
    // description goes on with the new one. 0, or -1 when the device cannot be opened (the
    // port is closed then).
    int OpenDev(const std::string& device);
    // Any positive rate, standard or not. 0, or -1.
    int SetSpeed(int baudRate);
    // Data bits 5..8, stop bits 1 or 2, parity 'N', 'E', 'O' or 'S' in either case, flow
    // control on when non-zero; raw mode and the read timeout too. 0, or -1.
    int set_Parity(int dataBits, int stopBits, int parity, int flowControl);
    // The whole buffer: its length, or -1 (errno tells why; ETIMEDOUT when the port did not
    // take it in time, and a part of it may have gone out).
    int Write(const void* buffer, int length);
    // Bytes read, 0 after kReadTimeout of the program's clock without input, or -1 when the
    // port is closed or failed (the device went away, an I/O error; errno tells).
    int Read(void* buffer, int size);
    // The open port's descriptor, -1 while closed: to wait for input (poll) before a Read that
    // then returns at once.
    int descriptor() const { return fd; }
    void Close();

private:
    // Both queues of the open port are dropped; called with `mutex` held.
    void flush();
    // Writes what the port takes until the deadline; called with `mutex` held.
    int writeUntil(const char* data, int length, std::chrono::steady_clock::time_point deadline);

    TimedLock mutex;
    std::atomic<int> fd{-1};
    bool stalled = false;  // under `mutex`
};

// The RS-232 control port "/dev/ttyS1"; opened by its owner in the control interfaces.
extern TtyBase tty;
