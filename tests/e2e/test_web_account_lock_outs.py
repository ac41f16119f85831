"""The web account's lock-outs through a real websocket client, with the daemon's clock fast:
the factory credentials' login, then wrong logins that lock the account out for times that
double and outlast a restart (test_web_login_lock_time: stored lock times that mislead)."""
import asyncio
import json
import time

import pytest

from conftest import wait_for
from powerboard import start_held_off
from settingsstore import query
from test_web_account import NEW_PASSWORD, login_request, put, read_settings, restart
from webclient import PASSWORD, USER, ask, page, web_server_up

# The daemon's time runs this much faster, so that lock-outs end sooner.
SPEED = 5


@pytest.fixture
def fast_board(board, monkeypatch):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    # The unit stays off: the pages get no pushes of a running audio chain.
    start_held_off(board)
    wait_for(web_server_up, what="the web server")
    return board


def sleep_program_seconds(seconds):
    time.sleep(seconds / SPEED + 0.5)


WRONG_ONES = [("wrong user", "root", NEW_PASSWORD), ("wrong password", USER, PASSWORD),
              ("user in other letters", USER.upper(), NEW_PASSWORD),
              ("password in other letters", USER, NEW_PASSWORD.upper())]


def test_login_with_factory_credentials_then_lock_outs_that_double_and_outlast_a_restart(
        fast_board):
    async def run():
        ws = await page()
        factory = json.loads(await ask(ws, login_request(USER, PASSWORD)))
        assert factory["errcode"] == 403
        token = factory["token"]
        # The factory-credential token opens the account commands alone.
        assert await read_settings(ws, token) == {"num": 9, "status": 402}
        assert (await put(ws, token, "reboot"))["status"] == 402
        assert (await put(ws, token, "heartbeat_request"))["status"] == 200
        assert (await put(ws, token, "password", old_password=PASSWORD,
                          password=NEW_PASSWORD))["errcode"] == 200
        # Still the account commands alone: the page logs in with the new credentials.
        assert await read_settings(ws, token) == {"num": 9, "status": 402}

        right = json.loads(await ask(ws, login_request(USER, NEW_PASSWORD)))
        assert right["errcode"] == 200 and right["token"] != token
        assert (await read_settings(ws, right["token"]))["status"] == 200

        async def lock_out(wait):
            for what, user, password in WRONG_ONES:
                assert json.loads(await ask(ws, login_request(user, password))) == {
                    "type": "login", "status": 200, "errcode": 400}, what
            assert json.loads(await ask(ws, login_request(USER, "fifth"))) == {
                "type": "login", "status": 200, "wait_time": wait}

        async def locked():
            reply = json.loads(await ask(ws, login_request(USER, NEW_PASSWORD)))
            assert set(reply) == {"type", "status", "wait_time"}, reply
            return reply["wait_time"]

        await lock_out(30)
        assert 0 <= await locked() <= 30
        sleep_program_seconds(31)
        assert json.loads(await ask(ws, login_request(USER, NEW_PASSWORD)))["errcode"] == 200

        # A success starts the count again; lock-outs without one in between double.
        await lock_out(30)
        sleep_program_seconds(31)
        await lock_out(60)
        sleep_program_seconds(40)
        assert 0 < await locked() <= 20
        await ws.close()

    asyncio.run(run())
    assert query("SELECT failnumber FROM usersetting") == [(10,)]
    restart(fast_board)

    async def after_restart():
        ws = await page()
        assert "wait_time" in json.loads(await ask(ws, login_request(USER, NEW_PASSWORD)))
        await ws.close()

    asyncio.run(after_restart())
