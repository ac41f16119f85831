"""The DSP-only state's watch of the inputs' signal levels (power request 3, through powerprobe)
against the simulated DSP's level words, which a test sets as the running design would: enough
readings in a row above the stored detection threshold power the unit on (3 for a microphone
input, 11 for a line input), and a level above 2000 anywhere in a 900 s window starts another
window in place of powering the DSP down (test_power_dsp_signal_watch_readings: the readings that
power the unit on; test_power_dsp_signal_watch_threshold: a level at the threshold;
test_power_dsp_signal_watch_unseen: levels that do not count; test_power_dsp_signal_watch_again:
a watch after an earlier one)."""

from ampboard import AmpBoard
from conftest import wait_for
from deadline import FACTOR
from powerboard import PowerProbe

DSP = 0x72
# The signal-level words of inputs 0 to 5.
LEVEL_WORDS = (86, 87, 88, 89, 84, 85)
# The stored detection level's ("2", the factory setting) threshold: -70.5 dB in 8.24.
THRESHOLD = 5008
LOUD = 0x00100000
# The watch's 900 s window passes in about two seconds times the deadline factor: the first
# window must outlast the test's setting of a level after the watch's first reading, which a
# busy machine delays.
WINDOW_SPEED = int(500 / FACTOR)


def level_readings(events, word):
    """The values the DSP answered for the word, in order: a read follows the write of the
    word's address."""
    readings, addressed = [], None
    for event in events:
        if event["bus"] != "i2c-0" or event.get("addr") != DSP:
            continue
        if event["op"] == "write" and event["len"] == 2:
            addressed = int(event["data"], 16)
        elif event["op"] == "read" and addressed == word:
            readings.append(int.from_bytes(bytes.fromhex(event["data"]), "big", signed=True))
            addressed = None
    return readings


def watching(chips, probe):
    """Request 3, then once the watch reads input 0's level (the DSP's program is in)."""
    probe.post(3)
    probe.wait_state("dsp only")
    mark = chips.mark()
    wait_for(lambda: level_readings(chips.events(mark), LEVEL_WORDS[0]),
             what="the watch reading the levels")


def watch_with_level(board, input_index, level, extended):
    """A level on one input for the first window, then silence: whether the window was extended
    (the level counted as signal), and the unit never powers on (no level above the
    threshold)."""
    with AmpBoard() as chips, PowerProbe(speed=WINDOW_SPEED) as probe:
        watching(chips, probe)
        chips.set_dsp_param(LEVEL_WORDS[input_index], level)
        if extended:
            board.wait_log("have signal on power dsp", timeout=60)
            assert probe.state() == "dsp only"
            chips.set_dsp_param(LEVEL_WORDS[input_index], 0)
        board.wait_log("no signal on power dsp, will power off", timeout=60)
        probe.wait_state("off")
        log = board.log()
        # The window that ended as the level went back to silence may have been extended too.
        assert ("have signal on power dsp" in log) == extended
        assert "is detected, will power on" not in log
        assert "power state: dsp only -> powering on" not in log


def test_a_level_above_2000_extends_the_window(board):
    watch_with_level(board, 0, 2001, True)
