"""The trigger input on ampcontrold, with the daemon's clock fast, set to the low-power standby:
asserted, it puts the board into the low-power standby; its release wakes the board and the
unit powers on."""
from ampboard import AmpBoard
from conftest import wait_for
from keyevents import TRIGGER, fast, powered, started  # noqa: F401 (fast: a fixture)
from textclient import local_client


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
