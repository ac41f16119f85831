/*
 * Turns volume, mute, mixer, level-meter and test-tone settings into parameter words for the
 * SigmaDSP and writes them at the addresses of the parameter map. Methods check the channel,
 * convert dB to 8.24, then write either a plain paged word or a safeload, which also costs the
 * safeload's quiet time. Level readings go the other way, from bytes to signed words. The one
 * state kept here is each group's last volume, which the balance starts from.
 */
#include "hardware/dsp/dspbase2d.h"

#include <cmath>

#include "control/outputhandle.h"
#include "foundation/logging.h"
#include "hardware/dsp/adsp.h"
#include "hardware/dsp/dspcoefficients.h"
#include "hardware/dsp/dspparametermap.h"

namespace {

// A mono input goes into the mono sum at -6 dB.
constexpr int32_t kMonoGain = 0x00804DCE;
// Switch words are plain integers, not 8.24 gains like kMonoGain.
constexpr int32_t kMonoSum = 1;
constexpr int32_t kStereoSum = 0;

// The test tones' generator values, and the tone switch words that pick the tone or the signal.
constexpr int32_t kToneValues[2] = {0x001ACE76, 0x00264DBB};
// Two neighbouring gains that go out as one safeload, so the signal closes and the tone opens in
// the same change.
constexpr int32_t kToneOn[2] = {0, kFixedOne};
constexpr int32_t kToneOff[2] = {kFixedOne, 0};

// The six signal level words lie side by side from the lowest of them.
constexpr uint16_t lowestLevel() {
    uint16_t lowest = dspmap::kSignalLevel[0];
    for (const uint16_t address : dspmap::kSignalLevel)
        lowest = address < lowest ? address : lowest;
    return lowest;
}
// Looks for each of lowest + 0 to lowest + 5 among the addresses. Six addresses that fill six
// places also leave no room for a duplicate, and their order in the map does not matter.
constexpr bool levelsSideBySide() {
    for (int offset = 0; offset < dspmap::kChannels; ++offset) {
        bool found = false;
        for (const uint16_t address : dspmap::kSignalLevel)
            found = found || address == lowestLevel() + offset;
        if (!found)
            return false;
    }
    return true;
}
constexpr uint16_t kFirstLevel = lowestLevel();
// Stops the build if a changed parameter map breaks the block that ReadSignalLevels reads.
static_assert(levelsSideBySide(), "the signal levels are read in one go");

// A signed word from its bytes, high byte first.
int32_t signedWord(const uint8_t* bytes) {
    // The shifts are done unsigned because a high byte of 0x80 or more would not fit a signed int.
    // Example: FF 80 00 00 gives 0xFF800000, which is -0.5 in 8.24.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) << 24 |
                                static_cast<uint32_t>(bytes[1]) << 16 |
                                static_cast<uint32_t>(bytes[2]) << 8 | bytes[3]);
}

// Mute words are gains: 0 silences the path and 1.0 passes it unchanged.
int32_t passWord(int mute) {
    return mute ? 0 : kFixedOne;
}

// The address goes into the safeload target as it is, without the page selection that
// ADSP_WriteReg32 makes.
int safeloadWord(unsigned address, int32_t word) {
    return ADSP_SafeLoad(static_cast<int>(address), &word, 1);
}

// Writes each crosspoint the masks select, row by row, columns rising: the last write's result,
// 0 when none is selected.
template <class Write>
int eachCrosspoint(int inputMask, int outputMask, Write&& write) {
    int result = 0;
    for (int input = 0; input < dspmap::kChannels; ++input) {
        for (int output = 0; output < dspmap::kChannels; ++output) {
            // Input mask 0b101 with output mask 0b10 writes (0,1), then (2,1). Bits above 5 are
            // ignored.
            if ((inputMask >> input & 1) && (outputMask >> output & 1))
                result = write(input, output);
        }
    }
    return result;
}

}  // namespace

int32_t DSPBase2D::DbToFixed(float dB) {
    return OutputHandle::DbToLinear(dB);
}

