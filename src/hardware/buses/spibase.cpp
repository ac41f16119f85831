/*
 * Builds frames for the SPI board driver and passes them to it as transfer records through ioctl
 * requests. The register calls go through writeFramed or readFramed and the one-record transfer,
 * while a chip-addressed read uses the two-record one. Transfers take no lock themselves: they
 * rely on the caller having called spi_open, and spi_close must follow on the same thread, because
 * it unlocks the mutex that spi_open locked.
 */
#include "hardware/buses/spibase.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "hardware/buses/spitransferrecord.h"

std::mutex spi_mutex;

namespace {

// The driver's configuration requests; each argument is a 32-bit value.
constexpr unsigned long kSpiSetMode = 0x40016B01;
constexpr unsigned long kSpiSetWord = 0x40016B03;

constexpr int kReadFailed = 255;

// Driver settings for one chip code. A negative word skips the word request, as for 0x80.
struct ChipSelection {
    int chip;
    int mode;  // -1: left as it is
    int word;
};
constexpr ChipSelection kChipSelections[] = {
    {0x80, 1, -1},
    {0x81, 0, 0},
    {0x9E, 0, 1},
};

// The driver takes buffer addresses as integers, so the buffers must stay alive until the request
// returns. A null receive becomes 0, and fields not set here are zero.
SpiTransferRecord record(const uint8_t* transmit, uint8_t* receive, int length) {
    SpiTransferRecord r{};
    r.transmit = reinterpret_cast<uintptr_t>(transmit);
    r.receive = reinterpret_cast<uintptr_t>(receive);
    r.length = static_cast<uint32_t>(length);
    return r;
}

}  // namespace

int SPIBase::spi_open() {
    // Stays locked until spi_close: the claim spans the caller's whole sequence.
    spi_mutex.lock();
    // Success without an open node: later transfers return -1, and spi_close is still needed to
    // release the lock.
    if (path.empty())
        return 0;
    const int fd = node.open(path);
    if (fd < 0) {
        perror("open");
        return fd;
    }
    return 0;
}

void SPIBase::spi_close() {
    // Closed before the unlock, so the next holder of spi_mutex does not open the device while
    // this descriptor is still open.
    node.close();
    spi_mutex.unlock();
}

int SPIBase::spi_select_chip(int chip) {
    if (!node.isOpen())
        return -1;
    // Chip 0x9E sets mode 0 and word 1; a code missing from the table matches no row and still
    // returns 0.
    for (const ChipSelection& selection : kChipSelections) {
        if (selection.chip != chip)
            continue;
        uint32_t mode = static_cast<uint32_t>(selection.mode);
        node.ioctlPointer(kSpiSetMode, &mode);
        if (selection.word >= 0) {
            uint32_t word = static_cast<uint32_t>(selection.word);
            node.ioctlPointer(kSpiSetWord, &word);
        }
    }
    return 0;
}

int SPIBase::transfer(const uint8_t* transmit, uint8_t* receive, int length) {
    if (!node.isOpen())
        return -1;
    SpiTransferRecord records[1] = {record(transmit, receive, length)};
    const int result = node.ioctlPointer(kSpiTransferOne, records);
    if (result < 0)
        perror("can't xfer spi message1");
    return result;
}

int SPIBase::transfer(const uint8_t* transmit0, int length0, const uint8_t* transmit1,
                      uint8_t* receive1, int length1) {
    if (!node.isOpen())
        return -1;
    // The first record has no receive buffer, as nothing useful arrives while the address goes
    // out. Both records go in one request, keeping address and read together.
    SpiTransferRecord records[2] = {record(transmit0, nullptr, length0),
                                    record(transmit1, receive1, length1)};
    const int result = node.ioctlPointer(kSpiTransferTwo, records);
    if (result < 0)
        perror("can't xfer spi message1");
    return result;
}

int SPIBase::writeFramed(int first, const uint8_t* bytes, int len) {
    if (len < 0)
        return -1;
    // One extra byte holds the leading address byte, so the frame is never empty, even when len is
    // 0.
    std::vector<uint8_t> frame(static_cast<size_t>(len) + 1);
    frame[0] = static_cast<uint8_t>(first);
    if (len > 0)
        memcpy(frame.data() + 1, bytes, static_cast<size_t>(len));
    return transfer(frame.data(), nullptr, static_cast<int>(frame.size()));
}

int SPIBase::readFramed(int first, uint8_t* out, int len) {
    if (len < 0)
        return -1;
    // SPI receives a byte for each byte sent, so zeros are sent to clock the data in. For len 2,
    // three bytes are exchanged and received[1] and received[2] are the data.
    std::vector<uint8_t> sent(static_cast<size_t>(len) + 1, 0);
    std::vector<uint8_t> received(sent.size(), 0);
    sent[0] = static_cast<uint8_t>(first);
    const int result = transfer(sent.data(), received.data(), static_cast<int>(sent.size()));
    // On failure out is left as it was.
    if (result >= 0 && len > 0)
        memcpy(out, received.data() + 1, static_cast<size_t>(len));
    return result;
}

int SPIBase::spi_chip_write_reg(int chip, int reg, int value) {
    const uint8_t frame[3] = {static_cast<uint8_t>(chip), static_cast<uint8_t>(reg),
                              static_cast<uint8_t>(value)};
    return transfer(frame, nullptr, sizeof frame);
}

int SPIBase::spi_chip_read_reg(int chip, int reg) {
    const uint8_t address[2] = {static_cast<uint8_t>(chip), static_cast<uint8_t>(reg)};
    // Bit 0 marks the read: chip 0x9E is addressed as 0x9E in the first record and 0x9F in this
    // one.
    const uint8_t read[2] = {static_cast<uint8_t>(chip | 1), 0};
    uint8_t received[2] = {0, 0};
    if (transfer(address, sizeof address, read, received, sizeof received) < 0)
        return kReadFailed;
    // received[0] came in while the chip byte was going out, so the value is the second byte.
    return received[1];
}

int SPIBase::spi_write_reg(int reg, int value) {
    const uint8_t data = static_cast<uint8_t>(value);
    // Register 5 is sent as 0x0A here and as 0x0B for a read. The shifted value must fit one byte,
    // so registers run from 0 to 0x7F.
    return writeFramed(reg << 1, &data, 1);
}

int SPIBase::spi_write_regs(int reg, const uint8_t* bytes, int len) {
    return writeFramed(reg << 1, bytes, len);
}

int SPIBase::spi_read_reg(int reg) {
    uint8_t value = 0;
    // A register that really holds 255 reads the same as a failure.
    if (readFramed((reg << 1) | 1, &value, 1) < 0)
        return kReadFailed;
    return value;
}

int SPIBase::spi_read_regs(int reg, uint8_t* out, int len) {
    // Unlike the one-register read, this passes on the driver's result, negative on failure.
    return readFramed((reg << 1) | 1, out, len);
}
