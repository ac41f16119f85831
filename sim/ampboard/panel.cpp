/*
 * Turns LED channel values into a JSON picture of the front panel. panelLeds() works from whatever
 * snapshot it is given, so it suits a past latch as well as the present state, while panelNow()
 * feeds it the chip's current values and adds the power LED.
 */
#include "panel.h"

#include <algorithm>

#include "gpioline.h"

namespace ampboard {

namespace {

constexpr int kMuteChannel = 13;
constexpr int kStatusLeds = 6;
constexpr int kClipChannels[kStatusLeds] = {12, 10, 8, 6, 4, 2};
constexpr int kSignalChannels[kStatusLeds] = {11, 9, 7, 5, 3, 1};
// Segment k (1..10) of the level bar is on channel kBarBase - k, the position after them on
// kBarBase - 11.
constexpr int kBarBase = 33;
constexpr int kBarSegments = 10;

constexpr const char* kPowerLedFirstLine = "/sys/class/gpio/gpio14/value";
constexpr const char* kPowerLedSecondLine = "/sys/class/gpio/gpio12/value";

int brightness(const LedChip::Shown& shown, int channel) {
    if ((shown.control & 1) == 0)
        return 0;
    // Adding half the divisor rounds to the nearest step: 1 * 255 * 128 gives 1, but 1 * 255 * 127
    // gives 0.
    const int full = 255 * 255;
    const int product = shown.brightness[channel] * shown.scaling[channel] * shown.current;
    return (product + full / 2) / full;
}

}  // namespace

nlohmann::json panelLeds(const LedChip::Shown& shown) {
    nlohmann::json panel;
    panel["mute"] = brightness(shown, kMuteChannel);
    panel["inputs"] = nlohmann::json::array();
    for (int i = 0; i < kStatusLeds; ++i) {
        // Entry i of both channel tables belongs to the same input, so their order must stay
        // matched; input 0 uses channels 12 and 11.
        const int clip = brightness(shown, kClipChannels[i]);
        const int signal = brightness(shown, kSignalChannels[i]);
        const char* colour = clip && signal ? "signal+clip"
                             : clip         ? "clip"
                             : signal       ? "signal"
                                            : "off";
        panel["inputs"].push_back({{"colour", colour}, {"brightness", std::max(clip, signal)}});
    }
    panel["bar"] = nlohmann::json::array();
    // Segment 1 is channel 32 and segment 10 channel 23, which leaves channel 22 for bar_after.
    for (int segment = 1; segment <= kBarSegments; ++segment)
        panel["bar"].push_back(brightness(shown, kBarBase - segment));
    panel["bar_after"] = brightness(shown, kBarBase - kBarSegments - 1);
    return panel;
}

nlohmann::json panelNow(const LedChip& chip) {
    nlohmann::json panel = panelLeds(chip.shownNow());
    // These levels do not come from the chip, so the power LED can be lit while the chip does not
    // answer.
    const int first = gpioLineHigh(kPowerLedFirstLine) ? 1 : 0;
    const int second = gpioLineHigh(kPowerLedSecondLine) ? 1 : 0;
    panel["power"] = first && second ? "both" : second ? "power-on" : first ? "standby" : "off";
    panel["power_lines"] = {{"gpio14", first}, {"gpio12", second}};
    return panel;
}

}  // namespace ampboard
