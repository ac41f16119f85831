#pragma once

#include "control/changefeed.h"

// After a text command that answered about the settings of a concern, which it may have
// changed: the other ports show them again (the web pages as their settings group).
inline void showConcern(Concern concern) {
    ChangeFeed::settings().publish(Notice{Notice::Kind::Shown, false, concern});
}
