"""Pipelined lines on the local port and the telnet port: however many lines come in one send,
each is answered, in order (test_text_lines_across_sends: lines split across sends)."""
import pytest

from test_text_lines import client  # noqa: F401 (client: a fixture)
from textclient import HELP, UNKNOWN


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
]


@pytest.mark.parametrize("what, sends, sent_lines", PIPELINES, ids=[p[0] for p in PIPELINES])
def test_pipelined_lines_are_each_answered_in_order(client, what, sends, sent_lines):
    answered_in_order(client, sends, sent_lines)


def answered_in_order(client, sends, sent_lines):
    """Each of the lines the sends hold is answered, in order, and nothing more."""
    answers = {b"PWSTA": client.ask(b"PWSTA\n"), b"nope": UNKNOWN, b"help": HELP}
    for send in sends:
        client.send(send)
    expected = b"".join(answers[line.rstrip(b"\r\n")] for line in sent_lines)
    assert client.read(len(expected), timeout=30) == expected
    assert client.silent()
