"""The web port's websocket messages in pieces: a message in fragments, compressed or not, is
handled whole, and a connection dropped in the middle of a message disturbs nobody
(test_web_pages_kinds: each kind of frame, messages over the limit)."""
import asyncio
import json
import random
import string

import pytest

from conftest import wait_for
from test_web_pages import daemon  # noqa: F401 (daemon: a fixture)
from webclient import (MESSAGE_MAX, RawPage, ask, heartbeat, heartbeat_answer, login, page, receive,
                       silent)


def padded_heartbeat(token, num, size):
    """A heartbeat request of exactly size bytes, padded with text that does not compress."""
    head = json.dumps(heartbeat(token, num))[:-1] + ',"pad":"'
    tail = '"}'
    letters = random.Random(num).choices(string.ascii_letters + string.digits,
                                         k=size - len(head) - len(tail))
    return head + "".join(letters) + tail


def pieces(text, size):
    return [text[i:i + size] for i in range(0, len(text), size)]


@pytest.mark.parametrize("compression, piece", [
    (None, 1000), ("deflate", None), ("deflate", 1000), ("deflate", 7),
], ids=["fragments", "compressed", "compressed fragments", "compressed small fragments"])
def test_a_message_in_pieces_is_handled_whole(daemon, compression, piece):
    async def run():
        ws = await page(compression=compression)
        assert bool(ws.extensions) == (compression is not None)
        token = await login(ws)
        for num, size in ((1, 9000), (2, MESSAGE_MAX)):
            text = padded_heartbeat(token, num, size)
            await ws.send(pieces(text, piece) if piece else text)
            assert await receive(ws) == heartbeat_answer(num)
        await ws.close()

    asyncio.run(run())


def test_a_connection_dropped_mid_message_disturbs_nobody(daemon):
    async def run():
        ws = await page()
        token = await login(ws)
        raw = RawPage()
        # The frame announces 5000 bytes; 100 arrive before the connection goes.
        raw.send(RawPage.frame(b"x" * 100, length=5000)[:110])
        raw.close()
        # A logged-in page that goes mid-frame while replies are on their way to it.
        raw = RawPage()
        raw.send(RawPage.frame(json.dumps(heartbeat(token, 1)).encode()))
        assert await receive(ws) == heartbeat_answer(1)
        for num in range(2, 12):
            assert await ask(ws, heartbeat(token, num)) == heartbeat_answer(num)
        raw.send(RawPage.frame(json.dumps(heartbeat(token, 20)).encode())[:20])
        raw.close()
        wait_for(lambda: daemon.log_now().count("websock leave") >= 2, what="both connections gone")
        assert await ask(ws, heartbeat(token, 21)) == heartbeat_answer(21)
        assert await silent(ws)
        await ws.close()

    asyncio.run(run())
