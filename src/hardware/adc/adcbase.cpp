#include "hardware/adc/adcbase.h"

#include <iio.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "foundation/logging.h"
#include "foundation/textnumber.h"

namespace {

// libiio reads an attribute into a buffer of this size.
constexpr size_t kAttributeSize = 1024;
// Channel 0 sits behind a divider of 4.
constexpr int kChannel0Factor = 4;

}  // namespace

ADCBase::ADCBase() {
    mContext = iio_create_local_context();
    if (!mContext)
        LOG_INFO("create context failed");
}

ADCBase::~ADCBase() {
    if (mContext)
        iio_context_destroy(mContext);
}

void ADCBase::init() {
    if (!mContext)
        return;
    mDeviceCount = static_cast<int>(iio_context_get_devices_count(mContext));
    LOG_INFO("ADCBase devices :%d ", mDeviceCount);
    mDevice = iio_context_get_device(mContext, 0);
    mChannelCount = mDevice ? static_cast<int>(iio_device_get_channels_count(mDevice)) : 0;
    LOG_INFO("ADCBase channels:%d", mChannelCount);
}

int ADCBase::ReadChannel(int index) {
    if (!mDevice || index < 0 || index >= mChannelCount)
        return 0;
    // By its name: libiio lists a device's channels in the order the directory gives them,
    // which need not be their numbers' order.
    char id[32];
    snprintf(id, sizeof id, "voltage%d", index);
    std::lock_guard<std::mutex> lock(mMutex);
    mChannel = iio_device_find_channel(mDevice, id, false);
    char text[kAttributeSize] = {};
    if (!mChannel || iio_channel_attr_read(mChannel, "raw", text, sizeof text) <= 0)
        return 0;
    return RawToMillivolts(text, index);
}

int ADCBase::RawToMillivolts(const char* text, int index) {
    float code = 0;
    if (readDecimal(text, -FLT_MAX, FLT_MAX, code) != NumberRead::Ok)
        return 0;
    const double raw = std::clamp(static_cast<double>(code), 0.0, static_cast<double>(kCodes - 1));
    double mv = raw * kFullScaleMv / kCodes;
    if (index == 0)
        mv *= kChannel0Factor;
    return static_cast<int>(mv);
}
