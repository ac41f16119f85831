"""REBOOT and MRESET on a text connection: a reboot holds up its asker alone, powers the unit off
and keeps the settings; MRESET wipes them, and the next start is a new device's."""
import os

import pytest

from conftest import wait_for
from powerboard import start_held_off
from settingsstore import rows
from systemfiles import PASSWD, accounts
from test_commands_power import (announced, called, held, pair, power_on,  # noqa: F401
                                 powered)  # (pair: a fixture)
from test_system_power import in_order
from textclient import local_client
from usbstick import stub_exit

USER_DATA = "/media/userdata"
POWER_OFF = ["/etc/init.d/S90gpiopreset", "poweroff"]


def test_reboot_powers_off_then_reboots_and_keeps_the_settings(board, pair):
    power_on(board, pair)
    announced(pair, b"ClipHold 20\r\n", b"ClipHold 20\r\n")
    before = len(board.calls())
    announced(pair, b"Reboot\r\n", b"Reboot\r\n")
    wait_for(lambda: ["reboot"] in board.calls()[before:], what="the reboot command")
    # The power-off's board script runs before the reboot, and nothing after it.
    calls = board.calls()[before:]
    assert calls.index(POWER_OFF) < calls.index(["reboot"]) == len(calls) - 1
    assert in_order(board.log(), "rebootDevice", "powerControlInterface poweroff",
                    "devie poweroff end...")
    assert not powered(pair[0])
    assert {r["key"]: r["value"] for r in rows("config_settings")}["clip_hold_time"] == "20"


def test_mreset_wipes_the_settings_and_the_next_start_is_a_new_device(board, pair):
    power_on(board, pair)
    announced(pair, b"ClipHold 20\r\n", b"ClipHold 20\r\n")
    before = len(board.calls())
    announced(pair, b"Mreset\r\n", b"Mreset\r\n")
    wait_for(lambda: ["reboot"] in board.calls()[before:], what="the reboot command")
    calls = board.calls()[before:]
    assert calls.index(POWER_OFF) < calls.index(["deluser", "admin"]) < calls.index(["reboot"])
    assert calls[-1] == ["reboot"]
    assert in_order(board.log(), "resetDevice", "powerControlInterface poweroff",
                    "devie poweroff end...")
    assert os.listdir(USER_DATA) == []
    assert "admin" not in accounts(PASSWD)

    board.stop()
    board.start()
    with local_client() as client:
        assert client.ask(b"ClipHold sta\r\n") == b"ClipHold 10\r\n"
    assert "admin" in accounts(PASSWD)


@pytest.mark.parametrize("command", [b"Reboot", b"Mreset"])
def test_a_reboot_holds_up_the_asker_alone(board, command):
    start_held_off(board)
    with held("reboot"), local_client() as asker, local_client() as other:
        asker.send(command + b"\r\nPWSTA\r\n")
        assert other.line() == command + b"\r\n"
        called(board, "reboot")
        assert other.ask(b"Version\r\n").startswith(b"Version")
        # The asker's next line waits for the reboot command.
        assert asker.quiet() == command + b"\r\n"
        stub_exit("reboot", None)
        assert asker.line() == b"Pwr off\r\n"
