"""The Dante card's detect key on ampcontrold, with the daemon's clock fast, checked where a
person would see its effect: the module's power and the daemon's log. Mains detect:
test_keys_mains; the input detectors: test_keys_input_detect; the other keys: test_keys_reset,
test_keys_ip_reset, test_keys_ip_toggle and test_keys_trigger."""
from ampboard import AmpBoard, AmpBoardError
from conftest import wait_for
from keyevents import DANTE, DANTE_POWER, fast, started  # noqa: F401 (fast: a fixture)


def level(chips, pin):
    """The line's level; None while it is not exported."""
    try:
        return chips.gpio(pin)
    except AmpBoardError:
        return None


def test_the_dante_card_detect_powers_the_module(board, fast):
    started(board)
    with AmpBoard() as chips:
        chips.key(DANTE, 0)
        wait_for(lambda: level(chips, DANTE_POWER) == 1, what="the module powered")
        assert "velmor_Dandet keycode: 102, value: 0" in board.log()
        chips.key(DANTE, 1)
        wait_for(lambda: level(chips, DANTE_POWER) in (0, None), what="the module unpowered")

