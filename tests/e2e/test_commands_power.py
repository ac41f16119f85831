"""The power, standby, reboot and factory-reset commands on ampcontrold, typed on the local port
with a second connection listening: the power manager switches as each asks, a reboot and a
factory reset power the unit off first and run the board's reboot command."""
import os

import pytest

from conftest import wait_for
from powerboard import fast_clock
from settingsstore import rows
from systemfiles import PASSWD, accounts
from test_system_power import in_order
from textclient import local_client

USER_DATA = "/media/userdata"
POWER_OFF = ["/etc/init.d/S90gpiopreset", "poweroff"]


@pytest.fixture
def pair(board, monkeypatch):
    # The power-on's pauses and the standby's discharge pass fast.
    fast_clock(monkeypatch)
    board.start()
    with local_client() as asker, local_client() as other:
        yield asker, other


def announced(pair, line, answer):
    """Types the line on the asker: its answer there and on the other connection."""
    asker, other = pair
    assert asker.ask(line) == answer
    assert other.line() == answer


def powered(client):
    return client.ask(b"PWSTA\r\n") == b"Pwr on\r\n"


def power_on(board, pair):
    ends = board.log().count("device poweron end...")
    announced(pair, b"PWON\r\n", b"Pwr on\r\n")
    # The power-on has run to its end before the answer.
    assert board.log().count("device poweron end...") == ends + 1
    assert powered(pair[0])


@pytest.mark.parametrize("mode, state", [(b"Net", 0), (b"Eco", 2)])
def test_pwoff_posts_the_request_of_the_standby_mode(board, pair, mode, state):
    asker, other = pair
    assert not powered(asker)
    announced(pair, b"StbyMode " + mode + b"\r\n", b"StbyMode " + mode.lower() + b"\r\n")
    power_on(board, pair)
    ends = board.log().count("devie poweroff end...")
    announced(pair, b"PWOFF\r\n", b"Pwr off\r\n")
    board.wait_log(f"sendEvent poweron: {state}")
    wait_for(lambda: not powered(asker), what="the unit off")
    assert board.log().count("devie poweroff end...") == ends + 1


def test_stndby_is_low_power_standby_whatever_the_mode(board, pair):
    power_on(board, pair)
    announced(pair, b"STNDBY\r\n", b"StndBy 1\r\n")
    board.wait_log("sendEvent poweron: 2")
    wait_for(lambda: not powered(pair[0]), what="the unit off")


def test_pwoff_with_standby_mode_off_leaves_the_unit_on(board, pair):
    asker, other = pair
    announced(pair, b"StbyMode Off\r\n", b"StbyMode off\r\n")
    power_on(board, pair)
    assert asker.ask(b"PWOFF\r\n") == b"StbyMode is off\r\n"
    assert other.silent()
    assert powered(asker)
    assert "sendEvent poweron: 0" not in board.log()
    assert rows("standby_api_settings")[0]["stbymode"] == "Off"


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
