"""The RS-232 control port's reads at the longest a line may be and beyond: one byte more and
the read is dropped without an answer (test_serial_text_reads: line ends)."""
import pytest

from test_serial_text import daemon, peer  # noqa: F401 (daemon, peer: fixtures)
from test_serial_text_reads import read_once
from textclient import UNKNOWN


@pytest.mark.parametrize(
    "burst, answer",
    [
        (b"x" * 254 + b"\n", UNKNOWN),
        # Longer than a line may be: dropped without an answer.
        (b"x" * 255 + b"\n", b""),
        (b"SERC [sta]" + b" " * 246 + b"\r\n", b""),
    ],
    ids=["255", "256", "256 command"],
)
def test_each_read_is_one_line(peer, burst, answer):
    read_once(peer, burst, answer)
