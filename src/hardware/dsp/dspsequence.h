#pragma once

#include <mutex>

// Held across every DSP operation of several transfers (adsp.h); taken before i2c_mutex.
extern std::mutex dspSequenceMutex;
