"""The web port's websocket handshake: the device's own pages connect, whatever their Origin's
form (test_web_pages_origins_refused: any other Origin is refused)."""
import asyncio

import pytest

from test_web_pages import daemon  # noqa: F401 (daemon: a fixture)
from webclient import RawPage, ask, page


def connects(origin, accepted):
    """A page with the Origin is let in, and answered, or refused with 403."""
    if not accepted:
        raw = RawPage(origin=origin, expect_open=False)
        assert raw.status == 403
        raw.close()
        return

    async def run():
        ws = await page(origin=origin)
        assert await ask(ws, {"type": "nothing"}) == '{"status":401}'
        await ws.close()

    asyncio.run(run())


@pytest.mark.parametrize("origin, accepted", [
    (None, True),
    ("http://192.168.1.100", True),
    ("http://192.168.1.100:8080", True),
    ("https://AMP-BOARD", True),
    ("http://amp-board.local", True),
    ("http://127.0.0.1:3000", True),
])
def test_only_the_device_own_pages_may_connect(daemon, origin, accepted):
    connects(origin, accepted)
