#pragma once

#include <mutex>

// Held across every DSP operation of several transfers (adsp.h); taken before i2c_mutex.
extern std::mutex dspSequenceMutex;

// Under dspSequenceMutex: the page the DSP's page register holds as far as the program knows,
// kDspPageUnknown once something may have changed it unseen (a failed transfer, the DSP's
// supply, reset or program download).
inline constexpr int kDspPageUnknown = -1;
extern int dspSelectedPage;
