"""The web port's places for pages not logged in, under attack: while attackers hold every such
place and reopen each connection as soon as it is closed, a real page from another address still
logs in within 5 s, whether the attack comes from four addresses (16 pages each) or from 64 (one
each), one attack after the other on one daemon. A newcomer takes the place of a page of the address that holds the most; an address whose
page was pushed out takes nobody's place for a while."""
import asyncio
import time

import pytest
import websockets

from attackers import attack  # noqa: F401 (a fixture)
from deadline import scaled
from webclient import WEB_PORT, login, page, start_logged_in_account, upgrade_request

TRIES = 10
LOGIN_WITHIN = 5.0


@pytest.fixture
def daemon(board):
    start_logged_in_account(board, held_off=True)
    return board


async def logs_in(source):
    """Whether a page from the source logs in within the time a person waits."""
    try:
        async with asyncio.timeout(scaled(LOGIN_WITHIN)):
            ws = await page(source=source, open_timeout=None)
            await login(ws)
            await ws.close()
            return True
    except (OSError, EOFError, asyncio.TimeoutError, websockets.WebSocketException):
        return False


ATTACKS = [
    # (what, attacking addresses, pages held by each, what each sends, least logins of TRIES)
    ("four addresses, pages", [f"127.0.0.{10 + i}" for i in range(4)], 16, True, 9),
    ("four addresses, silent connections", [f"127.0.0.{20 + i}" for i in range(4)], 16, False, 9),
    ("64 addresses, pages", [f"127.0.1.{1 + i}" for i in range(64)], 1, True, 7),
]


def test_a_page_logs_in_while_others_hold_every_place(daemon, attack):
    for what, addresses, each, pages, least in ATTACKS:
        attackers = attack(WEB_PORT, addresses, each, upgrade_request() if pages else b"")
        # The attack takes every place first.
        time.sleep(2)

        async def run():
            return [await logs_in(f"127.0.2.{1 + i}") for i in range(TRIES)]

        results = asyncio.run(run())
        opened = attackers.stop()
        print(f"figure web {what}: {sum(results)} of {TRIES} logins, "
              f"{opened} attack connections")
        assert sum(results) >= least, (what, results)
