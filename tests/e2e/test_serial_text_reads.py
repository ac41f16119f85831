"""The RS-232 control port's reads, as an installer's controller meets them at the far end of the
board's "/dev/ttyS1": each read is one line, whatever its line ends
(test_serial_text_reads_bytes: whatever its bytes; test_serial_text_reads_long: its length)."""
import pytest

from test_serial_text import daemon, peer  # noqa: F401 (fixtures)
from textclient import UNKNOWN


def read_once(peer, burst, answer):
    """The burst sent in one write is answered with answer, or with nothing when it is empty."""
    peer.send(burst)
    if answer:
        assert peer.read(len(answer)) == answer
    assert peer.silent()


@pytest.mark.parametrize(
    "burst, answer",
    [
        (b"\r\n", b""),
        (b"\n", UNKNOWN),
        # Two lines in one read are one line: the first command gets the rest as argument.
        (b"SERC [sta]\r\nSERC [sta]\r\n", b"Invalid format\r\n"),
    ],
    ids=["bare CRLF", "lone LF", "two lines"],
)
def test_each_read_is_one_line(peer, burst, answer):
    read_once(peer, burst, answer)
