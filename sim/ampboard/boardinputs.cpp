#include "boardinputs.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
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
    return writeFile(std::string(kAdcDirectory) + "/in_voltage" + std::to_string(channel) + "_raw",
                     std::to_string(raw) + "\n");
}

bool setLine(int pin, int level) {
    return writeFile("/sys/class/gpio/gpio" + std::to_string(pin) + "/value",
                     std::to_string(level) + "\n");
}

bool setKey(const std::string& name, int value) {
    std::ifstream in(kGpioKeys);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    bool found = false;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == name) {
            words[i + 1] = std::to_string(value);
            found = true;
        }
    }
    if (!found)
        return false;
    std::ostringstream text;
    for (size_t i = 0; i < words.size(); ++i)
        text << (i ? " " : "") << words[i];
    text << "\n";
    return writeFile(kGpioKeys, text.str());
}

bool sendKeyEvent(int code, int value) {
    const int fd = open(kKeyFifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    timeval now{};
    gettimeofday(&now, nullptr);
    uint8_t records[2 * kRecordSize] = {};
    record(records, now, kKeyType, static_cast<uint16_t>(code), value);
    record(records + kRecordSize, now, 0, 0, 0);
    const bool sent = write(fd, records, sizeof records) == static_cast<ssize_t>(sizeof records);
    close(fd);
    return sent;
}

}  // namespace inputs
}  // namespace ampboard
