"""The RS-232 control port's reads with bytes a line does not end with: an unknown command, a
backspace and a zero byte within one read (test_serial_text_reads: line ends)."""
import pytest

from test_serial_text import STATUS, daemon, peer  # noqa: F401 (daemon, peer: fixtures)
from test_serial_text_reads import read_once
from textclient import UNKNOWN


@pytest.mark.parametrize(
    "burst, answer",
    [
        (b"nosuch\r\n", UNKNOWN),
        (b"SERX\x08C [sta]\r\n", STATUS),
        (b"SERC [sta]\x00junk\r\n", STATUS),
    ],
    ids=["unknown", "backspace", "zero byte"],
)
def test_each_read_is_one_line(peer, burst, answer):
    read_once(peer, burst, answer)
