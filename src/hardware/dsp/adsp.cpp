#include "hardware/dsp/adsp.h"

#include <cstdio>
#include <mutex>

#include "foundation/clock.h"
#include "foundation/logging.h"
#include "hardware/buses/dspi2cbase.h"
#include "hardware/buses/i2cgate.h"
#include "hardware/constants.h"
#include "hardware/dsp/dspsequence.h"

namespace {

constexpr int kAttempts = 3;
// What the transport reports for a whole transfer: the register address and a 32-bit word, a
// 16-bit control value, a 32-bit read.
constexpr int kWordWritten = 6;
constexpr int kControlWritten = 4;
constexpr int kWordRead = 4;

constexpr int kPageRegister = 0xF899;
// Parameter addresses above this one lie on page 1, at the address minus this one.
constexpr unsigned kPageSize = 0x5000;

constexpr int kSafeloadData = 0x6000;
constexpr int kSafeloadTarget = 0x6005;
constexpr int kSafeloadCount = 0x6006;
constexpr int kSafeloadCommit = 0x6007;
constexpr int kSafeloadQuietMs = 5;

// Up to kAttempts tries of the transfer until it reports `done`: 0, or the last result.
template <class Transfer>
int attempt(int done, Transfer&& transfer) {
    int result = 0;
    for (int i = 0; i < kAttempts; ++i) {
        result = transfer();
        if (result == done)
            return 0;
    }
    return result;
}

int writeWordOnce(int reg, int value) {
    const uint32_t word = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                              static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    return dsp_reg_write(kDspAddress, reg, bytes, sizeof bytes);
}

// sADSP_WriteReg32S without the sequence lock.
int writeWord(int reg, int value) {
    const int result = attempt(kWordWritten, [&] { return writeWordOnce(reg, value); });
    if (result != 0)
        LOG_DEBUG("ADSP write error [%d] with address  %d, %x", result, reg, reg);
    return result;
}

// ADSP_SetPage without the sequence lock.
int selectPage(int page) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(page >> 8), static_cast<uint8_t>(page)};
    const int result = attempt(kControlWritten, [&] {
        return dsp_reg_write(kDspAddress, kPageRegister, bytes, sizeof bytes);
    });
    dspSelectedPage = result == 0 ? page : kDspPageUnknown;
    if (result != 0)
        printf("ADSP write error with address %x\r\n", kPageRegister);
    return result;
}

int pageOf(unsigned reg) {
    return reg > kPageSize ? 1 : 0;
}

// The address to send for a parameter address on its page.
int addressOnPage(unsigned reg) {
    return static_cast<uint16_t>(pageOf(reg) == 1 ? reg - kPageSize : reg);
}

// Selects the page of a parameter address: the address to send on that page.
int selectPageOf(unsigned reg) {
    selectPage(pageOf(reg));
    return addressOnPage(reg);
}

// A gated combined transfer of the messages: the message count, or as dsp_reg_read.
int dsp_transfer(const IicMessage* messages, int count) {
    return gatedI2cTransfer(kDspRefused,
                            [&] { return dsp_i2c.Transfer(kDspAddress, messages, count); });
}

}  // namespace

std::mutex dspSequenceMutex;
int dspSelectedPage = kDspPageUnknown;

int dsp_reg_read(int address, int reg, uint8_t* out, int count) {
    return gatedI2cTransfer(kDspRefused, [&] { return dsp_i2c.ReadReg(address, reg, out, count); });
}

int dsp_reg_write(int address, int reg, const uint8_t* bytes, int len) {
    return gatedI2cTransfer(kDspRefused,
                            [&] { return dsp_i2c.WriteReg(address, reg, bytes, len); });
}

int dsp_block_write(int address, int reg, const uint8_t* bytes, int len) {
    return gatedI2cTransfer(kDspRefused,
                            [&] { return dsp_i2c.WriteBlock(address, reg, bytes, len); });
}

int sADSP_WriteReg32S(int reg, int value) {
    std::lock_guard<std::mutex> sequence(dspSequenceMutex);
    return writeWord(reg, value);
}

int ADSP_SafeLoad(int reg, const int* words, int count) {
    std::lock_guard<std::mutex> sequence(dspSequenceMutex);
    for (int i = 0; i < count; ++i)
        writeWord(kSafeloadData + static_cast<uint8_t>(i), words[i]);
    writeWord(kSafeloadTarget, reg);
    writeWord(kSafeloadCount, count);
    const int result = writeWord(kSafeloadCommit, 0);
    // The DSP takes the window over at its next frame: no other safeload may touch the window
    // before then, so the quiet is spent inside the sequence (i2c_mutex is free meanwhile).
    Clock::sleepMs(kSafeloadQuietMs);
    return result;
}

int ADSP_SetPage(int page) {
    std::lock_guard<std::mutex> sequence(dspSequenceMutex);
    return selectPage(page);
}

int ADSP_WriteReg32(unsigned reg, int value) {
    std::lock_guard<std::mutex> sequence(dspSequenceMutex);
    const int sent = selectPageOf(reg);
    const int result = attempt(kWordWritten, [&] { return writeWordOnce(sent, value); });
    if (result != 0)
        printf("ADSP write error with address %x\r\n", sent);
    return result;
}

int ADSP_ReadReg32(unsigned reg, uint8_t out[4]) {
    std::lock_guard<std::mutex> sequence(dspSequenceMutex);
    const int sent = selectPageOf(reg);
    const int result =
        attempt(kWordRead, [&] { return dsp_reg_read(kDspAddress, sent, out, kWordRead); });
    if (result != 0)
        printf("ADSP read error with address %x\r\n", sent);
    return result;
}

int ADSP_ReadRegs32(unsigned reg, uint8_t* out, int words) {
    std::lock_guard<std::mutex> sequence(dspSequenceMutex);
    const int page = pageOf(reg);
    const int sent = addressOnPage(reg);
    uint8_t pageBytes[4] = {static_cast<uint8_t>(kPageRegister >> 8),
                            static_cast<uint8_t>(kPageRegister), 0, static_cast<uint8_t>(page)};
    uint8_t addressBytes[2] = {static_cast<uint8_t>(sent >> 8), static_cast<uint8_t>(sent)};
    const int result = attempt(0, [&] {
        IicMessage messages[3];
        int count = 0;
        if (dspSelectedPage != page)
            messages[count++] = {false, pageBytes, sizeof pageBytes};
        messages[count++] = {false, addressBytes, sizeof addressBytes};
        messages[count++] = {true, out, words * kWordRead};
        const int done = dsp_transfer(messages, count);
        // A transfer that failed may have stopped after its page write.
        dspSelectedPage = done == count ? page : kDspPageUnknown;
        return done == count ? 0 : done;
    });
    if (result != 0)
        printf("ADSP read error with address %x\r\n", sent);
    return result;
}

void ADSP_ForgetPage() {
    std::lock_guard<std::mutex> sequence(dspSequenceMutex);
    dspSelectedPage = kDspPageUnknown;
}
