"""The reset key on ampcontrold: a release without a press of this run, or after a press whose
release came already (its own press lost), times nothing and resets nothing."""
import pytest

from keyevents import RESET, fast  # noqa: F401 (fast: a fixture)
from test_keys_reset import press_reset


@pytest.mark.parametrize("steps", [
    [(RESET, 1)],
    [(RESET, 0), (RESET, 1), 10, (RESET, 1)],
], ids=["release without press", "second release"])
def test_a_release_without_its_press_resets_nothing(board, fast, steps):
    press_reset(board, steps, False)
