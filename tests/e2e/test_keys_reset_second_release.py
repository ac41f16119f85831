"""The reset key on ampcontrold: a second release, after a press whose release came already (its
own press lost), times nothing and resets nothing (test_keys_reset_releases: a release without
a press)."""
from keyevents import RESET, fast  # noqa: F401 (fast: a fixture)
from test_keys_reset import press_reset


def test_a_second_release_resets_nothing(board, fast):
    press_reset(board, [(RESET, 0), (RESET, 1), 10, (RESET, 1)], False)
