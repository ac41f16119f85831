#pragma once

#include <mutex>
#include <vector>

struct iio_context;
struct iio_device;
struct iio_channel;

// The board's housekeeping ADC, a kernel IIO device read through libiio's local context:
// device 0, the "raw" attribute of each input channel "voltageN", in millivolts.
//
// Any thread may read: the reads of one object take turns (libiio's objects are not shared
// between threads at once); two objects share nothing.
class ADCBase {
public:
    // The ADC's reference over its 12-bit range.
    static constexpr int kFullScaleMv = 3300;
    static constexpr int kCodes = 4096;

    // Opens the local context; a failure is logged and every later read gives 0.
    ADCBase();
    ~ADCBase();
    ADCBase(const ADCBase&) = delete;
    ADCBase& operator=(const ADCBase&) = delete;

    // Device 0 and its channels, logged; the channels are kept for the reads.
    void init();
    // The channel's reading in millivolts; channel 0 is taken four times. 0 when the channel
    // cannot be read or its text is no number.
    int ReadChannel(int index);

    // A raw reading as the device gives it (decimal text) in millivolts: a value outside the
    // ADC's codes is taken as the nearest code, one that is no finite number as 0.
    static int RawToMillivolts(const char* text, int index);

private:
    iio_context* mContext = nullptr;
    iio_device* mDevice = nullptr;
    // Serialises the reads.
    std::mutex mMutex;
    // Channel i: the input channel "voltage<i>", found once; null when the device has none.
    std::vector<iio_channel*> mChannels;
    int mDeviceCount = 0;
    int mChannelCount = 0;
};
