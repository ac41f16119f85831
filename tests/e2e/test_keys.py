"""The Dante card's detect key and mains detect on ampcontrold, with the daemon's clock fast,
checked where a person would see their effect: the module's power, the outputs' mute and the
daemon's log. The input detectors: test_keys_input_detect; the other keys: test_keys_reset,
test_keys_ip_reset, test_keys_ip_toggle and test_keys_trigger."""
import time

from ampboard import AmpBoard, AmpBoardError
from conftest import wait_for
from keyevents import (AC_DETECT, DANTE, DANTE_POWER, PRE_MUTE, SPEED, fast,  # noqa: F401
                       handled, started)  # (fast: a fixture)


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


def test_mains_lost_mutes_the_outputs_and_its_return_unmutes_them_3_s_later(board, fast):
    started(board)
    with AmpBoard() as chips:
        assert chips.gpio(PRE_MUTE) == 1
        chips.key(AC_DETECT, 0)
        wait_for(lambda: chips.gpio(PRE_MUTE) == 0, what="the outputs muted")
        assert "receive acdet event, mute output" in board.log()
        chips.key(AC_DETECT, 1)
        # A second report while the first waits queues nothing more.
        chips.key(AC_DETECT, 1)
        board.wait_log("receive acdet event, unmute output")
        wait_for(lambda: chips.gpio(PRE_MUTE) == 1, what="the outputs unmuted")
        handled(board, chips)
        time.sleep(4 / SPEED)
        assert board.log().count("receive acdet event, unmute output") == 1
