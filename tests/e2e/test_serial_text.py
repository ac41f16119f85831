"""The text command protocol on the RS-232 control port, as an installer's controller meets it
at the far end of the board's "/dev/ttyS1": one read is one line, the replies and the other
connections' announcements come out on the port, a stalled serial peer holds up nobody, and a
port that goes away is reopened without spinning."""
import os
import re
import time

import pytest

from conftest import wait_for
from serialpeer import XOFF, XON, SerialPeer, plug_port, unplug_port
from textclient import UNKNOWN, local_client, store_settings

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


@pytest.mark.parametrize("line, announced", CHANGES, ids=["Blink", "SERC"])
def test_a_change_over_rs232_appears_on_tcp_and_once_on_the_port(peer, line, announced):
    with local_client() as tcp, local_client() as other:
        peer.send(line)
        assert peer.read(len(announced)) == announced
        for client in (tcp, other):
            assert client.read(len(announced)) == announced
            assert client.silent()
        assert peer.silent()


def test_a_stalled_serial_peer_holds_up_no_broadcast(daemon):
    store_settings(daemon, "serial_port_setting", flowctrl="enable")
    with SerialPeer() as peer, local_client() as asker, local_client() as listener:
        # XOFF, and nobody reads: the daemon's serial output stops.
        peer.send(XOFF)
        changes = 0

        def change():
            nonlocal changes
            changes += 1
            line = b"Blink %s\r\n" % (b"on" if changes % 2 else b"off")
            assert asker.ask(line) == line
            assert listener.line() == line

        def stalled():
            change()
            return "serial port write failed (Connection timed out): output dropped" in daemon.log()

        # Once the XOFF has crossed the pty pair the port stalls; the changes go on regardless.
        wait_for(stalled, what="the serial port to stall")
        for _ in range(20):
            change()
        assert listener.silent() and asker.silent()
        # XON: the port takes the announcements again.
        peer.quiet()
        peer.send(XON)

        def announced():
            asker.ask(b"Blink on\r\n")
            listener.line()
            return b"Blink on\r\n" in peer.quiet()

        wait_for(announced, what="the port again")


def daemon_cpu_ticks(board):
    with open(f"/proc/{board.daemon.pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def test_a_port_that_goes_away_is_reopened_without_spinning(daemon):
    with SerialPeer() as peer:
        assert peer.ask(b"SERC [sta]\r\n") == STATUS
    socat = unplug_port()
    try:
        daemon.wait_log(r"serial port /dev/ttyS1 failed \(.*\): reopening it in")
        # Gone for a while: a few attempts, each after a longer wait, and a core left idle.
        ticks = daemon_cpu_ticks(daemon)
        started = time.monotonic()
        time.sleep(2)
        spent = (daemon_cpu_ticks(daemon) - ticks) / os.sysconf("SC_CLK_TCK")
        assert spent < (time.monotonic() - started) / 2
        attempts = len(re.findall(r"Failed to open serial port: /dev/ttyS1", daemon.log()))
        assert 1 <= attempts <= 20
    finally:
        plug_port(socat)
    with SerialPeer() as peer:
        # Back within the longest wait between attempts (3.2 s at the test's clock speed).
        def answered():
            peer.send(b"SERC [sta]\r\n")
            return STATUS in peer.quiet(0.5)

        wait_for(answered, timeout=30, what="the reopened port")
