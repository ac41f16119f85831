"""The trigger input on ampcontrold, with the daemon's clock fast, set to mute: asserted, it
mutes the DSP's outputs, the amplifier paths and the mute LED with the unit kept on; released,
it unmutes them."""
from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_trigger import assert_then_release


def test_the_trigger_input_set_to_mute_mutes_the_outputs(board, fast):
    assert_then_release(board, "on", "mute", "muted", "unmuted")
