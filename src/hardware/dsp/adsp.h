#pragma once

#include <cstdint>

// The SigmaDSP on "/dev/i2c-0" (8-bit address 0x72): gated register transfers, 32-bit
// parameter words in 8.24 fixed point (sent high byte first), safeload groups, the page
// register that widens the parameter space, and the program download.
//
// Every gated transfer takes i2c_mutex for that transfer alone and is refused with
// kDspRefused, without touching the bus, while iicReadWriteEnable is 0. Above them, each
// operation of several transfers (a safeload group, a page selection with the access after
// it, the download) holds the DSP sequence lock throughout, so that another thread's sequence
// cannot fall between its transfers and land in its safeload window or its page. Lock order:
// the DSP sequence lock, then i2c_mutex. A paged single-word write or read selects its page
// every time; a read of several words skips the selection when the page register is known to
// hold its page already.

inline constexpr int kDspRefused = 254;

// Gated transfers to the device address given: the transport's result (the low 8 bits of the
// byte count), or kDspRefused.
int dsp_reg_read(int address, int reg, uint8_t* out, int count);
int dsp_reg_write(int address, int reg, const uint8_t* bytes, int len);
int dsp_block_write(int address, int reg, const uint8_t* bytes, int len);

// Parameter access: 0 on success, otherwise the last transfer's result. Each transfer gets
// three attempts.

// Writes the word to reg as it is, without touching the page register.
int sADSP_WriteReg32S(int reg, int value);
// Writes count words (1 to 5) into the safeload window, then the target, the count and the
// commit, which the DSP applies as one change; then 5 ms of quiet. The commit's result.
int ADSP_SafeLoad(int reg, const int* words, int count);
// Selects parameter page 0 or 1.
int ADSP_SetPage(int page);
// Selects the page of reg (1 above 0x5000, at reg - 0x5000), then writes the word.
int ADSP_WriteReg32(unsigned reg, int value);
// Selects the page of reg, then reads its word into out, high byte first.
int ADSP_ReadReg32(unsigned reg, uint8_t out[4]);
// Reads `words` words from reg on into out, high byte first, in one combined transfer: the
// page of reg selected first unless the page register is known to hold it, the address, the
// read.
int ADSP_ReadRegs32(unsigned reg, uint8_t* out, int words);
// The DSP's supply or reset may change its page register: the next read selects its page.
void ADSP_ForgetPage();

// Brings the DSP up: its control registers, then the program and the two data images. No
// transfer's result is looked at.
void dsp_Init();
