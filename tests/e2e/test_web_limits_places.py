"""The web port's places: the library's complaints are held back, one address cannot keep the
users out, pages not logged in have a smaller cap and lose their place after a while
(test_web_limits_descriptors: out of descriptors)."""
import asyncio
import socket
import subprocess
import threading
import time

import pytest
import websockets

from conftest import wait_for
from deadline import scaled
from test_web_limits import daemon  # noqa: F401 (daemon: a fixture)
from webclient import (TIMEOUT, WEB_PORT, RawPage, ask, heartbeat, heartbeat_answer, login, page,
                       receive, start_logged_in_account, upgrade_request)

POLICY_VIOLATION = 1008
STRANGERS = 64
STRANGERS_PER_ADDRESS = 16
LOGIN_WAIT = 60
# The daemon's time runs this much faster where a test waits for the login wait to pass.
SPEED = 20
# The library's log lines written at once at most (one a second after them).
LIBRARY_LOG_BURST = 20
SWITCHED = b"HTTP/1.1 101 Switching Protocols"


def handshake(sock, timeout):
    """The status line of the server's answer to the upgrade request sent on sock."""
    sock.settimeout(timeout)
    answer = b""
    while b"\r\n" not in answer:
        try:
            chunk = sock.recv(4096)
        except ConnectionResetError:
            chunk = b""
        if not chunk:
            return b"closed"
        answer += chunk
    return answer.split(b"\r\n", 1)[0]


def upgraded(source=None):
    """A connection that has asked for a websocket (from the source address when given)."""
    sock = socket.socket()
    if source:
        sock.bind((source, 0))
    sock.connect(("127.0.0.1", WEB_PORT))
    sock.sendall(upgrade_request())
    return sock


def test_the_library_complaints_go_to_the_log_and_are_held_back(daemon):
    started = time.monotonic()
    for _ in range(300):
        refused = RawPage(origin="http://elsewhere.example", expect_open=False)
        assert refused.status == 403
        refused.close()
    seconds = time.monotonic() - started
    complaints = daemon.log().count("libwebsockets: User code denied connection")
    assert 0 < complaints <= LIBRARY_LOG_BURST + seconds + 1
    assert b"denied" not in daemon.output()


def upgrades(source, count):
    """count connects from the source address that ask for a websocket at once and then say
    nothing; returns the sockets and the status line each got."""
    sockets = [upgraded(source) for _ in range(count)]
    return sockets, [handshake(sock, TIMEOUT) for sock in sockets]


class Churn(threading.Thread):
    """Silent TCP connections from one address, opened and closed again all the time."""
    def __init__(self, source, count):
        super().__init__(daemon=True)
        self.source, self.count, self.done = source, count, threading.Event()
        self.opened = 0

    def run(self):
        held = []
        while not self.done.is_set():
            sock = socket.socket()
            sock.bind((self.source, 0))
            sock.setblocking(False)
            sock.connect_ex(("127.0.0.1", WEB_PORT))
            held.append(sock)
            self.opened += 1
            if len(held) > self.count:
                held.pop(0).close()
            time.sleep(0.002)
        for sock in held:
            sock.close()


def test_one_address_cannot_keep_the_users_out(daemon):
    sockets, answers = upgrades("127.0.0.2", 256)
    assert answers.count(SWITCHED) == STRANGERS_PER_ADDRESS
    churn = Churn("127.0.0.2", 300)
    churn.start()
    wait_for(lambda: churn.opened > 300, what="300 silent connections, reopened")

    async def run():
        # Users of another address come one after another, each logging in.
        users = []
        for _ in range(30):
            ws = await page(source="127.0.0.3")
            users.append((ws, await login(ws)))
        ws, token = users[-1]
        assert await ask(ws, heartbeat(token, 1)) == heartbeat_answer(1)
        for other, _ in users[:-1]:
            assert await receive(other) == heartbeat_answer(1)
        for other, _ in users:
            await other.close()

    try:
        asyncio.run(run())
    finally:
        churn.done.set()
        churn.join()
        for sock in sockets:
            sock.close()
    assert "too many pages not logged in from that address" in daemon.log()


def web_connections():
    """The daemon's connections on the web port that are open, or closed by the peer alone."""
    return subprocess.run(["ss", "-tnH", "state", "established", "state", "close-wait",
                           f"( sport = :{WEB_PORT} )"],
                          capture_output=True, text=True, check=True).stdout.strip()


def test_pages_not_logged_in_have_a_smaller_cap(daemon):
    # The start's probes of the port are gone: every place is free.
    wait_for(lambda: not web_connections(), what="no connection on the web port")

    async def run():
        sources = [f"127.0.0.{10 + i}" for i in range(STRANGERS // STRANGERS_PER_ADDRESS)]
        strangers = await asyncio.gather(*(page(source=source) for source in sources
                                           for _ in range(STRANGERS_PER_ADDRESS)))
        # Every such place held: a newcomer takes the place of one of them, which is closed.
        newcomer = await page(source="127.0.0.30")
        reads = [asyncio.ensure_future(ws.recv()) for ws in strangers]
        await asyncio.wait(reads, timeout=TIMEOUT, return_when=asyncio.FIRST_EXCEPTION)
        for read in reads:
            read.cancel()
        closed = [ws for ws in strangers if ws.close_code == POLICY_VIOLATION]
        assert len(closed) == 1, [ws.close_code for ws in strangers]
        # Its address takes nobody's place for a while.
        with pytest.raises((websockets.InvalidHandshake, OSError, EOFError)):
            await page(source=closed[0].local_address[0], open_timeout=scaled(5))
        # Once logged in, a page leaves its place to the next.
        await login(newcomer)
        again = await wait_for_page(closed[0].local_address[0])
        await asyncio.gather(*(ws.close() for ws in strangers + [newcomer, again]))

    asyncio.run(run())
    assert "that address gave one up lately" in daemon.log()


async def wait_for_page(source):
    """A page from the source, once the daemon has seen a place freed."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            return await page(source=source)
        except (websockets.InvalidHandshake, OSError, EOFError):
            if time.monotonic() > deadline:
                raise
            await asyncio.sleep(0.05)


@pytest.fixture
def fast_daemon(board, monkeypatch):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    start_logged_in_account(board, held_off=True)
    return board


def test_a_page_that_does_not_log_in_loses_its_place_after_a_while(fast_daemon):
    async def run():
        started = time.monotonic()
        member, stranger, leaver = await page(), await page(), await page()
        silent_tcp = socket.create_connection(("127.0.0.1", WEB_PORT))
        token = await login(member)
        left = await login(leaver)
        await ask(leaver, {"type": "logout", "direction": "put", "token": left})
        for ws in (stranger, leaver):
            with pytest.raises(websockets.ConnectionClosed) as closed:
                await receive(ws, timeout=scaled(LOGIN_WAIT / SPEED + 10))
            assert closed.value.rcvd.code == POLICY_VIOLATION
        assert handshake(silent_tcp, scaled(10)) == b"closed"
        silent_tcp.close()
        # Not before its time; the page that logged in stays.
        assert time.monotonic() - started > LOGIN_WAIT / SPEED * 0.9
        await asyncio.sleep(LOGIN_WAIT / SPEED)
        assert await ask(member, heartbeat(token, 1)) == heartbeat_answer(1)
        await member.close()

    asyncio.run(run())
    assert "web page not logged in within 60 s: connection closed" in fast_daemon.log()
