#pragma once

#include "foundation/tinythread.h"

class SystemControl;

// A USB stick that appears in /dev is mounted on "/mnt" and examined for a firmware file of
// another version than the running one, which is copied to the user-data partition and
// installed; and the platform's file-system check is followed for the web page, from its lock
// file's coming to its going.
class UsbCheck : public TinyThread {
public:
    // Its passes keep their state in the hub and reach the unit through it.
    explicit UsbCheck(SystemControl& hub) : hub(hub) {}

protected:
    void run() override;

private:
    SystemControl& hub;
};

// The steps of one pass, on the UsbCheck thread. They keep their state in the hub's usbUpdate,
// each change under the hub's records lock (the web and LED threads read it).

// 1 when a readable "sd" block device appeared since the last scan; a device that went away is
// forgotten (and "/mnt" unmounted when it was the mounted one). *again, when given, is set when
// the scan left a device to look at again: it was skipped during an installation, or a device
// could not be opened or gave no data.
int USBCheck(SystemControl& hub, bool* again = nullptr);
// mount 1: mounts the devices that appeared, in name order, until one is on "/mnt": 1 when one
// is mounted (or already was). mount 0: unmounts "/mnt": 1 when it was unmounted.
int USBMount(SystemControl& hub, int mount);
// Examines the mounted stick once and installs its firmware file; always 0.
int USBUpdateCheck(SystemControl& hub);
// Follows the file-system check's lock and progress files.
void FileSystemCheck(SystemControl& hub);
