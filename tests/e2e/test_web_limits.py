"""The web port against what pages send and how many come: what the log keeps of a page's
text, compressed messages that inflate past the limit, a process out of descriptors, and pages
that never log in. Throughout, the device's own users get in."""
import asyncio
import os
import re
import resource
import socket
import subprocess
import threading
import time

import pytest
import websockets

from conftest import wait_for
from deadline import scaled
from textclient import LOCAL_PORT, SSH_BANNER, UNKNOWN, TextClient
from webclient import (MESSAGE_MAX, TIMEOUT, TOO_BIG, WEB_PORT, RawPage, ask, heartbeat,
                       heartbeat_answer, login, page, receive, start_logged_in_account,
                       upgrade_request)

TICKS = os.sysconf("SC_CLK_TCK")
POLICY_VIOLATION = 1008
STRANGERS = 64
STRANGERS_PER_ADDRESS = 16
LOGIN_WAIT = 60
# The daemon's time runs this much faster where a test waits for the login wait to pass.
SPEED = 20
# The library's log lines written at once at most (one a second after them).
LIBRARY_LOG_BURST = 20
UNREADABLE = '{"status":401}'
SWITCHED = b"HTTP/1.1 101 Switching Protocols"


@pytest.fixture
def daemon(board):
    start_logged_in_account(board, held_off=True)
    return board


def cpu_share(pid, seconds=2.0):
    """The share of one core the process used over a while."""
    def cpu():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS

    before = cpu()
    time.sleep(seconds)
    return (cpu() - before) / seconds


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


def limit_descriptors(daemon, spare):
    """Leaves the daemon spare descriptors beyond those it holds; returns the hard limit."""
    in_use = len(os.listdir(f"/proc/{daemon.pid}/fd"))
    _, hard = resource.prlimit(daemon.pid, resource.RLIMIT_NOFILE)
    resource.prlimit(daemon.pid, resource.RLIMIT_NOFILE, (in_use + spare, hard))
    return hard


def local_answers():
    """A new client of 127.0.0.1:1883 gets its banner and a reply within 1 s."""
    with TextClient(LOCAL_PORT, timeout=1.0) as client:
        client.expect(SSH_BANNER, timeout=1.0)
        return client.ask(b"\n", timeout=1.0) == UNKNOWN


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


def test_out_of_descriptors_the_web_port_rests_and_recovers(daemon):
    pid = daemon.daemon.pid
    hard = limit_descriptors(daemon.daemon, 40)
    pages, clients = [], []
    try:
        # The web port keeps its reserve: about 8 pages (40 spare less the 32 kept). They come
        # from several addresses, so that no cap of pages per address stops them first.
        while len(pages) < 40:
            pages.append(upgraded(f"127.0.0.{40 + len(pages) % 4}"))
            if handshake(pages[-1], TIMEOUT) != SWITCHED:
                break
        assert 0 < len(pages) - 1 < 16
        assert local_answers()
        # The local port takes what is left, and then can accept no more.
        served = 0
        for _ in range(40):
            clients.append(TextClient(LOCAL_PORT))
            served += SSH_BANNER in clients[-1].quiet(0.2)
        assert 0 < served < len(clients)
        # A page now waits in the listener's queue: the web port rests, it does not spin.
        late = upgraded()
        assert cpu_share(pid) < 0.25
        # The failed accepts are told, but not once each; nothing goes to standard error.
        assert "web port: accept error: Too many open files" in daemon.log()
        assert daemon.log().count("accept error") <= 5
        assert len(daemon.output()) < 1024, daemon.output()[-400:]
        for held in clients + pages:
            held.close()
        # Places freed: the waiting page is served.
        assert handshake(late, scaled(10)) == SWITCHED
        late.close()
    finally:
        resource.prlimit(pid, resource.RLIMIT_NOFILE, (hard, hard))
        for held in clients + pages:
            held.close()
    assert local_answers()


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