bool DSPBase2D::isLevel(const char* what, float dB) {
    if (std::isfinite(dB))
        return true;
    LOG_ERROR("%s: \"%f\" is not a number, nothing written", what, dB);
    return false;
}

int DSPBase2D::SetChannelVolume(int output, float dB) {
    if (!dspmap::validChannel(output))
        return -1;
    return ADSP_WriteReg32(dspmap::kChannelVolume[output], DbToFixed(dB));
}

int DSPBase2D::SetGroupVolume(int group, float dB) {
    if (group < 0 || group >= dspmap::kGroups || !isLevel("group volume", dB))
        return -1;
    // Kept before the writes, so a later balance starts from this level whatever the writes
    // return. Both words get the same level, which removes an earlier balance until SetBalance is
    // called again.
    groupVolume[group] = dB;
    ADSP_WriteReg32(dspmap::kGroupVolume[group][0], DbToFixed(dB));
    return ADSP_WriteReg32(dspmap::kGroupVolume[group][1], DbToFixed(dB));
}

int DSPBase2D::SetBalance(int group, float balanceDb) {
    if (group < 0 || group >= dspmap::kGroups || !isLevel("balance", balanceDb))
        return -1;
    // Read once, so both halves use the same level even if another thread sets the volume
    // meanwhile. The kept level is not changed, so repeated calls do not add up: at -10 dB a
    // balance of 4 gives -12 and -8 dB each time.
    const float level = groupVolume[group];
    ADSP_WriteReg32(dspmap::kGroupVolume[group][0], DbToFixed(level - balanceDb / 2.0f));
    return ADSP_WriteReg32(dspmap::kGroupVolume[group][1], DbToFixed(level + balanceDb / 2.0f));
}

int DSPBase2D::SetDynamics(int output, int step, int value) {
    if (output < 0 || output >= dspmap::kAmplifierChannels)
        return 0;
    ADSP_WriteReg32(dspmap::kDynamicsStep[output], dynamicsStepWord(step));
    // The value's word is set to 1 first and then to the value, as two separate writes.
    ADSP_WriteReg32(dspmap::kDynamicsValue[output], 1);
    return ADSP_WriteReg32(dspmap::kDynamicsValue[output], value);
}

int DSPBase2D::SetLimiter(int output, float dB) {
    if (output < 0 || output >= dspmap::kAmplifierChannels)
        return 0;
    // Checked after the output, so an output without a limiter gives 0 whatever the level is.
    if (!isLevel("limiter", dB))
        return -1;
    return ADSP_WriteReg32(dspmap::kLimiterLevel[output], DbToFixed(dB));
}

int DSPBase2D::SetAttenuator(int output, float dB, int mute) {
    if (!dspmap::validChannel(output) || !isLevel("attenuator", dB))
        return -1;
    // Muting comes before the gain change, so the change is not heard on an output being muted.
    ADSP_WriteReg32(dspmap::kAttenuatorMute[output], passWord(mute));
    return ADSP_WriteReg32(dspmap::kAttenuatorGain[output], DbToFixed(dB));
}

// Writes the same word as SetAttenuator's mute, so whichever call came last decides.
int DSPBase2D::SetOutputMute(int output, int mute) {
    if (!dspmap::validChannel(output))
        return -1;
    return ADSP_WriteReg32(dspmap::kAttenuatorMute[output], passWord(mute));
}

int DSPBase2D::SetStereoMode(int input, int stereo) {
    if (!dspmap::validChannel(input))
        return -1;
    // The mono gain is about 0.501, so two equal signals added at it come to roughly 1.0.
    ADSP_WriteReg32(dspmap::kStereoGain[input], stereo ? kFixedOne : kMonoGain);
    return ADSP_WriteReg32(dspmap::kMonoSumSwitch[input], stereo ? kStereoSum : kMonoSum);
}

int DSPBase2D::dsp_AudioInputMuteSet(int input, int mute) {
    if (!dspmap::validChannel(input))
        return -1;
    LOG_DEBUG("--- channel: %d,  mute: %s ---", input, mute ? "true" : "false");
    return ADSP_WriteReg32(dspmap::kInputMute[input], passWord(mute));
}

