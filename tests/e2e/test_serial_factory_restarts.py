"""The factory-test frames that end with a restart, a reset, a wipe or a deep sleep: each is
answered first, then carried out."""
import os

import pytest

from conftest import wait_for
from powerboard import TRIGGER
from systemfiles import FLASH_MAC, flash
from test_serial_factory import ask, frame, reply, station  # noqa: F401 (station: a fixture)


def test_deep_sleep_answers_first(board, station):
    peer, chips = station
    # The serial port's reader sleeps with the unit: nothing more is asked until it wakes.
    peer.send(frame(b"at+ftm+pwron=2"))
    assert peer.read(len(reply(b"OK")), timeout=30) == reply(b"OK")
    wait_for(lambda: chips.wakeup()["suspended"], timeout=60, what="the suspend")
    assert chips.wakeup()["armed"][TRIGGER - 1]
    assert chips.wake(TRIGGER)


@pytest.mark.parametrize("request_bytes, answer, command", [
    (b"at+ftm+reboot=1", b"OK", ["reboot"]),
    (b"at+ftm+reset=1", b"OK", ["reboot"]),
    (b"at+ftm+default=1", b"OK", ["reboot"]),
    (b"at+ftm+ethmac=00:11:22:AA:bb:cc", b"OK,write ethmac success00:11:22:AA:bb:cc", ["reboot"]),
])
def test_commands_that_end_with_a_restart_answer_first(board, station, request_bytes, answer,
                                                       command):
    ask(station, request_bytes, answer)
    wait_for(lambda: command in board.calls(), what="the reboot")
    if b"ethmac" in request_bytes:
        assert flash(FLASH_MAC, 6) == bytes.fromhex("001122aabbcc")
    if b"reboot" not in request_bytes:
        # A factory reset wipes the user data.
        assert not os.path.exists("/media/userdata/device.db")
