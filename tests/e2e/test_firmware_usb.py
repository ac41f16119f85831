"""Firmware from a USB stick, through the running daemon's UsbCheck thread: a stick that
appears is mounted, its firmware file of another version is copied to the user data and
installed, and the unit restarts; a failed installation lets the next stick in."""
import os

import pytest

from conftest import wait_for
from usbstick import Stick, remove_all

OS_RELEASE = "/etc/os-release"
USER_DATA = "/media/userdata"
MOUNT = ["mount", "/dev/sda1", "/mnt", "-t", "vfat", "-o", "iocharset=utf8"]


@pytest.fixture
def unit(board):
    remove_all()
    with open(OS_RELEASE, "w", encoding="utf-8") as f:
        f.write('NAME="Velmor Linux"\nVERSION=1.1.5\n')
    board.start(powered=True)
    yield board
    board.stop()
    remove_all()


def calls_since(board, before):
    return board.calls()[len(before):]


def wait_call(board, before, call, timeout=15):
    wait_for(lambda: call in calls_since(board, before), timeout, what=repr(call))


def test_a_stick_with_other_firmware_is_installed_and_the_unit_restarts(unit):
    name = "KQ-ZEPH-Z100_v1.1.6.dat"
    before = unit.calls()
    Stick("sda1", {name: "firmware image", "notes.txt": "x"}).insert()

    wait_call(unit, before, ["reboot"])
    calls = calls_since(unit, before)
    # The unit powered on at start: it powers off before the upgrade.
    assert calls == [MOUNT, ["/etc/init.d/S90gpiopreset", "poweroffBeforeUpgrade"],
                     ["device_fw_upgrade.sh", f"{USER_DATA}/{name}"], ["reboot"]]
    with open(f"{USER_DATA}/{name}", encoding="utf-8") as f:
        assert f.read() == "firmware image"
    assert os.path.exists(f"{USER_DATA}/usbupd.lock")
    unit.wait_log(rf"Updated file: {name}")
    assert unit.alive()


def test_a_stick_with_the_running_version_is_left_alone(unit):
    before = unit.calls()
    Stick("sda1", {"KQ-ZEPH-Z100_v1.1.5.dat": "firmware image"}).insert()
    unit.wait_log(r"Current Version is the same as the firmware version:KQ-ZEPH-Z100_v1\.1\.5\.dat")
    assert calls_since(unit, before) == [MOUNT]
    assert not os.path.exists(f"{USER_DATA}/KQ-ZEPH-Z100_v1.1.5.dat")
