"""The text command protocol as a client meets it on both TCP ports of ampcontrold: greeting,
line discipline, packetisation, a partial line and the help listing (test_text_lines_pipelined:
pipelining; test_text_lines_cut: the interrupt byte, overlong lines, a peer's close)."""
import pytest

from textclient import HELP, UNKNOWN, local_client, telnet_client

PWSTA = "PWSTA"  # whatever PWSTA\n answers, on the same connection
SILENCE = None

LINES = [
    (b"help\n", HELP),
    (b"help\r\n", HELP),
    (b"helpme\n", HELP),
    (b"PWSTA\n", PWSTA),
    (b"PWSTA\r\n", PWSTA),
    (b"PWX\x08STA\n", PWSTA),
    (b"PWSTAxyz\n", PWSTA),
    (b"PWSTA\x00junk\n", PWSTA),  # nothing after a zero byte is seen
    (b"pwsta\n", UNKNOWN),
    (b" PWSTA\n", UNKNOWN),
    (b"\tPWSTA\n", UNKNOWN),
    (b"Pwsta\n", UNKNOWN),
    (b"Xyzzy\n", UNKNOWN),
    (b"\n", UNKNOWN),
    (b"\r\n", SILENCE),
    (b"\r\r\n", UNKNOWN),  # a lone carriage return is a line of its own
    (b"\x08\x08\n", UNKNOWN),
    (b"\x08\x08\r\n", UNKNOWN),
    (b"x\x08\r\n", UNKNOWN),  # edits to nothing, but is not the bare line end
]


@pytest.fixture(params=["local", "telnet"])
def client(request, board):
    board.start()
    with (local_client() if request.param == "local" else telnet_client()) as c:
        yield c


def test_line_discipline(client):
    pwsta = client.ask(b"PWSTA\n")
    for sent, expected in LINES:
        if expected is SILENCE:
            assert client.silent(), sent
        elif expected == PWSTA:
            assert client.ask(sent) == pwsta, sent
        else:
            client.send(sent)
            assert client.read(len(expected)) == expected, sent
    assert client.silent()


def test_help_is_the_listing_byte_for_byte(client):
    client.send(b"help\n")
    assert client.read(len(HELP)) == HELP
    assert client.silent()
    assert HELP.count(b"\r\n") == 44
    assert max(len(row) for row in HELP.split(b"\r\n")) <= 127


def test_a_line_in_pieces_is_answered_once_after_its_line_feed(client):
    pwsta = client.ask(b"PWSTA\n")
    for piece in (b"P", b"W", b"ST"):
        client.send(piece)
        assert client.quiet(0.1) == b""
    client.send(b"A\r")
    assert client.quiet(0.2) == b""
    assert client.ask(b"\n") == pwsta
    assert client.silent()


def test_a_partial_line_waits_for_its_end(client):
    client.send(b"help\nPWS")
    assert client.read(len(HELP)) == HELP
    assert client.quiet(0.2) == b""
    pwsta = client.ask(b"TA\n")
    assert client.ask(b"PWSTA\n") == pwsta
    assert client.silent()
