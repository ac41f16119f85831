"""The reset key on ampcontrold, held for whole seconds of the daemon's fast clock: only a hold
over 9 s resets the unit, as the call log of the board's commands, its LED and the daemon's log
show (test_keys_reset_short: a hold of 8 s; test_keys_reset_releases: releases that time
nothing)."""
import time

from ampboard import AmpBoard
from conftest import wait_for
from keyevents import (RESET, RESET_LED, SPEED, fast, handled,  # noqa: F401
                       started)  # (fast: a fixture)


def press_reset(board, steps, resets):
    """Press (value 0) and release (1) of the reset key, a number between them the seconds held;
    then whether the unit was reset."""
    started(board)
    with AmpBoard() as chips:
        for step in steps:
            if isinstance(step, tuple):
                chips.key(*step)
                if step[1] == 0:
                    wait_for(lambda: chips.gpio(RESET_LED) == 1, what="the reset key's LED")
            else:
                time.sleep(step / SPEED)
        handled(board, chips)
        if resets:
            wait_for(lambda: ["reboot"] in board.calls(), timeout=60, what="the reboot")
            calls = board.calls()
            assert calls.index(["/etc/init.d/S90gpiopreset", "poweroff"]) < \
                calls.index(["deluser", "admin"]) < calls.index(["reboot"])
            assert "reset key event occured, will reset device" in board.log()
        else:
            assert "reset key event occured" not in board.log()
            assert ["reboot"] not in board.calls()
        assert chips.gpio(RESET_LED) == 0


def test_the_reset_key_held_10_s_resets_the_unit(board, fast):
    press_reset(board, [(RESET, 0), 10, (RESET, 1)], True)
