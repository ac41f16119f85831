#pragma once

// Runs the board power script ("/etc/init.d/S90gpiopreset") with one of its verbs: poweron,
// powerondsp, poweroff, poweroffWithoutdsp, poweroffBeforeUpgrade. Its exit status tells
// nothing, and a missing script leaves the sequence going on.
void runBoardPowerScript(const char* verb);
