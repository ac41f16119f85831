#pragma once

// The power states a power request asks for (PowerRequestQueue::sendEvent, PowerOnOffEventHandler).
namespace PowerRequest {

inline constexpr int kNetworkStandby = 0;
inline constexpr int kPowerOn = 1;
inline constexpr int kLowPowerStandby = 2;
// Only the signal processor, to listen for a signal.
inline constexpr int kDspOnly = 3;

}  // namespace PowerRequest