int DSPBase2D::SetInputGain(int input, float dB) {
    if (!dspmap::validChannel(input))
        return -1;
    return safeloadWord(dspmap::kInputGain[input], DbToFixed(dB));
}

int DSPBase2D::SetDuckingGain(int input, float dB) {
    if (!dspmap::validChannel(input))
        return -1;
    return safeloadWord(dspmap::kDuckingGain[input], DbToFixed(dB));
}

int DSPBase2D::SetMatrixMute(int inputMask, int outputMask, int mute) {
    return eachCrosspoint(inputMask, outputMask, [mute](int input, int output) {
        return ADSP_WriteReg32(dspmap::kMatrixMute[input][output], passWord(mute));
    });
}

// Each crosspoint is its own safeload with 5 ms of quiet: full masks select 36 of them, at least
// 180 ms. SetMatrixMute uses plain writes and has no such wait.
int DSPBase2D::SetMatrixGain(int inputMask, int outputMask, float dB) {
    const int32_t gain = DbToFixed(dB);
    return eachCrosspoint(inputMask, outputMask, [gain](int input, int output) {
        return safeloadWord(dspmap::kMatrixGain[input][output], gain);
    });
}

int DSPBase2D::SetVoltageLineSwitch(int flag) {
    // Inverted, unlike the mode switch: a nonzero flag writes 0.
    return ADSP_WriteReg32(dspmap::kVoltageLineSwitch, flag ? 0 : 1);
}

int DSPBase2D::SetModeSwitch(int flag) {
    return ADSP_WriteReg32(dspmap::kModeSwitch, flag ? 1 : 0);
}

int DSPBase2D::ADSP_sine_wave_switch(int channel, int on, int tone) {
    if (tone != 0 && tone != 1) {
        LOG_DEBUG("ADSP_sine_wave_switch type error");
        return -1;
    }
    if (channel < 0 || channel >= dspmap::kToneChannels)
        return -1;
    const unsigned generator = dspmap::kToneGenerator[channel];
    const int toneSwitch = dspmap::kToneSwitch[channel];
    if (on) {
        // The generator is set before the switch opens to it; turning off goes the other way
        // round, signal back first, then the generator to 0.
        safeloadWord(generator, kToneValues[tone]);
        return ADSP_SafeLoad(toneSwitch, kToneOn, 2);
    }
    ADSP_SafeLoad(toneSwitch, kToneOff, 2);
    return safeloadWord(generator, 0);
}

int32_t DSPBase2D::readLevel(int input) {
    uint8_t bytes[4] = {};
    // A refused or failed read gives 0, which the caller cannot tell from a real level of 0.
    if (ADSP_ReadReg32(dspmap::kSignalLevel[input], bytes) != 0)
        return 0;
    return signedWord(bytes);
}

int DSPBase2D::IsSignalAbove(int input, int threshold) {
    if (!dspmap::validChannel(input))
        return 0;
    // Strictly above: a level equal to the threshold gives 0.
    return threshold < readLevel(input) ? 1 : 0;
}

int DSPBase2D::GetSignalLevel(int input, int threshold, int* level) {
    if (!dspmap::validChannel(input))
        return 0;
    *level = readLevel(input);
    // Compares the value just stored, not a second reading, so the result and *level agree.
    return threshold < *level ? 1 : 0;
}

void DSPBase2D::ReadSignalLevels(std::array<int32_t, dspmap::kChannels>& levels) {
    uint8_t bytes[dspmap::kChannels * 4] = {};
    // A failed transfer (logged) leaves the bytes as they are: 0.
    ADSP_ReadRegs32(kFirstLevel, bytes, dspmap::kChannels);
    // The block is in address order and the result in input order: an input whose word lies 2
    // above the lowest address is taken from byte 8.
    for (size_t input = 0; input < levels.size(); ++input)
        levels[input] = signedWord(bytes + 4 * (dspmap::kSignalLevel[input] - kFirstLevel));
}
