"""The DSP-only state's watch of the inputs' signal levels (power request 3, through powerprobe):
a level at the stored detection threshold on the last watched input is signal that extends the
window, yet not above the threshold, so the unit does not power on."""
from test_power_dsp_signal_watch import THRESHOLD, watch_with_level


def test_a_level_at_the_threshold_extends_the_window_without_a_power_on(board):
    watch_with_level(board, 3, THRESHOLD, True)
