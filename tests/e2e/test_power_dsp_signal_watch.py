"""The DSP-only state's watch of the inputs' signal levels (power request 3, through powerprobe)
against the simulated DSP's level words, which a test sets as the running design would: enough
readings in a row above the stored detection threshold power the unit on (3 for a microphone
input, 11 for a line input), and a level above 2000 anywhere in a 900 s window starts another
window in place of powering the DSP down."""
import pytest

from ampboard import AmpBoard
from conftest import wait_for
from hubpower import started
from powerboard import PowerProbe
from systemfiles import store

DSP = 0x72
# The signal-level words of inputs 0 to 5.
LEVEL_WORDS = (86, 87, 88, 89, 84, 85)
# The stored detection level's ("2", the factory setting) threshold: -70.5 dB in 8.24.
THRESHOLD = 5008
LOUD = 0x00100000
# The watch's 900 s window passes in about two seconds.
WINDOW_SPEED = 500
# What the output mode sets in the DSP: the amplifier outputs' limiters, output group 1's
# volume, the mode switch.
MODE_WORDS = (560, 563, 3587, 3586, 3594)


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


# A level on one input for the first window, then silence: whether the window was extended
# (the level counted as signal), and the unit never powers on (no level above the threshold).
@pytest.mark.parametrize("input_index, level, extended", [
    (0, 2000, False),
    (0, 2001, True),
    (3, THRESHOLD, True),
    # Inputs 5 and 6 are not watched.
    (4, LOUD, False),
])
def test_a_level_above_2000_extends_the_window(board, input_index, level, extended):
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


def test_signal_seen_by_an_earlier_watch_does_not_extend_the_next(board):
    with AmpBoard() as chips, PowerProbe(speed=WINDOW_SPEED) as probe:
        watching(chips, probe)
        chips.set_dsp_param(LEVEL_WORDS[0], LOUD)
        probe.wait_state("on")
        chips.set_dsp_param(LEVEL_WORDS[0], 0)
        assert probe.ask("off") == "ok"
        watching(chips, probe)
        board.wait_log("no signal on power dsp, will power off", timeout=60)
        probe.wait_state("off")
        assert "have signal on power dsp" not in board.log()


def test_the_power_on_after_the_watch_sets_the_output_mode_again(board):
    # With the lock file kept, a power-on skips the DSP's download and keeps the output mode it
    # applied; the watch downloaded the DSP again, so the mode must be applied again.
    started(board)
    store("UPDATE systemsetting SET autoonmethod='2'")
    with AmpBoard() as chips, PowerProbe() as probe:
        assert probe.ask("on") == "ok"
        mode = [chips.dsp_param(word) for word in MODE_WORDS]
        assert probe.ask("off") == "ok"
        watching(chips, probe)
        assert [chips.dsp_param(word) for word in MODE_WORDS] != mode
        # The daemon's start-up power-on is in the log too: only the ones from here count.
        ons = board.log().count("device poweron end...")
        chips.set_dsp_param(LEVEL_WORDS[0], LOUD)
        wait_for(lambda: board.log_now().count("device poweron end...") == ons + 1, timeout=60,
                 what="the power-on after the watch")
        assert [chips.dsp_param(word) for word in MODE_WORDS] == mode
