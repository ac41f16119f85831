"""The DSP-only signal watch while the unit is off: readings in a row above the threshold of the
input's kind power the unit on."""
import pytest

from ampboard import AmpBoard
from hubpower import started
from powerboard import PowerProbe
from systemfiles import store
from test_power_dsp_signal_watch import LEVEL_WORDS, LOUD, level_readings, watching


def until_power_on(events):
    """The events before the power-on's board script."""
    for at, event in enumerate(events):
        if event["bus"] == "script" and event["text"] == "poweron":
            return events[:at]
    raise AssertionError("no power-on")


def store_input_types(board, types):
    started(board)
    for row, kind in enumerate(types):
        store("UPDATE inputsetting SET analog_type=? WHERE id=(SELECT id FROM inputsetting "
              "ORDER BY id LIMIT 1 OFFSET ?)", kind, row)


@pytest.mark.parametrize("input_index, kind, readings", [
    (0, "microphone", 3),
    (0, "balance", 11),
    (1, "unbalance", 11),
    (3, "microphone", 3),
])
def test_readings_in_a_row_above_the_threshold_power_the_unit_on(board, input_index, kind,
                                                                    readings):
    types = ["balance"] * 4
    types[input_index] = kind
    store_input_types(board, types)
    word = LEVEL_WORDS[input_index]
    with AmpBoard() as chips, PowerProbe() as probe:
        # Marked before the watch starts: a mark taken between a reading's address write and
        # its read would lose that reading, though the daemon counts it.
        mark = chips.mark()
        watching(chips, probe)
        chips.set_dsp_param(word, LOUD)
        probe.wait_state("on")
        watched = until_power_on(chips.events(mark))
        assert level_readings(watched, word).count(LOUD) == readings
        assert f"signal {input_index} is detected, will power on" in board.log()
