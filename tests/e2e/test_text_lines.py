"""The text command protocol as a client meets it on both TCP ports of ampcontrold: greeting,
line discipline, packetisation and pipelining, the interrupt byte, overlong lines and the help
listing."""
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


# Lines of three kinds in turn, so that a line lost, merged or answered out of turn shows.
KINDS = [b"PWSTA\r\n", b"nope\n", b"help\n"]


def lines(count):
    return [KINDS[i % 3] for i in range(count)]


PIPELINES = [
    # (what, the sends, the lines they hold)
    ("two lines in one send", [b"help\nPWSTA\n"], [b"help\n", b"PWSTA\n"]),
    ("ten lines in one send", [b"".join(lines(10))], lines(10)),
    ("a hundred lines in one send", [b"".join(lines(100))], lines(100)),
    # Their answers pass the connection's high-water mark many times over.
    ("a thousand lines in one send", [b"".join(lines(1000))], lines(1000)),
    ("a line split across sends", [b"PW", b"ST", b"A\r", b"\n"], [b"PWSTA\r\n"]),
    ("lines and a trailing partial line", [b"help\nnope\nPWS", b"TA\nhe", b"lp\n"],
     [b"help\n", b"nope\n", b"PWSTA\n", b"help\n"]),
]


@pytest.mark.parametrize("what, sends, sent_lines", PIPELINES, ids=[p[0] for p in PIPELINES])
def test_pipelined_lines_are_each_answered_in_order(client, what, sends, sent_lines):
    answers = {b"PWSTA": client.ask(b"PWSTA\n"), b"nope": UNKNOWN, b"help": HELP}
    for send in sends:
        client.send(send)
    expected = b"".join(answers[line.rstrip(b"\r\n")] for line in sent_lines)
    assert client.read(len(expected), timeout=30) == expected
    assert client.silent()


def test_a_partial_line_waits_for_its_end(client):
    client.send(b"help\nPWS")
    assert client.read(len(HELP)) == HELP
    assert client.quiet(0.2) == b""
    pwsta = client.ask(b"TA\n")
    assert client.ask(b"PWSTA\n") == pwsta
    assert client.silent()


def test_interrupt_byte_closes_without_handling_the_line(client, board):
    client.send(b"help\n\x03")
    assert client.closed()
    assert client.pending == b""
    with local_client() as other:
        assert other.ask(b"\n") == UNKNOWN


def test_endless_line_is_dropped_and_the_daemon_serves_on(client, board):
    pwsta = client.ask(b"PWSTA\n")
    with local_client() as other:
        for _ in range(64):
            client.send(b"x" * 4096)
        assert other.ask(b"PWSTA\n") == pwsta
        # The tail of the dropped line goes with it, up to its line feed.
        client.send(b"yyy\n")
        assert client.ask(b"PWSTA\n") == pwsta
        assert client.silent()
    assert board.alive()
    assert "line longer than 5119 bytes dropped" in board.log()


def test_peer_close_is_logged_and_others_are_served(board):
    board.start()
    first = local_client()
    first.close()
    board.wait_log(r"fd: \d+ exit epoll")
    with local_client() as second:
        assert second.ask(b"\n") == UNKNOWN
