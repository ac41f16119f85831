"""SERC: the RS-232 control port's settings, shown and changed over a text connection. The
port takes a change on at once, as its termios show; a refused set changes nothing."""
import os
import sqlite3
import termios

import pytest

from conftest import wait_for
from serialpeer import DAEMON_PORT, SerialPeer, port_settings
from textclient import DATABASE, local_client

DEFAULT = ("115200", "8", "N", "1")


@pytest.fixture
def tcp(board, monkeypatch):
    # SERC waits a second before it reopens the port.
    monkeypatch.setenv("AMP_CLOCK_SPEED", "10")
    # The start-up power-on reports the output-mode switch on the port: over before a test.
    board.start(powered=True)
    with local_client() as client:
        yield client


def stored():
    with sqlite3.connect(DATABASE) as db:
        return db.execute(
            "SELECT baudrate, databits, parity, stopbits FROM serial_port_setting WHERE id = 0"
        ).fetchone()


def status(client):
    return client.ask(b"SERC [sta]\r\n")


def expect_port(baud, parity, stop_bits):
    """The pty keeps 8 data bits and clears PARENB whatever it is asked, so the parity shows in
    the input check and the odd flag (which no parity leaves as it was)."""
    iflag, cflag, ispeed, ospeed = port_settings()
    assert (ispeed, ospeed) == (baud, baud)
    assert bool(iflag & termios.INPCK) == (parity != "N")
    if parity != "N":
        assert bool(cflag & termios.PARODD) == (parity == "O")
    assert bool(cflag & termios.CSTOPB) == (stop_bits == "2")


def test_status_of_a_new_device(tcp):
    assert status(tcp) == b"SERC[115200,8,N,1]\r\n"
    assert tcp.ask(b"SERC[sta]\r\n") == b"SERC[115200,8,N,1]\r\n"
    expect_port(115200, "N", "1")


ACCEPTED = [(str(rate), "8", "N", "1") for rate in (4800, 9600, 14400, 19200, 38400, 57600)] + [
    ("9600", "8", "E", "1"),
    ("19200", "8", "O", "2"),
    ("115200", "8", "N", "2"),
    ("115200", "8", "N", "1"),
]


def test_each_accepted_setting_reaches_the_port(tcp):
    with local_client() as other:
        for setting in ACCEPTED:
            baud, data, parity, stop = setting
            tcp.send(b"SERC [%s]\r\n" % ",".join(setting).encode())
            announced = (
                b"SerialBaud %s\r\nSerialData %s\r\nSerialParity %s\r\nSerialStop %s\r\n"
                % tuple(v.encode() for v in setting)
            )
            assert tcp.read(len(announced)) == announced
            assert other.read(len(announced)) == announced
            # The next line runs once the port has been reopened.
            assert status(tcp) == b"SERC[%s]\r\n" % ",".join(setting).encode()
            assert stored() == setting
            expect_port(int(baud), parity, stop)
        assert other.silent()


def refused_set_changes_nothing(tcp, line, answer):
    """The line is refused with the answer; the settings stay as they were, stored and on the
    port, and no other connection hears of it."""
    with local_client() as other:
        assert tcp.ask(line + b"\r\n") == answer
        assert status(tcp) == b"SERC[115200,8,N,1]\r\n"
        assert stored() == DEFAULT
        expect_port(115200, "N", "1")
        assert other.silent()


def test_the_serial_connection_changes_its_own_port(tcp):
    with SerialPeer() as peer:
        announced = b"SerialBaud 9600\r\nSerialData 8\r\nSerialParity E\r\nSerialStop 2\r\n"
        peer.send(b"SERC [9600,8,E,2]\r\n")
        # The lines leave at the old settings, before the port is reopened.
        assert peer.read(len(announced)) == announced
        assert tcp.read(len(announced)) == announced
        # The rate and the framing reach the port one after the other: wait for the last.
        wait_for(lambda: port_settings()[3] == 9600, what="the port at 9600 baud")
        wait_for(lambda: port_settings()[1] & termios.CSTOPB, what="the port at 2 stop bits")
        expect_port(9600, "E", "2")
        # The reader reads on at the new settings.
        assert peer.ask(b"SERC [sta]\r\n") == b"SERC[9600,8,E,2]\r\n"


def test_the_stored_settings_apply_at_start(board):
    board.start()
    with local_client() as tcp:
        tcp.send(b"SERC [38400,8,O,2]\r\n")
        tcp.line()
    # The rate and the framing reach the port one after the other: wait for the last of them.
    wait_for(lambda: port_settings()[3] == 38400, what="the port at 38400 baud")
    wait_for(lambda: port_settings()[1] & termios.CSTOPB, what="the port at 2 stop bits")
    board.stop()
    # The pty keeps its settings while nobody has it open: put it back to the factory's.
    fd = os.open(DAEMON_PORT, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        attributes = termios.tcgetattr(fd)
        attributes[4] = attributes[5] = termios.B115200
        attributes[2] &= ~termios.CSTOPB
        termios.tcsetattr(fd, termios.TCSANOW, attributes)
    finally:
        os.close(fd)
    expect_port(115200, "O", "1")
    board.start()
    expect_port(38400, "O", "2")
