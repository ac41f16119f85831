"""Several web pages on port 3000 at once: who receives which reply, revoked tokens, pushes from
other threads, machines that vanish and the end of the daemon on SIGINT (test_web_pages_frames:
messages in fragments, compressed, too long or cut; test_web_pages_origins: the Origin check)."""
import asyncio
import json
import re
import signal
import subprocess

import pytest
import websockets

from deadline import scaled
from textclient import local_client
from usbstick import Stick, remove_all
from webclient import (PASSWORD, USER, ask, heartbeat, heartbeat_answer, login, page, receive,
                       silent, start_logged_in_account)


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
