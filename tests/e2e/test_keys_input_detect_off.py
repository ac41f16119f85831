"""The input detectors on ampcontrold in network standby, with the daemon's clock fast: with the
standby settings' audio signal sense off, an edge is ignored and the DSP stays off."""
from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_input_detect import detector_edge


def test_an_input_detector_is_ignored_with_signal_sense_off(board, fast):
    detector_edge(board, "disabled", False)
