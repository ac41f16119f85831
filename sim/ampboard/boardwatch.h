#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace ampboard {

class BusLog;

// The board around the chips, as the program drives it through files: the GPIO lines' sysfs
// value files, the wake-up device "/dev/exirq_sw0" and the suspend file "/sys/power/state"
// (both FIFOs). One inotify descriptor tells of every change; the server drains it before it
// serves any request, so what the program did to those files before a bus transaction or a
// board script is logged before it (BusLog: bus "gpio", "exirq_sw0" and "power").
//
// Wake-up device: every two bytes written are a command {source, enable}; sources 1 and 2 are
// the audio detectors, 3 the trigger input.
//
// Suspend to RAM: the watch keeps the suspend FIFO full, so that "echo mem > /sys/power/state"
// opens it (the board is suspended from then on) and blocks in its write until the board
// wakes: an edge on an armed wake-up source (wake) empties the FIFO, the write goes through,
// and once the writer has closed the FIFO the board has resumed and the FIFO is filled again.
//
// The amplifier's ready lines (GPIO 199 and 200) are inputs whose levels the watch holds for
// the board's "getgpiovalue.sh": 0 (ready) until a test holds another.
class BoardWatch {
public:
    static constexpr int kWakeSources = 3;

    explicit BoardWatch(BusLog& log) : log(log) {}
    ~BoardWatch();
    BoardWatch(const BoardWatch&) = delete;
    BoardWatch& operator=(const BoardWatch&) = delete;

    // Watches the board as at start: the GPIO files' present levels, no wake-up source armed,
    // awake, the ready lines at 0. Again after the files were made anew (a board reset).
    void start();
    // The descriptor to wait on; -1 when the watch could not be set up.
    int fd() const { return inotifyFd; }
    // Takes in every change that happened so far.
    void drain();

    // An edge on wake-up source 1..3: whether it woke the board (suspended, source armed).
    bool wake(int source);
    bool armed(int source) const {
        return source >= 1 && source <= kWakeSources && arms[source - 1];
    }
    bool suspended() const { return sleep != Sleep::Awake; }
    uint64_t suspends() const { return suspendCount; }
    uint64_t resumes() const { return resumeCount; }

    // A GPIO line's level as "getgpiovalue.sh" reads it: the one held, else its value file's
    // (the level seen last while the program rewrites the file); -1 for a line the board does
    // not have.
    int level(int pin) const;
    // Whether a line the program drives was high when the watch last took in the changes: the
    // server does before it serves anything, so a transfer sees the level the program left.
    bool high(int pin) const;
    // Holds an input line's level.
    void hold(int pin, int level) { held[pin] = level; }

private:
    enum class Sleep { Awake, Suspended, Waking };

    void watchLines();
    void openWakeupDevice();
    void openSuspendFile();
    void lineChanged(int pin);
    void wakeupCommands();
    void suspendFileEvent(uint32_t mask);
    // Fills the suspend FIFO until a write would block; empties it.
    void fillSuspendFile();
    void emptySuspendFile();
    void record(const char* bus, const char* op);

    BusLog& log;
    int inotifyFd = -1;
    int wakeupFd = -1;
    int suspendFd = -1;
    int wakeupWatch = -1;
    int suspendWatch = -1;
    // Watch descriptor -> GPIO number, and each line's last level seen.
    std::map<int, int> lineWatches;
    std::map<int, int> levels;
    std::map<int, int> held;
    std::string pendingCommand;
    std::array<bool, kWakeSources> arms{};
    Sleep sleep = Sleep::Awake;
    // The watch's own opens and closes of the suspend FIFO, still to come as events.
    int ownOpens = 0;
    int ownCloses = 0;
    uint64_t suspendCount = 0;
    uint64_t resumeCount = 0;
};

}  // namespace ampboard
