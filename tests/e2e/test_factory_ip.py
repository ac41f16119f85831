"""The network factory test on port 52000, started by a test (the daemon never starts it): a
test station's requests of each family and their replies, what they change on the board, what
it refuses, and the connections it holds (the server's clock sped up)."""
import json
import re
import select
import socket
import subprocess
import time

import pytest

from ampboard import AmpBoard
from conftest import wait_for
from deadline import scaled
from factoryserver import FactoryServer
from settingsstore import BOARD_MAC, FLASH_SERIAL, rows
from systemfiles import FLASH_MAC, FLASH_SERIAL_OFFSET, flash
from textclient import BOARD_IP

PORT = 52000
PRE_MUTE = 258
POWER_ON_END = "device poweron end..."
# The server's clock runs this much faster: a silent connection's 60 s pass in 6 s.
SPEED = 10
IDLE_TIMEOUT = 60


class Station:
    def __init__(self):
        self.sock = socket.create_connection(("127.0.0.1", PORT), timeout=scaled(30))

    def ask(self, request, answer):
        if isinstance(request, dict):
            request = json.dumps(request).encode()
        self.sock.sendall(request)
        got = b""
        while len(got) < len(answer):
            chunk = self.sock.recv(4096)
            assert chunk, f"closed after {got!r}"
            got += chunk
        assert got == answer
        return self

    def silent(self):
        """Nothing more came; the connection still answers."""
        return self.ask(b"\xff\x55\x01", b"MCUVersion:V1_0.0.9\n")

    def close(self):
        self.sock.close()


@pytest.fixture
def server(board, monkeypatch):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    with FactoryServer("ip") as s:
        yield s


def test_a_port_taken_ends_it_with_why(board):
    with socket.create_server(("127.0.0.1", PORT)):
        result = subprocess.run(["factoryserver", "ip"], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=scaled(60))
    assert (result.returncode, result.stdout) == (1, b"")
    assert b"factoryserver: the network factory test cannot listen on 127.0.0.1 port 52000" \
        in result.stderr


def test_it_listens_on_the_loopback_address_only(server):
    with pytest.raises(ConnectionRefusedError):
        socket.create_connection((BOARD_IP, PORT), timeout=scaled(10))
    Station().silent().close()


# (request, reply, the effect on the board or None).
CASES = [
    # Three bytes are the code with a low byte 0.
    (b"\xff\x55\x01", b"MCUVersion:V1_0.0.9\n", None),
    (b"\xff\x55\x01\x22", b"csn:" + FLASH_SERIAL.encode(), None),
    (b"\xff\x55\x01\x25", b"Mac:" + BOARD_MAC.encode() + b"\n", None),
    (b"\xff\x55\x02\x0d", b"Cmd:PreMute", lambda c: c.gpio(PRE_MUTE) == 0),
    (b"\xff\x55\x02\x10", b"Cmd:SetTriggerMode-Mute",
     lambda c: [rows("systemsetting")[0][k] for k in ("trigger", "trigger_mode",
                                                        "trigger_operation")]
     == ["on", "no", "mute"]),
    (b"\xff\x55\x02\x12", b"Cmd:Unbalance",
     lambda c: [r["analog_type"] for r in rows("inputsetting")[:4]] == ["unbalance"] * 4),
    (b"\xff\x55\x02\x17", b"Cmd:LedOff", None),
    (b"\xff\x55\x09\x09", b"Cmd:Fail\n", None),
    (b"\xff\x55", b"Cmd:Fail\n", None),
    ({"vol": 150}, b"Cmd:Fail\n", None),
    ({"vol": -3}, b"Cmd:Fail\n", None),
    ({"vol": 30}, b"Cmd:VolAdjusted", None),
    ({"csn": "SN-IP-7"}, b"Cmd:WriteSerialNumberSuccess\n",
     lambda c: flash(FLASH_SERIAL_OFFSET, 8) == b"SN-IP-7\0"),
    (b"\xff\x55\x01\x22", b"csn:SN-IP-7", None),
    # Refused as the serial port's factory test refuses them: flash keeps what it held.
    ({"csn": "x" * 65}, b"Cmd:Fail\n", lambda c: flash(FLASH_SERIAL_OFFSET, 8) == b"SN-IP-7\0"),
    ({"mac": "00:11:22:33:44"}, b"Cmd:Fail\n",
     lambda c: flash(FLASH_MAC, 6) == bytes.fromhex(BOARD_MAC.replace(":", ""))),
    ({"mac": "00:11:22:33:44:gg"}, b"Cmd:Fail\n", None),
]


def test_requests(board, server):
    station = Station()
    with AmpBoard() as chips:
        for request, answer, effect in CASES:
            station.ask(request, answer)
            if effect:
                assert wait_for(lambda: effect(chips), what=f"the effect of {request!r}")
    # {"vol": 0} asks for nothing and gets no answer.
    station.sock.sendall(b'{"vol": 0}')
    station.silent().close()


def test_power_and_a_closed_peer(board, server):
    first, second = Station(), Station()
    first.ask(b"\xff\x55\x01\x21", b"Cmd:ExitNetworkStandby\n")
    board.wait_log(re.escape(POWER_ON_END))
    first.close()
    second.ask(b"\xff\x55\x01\x20", b"Cmd:EnterNetworkStandby\n")
    second.silent().close()


def test_a_mac_is_written_then_the_device_reset(board, server):
    Station().ask({"mac": "02:aa:bb:cc:dd:0e"}, b"Cmd:WriteMacSuccess\n").close()
    assert flash(FLASH_MAC, 6) == bytes.fromhex("02aabbccdd0e")
    wait_for(lambda: ["reboot"] in board.calls(), what="the reboot")


def test_at_most_16_connections(board, server):
    stations = [Station() for _ in range(16)]
    for station in stations:
        station.silent()
    extra = socket.create_connection(("127.0.0.1", PORT), timeout=scaled(30))
    assert extra.recv(16) == b""
    extra.close()
    stations.pop().close()
    wait_for(lambda: _answers(), what="a place for a new connection")
    for station in stations:
        station.silent().close()


def test_silent_connections_are_closed(board, server):
    silent = [Station() for _ in range(16)]
    talking = silent.pop()
    deadline = time.monotonic() + scaled(IDLE_TIMEOUT / SPEED + 10)
    while silent:
        assert time.monotonic() < deadline, f"{len(silent)} silent connections still open"
        # One that keeps asking stays.
        talking.silent()
        readable = select.select([s.sock for s in silent], [], [], 0.5)[0]
        for station in [s for s in silent if s.sock in readable]:
            assert station.sock.recv(16) == b""
            silent.remove(station)
    board.wait_log("factory-test connection fd [0-9]+: no request in 60 s, closed")
    Station().silent().close()
    talking.silent().close()


def _answers():
    try:
        Station().silent().close()
        return True
    except (AssertionError, OSError):
        return False
