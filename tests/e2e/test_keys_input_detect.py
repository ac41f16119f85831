"""The input detectors on ampcontrold in network standby, with the daemon's clock fast: an edge
wakes the DSP for its signal watch when the standby settings sense audio signal
(test_keys_input_detect_off: ignored when they do not)."""
import time

from ampboard import AmpBoard
from keyevents import (INPUT_DETECT_12, SPEED, fast, handled, network_standby,  # noqa: F401
                       started)  # (fast: a fixture)
from textclient import local_client


def detector_edge(board, sense, wakes):
    """An input detector's edge in network standby with the signal sense set so; wakes says
    whether it wakes the DSP."""
    started(board, f"UPDATE standby_settings SET audio_signal_detect='{sense}'")
    with AmpBoard() as chips, local_client() as client:
        network_standby(board, client)
        # The detector levels settle for 3 s after a power-off.
        time.sleep(4 / SPEED)
        chips.key(INPUT_DETECT_12, 1)
        handled(board, chips)
        if wakes:
            board.wait_log("onlyPowerOnDSP start...", timeout=30)
            assert "input_detect_keyevent_count: 0, inputCount[0]: 20, inputCount[1]: 0" in \
                board.log()
        else:
            # Longer than the debounce's second.
            time.sleep(3 / SPEED)
            assert "input detect key" not in board.log()
            assert "onlyPowerOnDSP" not in board.log()


def test_an_input_detector_wakes_the_dsp_while_off_with_signal_sense_on(board, fast):
    detector_edge(board, "enabled", True)
