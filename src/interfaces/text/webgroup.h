#pragma once

#include "control/systemcontrol.h"

// Tells the web pages that a command changed the settings group of that name.
inline void pushWebGroup(const char* group) {
    hub().NotifyWebPageOnChange(SystemControl::UpdateWebPageType, group);
}
