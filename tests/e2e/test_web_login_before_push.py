"""A page that logs in gets the answer to its login before any push: while text connections
change settings as fast as they can (each change pushed to the logged-in pages from their
threads), page after page logs in, and the first text each receives is its login's answer."""
import asyncio
import json
import threading

from textclient import local_client
from webclient import USER, PASSWORD, login, page, receive, start_logged_in_account

LOGINS = 150
WRITERS = 3


def change_volumes(stop):
    """Changes an output's volume back and forth until told to stop: every change is pushed."""
    with local_client() as client:
        gain = -20
        while not stop.is_set():
            gain = -41 - gain
            client.ask(f"OUTPUT3 {gain}\r\n".encode())


def test_a_login_is_answered_before_any_push(board):
    start_logged_in_account(board, held_off=True)
    stop = threading.Event()
    writers = [threading.Thread(target=change_volumes, args=(stop,)) for _ in range(WRITERS)]

    async def run():
        # A logged-in page keeps the pushes going.
        watcher = await page()
        await login(watcher)
        firsts = []
        for _ in range(LOGINS):
            ws = await page()
            await ws.send(json.dumps({"type": "login", "username": USER, "password": PASSWORD}))
            firsts.append(json.loads(await receive(ws)).get("type"))
            await ws.close()
        await watcher.close()
        return firsts

    for writer in writers:
        writer.start()
    try:
        firsts = asyncio.run(run())
    finally:
        stop.set()
        for writer in writers:
            writer.join()
    assert firsts == ["login"] * LOGINS
