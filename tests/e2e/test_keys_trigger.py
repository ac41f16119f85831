"""The trigger input on ampcontrold, with the daemon's clock fast: each setting's effect on the
unit's power when the input is asserted and released: set off, nothing
(test_keys_trigger_standby: the network standby; test_keys_trigger_mute: the mutes;
test_keys_trigger_low_power: the low-power standby)."""
from ampboard import AmpBoard
from conftest import wait_for
from keyevents import TRIGGER, fast, handled, powered, started  # noqa: F401 (fast: a fixture)
from test_trigger_mute import PASSES, device, muted
from textclient import local_client


def assert_then_release(board, trigger, operation, asserted, released):
    """The trigger input asserted, then released (trigger mode "no": active at 0), with the
    setting: the unit's state after each."""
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


def test_the_trigger_input_set_off_changes_nothing(board, fast):
    assert_then_release(board, "off", "net", "on", "on")
