#pragma once

// Lines and port of the Dante module.

// The card-detect input reads '0' while a module is inserted.
inline constexpr int kDanteCardDetectGpio = 238;
// 1 powers the module.
inline constexpr int kDantePowerGpio = 261;
// 0 holds the module in reset.
inline constexpr int kDanteResetGpio = 105;

inline constexpr const char* kDanteUart = "/dev/ttyS6";
inline constexpr int kDanteBaudRate = 115200;
