"""SERC over a text connection: a set whose items are not in brackets, or with no items, is
refused, and changes nothing (test_serial_serc_refused_format: items in brackets, not four)."""
import pytest

from test_serial_serc import refused_set_changes_nothing, tcp  # noqa: F401 (tcp: a fixture)

REFUSED = [
    (b"SERC 9600,8,N,1", b"Invalid value\r\n"),
    (b"SERC [9600,8,N,1", b"Invalid value\r\n"),
    (b"SERC", b"Invalid value\r\n"),
    (b"SERC ", b"Invalid value\r\n"),
]


@pytest.mark.parametrize("line, answer", REFUSED, ids=[repr(l) for l, _ in REFUSED])
def test_a_refused_set_changes_nothing(tcp, line, answer):
    refused_set_changes_nothing(tcp, line, answer)
