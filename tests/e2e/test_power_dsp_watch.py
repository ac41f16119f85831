"""The DSP-only state and its signal watch (power request 3) with the real power manager on the
simulated board (powerprobe), and the factory test's deep sleep: the board script's verbs, the
DSP's supply and the way out of each; the lock file that lets a power-on skip the DSP's
download lasts only as long as the DSP's supply."""
from ampboard import AmpBoard
from conftest import wait_for
from powerboard import TRIGGER, PowerProbe, compact, in_order

# The watch's 900 s without signal pass in about two seconds.
WATCH_SPEED = 500
# The DSP-only start-up's pauses last seconds: long enough for a power-on to come in them.
START_UP_SPEED = 10


def test_the_watch_without_signal_powers_the_dsp_down_and_can_start_again(board):
    with AmpBoard() as chips, PowerProbe(speed=WATCH_SPEED) as probe:
        mark = chips.mark()
        probe.post(3)
        probe.wait_state("dsp only")
        wait_for(lambda: chips.chips()["dsp"]["powered"], what="the DSP powered")
        board.wait_log("no signal on power dsp, will power off", timeout=60)
        probe.wait_state("off")
        events = compact(chips.events(mark))
        assert in_order(events, "script powerondsp", "gpio 140=1", "i2c-0 72",
                        "script poweroff"), events
        assert not chips.chips()["dsp"]["powered"]
        assert "power state: dsp only -> off" in board.log()
        # Out of the DSP-only state, the next request 3 starts it again.
        probe.post(3)
        probe.wait_state("dsp only")
        wait_for(lambda: board.log_now().count("onlyPowerOnDSP start...") == 2, what="a second start")


def test_a_power_on_or_standby_during_the_watch_takes_over(board):
    with AmpBoard() as chips, PowerProbe() as probe:
        for ask, final in [("on", "on"), ("post 1", "on"), ("post 0", "off")]:
            if probe.state() == "on":
                assert probe.ask("off") == "ok"
            probe.post(3)
            probe.wait_state("dsp only")
            assert probe.ask(ask) == "ok"
            probe.wait_state(final)
            assert chips.chips()["dsp"]["powered"] == (final == "on")
        log = board.log()
        assert log.count("power state: dsp only -> powering on") == 2
        assert log.count("power state: dsp only -> off") == 1
        assert log.count("a power request ends the signal watch") == 2


def test_the_deep_sleep_suspends_once_with_the_trigger_armed(board):
    with AmpBoard() as chips, PowerProbe() as probe:
        assert probe.ask("on") == "ok"
        mark = chips.mark()
        probe.send("deepsleep")
        wait_for(lambda: chips.wakeup()["suspended"], what="the board suspended")
        assert chips.wakeup()["armed"][TRIGGER - 1]
        assert chips.wake(TRIGGER)
        assert probe.answer() == "ok"
        assert probe.state() == "on"
        events = compact(chips.events(mark))
        assert in_order(events, "script poweroff", "wake 3=1", "script poweroff", "gpio 225=0",
                        "suspend", "resume", "gpio 225=1", "script poweron"), events
        assert chips.wakeup()["suspends"] == 1
        assert "========system recovery========" in board.log()


def test_a_power_on_during_the_dsp_start_up_takes_over_after_its_download(board):
    with AmpBoard() as chips, PowerProbe(speed=START_UP_SPEED) as probe:
        mark = chips.mark()
        probe.post(3)
        probe.wait_state("dsp only")
        assert probe.ask("on") == "ok"
        assert probe.state() == "on"
        # The power-on waited for the DSP-only download, not for the pauses and the input
        # stage's start that follow it: the input stage started once, by the power-on.
        log = board.log()
        started_at = log.index("onlyPowerOnDSP start...")
        assert log.index("device poweron start...", started_at) < log.index("start init nju",
                                                                            started_at)
        assert in_order(compact(chips.events(mark)), "script powerondsp", "i2c-0 72",
                        "script poweron"), compact(chips.events(mark))
        board.wait_log("the DSP-only start-up gives way: the unit is on")
        assert board.log().count("start init nju") == 1
