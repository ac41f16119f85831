#pragma once

#include <string>

// The steps that install a firmware file, shared by the web upload and the USB stick.

// Runs the platform's upgrade script on the firmware file: 0 when it succeeded, else its exit
// status (-1 when it did not run to its end, 1 when it exited 0 but left its error log). The
// error log is gone afterwards, so that it speaks only of the run that left it.
int runUpgradeScript(const std::string& firmwarePath);

// The newer platform's self-installing firmware file: run only when its detached signature
// (the path with kSignatureSuffix) verifies against the device's key. Its exit status, or -1
// when it was not run.
int runSignedInstaller(const std::string& installerPath);

// A firmware older than the DSP preset table's present rows: when the unpacked firmware's
// files all date from one day, the preset rows that day's firmware does not know are deleted.
void deleteOutdatedDspPresets();
