"""The RS-232 control port's reads, as an installer's controller meets them at the far end of the
board's "/dev/ttyS1": each read is one line, whatever its line ends, bytes or length."""
import pytest

from test_serial_text import STATUS, daemon, peer  # noqa: F401 (daemon, peer: fixtures)
from textclient import UNKNOWN


@pytest.mark.parametrize(
    "burst, answer",
    [
        (b"\r\n", b""),
        (b"\n", UNKNOWN),
        (b"nosuch\r\n", UNKNOWN),
        (b"SERX\x08C [sta]\r\n", STATUS),
        (b"SERC [sta]\x00junk\r\n", STATUS),
        # Two lines in one read are one line: the first command gets the rest as argument.
        (b"SERC [sta]\r\nSERC [sta]\r\n", b"Invalid format\r\n"),
        (b"x" * 254 + b"\n", UNKNOWN),
        # Longer than a line may be: dropped without an answer.
        (b"x" * 255 + b"\n", b""),
        (b"SERC [sta]" + b" " * 246 + b"\r\n", b""),
    ],
    ids=["bare CRLF", "lone LF", "unknown", "backspace", "zero byte", "two lines", "255",
         "256", "256 command"],
)
def test_each_read_is_one_line(peer, burst, answer):
    peer.send(burst)
    if answer:
        assert peer.read(len(answer)) == answer
    assert peer.silent()
