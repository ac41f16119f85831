#pragma once

// Lines of the Dante module.

// The card-detect input reads '0' while a module is inserted.
inline constexpr int kDanteCardDetectGpio = 238;
