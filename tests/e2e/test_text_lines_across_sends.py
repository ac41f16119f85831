"""Lines split across sends on the local port and the telnet port: each is answered once it is
whole, in order (test_text_lines_pipelined: many lines in one send)."""
import pytest

from test_text_lines import client  # noqa: F401 (client: a fixture)
from test_text_lines_pipelined import answered_in_order

PIPELINES = [
    # (what, the sends, the lines they hold)
    ("a line split across sends", [b"PW", b"ST", b"A\r", b"\n"], [b"PWSTA\r\n"]),
    ("lines and a trailing partial line", [b"help\nnope\nPWS", b"TA\nhe", b"lp\n"],
     [b"help\n", b"nope\n", b"PWSTA\n", b"help\n"]),
]


@pytest.mark.parametrize("what, sends, sent_lines", PIPELINES, ids=[p[0] for p in PIPELINES])
def test_pipelined_lines_are_each_answered_in_order(client, what, sends, sent_lines):
    answered_in_order(client, sends, sent_lines)
