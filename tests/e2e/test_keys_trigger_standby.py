"""The trigger input on ampcontrold, with the daemon's clock fast, set to the network standby:
asserted, the unit goes to the network standby; released, it powers on again
(test_keys_trigger: the trigger set off)."""
from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_trigger import assert_then_release


def test_the_trigger_input_puts_the_unit_into_network_standby_and_out(board, fast):
    assert_then_release(board, "on", "net", "off", "on")
