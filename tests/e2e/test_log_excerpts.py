"""What the log keeps of a client's text, on every port: its start, with every control
character written out, and the length of a long one. A name or line carrying a line end and a
forged time stamp never starts a line of its own, and what follows its first 128 bytes stays out
of the log."""
import json
import re
import socket

from conftest import wait_for
from deadline import scaled
from factoryserver import FactoryServer
from serialpeer import SerialPeer
from test_ssh_server import server, ssh  # noqa: F401 (server: a fixture)
from textclient import (TELNET_BANNER, TELNET_PORT, PASSWORD_PROMPT, TextClient, local_client,
                        login)
from webclient import RawPage, start_logged_in_account

STAMP = "2026-01-01 00:00:00.000 error [forged.cpp:1 forged] "
TAIL = "tail-of-9c1e"


def forged(line_end, size=10000):
    """A text with a line end and a forged log line after it, long past the excerpt."""
    head = "name" + line_end + STAMP + "forged line "
    return head + "x" * (size - len(head) - len(TAIL)) + TAIL


def web_login(text):
    page = RawPage()
    page.send(RawPage.frame(json.dumps(
        {"type": "login", "username": text, "password": "wrong"}).encode()))
    page.read_frame()
    page.close()


def telnet_name(text):
    with TextClient(TELNET_PORT) as client:
        client.expect(TELNET_BANNER + b"Username: ")
        client.send(text.encode() + b"\r\n")
        client.expect(PASSWORD_PROMPT)


def telnet_line(text):
    with TextClient(TELNET_PORT) as client:
        client.expect(TELNET_BANNER)
        login(client)
        client.send(b"MIXER " + text.encode() + b"\r\n")
        client.line()


def local_line(text):
    with local_client() as client:
        client.send(b"MIXER " + text.encode() + b"\r\n")
        client.line()


def serial_frame(text):
    payload = b"at+ftm " + text.encode() + b"=1"
    body = b"\xff\x55\x11\x00\x00\x00\x00" + bytes([len(payload) & 0xFF, len(payload) >> 8])
    with SerialPeer() as station:
        station.send(body + payload + bytes([-sum(body + payload) & 0xFF]))
        station.read(12)


def serial_line(text):
    with SerialPeer() as station:
        station.send(b"MIXER " + text.encode() + b"\r\n")
        station.line()


DAEMON_PORTS = [
    # (what, how the text is sent, the line end it carries, its size)
    ("web login name", web_login, "\n", 10000),
    ("telnet user name", telnet_name, "\r", 5000),
    ("telnet command line", telnet_line, "\r", 5000),
    ("local command line", local_line, "\r", 5000),
    # A frame is recognised within one read of 266 bytes; a serial line is 255 at most.
    ("serial frame", serial_frame, "\n", 200),
    ("serial line", serial_line, "\r", 200),
]


def assert_excerpted(log, size):
    lines = [line for line in log.splitlines() if "forged line" in line]
    assert lines, "the text is not logged"
    for line in lines:
        # The line end written out (or as the JSON text a page sent has it).
        assert re.search(r"name\\(x0a|x0d|n|r)" + re.escape(STAMP), line), line
        assert len(line) < 400, line
    if size > 128:
        assert TAIL not in log
    assert not any(line.startswith(STAMP[:23]) for line in log.splitlines())


def test_the_daemon_ports(board):
    start_logged_in_account(board, held_off=True)
    for what, send, line_end, size in DAEMON_PORTS:
        start = len(board.log())
        send(forged(line_end, size))
        wait_for(lambda: "forged line" in board.log()[start:], what=what)
        assert_excerpted(board.log()[start:], size)


def test_the_factory_server(board):
    with FactoryServer("ip"):
        station = socket.create_connection(("127.0.0.1", 52000))
        station.sendall(json.dumps({"csn": forged("\n", 4000)}).encode())
        assert station.recv(64) == b"Cmd:Fail\n"
        station.close()
        wait_for(lambda: "forged line" in board.log(), what="the request logged")
        assert_excerpted(board.log(), 4000)


def test_the_ssh_server(board, server):
    client = ssh("wrong", "-l", forged("\n", 1000), "127.0.0.1", "true")
    client.communicate(timeout=scaled(60))
    assert client.returncode != 0
    wait_for(lambda: "forged line" in board.log(), what="the refused login logged")
    assert_excerpted(board.log(), 1000)
