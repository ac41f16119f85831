"""Mains detect on ampcontrold, with the daemon's clock fast: mains lost mutes the outputs at
once, and its return unmutes them 3 s of the daemon's clock later, once."""
import time

from ampboard import AmpBoard
from conftest import wait_for
from keyevents import AC_DETECT, PRE_MUTE, SPEED, fast, handled, started  # noqa: F401 (fast)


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
