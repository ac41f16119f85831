"""SERC over a text connection: a set with a baud rate or data bits out of range is refused with
the item named, and changes nothing (test_serial_serc_refused_framing: parity and stop bits;
test_serial_serc_refused_format: a set not of four items)."""
import pytest

from test_serial_serc import refused_set_changes_nothing, tcp  # noqa: F401 (tcp: a fixture)

REFUSED = [
    (b"SERC [300,8,N,1]", b"Invalid Baudrate:300\r\n"),
    (b"SERC [abc,8,N,1]", b"Invalid Baudrate:abc\r\n"),
    (b"SERC [9600,7,N,1]", b"Invalid DataBits:7\r\n"),
    # Blanks inside the brackets belong to the items.
    (b"SERC [9600, 8, N, 1]", b"Invalid DataBits: 8\r\n"),
]


@pytest.mark.parametrize("line, answer", REFUSED, ids=[repr(l) for l, _ in REFUSED])
def test_a_refused_set_changes_nothing(tcp, line, answer):
    refused_set_changes_nothing(tcp, line, answer)
