"""The web port's websocket frames of each kind: each is answered as its kind and content ask, and
a message over the limit closes only its connection."""
import asyncio
import struct

import pytest
import websockets

from test_web_pages import daemon  # noqa: F401 (daemon: a fixture)
from test_web_pages_frames import padded_heartbeat, pieces
from webclient import (MESSAGE_MAX, TOO_BIG, RawPage, ask, heartbeat, heartbeat_answer, login, page,
                       receive)

TEXT, BINARY, CLOSE = 1, 2, 8


@pytest.mark.parametrize("opcode, payload, answer", [
    (TEXT, b'{"type":"nothing","num":1}', (TEXT, b'{"status":401}')),
    (BINARY, b'{"type":"nothing","num":1}', (TEXT, b'{"status":401}')),
    (BINARY, b"\xff\xfe", (TEXT, b'{\n\t"status":\t401\n}')),
    # Text that is not UTF-8 closes the connection (1007, invalid payload).
    (TEXT, b'{"type":"\xff"}', (CLOSE, struct.pack(">H", 1007))),
], ids=["text", "binary as text", "binary not JSON", "text not UTF-8"])
def test_frames_of_each_kind(daemon, opcode, payload, answer):
    raw = RawPage()
    raw.send(RawPage.frame(payload, opcode=opcode))
    got = raw.read_frame()
    raw.close()
    assert (got[0], got[1][:len(answer[1])]) == answer


@pytest.mark.parametrize("compression", [None, "deflate"])
def test_a_message_over_the_limit_closes_only_its_connection(daemon, compression):
    async def run():
        other = await page()
        token = await login(other)
        ws = await page(compression=compression)
        await ws.send(pieces(padded_heartbeat(token, 1, MESSAGE_MAX + 1), 1000))
        with pytest.raises(websockets.ConnectionClosed) as closed:
            await receive(ws)
        assert closed.value.rcvd.code == TOO_BIG
        assert await ask(other, heartbeat(token, 2)) == heartbeat_answer(2)
        await other.close()

    asyncio.run(run())
    assert "websocket message over 10240 bytes: connection closed" in daemon.log()
