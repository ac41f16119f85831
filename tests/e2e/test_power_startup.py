"""The start-up power decision of ampcontrold for the trigger settings and the trigger input's
state at start (trigger mode "no": the input is active at 0): the unit powers on, stays off, or
goes to low-power standby, as the board sees it."""
import pytest

from ampboard import AmpBoard
from conftest import wait_for
from powerboard import fast_clock, set_keys
from settingsstore import probe_load
from systemfiles import store
from textclient import local_client


def stored_start(board, trigger, operation):
    """The settings database with the trigger settings, made without the daemon: no power-on
    has begun before the test's start."""
    probe_load()
    store(f"UPDATE systemsetting SET trigger='{trigger}', trigger_operation='{operation}'")


@pytest.mark.parametrize("trigger, operation, trig_in, outcome", [
    ("off", "network_standby", 0, "on"),
    ("off", "low_power_standby", 0, "on"),
    ("on", "network_standby", 1, "on"),
    ("on", "network_standby", 0, "off"),
    ("on", "low_power_standby", 1, "on"),
    ("on", "low_power_standby", 0, "low-power standby"),
    ("on", "mute", 1, "on"),
    ("on", "mute", 0, "muted"),
])
def test_the_start_up_powers_on_unless_the_trigger_asks_for_standby(board, monkeypatch, trigger,
                                                                    operation, trig_in, outcome):
    fast_clock(monkeypatch)
    stored_start(board, trigger, operation)
    set_keys(trig_in=trig_in)
    mark = board.log()
    board.start(powered=True)
    with AmpBoard() as chips, local_client() as client:
        if outcome == "low-power standby":
            wait_for(lambda: chips.wakeup()["suspended"], timeout=60, what="the board suspended")
            assert "low power standby is triggered, will powersleep" in board.log()
            assert "device poweron start..." not in board.log()[len(mark):]
            return
        if outcome == "off":
            # The start has waited for the decision.
            log = board.log()[len(mark):]
            assert "device poweron start..." not in log
            assert "sendEvent poweron" not in log
            assert client.ask(b"PWSTA\r\n") == b"Pwr off\r\n"
            return
        board.wait_log("device poweron end...", timeout=60)
        assert client.ask(b"PWSTA\r\n") == b"Pwr on\r\n"
        muted = "the trigger function is triggered when poweron" in board.log()
        assert muted == (outcome == "muted")
