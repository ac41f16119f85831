"""Factory-test frames on the RS-232 control port, as the production line's test station sends
them at the far end of the board's "/dev/ttyS1". A command name that no command has is
answered as the handshake is: "OK" (the commands themselves: test_serial_factory.py)."""
import pytest

from serialpeer import SerialPeer
from textclient import UNKNOWN


def frame(payload, length=None, checksum_offset=0, header=b"\xff\x55\x11\x00\x00\x00\x00"):
    length = len(payload) if length is None else length
    body = header + bytes([length & 0xFF, length >> 8]) + payload
    return body + bytes([(-sum(body) + checksum_offset) & 0xFF])


OK_REPLY = bytes.fromhex("ff 55 11 00 00 00 00 02 00 4f 4b ff")
VERSION_REPLY = bytes.fromhex("ff 55 11 00 00 00 00 0e 00") + b"OK,ftmver=V1.0" + b"\x11"

CASES = [
    # The test station's example request, byte for byte.
    ("good frame", bytes.fromhex("ff 55 11 00 00 00 00 0f 00") + b"at+ftm ftmver=?" + b"\x15",
     VERSION_REPLY),
    ("handshake", frame(b"at+ftm"), OK_REPLY),
    ("unknown command", frame(b"at+ftm+nosuch=1"), OK_REPLY),
    # The read goes to the text connection up to its first zero byte: FF 55 11.
    ("checksum off by one", frame(b"at+ftm ftmver=?", checksum_offset=1), UNKNOWN),
    ("header out of order", frame(b"at+ftm", header=b"\xff\x55\x12\x00\x00\x00\x00"), UNKNOWN),
    ("length 0", frame(b""), UNKNOWN),
    ("length above 512", frame(b"at+ftm ftmver=?", length=513), UNKNOWN),
    ("a frame followed by text", frame(b"at+ftm") + b"PWSTA\r\n", OK_REPLY + UNKNOWN),
    ("two frames", frame(b"at+ftm+a=1") + frame(b"at+ftm+b=2"), OK_REPLY + OK_REPLY),
    ("no command in the payload", frame(b"hello"), b""),
]


@pytest.fixture
def station(board):
    board.start()
    with SerialPeer() as p:
        yield p


@pytest.mark.parametrize("request_bytes, answer", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_frames(station, request_bytes, answer):
    station.send(request_bytes)
    if answer:
        assert station.read(len(answer)) == answer
    assert station.silent()


def test_a_frame_split_over_two_reads_is_never_recognised(station):
    request = frame(b"at+ftm")
    # The first read ends inside a frame: nothing to answer. The second is no frame but text,
    # up to its first zero byte: an empty line.
    station.send(request[:5])
    assert station.quiet(0.5) == b""
    station.send(request[5:])
    assert station.line() == UNKNOWN
    assert station.silent()
