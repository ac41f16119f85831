"""The web port against what pages send: what the log keeps of a page's text and of a refused
origin, and compressed messages that inflate past the limit (test_web_limits_places: how many
pages come)."""
import asyncio
import re

import pytest
import websockets

from webclient import MESSAGE_MAX, TOO_BIG, RawPage, ask, page, receive, start_logged_in_account

UNREADABLE = '{"status":401}'


@pytest.fixture
def daemon(board):
    start_logged_in_account(board, held_off=True)
    return board


def padded(head, size, tail=""):
    """head, then x up to size bytes with tail at the end."""
    return head + "x" * (size - len(head) - len(tail)) + tail


HEAD, TAIL = "head-of-7f3a", "tail-of-7f3a"


@pytest.mark.parametrize("text", [
    padded('{"type":"nothing","pad":"' + HEAD, MESSAGE_MAX, TAIL + '"}'),
    padded('{"type":"system_settings","direction":"get","token":"0","pad":"' + HEAD,
           MESSAGE_MAX, TAIL + '"}'),
    padded(HEAD + " not JSON", MESSAGE_MAX, TAIL),
], ids=["unknown type", "settings read", "not JSON"])
def test_the_log_keeps_the_start_of_a_page_text_once(daemon, text):
    async def run():
        ws = await page()
        assert await ask(ws, text) in ('{"status":401}', '{\n\t"status":\t401\n}',
                                       '{"status":402}')
        await ws.close()

    asyncio.run(run())
    lines = [line for line in daemon.log().splitlines() if HEAD in line]
    assert len(lines) == 1, lines
    # With its length (of the text as logged: a masked token's value is longer or shorter).
    assert re.search(r"\.\.\. \(102\d\d bytes\)$", lines[0]), lines[0]
    assert TAIL not in daemon.log()


def test_the_log_keeps_the_start_of_a_refused_origin(daemon):
    refused = RawPage(origin=padded("http://" + HEAD, 1000, TAIL), expect_open=False)
    assert refused.status == 403
    refused.close()
    lines = [line for line in daemon.log().splitlines() if HEAD in line]
    assert len(lines) == 1 and "is not this device" in lines[0], lines
    assert TAIL not in daemon.log()


@pytest.mark.parametrize("size", [MESSAGE_MAX + 1, 20_000, 1_000_000])
def test_a_compressed_message_that_inflates_past_the_limit_closes_its_page_once(daemon, size):
    async def run():
        ws = await page(compression="deflate")
        assert ws.extensions
        # One frame of a few hundred bytes on the wire.
        await ws.send(padded('{"type":"nothing","pad":"', size, '"}'))
        with pytest.raises(websockets.ConnectionClosed) as closed:
            await receive(ws)
        assert closed.value.rcvd.code == TOO_BIG
        other = await page()
        assert await ask(other, {"type": "nothing"}) == UNREADABLE
        await other.close()

    asyncio.run(run())
    assert daemon.log().count("websocket message over 10240 bytes") == 1
