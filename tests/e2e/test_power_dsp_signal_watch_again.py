"""The DSP-only state's watch of the inputs' signal levels (power request 3, through powerprobe)
after an earlier watch that powered the unit on: signal that one saw does not extend the new
window, and the power-on that ends the new watch applies the output mode again."""
from ampboard import AmpBoard
from conftest import wait_for
from hubpower import started
from powerboard import PowerProbe
from systemfiles import store
from test_power_dsp_signal_watch import LEVEL_WORDS, LOUD, WINDOW_SPEED, watching

# What the output mode sets in the DSP: the amplifier outputs' limiters, output group 1's
# volume, the mode switch.
MODE_WORDS = (560, 563, 3587, 3586, 3594)


def test_signal_seen_by_an_earlier_watch_does_not_extend_the_next(board):
    with AmpBoard() as chips, PowerProbe(speed=WINDOW_SPEED) as probe:
        watching(chips, probe)
        chips.set_dsp_param(LEVEL_WORDS[0], LOUD)
        probe.wait_state("on")
        chips.set_dsp_param(LEVEL_WORDS[0], 0)
        assert probe.ask("off") == "ok"
        # The first watch's window ends with signal if its readings of the level are slower
        # than the window: only the next watch's windows count.
        extended = board.log().count("have signal on power dsp")
        watching(chips, probe)
        board.wait_log("no signal on power dsp, will power off", timeout=60)
        probe.wait_state("off")
        assert board.log().count("have signal on power dsp") == extended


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
