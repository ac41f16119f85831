"""The reset key on ampcontrold: a release without a press of this run times nothing and resets
nothing (test_keys_reset_second_release: a release after one that came already)."""
from keyevents import RESET, fast  # noqa: F401 (fast: a fixture)
from test_keys_reset import press_reset


def test_a_release_without_its_press_resets_nothing(board, fast):
    press_reset(board, [(RESET, 1)], False)
