"""The power request queue with the real power manager on the simulated board (powerprobe):
a request posted while another waits replaces its value but adds to the count, so the last
value is carried out once for every post not yet taken; posts made during a transition run
after it; requests that find the unit in the wanted state only log
(test_power_requests_refused: the DSP-only request and a value of no state)."""
import time

import pytest

from conftest import wait_for
from powerboard import PowerProbe

CASES = [
    # (what, powered at the start, batches: the first posted at once, each further one once
    #  the log shows the line given with it, the state at the end, log lines and their counts)
    ("2 then 0 within 100 ms: network standby twice", True, [([2, 0], None)], "off",
     {"velmor power off unit": 2, "devie poweroff end...": 1, "device poweroff already": 1,
      "velmor deep sleep unit": 0}),
    ("0 then 1: power-on twice", False, [([0, 1], None)], "on",
     {"velmor power on unit": 2, "device poweron end...": 1, "device poweron already": 1,
      "velmor power off unit": 0}),
    ("1 and 0 posted during a power-on: network standby twice after it", False,
     [([1], None), ([1, 0], "device poweron start...")], "off",
     {"device poweron end...": 1, "velmor power off unit": 2, "devie poweroff end...": 1,
      "device poweroff already": 1}),
]


def carry_out(board, what, powered, batches, final, counts):
    """The case's batches posted; then its state at the end and its log lines' counts."""
    with PowerProbe() as probe:
        if powered:
            assert probe.ask("on") == "ok"
        start = len(board.log())

        def count(line):
            return board.log()[start:].count(line)

        for states, after in batches:
            if after:
                wait_for(lambda: count(after) > 0, what=repr(after))
            probe.post(*states)
        wait_for(lambda: all(count(line) >= n for line, n in counts.items()),
                 what=f"the log lines of {what}")
        probe.wait_state(final)
        # Nothing more comes: half a second is many of the queue's 100 ms at the fast clock.
        time.sleep(0.5)
        assert probe.state() == final
        assert {line: count(line) for line in counts} == counts


@pytest.mark.parametrize("what, powered, batches, final, counts", CASES,
                         ids=[case[0] for case in CASES])
def test_posts_carry_out_the_last_value_once_per_post(board, what, powered, batches, final,
                                                     counts):
    carry_out(board, what, powered, batches, final, counts)
