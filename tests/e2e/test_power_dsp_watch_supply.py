"""The DSP-only state when the DSP loses its supply: the lock file goes with it, whatever the
state it was in."""
import os

import pytest

from ampboard import AmpBoard
from hubpower import started
from powerboard import CLOCK_SPEED, LOCK_FILE, PowerProbe
from systemfiles import store
from test_power_dsp_watch import WATCH_SPEED


def program_downloaded(chips, since):
    return any(e.get("addr") == 0x72 and e["len"] >= 4096
               for e in chips.events(since, bus="i2c-0"))


# The ways out of the DSP-only state that cut the DSP's supply: the watch's time-out, network
# standby, and low-power standby with nothing to wake the board (it stays in network standby).
@pytest.mark.parametrize("request_posted, speed, stored, line", [
    (None, WATCH_SPEED, [], "no signal on power dsp, will power off"),
    (0, CLOCK_SPEED, [], "power state: dsp only -> off"),
    (2, CLOCK_SPEED, ["UPDATE standby_settings SET audio_signal_detect='disabled'"],
     "no wake-up source is enabled, stay in network standby"),
])
def test_the_dsp_losing_its_supply_takes_the_lock_file_with_it(board, request_posted, speed,
                                                               stored, line):
    started(board)
    # A power-off keeps the DSP powered, and with it the lock file.
    for statement in ["UPDATE systemsetting SET autoonmethod='2'", *stored]:
        store(statement)
    with AmpBoard() as chips, PowerProbe(speed=speed) as probe:
        assert probe.ask("on") == "ok"
        assert probe.ask("off") == "ok"
        assert os.path.exists(LOCK_FILE)
        probe.post(3)
        probe.wait_state("dsp only")
        if request_posted is not None:
            probe.post(request_posted)
        board.wait_log(line, timeout=60)
        probe.wait_state("off")
        assert not chips.chips()["dsp"]["powered"]
        assert not os.path.exists(LOCK_FILE)
        # The next power-on loads the DSP's program again.
        mark = chips.mark()
        assert probe.ask("on") == "ok"
        assert program_downloaded(chips, mark)
        assert os.path.exists(LOCK_FILE)
