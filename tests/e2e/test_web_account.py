"""The web account through a real websocket client: the login, the tokens each login gets and
what revokes them, and the password and user name changes that the board's account files
follow (test_web_account_lock_outs: the lock-outs after wrong logins)."""
import asyncio
import json
import os
import warnings

import pytest

from conftest import wait_for
from powerboard import start_held_off
from settingsstore import password_matches, query
from systemfiles import PASSWD, SHADOW, SSHD_CONFIG, accounts, read, snapshot, store
from webclient import (PASSWORD, USER, ask, heartbeat, login, page, start_logged_in_account,
                       web_server_up)

NEW_PASSWORD = "n3w pass'word"


def restart(board):
    board.stop()
    start_held_off(board)
    wait_for(web_server_up, what="the web server")


@pytest.fixture
def daemon(board):
    start_logged_in_account(board, held_off=True)
    return board


async def put(ws, token, type_, num=1, **keys):
    return json.loads(await ask(ws, dict(type=type_, direction="put", token=token, num=num,
                                         **keys)))


async def read_settings(ws, token):
    return json.loads(await ask(ws, {"type": "system_settings", "direction": "get",
                                     "token": token, "num": 9}))


def login_request(user, password):
    return {"type": "login", "username": user, "password": password}


def test_a_login_without_a_user_name_or_password_is_answered_as_a_wrong_one(daemon):
    async def run():
        ws = await page()
        for request in [{"type": "login", "username": USER},
                        {"type": "login", "password": PASSWORD},
                        {"type": "login", "username": 7, "password": PASSWORD}]:
            assert json.loads(await ask(ws, request)) == {
                "type": "login", "status": 200, "errcode": 400}, request
        await ws.close()

    asyncio.run(run())
    # Being no login at all, they count for no failure.
    assert query("SELECT failnumber FROM usersetting") == [(0,)]


def cpu_seconds(board):
    with open(f"/proc/{board.daemon.pid}/stat", encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def test_a_wrong_user_name_costs_the_password_check_a_wrong_password_does(daemon):
    """What a login costs must not tell whether the name was right: with a password whose check
    takes long, a wrong name takes as much of the daemon's processor time as a wrong password."""
    daemon.stop()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        import crypt
    store("UPDATE usersetting SET passwd=?", crypt.crypt(PASSWORD, "$6$rounds=1000000$slowslow"))
    restart(daemon)

    async def run():
        ws = await page()
        spent = {"wrong name": 0.0, "wrong password": 0.0}
        for _ in range(2):
            for what, user, password in [("wrong name", "root", PASSWORD),
                                         ("wrong password", USER, "guess")]:
                before = cpu_seconds(daemon)
                assert json.loads(await ask(ws, login_request(user, password)))["errcode"] == 400
                spent[what] += cpu_seconds(daemon) - before
        await ws.close()
        return spent

    spent = asyncio.run(run())
    assert spent["wrong name"] > spent["wrong password"] / 2, spent


def test_each_login_has_its_own_token_until_logout_a_password_change_or_a_restart(daemon):
    async def run():
        first, second, third = await page(), await page(), await page()
        tokens = [await login(ws) for ws in (first, second, third)]
        assert len(set(tokens)) == 3

        assert await put(first, tokens[0], "logout") == {
            "num": 1, "type": "logout", "status": 200, "errcode": 200}
        assert await put(first, tokens[0], "logout") == {"num": 1, "status": 402}
        assert (await put(second, tokens[1], "heartbeat_request"))["status"] == 200
        assert (await read_settings(second, tokens[1]))["status"] == 200

        assert (await put(second, tokens[1], "password", old_password=PASSWORD,
                          password=NEW_PASSWORD))["errcode"] == 200
        # Asked on a page of its own: the logged-in third page also gets the second's answers.
        probe = await page()
        assert (await put(probe, tokens[2], "heartbeat_request"))["status"] == 402
        await probe.close()
        assert (await read_settings(second, tokens[1]))["status"] == 200
        for ws in (first, second, third):
            await ws.close()
        return tokens[1]

    kept = asyncio.run(run())
    restart(daemon)

    async def after_restart():
        ws = await page()
        assert json.loads(await ask(ws, heartbeat(kept, 2))) == {"num": 2, "status": 402}
        await ws.close()

    asyncio.run(after_restart())


def test_password_and_user_name_changes_reach_the_account_files(daemon):
    async def run():
        ws = await page()
        token = await login(ws)
        assert (await put(ws, token, "password", old_password=PASSWORD + "x",
                          password=NEW_PASSWORD))["errcode"] == 400
        assert (await put(ws, token, "password", old_password=PASSWORD,
                          password=PASSWORD))["errcode"] == 405
        assert (await put(ws, token, "password", old_password=PASSWORD,
                          password=NEW_PASSWORD))["errcode"] == 200
        (stored,), = query("SELECT passwd FROM usersetting")
        assert password_matches(NEW_PASSWORD, stored)
        assert accounts(SHADOW)[USER][1] == stored

        assert await put(ws, token, "user_name", username=USER) == {
            "num": 1, "type": "user_name", "status": 200, "username": USER, "errcode": 407}
        assert (await put(ws, token, "user_name", username="op.1"))["errcode"] == 200
        assert USER not in accounts(PASSWD) and USER not in accounts(SHADOW)
        assert "op.1" in accounts(PASSWD)
        assert accounts(SHADOW)["op.1"][1] == stored
        assert "\nMatch User op.1\n" in read(SSHD_CONFIG)
        assert query("SELECT username, changetype FROM usersetting") == [("op.1", 1)]
        await ws.close()

    asyncio.run(run())


HOSTILE_NAMES = ["root", "sshd", "a b", "x\nMatch User root", "a" * 33, "-x", "", "a'b"]


def test_hostile_user_names_change_nothing(daemon):
    files = snapshot(PASSWD, SHADOW, SSHD_CONFIG)
    stored = query("SELECT username, passwd FROM usersetting")

    async def run():
        ws = await page()
        token = await login(ws)
        for name in HOSTILE_NAMES:
            assert await put(ws, token, "user_name", username=name) == {
                "num": 1, "type": "user_name", "status": 200, "username": name}, name
        assert (await put(ws, token, "heartbeat_request"))["status"] == 200
        await ws.close()

    asyncio.run(run())
    assert snapshot(PASSWD, SHADOW, SSHD_CONFIG) == files
    assert query("SELECT username, passwd FROM usersetting") == stored
