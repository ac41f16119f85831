"""Web pages in numbers and pages that misbehave: 200 pages at once, the cap on connections,
and a page that stops reading while texts flow to it."""
import asyncio
import json
import os

import pytest
import websockets

from conftest import wait_for
from webclient import (TIMEOUT, RawPage, ask, heartbeat, heartbeat_answer, login, page, receive,
                       silent, start_logged_in_account)

PAGES = 200
CONNECTIONS_MAX = 256
STRANGERS = 48
# No address holds more than 16 pages that have not logged in, nor all of them more than 64: the
# pages come from four addresses, a group at a time (with room to spare for a connection of
# the start that the daemon may not have seen closed yet).
SOURCES = [f"127.0.0.{i}" for i in range(2, 6)]
GROUP = 48


@pytest.fixture
def daemon(board):
    start_logged_in_account(board, held_off=True)
    return board


def resident_kib(board):
    with open(f"/proc/{board.daemon.pid}/status", encoding="utf-8") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


async def strangers(count):
    return await asyncio.gather(*(page(source=SOURCES[i % len(SOURCES)]) for i in range(count)))


async def logged_in_pages(count):
    """count pages that have logged in, and their tokens."""
    pages, tokens = [], []
    while len(pages) < count:
        group = await strangers(min(count - len(pages), GROUP))
        tokens += await asyncio.gather(*(login(ws) for ws in group))
        pages += group
    return pages, tokens


def test_two_hundred_pages_at_once(daemon):
    async def run():
        # Most pages log in, many at once (a login answer is the asker's alone); the rest not.
        logged_in, tokens = await logged_in_pages(PAGES - STRANGERS)
        others = await strangers(STRANGERS)
        pages = logged_in + others
        # Every page asks at once: each logged-in page's reply reaches every logged-in page;
        # a stranger's only itself.
        await asyncio.gather(*(ws.send(json.dumps(heartbeat(tokens[i], i)))
                               for i, ws in enumerate(logged_in)),
                             *(ws.send(json.dumps({"type": "nothing", "num": 1}))
                               for ws in others))
        everyone = sorted(heartbeat_answer(i) for i in range(len(logged_in)))
        for ws in logged_in:
            assert sorted([await receive(ws) for _ in range(len(logged_in))]) == everyone
        for ws in others:
            assert await receive(ws) == '{"status":401}'
        assert all(await asyncio.gather(*(silent(ws) for ws in pages)))
        await asyncio.gather(*(ws.close() for ws in pages))

    asyncio.run(run())


def test_connections_beyond_the_cap_are_refused(daemon):
    async def run():
        pages, _ = await logged_in_pages(CONNECTIONS_MAX)
        refused = RawPage(expect_open=False)
        assert refused.status == 403
        refused.close()
        await pages[0].close()
        wait_for(lambda: daemon.log_now().count("websock leave") >= 1, what="a page gone")
        newcomer = await page()
        assert await ask(newcomer, {"type": "nothing"}) == '{"status":401}'
        await asyncio.gather(*(ws.close() for ws in pages[1:] + [newcomer]))

    asyncio.run(run())
    assert "websocket refused: 256 connections are open" in daemon.log()


@pytest.fixture
def lean_daemon(board, monkeypatch):
    """The daemon with AddressSanitizer's quarantine of freed memory off (when it has it), so
    that what it holds shows in its resident memory."""
    options = os.environ.get("ASAN_OPTIONS", "")
    monkeypatch.setenv("ASAN_OPTIONS", f"{options}:quarantine_size_mb=0".lstrip(":"))
    start_logged_in_account(board, held_off=True)
    return board


def test_a_page_that_never_reads_is_closed_and_costs_no_memory(lean_daemon):
    daemon = lean_daemon

    async def run():
        asker = await page()
        token = await login(asker)
        watcher = await page(max_queue=None)
        await login(watcher)
        # Logged in by its token, then it reads nothing more: its socket's buffers fill.
        sleeper = RawPage(receive_buffer=4096)
        sleeper.send(RawPage.frame(json.dumps(heartbeat(token, 0)).encode()))
        assert await receive(asker) == heartbeat_answer(0)
        assert await receive(watcher) == heartbeat_answer(0)

        before = resident_kib(daemon)
        request = {"type": "system_settings", "direction": "get", "token": token}
        sent = 0
        # The line is waited for as it comes: a flushed read of the log for each round would
        # keep the asker idle most of the time.
        while "web page not reading" not in daemon.log_now():
            assert sent < 20000, "the page that reads nothing was never closed"
            for _ in range(50):
                request["num"] = sent = sent + 1
                await asker.send(json.dumps(request))
                assert json.loads(await receive(asker))["num"] == sent
        grown = resident_kib(daemon) - before
        # Every reply reached the page that reads, in order.
        for num in range(1, sent + 1):
            assert json.loads(await receive(watcher))["num"] == num
        assert await silent(watcher)
        return sent, grown

    sent, grown = asyncio.run(run())
    # The replies are about 1.3 kB: kept for the sleeping page they would take this many
    # times that, beyond the queue's bound and what the sockets hold.
    assert grown < 16 * 1024, f"{grown} KiB more after {sent} replies"
