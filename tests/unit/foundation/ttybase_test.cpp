// Reads the port's settings back with TCGETS2: this unit includes <asm/termbits.h> and so
// nothing that pulls in the C library's <termios.h>.
#include "foundation/ttybase.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../deadline.h"
#include "boardfiles.h"
#include "farend.h"
#include "foundation/ttyframing.h"
#include "foundation/uniquefd.h"
#include "logcapture.h"

namespace {

constexpr const char* kPort = "/dev/ttyS1";

termios2 settingsOf(int fd) {
    termios2 settings{};
    EXPECT_EQ(0, ioctl(fd, TCGETS2, &settings));
    return settings;
}

bool sameSettings(const termios2& a, const termios2& b) {
    for (int i = 0; i < NCCS; ++i) {
        if (a.c_cc[i] != b.c_cc[i])
            return false;
    }
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_ispeed == b.c_ispeed && a.c_ospeed == b.c_ospeed;
}

// Runs the call on a thread of its own; a call still blocked after the deadline is a hang
// that no later test could survive, so the binary ends there.
template <class Call>
auto finishesInTime(Call call, const char* what) {
    using Result = decltype(call());
    auto promise = std::make_shared<std::promise<Result>>();
    auto future = promise->get_future();
    std::thread([promise, call] { promise->set_value(call()); }).detach();
    if (future.wait_for(scaled(std::chrono::seconds(5))) != std::future_status::ready) {
        fprintf(stderr, "%s did not return in time\n", what);
        std::_Exit(1);
    }
    return future.get();
}

// True once the thread sits in the port's wait for input (poll(2) on the descriptor).
bool waitsForInput(const std::atomic<pid_t>& tid) {
    std::vector<std::string> prefixes = {std::to_string(SYS_ppoll) + " "};
#ifdef SYS_poll
    prefixes.push_back(std::to_string(SYS_poll) + " ");
#endif
    const auto deadline = deadlineIn(std::chrono::seconds(5));
    while (std::chrono::steady_clock::now() < deadline) {
        if (tid != 0) {
            const auto call = readFile("/proc/self/task/" + std::to_string(tid) + "/syscall");
            for (const std::string& prefix : prefixes) {
                if (call && call->rfind(prefix, 0) == 0)
                    return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class Serial : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, port.OpenDev(kPort));
        ASSERT_TRUE(observer.valid());
        ASSERT_TRUE(farEnd.valid());
        farEnd.drain();
    }
    void TearDown() override { port.Close(); }

    // A reader of one byte on a thread of its own, once it waits in the port for input.
    std::future<std::string> waitingReader() {
        auto reader = std::async(std::launch::async, [this] {
            readerTid = static_cast<pid_t>(syscall(SYS_gettid));
            char byte = 0;
            return port.Read(&byte, 1) == 1 ? std::string(1, byte) : std::string();
        });
        EXPECT_TRUE(waitsForInput(readerTid));
        return reader;
    }

    TtyBase port;
    // Termios belongs to the tty: a second descriptor of it shows what the port set.
    UniqueFd observer{open(kPort, O_RDWR | O_NOCTTY | O_NONBLOCK)};
    FarEnd farEnd;
    std::atomic<pid_t> readerTid{0};
};

// Settings that every rule has to change, plus bits that no rule names.
termios2 dirtied(termios2 settings, bool ixoff) {
    settings.c_iflag |= BRKINT | INPCK | ISTRIP | ICRNL | IXON | IGNCR | IXANY;
    settings.c_iflag = ixoff ? settings.c_iflag | IXOFF : settings.c_iflag & ~IXOFF;
    settings.c_oflag |= OPOST | ONLCR | OCRNL | ONOCR | ONLRET;
    settings.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS5 | PARENB | PARODD | CSTOPB | CLOCAL;
    settings.c_cc[VTIME] = 0;
    settings.c_cc[VMIN] = 1;
    return settings;
}

bool has(tcflag_t flags, tcflag_t bit) {
    return (flags & bit) == bit;
}

// Raw mode, the 15-second read timeout, and the bits no rule names kept.
void expectRawAndKept(const termios2& s) {
    EXPECT_EQ(0u, s.c_iflag & (BRKINT | ISTRIP | ICRNL));
    EXPECT_EQ(0u, s.c_oflag & (ONLCR | OCRNL | ONOCR | ONLRET));
    EXPECT_EQ(0u, s.c_lflag & (ICANON | ECHO | ECHOE | ISIG));
    EXPECT_EQ(150, s.c_cc[VTIME]);
    EXPECT_EQ(0, s.c_cc[VMIN]);
    EXPECT_TRUE(has(s.c_iflag, IGNCR | IXANY));
    EXPECT_TRUE(has(s.c_oflag, OPOST));
    EXPECT_TRUE(has(s.c_cflag, CLOCAL));
}

TEST(TtyFraming, SetsEveryRuleAndNothingElse) {
    struct Case {
        int dataBits, stopBits, parity, flow;
        bool ixoffBefore;
        tcflag_t size;
        bool parenb, parodd, cstopb, inpck, ixon, ixoff;
    } cases[] = {
        // PARODD means nothing without PARENB: 'N' and 'S' leave it as it was.
        {8, 1, 'N', 0, false, CS8, false, true, false, false, false, true},
        {8, 1, 'n', 1, false, CS8, false, true, false, false, true, false},
        {8, 1, 'n', 1, true, CS8, false, true, false, false, true, true},
        {7, 2, 'e', 0, false, CS7, true, false, true, true, false, true},
        {7, 1, 'E', 1, false, CS7, true, false, false, true, true, false},
        {6, 1, 'O', 0, false, CS6, true, true, false, true, false, true},
        {5, 2, 'o', 0, false, CS5, true, true, true, true, false, true},
        {8, 2, 'S', 0, false, CS8, false, true, true, true, false, true},
        {8, 1, 's', 0, false, CS8, false, true, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataBits << static_cast<char>(c.parity) << c.stopBits
                                        << " flow " << c.flow);
        termios2 s = dirtied(termios2{}, c.ixoffBefore);
        s.c_cflag |= BOTHER;
        s.c_ispeed = s.c_ospeed = 14400;
        ASSERT_EQ(0, applyTtyFraming(s, c.dataBits, c.stopBits, c.parity, c.flow));
        EXPECT_EQ(c.size, s.c_cflag & CSIZE);
        EXPECT_EQ(c.parenb, has(s.c_cflag, PARENB));
        EXPECT_EQ(c.parodd, has(s.c_cflag, PARODD));
        EXPECT_EQ(c.cstopb, has(s.c_cflag, CSTOPB));
        EXPECT_EQ(c.inpck, has(s.c_iflag, INPCK));
        EXPECT_EQ(c.ixon, has(s.c_iflag, IXON));
        EXPECT_EQ(c.ixoff, has(s.c_iflag, IXOFF));
        expectRawAndKept(s);
        EXPECT_EQ(static_cast<tcflag_t>(BOTHER), s.c_cflag & CBAUD);
        EXPECT_EQ(14400u, s.c_ispeed);
        EXPECT_EQ(14400u, s.c_ospeed);
    }
}

// On the port itself. The pty driver keeps CS8 and clears PARENB whatever it is given, so data
// bits and parity enable are checked on the record above; everything else shows here.
TEST_F(Serial, AppliesSpeedAndFramingToThePort) {
    struct Case {
        int baud, dataBits, stopBits, parity, flow;
        bool parodd, cstopb, inpck, ixon, ixoff;
    } cases[] = {
        {115200, 8, 1, 'N', 0, true, false, false, false, true},
        {115200, 8, 1, 'N', 1, true, false, false, true, false},
        {9600, 7, 2, 'E', 0, false, true, true, false, true},
        {19200, 8, 2, 'S', 0, true, true, true, false, true},
        {14400, 8, 1, 'O', 0, true, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.baud << " " << c.dataBits << static_cast<char>(c.parity) << c.stopBits
                     << " flow " << c.flow);
        const termios2 before = dirtied(settingsOf(observer.get()), false);
        ASSERT_EQ(0, ioctl(observer.get(), TCSETS2, &before));

        ASSERT_EQ(0, port.SetSpeed(c.baud));
        ASSERT_EQ(0, port.set_Parity(c.dataBits, c.stopBits, c.parity, c.flow));
        const termios2 s = settingsOf(observer.get());
        EXPECT_EQ(static_cast<tcflag_t>(BOTHER), s.c_cflag & CBAUD);
        EXPECT_EQ(static_cast<speed_t>(c.baud), s.c_ispeed);
        EXPECT_EQ(static_cast<speed_t>(c.baud), s.c_ospeed);
        EXPECT_EQ(c.parodd, has(s.c_cflag, PARODD));
        EXPECT_EQ(c.cstopb, has(s.c_cflag, CSTOPB));
        EXPECT_EQ(c.inpck, has(s.c_iflag, INPCK));
        EXPECT_EQ(c.ixon, has(s.c_iflag, IXON));
        EXPECT_EQ(c.ixoff, has(s.c_iflag, IXOFF));
        expectRawAndKept(s);
    }
}

TEST_F(Serial, RefusesUnsupportedValuesAndStaysUsable) {
    struct Case {
        int baud, dataBits, stopBits, parity;
        const char* message;
    } cases[] = {
        {115200, 9, 1, 'N', "Unsupported data size:9\r\n"},
        {115200, 4, 1, 'N', "Unsupported data size:4\r\n"},
        {115200, 8, 1, 0, "Unsupported parity:0\r\n"},
        {115200, 8, 1, 'M', "Unsupported parity:77\r\n"},
        {115200, 8, 3, 'N', "Unsupported stop bits:3\r\n"},
        {115200, 8, 0, 'e', "Unsupported stop bits:0\r\n"},
        {0, 8, 1, 'N', "Unsupported baud rate:0\r\n"},
        {-9600, 8, 1, 'N', "Unsupported baud rate:-9600\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_EQ(0, port.SetSpeed(115200));
        ASSERT_EQ(0, port.set_Parity(8, 1, 'N', 0));
        const termios2 before = settingsOf(observer.get());

        testing::internal::CaptureStderr();
        const int speed = port.SetSpeed(c.baud);
        const int parity = port.set_Parity(c.dataBits, c.stopBits, c.parity, 0);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.baud > 0 ? 0 : -1, speed);
        EXPECT_EQ(c.baud > 0 ? -1 : 0, parity);
        EXPECT_EQ(c.message, printed);
        EXPECT_TRUE(sameSettings(before, settingsOf(observer.get())));

        // The port's lock was released: a write goes out at once.
        EXPECT_EQ(2, finishesInTime([this] { return port.Write("ok", 2); }, "Write"));
        EXPECT_EQ("ok", farEnd.read(2));
    }
}

TEST_F(Serial, WritesAndReadsBytes) {
    ASSERT_EQ(0, port.SetSpeed(115200));
    ASSERT_EQ(0, port.set_Parity(8, 1, 'N', 0));
    const std::string frame("\x55\xaa\x00\r\n\x13\x11", 7);
    EXPECT_EQ(7, port.Write(frame.data(), 7));
    EXPECT_EQ(frame, farEnd.read(7));

    ASSERT_EQ(5, write(farEnd.fd(), "hello", 5));
    char buffer[8] = {};
    const int first = port.Read(buffer, 3);
    ASSERT_GE(first, 1);
    ASSERT_LE(first, 3);
    std::string received(buffer, first);
    while (received.size() < 5) {
        const int more = port.Read(buffer, sizeof buffer);
        ASSERT_GE(more, 1);
        received.append(buffer, more);
    }
    EXPECT_EQ("hello", received);
}

TEST_F(Serial, AWaitingReaderHoldsUpNoWriter) {
    ASSERT_EQ(0, port.SetSpeed(115200));
    ASSERT_EQ(0, port.set_Parity(8, 1, 'N', 0));
    auto reader = waitingReader();
    EXPECT_EQ(3, finishesInTime([this] { return port.Write("abc", 3); }, "Write"));
    EXPECT_EQ("abc", farEnd.read(3));
    ASSERT_EQ(1, write(farEnd.fd(), "x", 1));
    EXPECT_EQ("x", reader.get());
}

// A reconfiguration reopens the port while its reader waits for input: the reader goes on
// with the new description.
TEST_F(Serial, AReaderWaitingThroughAReopenGetsTheNextInput) {
    ASSERT_EQ(0, port.SetSpeed(115200));
    ASSERT_EQ(0, port.set_Parity(8, 1, 'N', 0));
    auto reader = waitingReader();
    ASSERT_EQ(0, port.OpenDev(kPort));
    ASSERT_EQ(0, port.SetSpeed(9600));
    ASSERT_EQ(1, write(farEnd.fd(), "x", 1));
    EXPECT_EQ("x", reader.get());
}

// Flow control on and the far end's XOFF holding the output: the first write gives up after
// the bounded wait, later ones at once, and after XON the port takes writes again.
TEST_F(Serial, AStalledPortNeverHoldsAWriter) {
    ASSERT_EQ(0, port.SetSpeed(115200));
    ASSERT_EQ(0, port.set_Parity(8, 1, 'N', 1));
    const auto writeOk = [this] {
        const int written = port.Write("ok", 2);
        return std::make_pair(written, written < 0 ? errno : 0);
    };
    ASSERT_EQ(1, write(farEnd.fd(), "\x13", 1));
    // Until the XOFF has crossed the pty pair, writes still go out.
    std::pair<int, int> result{2, 0};
    const auto deadline = deadlineIn(std::chrono::seconds(5));
    while (result.first == 2 && std::chrono::steady_clock::now() < deadline)
        result = finishesInTime(writeOk, "Write to a port that XOFF holds");
    EXPECT_EQ(std::make_pair(-1, ETIMEDOUT), result);

    // Stalled: a burst of writes returns long before the burst's bounded waits would add up.
    EXPECT_EQ(-1, finishesInTime(
                      [this] {
                          int last = 0;
                          for (int i = 0; i < 50; ++i)
                              last = port.Write("lost", 4);
                          return last;
                      },
                      "50 writes to a stalled port"));

    farEnd.drain();
    ASSERT_EQ(1, write(farEnd.fd(), "\x11", 1));
    const auto resumed = deadlineIn(std::chrono::seconds(5));
    while (result.first != 2 && std::chrono::steady_clock::now() < resumed)
        result = finishesInTime(writeOk, "Write after XON");
    EXPECT_EQ(2, result.first);
    const std::string arrived = farEnd.read(2);
    EXPECT_EQ("ok", arrived.substr(arrived.size() - 2));
}

// The device went away (the far side of the line hung up): an error, not a time-out, so the
// reader can tell a silent port from a gone one.
TEST(SerialGone, AHungUpPortReadsAsAnError) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    TtyBase port;
    const bool opened =
        grantpt(master) == 0 && unlockpt(master) == 0 && port.OpenDev(ptsname(master)) == 0;
    close(master);
    ASSERT_TRUE(opened);
    char buffer[4];
    EXPECT_EQ(-1, finishesInTime([&] { return port.Read(buffer, sizeof buffer); }, "Read"));
}

TEST(SerialClosed, EveryOperationButOpenDevRefusesAClosedPort) {
    TtyBase port;
    char buffer[4];
    EXPECT_EQ(-1, port.Write("x", 1));
    EXPECT_EQ(-1, port.Read(buffer, sizeof buffer));
    EXPECT_EQ(-1, port.SetSpeed(115200));
    EXPECT_EQ(-1, port.set_Parity(8, 1, 'N', 0));
    port.Close();
    EXPECT_EQ(-1, tty.Write("x", 1));

    ASSERT_EQ(0, port.OpenDev(kPort));
    port.Close();
    EXPECT_EQ(-1, port.Write("x", 1));
    port.Close();

    ASSERT_EQ(0, port.OpenDev(kPort));
    LogCapture log;
    EXPECT_EQ(-1, port.OpenDev("/dev/ttyS9"));
    EXPECT_TRUE(log.has("error", "Failed to open serial port: /dev/ttyS9"));
    EXPECT_EQ(-1, port.Write("x", 1));
    EXPECT_EQ(-1, port.SetSpeed(9600));
}

TEST(SerialClosed, LogsTheFramingItIsAsked) {
    TtyBase port;
    LogCapture log;
    EXPECT_EQ(-1, port.set_Parity(7, 2, 'e', 1));
    EXPECT_TRUE(log.has("debug", "data:7, stop:2, parity:101, flow:1"));
}

}  // namespace
