"""The telnet layer of the telnet port: a real telnet client, and the option negotiation a
client may send, which the port refuses; 127.0.0.1:1883 takes every byte as it comes."""
import time

import pytest

from terminal import Terminal
from textclient import (FACTORY_PASSWORD, HELP, TELNET_BANNER, TELNET_PORT, TELNET_USER, UNKNOWN,
                        TextClient, local_client, store_telnet)

IAC, DONT, DO, WONT, WILL = b"\xff", b"\xfe", b"\xfd", b"\xfc", b"\xfb"
SB, SE, IP = b"\xfa", b"\xf0", b"\xf4"
SGA, TTYPE = b"\x03", b"\x18"


@pytest.fixture
def terminal():
    t = Terminal("telnet")
    yield t
    t.close()


def test_a_telnet_client_logs_in_and_gets_help(board, terminal):
    # The client looks the port up by its service name, as on any machine.
    with open("/etc/services", "a") as services:
        services.write("telnet\t\t23/tcp\n")
    board.start()
    # No port named: the client opens with its option negotiation (DO SUPPRESS-GO-AHEAD
    # among it), sent along with the first line typed.
    terminal.start("telnet 127.0.0.1")
    terminal.wait_screen(lambda s: s[-1:] == ["Username: "], "the login prompt")
    terminal.type(TELNET_USER)
    terminal.wait_screen(lambda s: s[-1:] == ["Password: "], "the password prompt")
    terminal.type(FACTORY_PASSWORD)
    terminal.wait_screen(lambda s: s[-1:] == ["Login successful"], "the login")
    terminal.type("help")
    rows = HELP.decode().rstrip("\r\n").split("\r\n")
    terminal.wait_screen(lambda s: s[-1:] == rows[-1:], "the help listing")
    screen = terminal.screen()
    assert "Welcome to Telnet!" in screen
    assert not any("Connection closed" in line for line in screen)
    start = screen.index(rows[0])
    assert screen[start:start + len(rows)] == rows


NEGOTIATION = [
    # (what, the sends, the telnet replies, then what the line gives)
    ("DO SUPPRESS-GO-AHEAD is refused", [IAC + DO + SGA + b"help\n"], IAC + WONT + SGA, HELP),
    ("WILL TERMINAL-TYPE is refused", [IAC + WILL + TTYPE + b"\n"], IAC + DONT + TTYPE, UNKNOWN),
    ("WONT and DONT need no answer", [IAC + WONT + SGA + IAC + DONT + SGA + b"\n"], b"", UNKNOWN),
    ("a subnegotiation is dropped", [IAC + SB + TTYPE + b"\x00xterm" + IAC + SE + b"help\n"],
     b"", HELP),
    ("a sequence split across sends", [b"he" + IAC, DO, SGA + b"lp\n"], IAC + WONT + SGA, HELP),
    ("IAC IAC is a data byte", [b"help" + IAC + IAC + b"\n"], b"", HELP),
    ("a command is dropped", [IAC + b"\xf1" + b"help\n"], b"", HELP),
]


@pytest.fixture
def telnet(board):
    store_telnet(board, needLogin="off")
    with TextClient(TELNET_PORT) as client:
        client.expect(TELNET_BANNER)
        yield client


@pytest.mark.parametrize("what, sends, replies, answer", NEGOTIATION,
                         ids=[c[0] for c in NEGOTIATION])
def test_negotiation_is_refused_and_the_line_runs(telnet, what, sends, replies, answer):
    for send in sends:
        telnet.send(send)
        time.sleep(0.05)
    expected = replies + answer
    assert telnet.read(len(expected)) == expected
    assert telnet.silent()


def test_interrupt_as_a_telnet_command_closes(telnet):
    telnet.send(b"help\n" + IAC + IP)
    assert telnet.closed()


def test_the_local_port_takes_telnet_bytes_as_data(board):
    board.start()
    with local_client() as client:
        # No telnet layer: the 0x03 of IAC DO SUPPRESS-GO-AHEAD is the interrupt byte.
        client.send(IAC + DO + SGA + b"\n")
        assert client.closed()
    with local_client() as client:
        assert client.ask(IAC + DO + b"\x01\n") == UNKNOWN
