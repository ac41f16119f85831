"""The DSP-only state's watch of the inputs' signal levels (power request 3, through powerprobe):
a level of 2000, or any level on an input it does not watch, counts as no signal, and the window
ends with the DSP powered down."""
import pytest

from test_power_dsp_signal_watch import LOUD, watch_with_level


# Inputs 5 and 6 are not watched.
@pytest.mark.parametrize("input_index, level", [(0, 2000), (4, LOUD)])
def test_a_level_of_2000_or_on_an_unwatched_input_ends_the_window(board, input_index, level):
    watch_with_level(board, input_index, level, False)
