"""Auto standby on ampcontrold with the program's clock fast: with no signal for the auto-standby
time the unit goes to the standby its settings choose."""
import time

import pytest

from ampboard import AmpBoard
from conftest import wait_for
from test_auto_standby import SPEED, powered, started
from textclient import local_client


@pytest.mark.parametrize("network, low_power, outcome", [
    ("enabled", "disabled", "network standby"),
    ("disabled", "enabled", "low-power standby"),
    # Neither kind: auto standby is off, nothing counts.
    ("disabled", "disabled", "on"),
])
def test_no_signal_for_the_auto_standby_time_puts_the_unit_to_standby(board, monkeypatch,
                                                                      network, low_power,
                                                                      outcome):
    # Half a minute: 30 s.
    started(board, monkeypatch, "0.5", network, low_power)
    with AmpBoard() as chips, local_client() as client:
        if outcome == "on":
            time.sleep(60 / SPEED)
            assert powered(client)
            assert "sleepcout" not in board.log()
            assert "sendEvent poweron" not in board.log()
            return
        board.wait_log(r"sleepcout\[30\] > sleepseconds\[30\], sleep", timeout=60)
        if outcome == "network standby":
            board.wait_log(r"sendEvent\(0\)")
            wait_for(lambda: not powered(client), timeout=60, what="network standby")
        elif outcome == "low-power standby":
            board.wait_log(r"sendEvent\(2\)")
            wait_for(lambda: chips.wakeup()["suspended"], timeout=60, what="the board suspended")
