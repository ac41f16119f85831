"""The factory-test station on the far end of the board's "/dev/ttyS1" switches the test mode on
and off and reads it back."""
from test_serial_factory import ask, station  # noqa: F401 (station: a fixture)


def test_test_mode(board, station):
    ask(station, b"at+ftm+testmode=10", b"OK")
    ask(station, b"at+ftm+testmode=?", b"OK,testmode=1")
    ask(station, b"at+ftm+testmode=0", b"OK")
    ask(station, b"at+ftm+testmode=?", b"OK,testmode=0")
