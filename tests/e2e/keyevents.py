"""What the tests of the front-panel keys and the detector inputs share: the key codes, a daemon
started with its clock fast and the unit on, a key held for a number of the daemon's seconds,
and the main loop's handling of the events sent before. The simulator writes the key events into
the key input device (and sets the gpio-keys values that go with them)."""
import time

import pytest

from conftest import wait_for
from test_power_manager import settings

# Slow enough that a key held for a whole number of seconds is timed to the second on a busy
# machine, fast enough for the power sequences.
SPEED = 5
RESET, IP_RESET, DANTE, TRIGGER, INPUT_DETECT_12, AC_DETECT = 100, 101, 102, 109, 110, 113
RESET_LED, IP_LED, DANTE_POWER, PRE_MUTE = 137, 136, 261, 258


@pytest.fixture
def fast(monkeypatch):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))


def started(board, *statements):
    """The daemon with the stored settings changed, once its start-up power-on has ended."""
    settings(board, *statements, held_off=False)
    board.wait_log("device poweron end...", timeout=60)


def hold(chips, code, seconds):
    chips.key(code, 0)
    time.sleep(seconds / SPEED)
    chips.key(code, 1)


def handled(board, chips):
    """Returns once the main loop has handled every key event sent before: a release of the
    protect input, which it only logs, has reached it."""
    seen = board.log().count("protect key event value: 1")
    chips.call("protect", on=False, only="event")
    wait_for(lambda: board.log_now().count("protect key event value: 1") > seen, timeout=30,
             what="the key events handled")


def powered(client):
    return client.ask(b"PWSTA\r\n") == b"Pwr on\r\n"


def network_standby(board, client):
    ends = board.log().count("devie poweroff end...")
    assert client.ask(b"StbyMode Net\r\n") == b"StbyMode net\r\n"
    assert client.ask(b"PWOFF\r\n") == b"Pwr off\r\n"
    wait_for(lambda: board.log_now().count("devie poweroff end...") > ends, timeout=60,
             what="the power-off")
