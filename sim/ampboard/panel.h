#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "ledchip.h"

namespace ampboard {

// The front panel as a person sees it, derived from what the LED driver shows and from the
// power LED's two GPIO lines (the board's sysfs value files):
//   "mute":      the mute LED's brightness,
//   "inputs":    the six input status LEDs, each {"colour": "off", "signal", "clip" or
//                "signal+clip", "brightness"},
//   "bar":       the level bar's ten segments' brightness, the first to light first,
//   "bar_after": the position after the tenth segment,
//   "power":     the power LED: "power-on" (GPIO 12 high), "standby" (GPIO 14 high), "off"
//                or "both"; "power_lines": {"gpio14": level, "gpio12": level}.
// A brightness is 0 (dark) to 255: the channel's brightness times its scaling times the global
// current, each out of 255, while the chip is enabled.
nlohmann::json panelLeds(const LedChip::Shown& shown);
nlohmann::json panelNow(const LedChip& chip);

}  // namespace ampboard
