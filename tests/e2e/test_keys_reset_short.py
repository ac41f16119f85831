"""The reset key on ampcontrold held 8 s of the daemon's fast clock, short of the 9 s a reset
needs: the unit is not reset (test_keys_reset: a hold of 10 s)."""
from keyevents import RESET, fast  # noqa: F401 (fast: a fixture)
from test_keys_reset import press_reset


def test_the_reset_key_held_8_s_resets_nothing(board, fast):
    press_reset(board, [(RESET, 0), 8, (RESET, 1)], False)
