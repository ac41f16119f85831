"""SERC over a text connection: a set in brackets not of four items is refused, and changes
nothing (test_serial_serc_refused_value: a set not in brackets; test_serial_serc_refused_rate
and test_serial_serc_refused_framing: an item out of range)."""
import pytest

from test_serial_serc import refused_set_changes_nothing, tcp  # noqa: F401 (tcp: a fixture)

REFUSED = [
    (b"SERC [9600,8,N]", b"Invalid format\r\n"),
    (b"SERC [9600,8,N,1,1]", b"Invalid format\r\n"),
    (b"SERC []", b"Invalid format\r\n"),
]


@pytest.mark.parametrize("line, answer", REFUSED, ids=[repr(l) for l, _ in REFUSED])
def test_a_refused_set_changes_nothing(tcp, line, answer):
    refused_set_changes_nothing(tcp, line, answer)
