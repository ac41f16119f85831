"""The text command protocol on the RS-232 control port, as an installer's controller meets it
at the far end of the board's "/dev/ttyS1": a line is answered on the port, and a change made
over a text connection is announced there (test_serial_text_reads: one read is one line;
test_serial_text_peers: beside the other connections)."""

import pytest

from serialpeer import SerialPeer
from textclient import UNKNOWN, local_client

STATUS = b"SERC[115200,8,N,1]\r\n"
# A set that changes nothing, so the port keeps talking with the far end.
SAME_SETTINGS = b"SERC [115200,8,N,1]\r\n"
ANNOUNCED = b"SerialBaud 115200\r\nSerialData 8\r\nSerialParity N\r\nSerialStop 1\r\n"


@pytest.fixture
def daemon(board, monkeypatch):
    # SERC waits a second before it reopens the port; the reopening waits after port errors.
    monkeypatch.setenv("AMP_CLOCK_SPEED", "10")
    # The start-up power-on reports the output-mode switch on the port: over before a test.
    board.start(powered=True)
    return board


@pytest.fixture
def peer(daemon):
    with SerialPeer() as p:
        yield p


@pytest.mark.parametrize("line_end", [b"\r", b"\n", b"\r\n"], ids=["CR", "LF", "CRLF"])
def test_a_line_in_one_burst_is_answered_on_the_port(peer, line_end):
    assert peer.ask(b"SERC [sta]" + line_end) == STATUS
    # The port's lines reach the parser the TCP ports use: the same answer to PWSTA.
    with local_client() as tcp:
        power = tcp.ask(b"PWSTA\n")
        assert power in (b"Pwr on\r\n", b"Pwr off\r\n")
        assert peer.ask(b"PWSTA" + line_end) == power
    assert peer.silent()


def test_a_line_split_over_two_reads_is_two_lines(peer):
    peer.send(b"SERC [s")
    assert peer.line() == b"Invalid value\r\n"
    peer.send(b"ta]\r\n")
    assert peer.line() == UNKNOWN
    assert peer.silent()


CHANGES = [(b"Blink on\r\n", b"Blink on\r\n"), (SAME_SETTINGS, ANNOUNCED)]


@pytest.mark.parametrize("line, announced", CHANGES, ids=["Blink", "SERC"])
def test_a_change_over_tcp_appears_on_the_port(peer, line, announced):
    with local_client() as tcp:
        tcp.send(line)
        assert tcp.read(len(announced)) == announced
    assert peer.read(len(announced)) == announced
    assert peer.silent()
