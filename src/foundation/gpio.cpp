#include "foundation/gpio.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/uniquefd.h"

namespace {

std::string pinFile(int pin, const char* name) {
    return kGpioPinPrefix + std::to_string(pin) + "/" + name;
}

// O_TRUNC as a shell redirection does: sysfs ignores it, the simulated board's files need it.
UniqueFd openForWriting(const std::string& path) {
    return UniqueFd(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
}

// Writes the text to a sysfs attribute; the kernel's answer to the write is not looked at
// (it refuses a pin that is already exported, which is no error for the caller).
void writeAttribute(const std::string& path, const std::string& text) {
    const UniqueFd fd = openForWriting(path);
    if (!fd.valid()) {
        // "Faile" is this line's established text, typo included.
        LOG_ERROR("Faile to open file: %s", path.c_str());
        return;
    }
    (void)!write(fd.get(), text.data(), text.size());
}

}  // namespace

void ExportGpio(int pin) {
    writeAttribute(kGpioExportPath, std::to_string(pin));
}

void UnexportGpio(int pin) {
    writeAttribute(kGpioUnexportPath, std::to_string(pin));
}

void SetDirectionOut(int pin) {
    writeAttribute(pinFile(pin, "direction"), "out");
}

void SetDirectionIn(int pin) {
    writeAttribute(pinFile(pin, "direction"), "in");
}

int WriteGpioValue(int pin, const std::string& text) {
    const std::string path = pinFile(pin, "value");
    const UniqueFd fd = openForWriting(path);
    if (!fd.valid()) {
        LOG_ERROR("Failed to open file: %s", path.c_str());
        return -1;
    }
    if (write(fd.get(), text.data(), text.size()) < 0)
        LOG_ERROR("Failed to write: %s", path.c_str());
    return 0;
}

int SetGpioValue(int pin, int value) {
    return WriteGpioValue(pin, std::to_string(value));
}

int ReadGpioValue(int pin) {
    const std::string path = pinFile(pin, "value");
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        LOG_ERROR("Failed to open file: %s", path.c_str());
        return 0;
    }
    unsigned char buffer[2] = {0, 0};
    if (read(fd.get(), buffer, 1) < 0)
        LOG_ERROR("Failed to read: %s", path.c_str());
    return buffer[0];
}
