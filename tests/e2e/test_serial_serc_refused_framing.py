"""SERC over a text connection: a set with a parity or stop bits out of range is refused with
the item named, and changes nothing (test_serial_serc_refused_rate: baud rate and data bits)."""
import pytest

from test_serial_serc import refused_set_changes_nothing, tcp  # noqa: F401 (tcp: a fixture)

REFUSED = [
    (b"SERC [9600,8,X,1]", b"Invalid Parity:X\r\n"),
    # An echoed item cannot steer the client's terminal.
    (b"SERC [9600,8,\x1b[2J,1]", b"Invalid Parity:\\x1b[2J\r\n"),
    (b"SERC [9600,8,e,1]", b"Invalid Parity:e\r\n"),
    (b"SERC [9600,8,N,3]", b"Invalid StopBits:3\r\n"),
]


@pytest.mark.parametrize("line, answer", REFUSED, ids=[repr(l) for l, _ in REFUSED])
def test_a_refused_set_changes_nothing(tcp, line, answer):
    refused_set_changes_nothing(tcp, line, answer)
