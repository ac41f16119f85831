"""The power request queue with the real power manager on the simulated board (powerprobe):
the DSP-only request refused while the unit is on, posted twice, and a value that names no
state; each leaves the queue serving the next request."""
import pytest

from test_power_requests import carry_out

CASES = [
    # As in test_power_requests.
    ("3 while on: refused, and the next request is served", True, [([3], None),
                                                                   ([0], "poweron already")],
     "off", {"velmor only power dsp unit": 1, "onlyPowerOnDSP start...": 0,
             "devie poweroff end...": 1}),
    ("3 twice: the DSP comes up once and its watch goes on", False,
     [([3, 3], None), ([0], "inPowerOnDsp already")], "off",
     {"onlyPowerOnDSP start...": 1, "inPowerOnDsp already": 1,
      "power state: dsp only -> off": 1}),
    ("a value such as 5 is taken and does nothing", False, [([5], None),
                                                             ([1], "sendEvent poweron: 5")],
     "on", {"sendEvent poweron: 5": 1, "device poweron start...": 1}),
]


@pytest.mark.parametrize("what, powered, batches, final, counts", CASES,
                         ids=[case[0] for case in CASES])
def test_requests_the_state_refuses_leave_the_queue_serving(board, what, powered, batches, final,
                                                            counts):
    carry_out(board, what, powered, batches, final, counts)
