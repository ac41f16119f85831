#include "foundation/gpio.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/constants.h"
#include "foundation/logging.h"

namespace {

std::string pinFile(int pin, const char* name) {
    return kGpioPinPrefix + std::to_string(pin) + "/" + name;
}

// Writes the text to a sysfs attribute; the kernel's answer to the write is not looked at.
// The typo in the log text is kept: log readers match these lines as they are.
void writeAttribute(const std::string& path, const std::string& text) {
    // O_TRUNC as a shell redirection does: sysfs ignores it, plain files need it.
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) {
        LOG_ERROR("Faile to open file: %s", path.c_str());
        return;
    }
    // The kernel refuses a pin already exported: no error for the caller.
    (void)!write(fd, text.data(), text.size());
    close(fd);
}

}  // namespace

void ExportGpio(int pin) {
    writeAttribute(kGpioExportPath, std::to_string(pin));
}

void SetDirectionOut(int pin) {
    writeAttribute(pinFile(pin, "direction"), "out");
}

void SetDirectionIn(int pin) {
    writeAttribute(pinFile(pin, "direction"), "in");
}

int WriteGpioValue(int pin, const std::string& text) {
    const std::string path = pinFile(pin, "value");
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) {
        LOG_ERROR("Failed to open file: %s", path.c_str());
        return -1;
    }
    if (write(fd, text.data(), text.size()) < 0)
        LOG_ERROR("Failed to write: %s", path.c_str());
    close(fd);
    return 0;
}

int SetGpioValue(int pin, int value) {
    return WriteGpioValue(pin, std::to_string(value));
}

int ReadGpioValue(int pin) {
    const std::string path = pinFile(pin, "value");
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        LOG_ERROR("Failed to open file: %s", path.c_str());
        return 0;
    }
    unsigned char buffer[2] = {0, 0};
    if (read(fd, buffer, 1) < 0)
        LOG_ERROR("Failed to read: %s", path.c_str());
    close(fd);
    return buffer[0];
}
