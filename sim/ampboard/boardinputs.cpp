/*
 * Feeds the program its inputs by writing the files it reads them from, keeping no state of its
 * own between calls. ADC readings and key states go through a temporary file and a rename, GPIO
 * levels are rewritten in place, and a key event is packed into bytes and pushed into a FIFO. Each
 * call reports failure by returning false and does not retry.
 */
#include "boardinputs.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace ampboard {
namespace inputs {

namespace {

constexpr const char* kAdcDirectory = "/sys/bus/iio/devices/iio:device0";
constexpr const char* kGpioKeys = "/sys/devices/platform/gpio-keys/keys_show_value";
constexpr const char* kKeyFifo = "/dev/input/event1";
constexpr int kRecordSize = 16;
constexpr uint16_t kKeyType = 1;

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}

// Replaced whole, as a kernel attribute reads: a reader never finds it empty or half written.
bool replaceFile(const std::string& path, const std::string& text) {
    // The temporary lies beside its target because rename only works within one file system. A
    // reader that already has the old file open goes on reading the old text.
    const std::string next = path + ".next";
    return writeFile(next, text) && rename(next.c_str(), path.c_str()) == 0;
}

// Lowest byte first whatever the host's order: 0x0102 in 2 bytes becomes 02 01.
void putLittle(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void record(uint8_t* at, const timeval& now, uint16_t type, uint16_t code, int32_t value) {
    putLittle(at, static_cast<uint32_t>(now.tv_sec), 4);
    putLittle(at + 4, static_cast<uint32_t>(now.tv_usec), 4);
    putLittle(at + 8, type, 2);
    putLittle(at + 10, code, 2);
    putLittle(at + 12, static_cast<uint32_t>(value), 4);
}

}  // namespace

bool setAdcRaw(int channel, long raw) {
    return replaceFile(
        std::string(kAdcDirectory) + "/in_voltage" + std::to_string(channel) + "_raw",
        std::to_string(raw) + "\n");
}

bool setLine(int pin, int level) {
    return writeFile("/sys/class/gpio/gpio" + std::to_string(pin) + "/value",
                     std::to_string(level) + "\n");
}

bool setKeys(const std::map<std::string, int>& values) {
    std::ifstream in(kGpioKeys);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    size_t found = 0;
    // The file is taken as a run of words in which a name is followed by its value. With "a 0 b 1"
    // and {b: 0}, i = 2 matches and words[3] becomes "0". The last word is not tried as a name,
    // having nothing after it.
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const auto value = values.find(words[i]);
        if (value != values.end()) {
            words[i + 1] = std::to_string(value->second);
            ++found;
        }
    }
    // Checked before anything is written, so an unknown name leaves the file as it was.
    if (found != values.size())
        return false;
    std::ostringstream text;
    for (size_t i = 0; i < words.size(); ++i)
        text << (i ? " " : "") << words[i];
    text << "\n";
    return replaceFile(kGpioKeys, text.str());
}

bool sendKeyEvent(int code, int value) {
    // Without O_NONBLOCK the open would wait for a reader; with it, a FIFO that nobody reads makes
    // it fail at once.
    const int fd = open(kKeyFifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    timeval now{};
    gettimeofday(&now, nullptr);
    uint8_t records[2 * kRecordSize] = {};
    record(records, now, kKeyType, static_cast<uint16_t>(code), value);
    record(records + kRecordSize, now, 0, 0, 0);
    // Both records go in one write: 32 bytes are below PIPE_BUF, so the FIFO takes them whole or
    // not at all, and a reader never gets a key without its synchronisation record.
    const bool sent = write(fd, records, sizeof records) == static_cast<ssize_t>(sizeof records);
    close(fd);
    return sent;
}

}  // namespace inputs
}  // namespace ampboard
