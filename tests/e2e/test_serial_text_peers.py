"""The RS-232 control port beside the other connections: a change made over RS-232 reaches the
text connections and comes back once on the port, a stalled serial peer holds up nobody, and a
port that goes away is reopened without spinning."""
import os
import re
import time

import pytest

from conftest import wait_for
from serialpeer import SerialPeer, XOFF, XON, plug_port, unplug_port
from test_serial_text import CHANGES, STATUS, daemon, peer  # noqa: F401 (daemon, peer: fixtures)
from textclient import local_client, store_settings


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
