"""The trigger input on ampcontrold, with the daemon's clock fast: each setting's effect on the
unit when the input is asserted and released, the power state, the mutes, and the low-power
standby it can put the board into and take it out of."""
import pytest

from ampboard import AmpBoard
from conftest import wait_for
from keyevents import TRIGGER, fast, handled, powered, started  # noqa: F401 (fast: a fixture)
from test_trigger_mute import PASSES, device, muted
from textclient import local_client


# The trigger input asserted, then released (trigger mode "no": active at 0), with each setting:
# the unit's state after each.
@pytest.mark.parametrize("trigger, operation, asserted, released", [
    ("off", "net", "on", "on"),
    ("on", "net", "off", "on"),
    ("on", "mute", "muted", "unmuted"),
])
def test_the_trigger_input_acts_as_its_setting_says(board, fast, trigger, operation, asserted,
                                                   released):
    started(board)
    with AmpBoard() as chips, local_client() as client:
        assert client.ask(f"TriggerOperation {operation}\r\n".encode()) == \
            f"TriggerOperation {operation}\r\n".encode()
        assert client.ask(f"Trigger {trigger}\r\n".encode()) == f"Trigger {trigger}\r\n".encode()
        for value, state in [(0, asserted), (1, released)]:
            requests = board.log().count("sendEvent poweron:")
            chips.key(TRIGGER, value)
            handled(board, chips)
            assert f"trigger key event value: {value}" in board.log()
            if state in ("muted", "unmuted"):
                # The DSP's output mutes, the amplifier paths and the mute LED.
                seen = muted() if state == "muted" else ([PASSES] * 6, ["0", "1"], False)
                wait_for(lambda: device(chips) == seen, what=state)
            if state in ("on", "muted", "unmuted") and asserted != "off":
                assert board.log().count("sendEvent poweron:") == requests
            wait_for(lambda: powered(client) == (state != "off"), timeout=60, what=state)


def test_the_trigger_input_puts_the_unit_into_low_power_standby_and_out(board, fast):
    started(board)
    with AmpBoard() as chips, local_client() as client:
        assert client.ask(b"TriggerOperation eco\r\n") == b"TriggerOperation eco\r\n"
        assert client.ask(b"Trigger on\r\n") == b"Trigger on\r\n"
        chips.key(TRIGGER, 0)
        wait_for(lambda: chips.wakeup()["suspended"], timeout=60, what="the board suspended")
        chips.key(TRIGGER, 1)
        assert chips.wake(3)
        wait_for(lambda: powered(client), timeout=60, what="the unit on")
