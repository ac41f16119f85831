/*
 * Turns the ADC's millivolt readings into temperatures, a rail voltage and a volume step. Readings
 * come from the base class's ReadChannel, and the conversions are static and keep no state.
 * ReadAll sweeps the channels and uses the NTC table, while GetTemperature reads just the two
 * sensors and uses the ladder. The state held here is one silent flag per sensor, which
 * followSensor swaps so that a change is logged and a steady condition is not.
 */
#include "hardware/adc/adchandle2d.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "foundation/logging.h"

namespace {

constexpr int kRailDivider = 11;
constexpr int kNtcSeriesOhms = 3300;
// The ADC's top code in mV: an open sensor reads it.
constexpr int kTopCodeMv = (ADCBase::kCodes - 1) * ADCBase::kFullScaleMv / ADCBase::kCodes;
constexpr int kFirstSensor = 1;
constexpr int kSecondSensor = 3;

// The NTC's resistance in ohms at 0, 5, 10 ... 90 degrees.
constexpr int kNtcOhms[] = {27280, 22050, 17960, 14690, 12090, 10000, 8310, 6940, 5830, 4910,
                            4160,  3540,  3020,  2590,  2230,  1920,  1670, 1450, 1270};
constexpr int kNtcStepDegrees = 5;
// At or below the table's last resistance.
constexpr int kNtcBeyondTable = 25;

// The ladder: the lowest reading in mV of 89, 88, 87 ... 1 degrees.
constexpr int kLadderMv[] = {
    912,  934,  952,  971,  989,  1009, 1028, 1048, 1068, 1088, 1109, 1130, 1151, 1172, 1194,
    1216, 1239, 1261, 1284, 1308, 1329, 1355, 1375, 1402, 1427, 1455, 1476, 1501, 1527, 1565,
    1578, 1604, 1629, 1654, 1682, 1708, 1734, 1761, 1788, 1815, 1841, 1868, 1895, 1920, 1948,
    1975, 2001, 2028, 2055, 2081, 2108, 2134, 2160, 2188, 2212, 2238, 2263, 2288, 2313, 2338,
    2363, 2388, 2412, 2435, 2452, 2482, 2505, 2528, 2550, 2575, 2593, 2619, 2635, 2656, 2676,
    2696, 2715, 2734, 2753, 2771, 2789, 2806, 2823, 2834, 2856, 2871, 2887, 2902, 2917};
constexpr int kLadderHottest = 90;
constexpr int kLadderTopMv = 2930;
// The position stands for the degrees: entry i belongs to 89 - i. A bound added or dropped would
// shift the entries after it, so the build stops instead.
static_assert(std::size(kLadderMv) == kLadderHottest - 1, "one bound for each of 89 .. 1");

// The knob's travel: 0 at full scale, the top step 2950 mV below it.
constexpr int kKnobSteps = 101;
constexpr int kKnobTravelMv = 2950;
constexpr int kKnobTop = 100;

bool usable(int mv) {
    return mv > 0 && mv < kTopCodeMv;
}

}  // namespace

ADCHandle2d::ADCHandle2d() {
    init();
}

void ADCHandle2d::ReadAll(std::array<int, kChannelCount>& values) {
    for (int channel = 0; channel < kChannelCount; ++channel)
        values[static_cast<size_t>(channel)] = ReadChannel(channel);
    values[kFirstSensor] = NtcTemperature(values[kFirstSensor]);
    values[kRailChannel] = RailMillivolts(values[kRailChannel]);
}

int ADCHandle2d::GetTemperature() {
    const int first = ReadChannel(kFirstSensor);
    const int second = ReadChannel(kSecondSensor);
    // Both sensors are followed before either result is tested, so the first one's result cannot
    // skip the second one's log.
    const bool firstReads = followSensor(0, kFirstSensor, first);
    const bool secondReads = followSensor(1, kSecondSensor, second);
    if (firstReads && secondReads)
        return LadderTemperature(std::max(first, second));
    if (firstReads)
        return LadderTemperature(first);
    if (secondReads)
        return LadderTemperature(second);
    return kNoTemperature;
}

bool ADCHandle2d::followSensor(size_t sensor, int channel, int mv) {
    const bool reads = usable(mv);
    // The flag holds the opposite of reads, so an old flag equal to the new reads means a change.
    // Flags start false: a good first reading logs nothing, a bad one warns.
    if (mSensorSilent[sensor].exchange(!reads) == reads) {
        if (reads)
            LOG_INFO("the temperature sensor on channel %d reads again (%d mV)", channel, mv);
        else
            LOG_WARN("the temperature sensor on channel %d gives no reading (%d mV)", channel, mv);
    }
    return reads;
}

int ADCHandle2d::NtcTemperature(int mv) {
    if (!usable(mv))
        return kNoTemperature;
    // usable keeps the divisor at 2 or more. 1650 mV gives 1650 * 3300 / 1650 = 3300 ohms.
    const int ohms = mv * kNtcSeriesOhms / (ADCBase::kFullScaleMv - mv);
    // Resistance falls with heat, so the result is the step before the first smaller entry: 3300
    // ohms stops at 3020 (index 12) and gives 55. Above 27280 ohms index 0 gives -5.
    for (size_t i = 0; i < std::size(kNtcOhms); ++i) {
        if (kNtcOhms[i] < ohms)
            return kNtcStepDegrees * static_cast<int>(i) - kNtcStepDegrees;
    }
    return kNtcBeyondTable;
}

int ADCHandle2d::LadderTemperature(int mv) {
    if (mv < kLadderMv[0])
        return kLadderHottest;
    if (mv > kLadderTopMv)
        return 0;
    // The bounds rise as the degrees fall: the last bound not above the reading.
    const auto* above = std::upper_bound(std::begin(kLadderMv), std::end(kLadderMv), mv);
    // For 1000 mV the first bound above is 1009 at index 5, giving 85. From 2917 to 2930 mV no
    // bound is above, so the position is 89 and the result 1.
    return kLadderHottest - static_cast<int>(above - std::begin(kLadderMv));
}

int ADCHandle2d::RailMillivolts(int mv) {
    return mv * kRailDivider;
}

int ADCHandle2d::KnobToVolume(int mv, int offset) {
    // Wide enough for any reading; the division truncates toward zero.
    const int64_t step =
        -((static_cast<int64_t>(mv) + offset - ADCBase::kFullScaleMv) * kKnobSteps / kKnobTravelMv);
    // With offset 0, 1825 mV is 1475 below full scale: 1475 * 101 / 2950 truncates to step 50. A
    // computed 100 also comes out as 101.
    if (step >= kKnobTop)
        return kKnobSteps;
    // A sum above full scale makes the step negative, which is held at 0.
    return step < 0 ? 0 : static_cast<int>(step);
}
