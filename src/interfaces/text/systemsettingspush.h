#pragma once

#include "control/systemcontrol.h"

// After a change of the system settings group: the web page gets the group anew, while
// broadcast mode is on and a web user is logged in.
inline void PushSystemSettings() {
    SystemControl::getInstance().NotifyWebPageOnChange(SystemControl::UpdateWebPageType,
                                                       "system_settings");
}
