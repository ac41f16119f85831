"""Dante requests typed on a text connection that could never be sent to the module: each is
refused when asked."""
import pytest

from conftest import wait_for
from test_dante_commands import (LINK_TIMEOUT, linked, status,  # noqa: F401
                                 subscriptions)  # (linked: a fixture)


@pytest.mark.parametrize("line, answer", [
    (b"ConnectDANTE 1 @Desk", b"Invalid Command: 1 @Desk\r\n"),
    (b"ConnectDANTE 1 Ch1@", b"Invalid Command: 1 Ch1@\r\n"),
    (b"ConnectDANTE 70000 Ch1@Desk", b"Invalid Command: 70000 Ch1@Desk\r\n"),
    (b"ConnectDANTE -1 Ch1@Desk", b"Invalid Command: -1 Ch1@Desk\r\n"),
    (b"Disconnect 70000", b"Invalid Command: 70000\r\n"),
])
def test_a_request_that_could_never_be_sent_is_refused_when_asked(linked, line, answer):
    asker, other, module = linked
    assert asker.ask(line + b"\r\n") == answer
    assert other.silent()
    # The link goes on with the next request; the refused one never reached the module.
    assert asker.ask(b"ConnectDANTE 2 Ch2@Desk\r\n") == b'DanteConnect 2 "Ch2@Desk"\r\n'
    wait_for(lambda: status(asker, 2, b"Ch2@Desk"), LINK_TIMEOUT, what="the next request")
    assert subscriptions(module) == [[[2, "Ch2", "Desk"]]]
