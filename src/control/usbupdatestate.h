#pragma once

#include <map>
#include <string>

// The firmware update's state.
struct UsbUpdateState {
    int state = 0;   // 0 idle, 1 upgrading, 2 succeeded, 3 failed, 4 same version
    int reason = 0;  // 0 mount failed, 1 no firmware file, 2 script error, 3 copy failed
    int fsCheck = 0;
    int upgrading = 0;
    int mounted = 0;
    int inProgress = 0;
    int handled = 0;
    std::map<std::string, int> devices;  // block device -> 0 absent .. 3 mount failed
};
