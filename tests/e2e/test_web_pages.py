"""Several web pages on port 3000 at once: who receives which reply, messages in fragments and
compressed, messages that are too long, connections that go away, the Origin check and the
end of the daemon on SIGINT."""
import asyncio
import json
import random
import re
import signal
import string
import subprocess
import struct

import pytest
import websockets

from conftest import wait_for
from deadline import scaled
from textclient import local_client
from usbstick import Stick, remove_all
from webclient import (MESSAGE_MAX, PASSWORD, TOO_BIG, URL, USER, RawPage, ask, heartbeat,
                       heartbeat_answer, login, page, receive, silent, start_logged_in_account)


@pytest.fixture
def daemon(board):
    start_logged_in_account(board, held_off=True)
    return board


def test_replies_reach_the_logged_in_pages_and_the_asker_only(daemon):
    async def run():
        first, second, stranger = await page(), await page(), await page()
        token = await login(first)
        await login(second)

        # A logged-in page's reply goes to every logged-in page, not to the stranger.
        assert await ask(first, heartbeat(token, 1)) == heartbeat_answer(1)
        assert await receive(second) == heartbeat_answer(1)
        assert await silent(stranger)

        # The stranger's replies are its own.
        assert await ask(stranger, {"type": "nothing", "num": 2}) == '{"status":401}'
        assert await ask(stranger, heartbeat("f" * 32, 3)) == '{"num":3,"status":402}'
        # So is every login answer, which carries the token.
        wrong = json.loads(await ask(stranger, {"type": "login", "username": USER,
                                                "password": PASSWORD + "!"}))
        assert wrong["errcode"] == 400
        assert json.loads(await ask(second, {"type": "login", "username": USER,
                                             "password": PASSWORD}))["errcode"] == 200
        assert await silent(first) and await silent(second) and await silent(stranger)

        # Texts for one page arrive in the order they were queued.
        for num in range(10, 20):
            await first.send(json.dumps(heartbeat(token, num)))
        for num in range(10, 20):
            assert await receive(first) == heartbeat_answer(num)
            assert await receive(second) == heartbeat_answer(num)

        # A page that presents a valid token is logged in from then on.
        assert await ask(stranger, heartbeat(token, 30)) == heartbeat_answer(30)
        assert await receive(first) == heartbeat_answer(30)
        assert await receive(second) == heartbeat_answer(30)
        assert await ask(first, heartbeat(token, 31)) == heartbeat_answer(31)
        assert await receive(stranger) == heartbeat_answer(31)
        for ws in (first, second, stranger):
            await ws.close()

    asyncio.run(run())


@pytest.mark.parametrize("revoke", ["logout", "password change"])
def test_a_page_whose_token_is_revoked_gets_only_its_own_replies(daemon, revoke):
    async def run():
        first, second = await page(), await page()
        token = await login(first)
        revoked = await login(second)
        assert await ask(first, heartbeat(token, 1)) == heartbeat_answer(1)
        assert await receive(second) == heartbeat_answer(1)
        if revoke == "logout":
            await ask(second, {"type": "logout", "direction": "put", "token": revoked})
        else:
            # Revokes every token but the changer's own, before its answer goes out.
            await ask(first, {"type": "password", "direction": "put", "token": token,
                              "old_password": PASSWORD, "password": PASSWORD + "2"})
        assert await ask(first, heartbeat(token, 2)) == heartbeat_answer(2)
        assert await silent(second)
        assert await ask(second, heartbeat(revoked, 3)) == '{"num":3,"status":402}'
        assert await silent(first)
        for ws in (first, second):
            await ws.close()

    asyncio.run(run())


def test_settings_read_answers_once_logged_in(daemon):
    async def run():
        ws = await page()
        token = await login(ws)
        reply = json.loads(await ask(ws, {"type": "serial_port_settings", "direction": "get",
                                          "token": token, "num": 3}))
        assert reply == {"num": 3, "type": "serial_port_settings", "status": 200,
                         "baudrate": "115200", "databits": "8", "parity": "None",
                         "stopbits": "1"}
        await ws.close()

    asyncio.run(run())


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


@pytest.mark.parametrize("origin, accepted", [
    (None, True),
    ("http://192.168.1.100", True),
    ("http://192.168.1.100:8080", True),
    ("https://AMP-BOARD", True),
    ("http://amp-board.local", True),
    ("http://127.0.0.1:3000", True),
    ("http://evil.example", False),
    ("http://192.168.1.100.evil.example", False),
    ("http://amp-board.evil.example", False),
    ("null", False),
    ("file://", False),
])
def test_only_the_device_own_pages_may_connect(daemon, origin, accepted):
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


def test_sigint_ends_the_daemon_cleanly(daemon):
    async def run():
        ws = await page()
        await login(ws)
        daemon.daemon.send_signal(signal.SIGINT)
        with pytest.raises(websockets.ConnectionClosed):
            await receive(ws)

    asyncio.run(run())
    assert daemon.daemon.wait(timeout=scaled(10)) == 0
    log = daemon.log()
    assert "SIGINT: the program ends" in log
    assert "websocket server exited cleanly" in log


def test_a_push_from_another_thread_reaches_the_logged_in_pages(daemon):
    """The USB check's thread reports a stick without firmware: the text wakes the web
    server's thread, which otherwise has nothing to do (how soon is bench/webrequest's to
    measure)."""
    remove_all()

    async def run():
        first, second, stranger = await page(), await page(), await page()
        await login(first)
        await login(second)
        Stick("sda1", {"notes.txt": "no firmware here"}).insert()
        pushed = [await receive(ws, timeout=scaled(30)) for ws in (first, second)]
        assert await silent(stranger)
        for ws in (first, second, stranger):
            await ws.close()
        return pushed

    try:
        pushed = asyncio.run(run())
    finally:
        remove_all()
    assert pushed == ['{"type":"usb_update","status":801,"error":603}'] * 2
    assert re.search(r"sendboardcast type: update_status", daemon.log())


def test_a_page_whose_machine_vanishes_is_found_out_by_keepalive(daemon):
    async def run():
        ws = await page()
        sockets = subprocess.run(["ss", "-tnoH", "state", "established", "( sport = :3000 )"],
                                 capture_output=True, text=True, check=True).stdout
        await ws.close()
        return sockets

    assert "timer:(keepalive," in asyncio.run(run())


def test_a_text_command_reaches_the_logged_in_pages(daemon):
    """A change made on 127.0.0.1:1883 is handled on that server's thread; its push wakes the
    web server's thread."""
    async def run():
        first, second, stranger = await page(), await page(), await page()
        await login(first)
        await login(second)
        with local_client() as text:
            assert text.ask(b"Blink on\r\n") == b"Blink on\r\n"
            pushed = [json.loads(await receive(ws)) for ws in (first, second)]
        assert await silent(stranger)
        for ws in (first, second, stranger):
            await ws.close()
        return pushed

    for group in asyncio.run(run()):
        assert (group["type"], group["status"], group["blink"]) == ("system_settings", 200,
                                                                    "enabled")
