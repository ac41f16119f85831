"""A firmware installation from a USB stick that fails: the next stick is let in."""
import os

from conftest import wait_for
from test_firmware_usb import (MOUNT, USER_DATA, calls_since, unit,  # noqa: F401
                               wait_call)  # (unit: a fixture)
from usbstick import Stick, stick_mounted, stub_exit


def test_a_failed_installation_lets_the_next_stick_in(unit):
    # A command that ran out of the name would show in the call log.
    name = "KQ-ZEPH-Z100_v2'$(udhcpc -a)`udhcpc -b`\"; udhcpc -c; '.dat"
    stub_exit("device_fw_upgrade.sh", 1)
    stick = Stick("sda1", {name: "firmware image"})
    before = unit.calls()
    stick.insert()
    script = ["device_fw_upgrade.sh", f"{USER_DATA}/{name}"]
    wait_call(unit, before, script)
    unit.wait_log(r"upgrade of .* failed: status 1")

    stick.remove()
    wait_call(unit, before, ["umount", "/mnt"])
    wait_for(lambda: not stick_mounted(), what="/mnt unmounted")
    assert ["reboot"] not in calls_since(unit, before)
    assert not os.path.exists(f"{USER_DATA}/upgrade_error.log")

    stub_exit("device_fw_upgrade.sh", None)
    again = unit.calls()
    stick.insert()
    wait_call(unit, again, ["reboot"])
    assert calls_since(unit, again) == [MOUNT, script, ["reboot"]]
    assert not any(call[0] == "udhcpc" for call in calls_since(unit, before))
