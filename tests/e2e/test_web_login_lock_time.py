"""A stored lock time that is not a number (a damaged or hand-edited database) does not end the
web login: it counts as 0, long past, with one log line, and the account logs in. One ahead of
the clock counts from the login that finds it."""
import asyncio
import json
import time

from conftest import wait_for
from settingsstore import probe_load, query
from systemfiles import store
from test_web_account import login_request, restart
from webclient import PASSWORD, USER, ask, page, start_logged_in_account, web_server_up


def test_a_lock_time_that_is_no_number_counts_as_long_past(board):
    probe_load()
    store("UPDATE usersetting SET changetype=1, failnumber=5, locktime='abc'")
    board.start()
    wait_for(web_server_up, what="the web server")

    async def log_in(password):
        ws = await page()
        reply = json.loads(await ask(ws, {"type": "login", "username": USER,
                                          "password": password}))
        await ws.close()
        return reply

    wrong = asyncio.run(log_in("not " + PASSWORD))
    assert wrong["errcode"] == 400 and "token" not in wrong
    assert board.log().count('usersetting.locktime "abc" is no number, taken as 0') == 1
    right = asyncio.run(log_in(PASSWORD))
    assert right["errcode"] == 200 and right["token"]
    assert query("SELECT failnumber FROM usersetting") == [(0,)]


def test_a_lock_time_ahead_of_the_clock_counts_from_the_login_that_finds_it(board,
                                                                           monkeypatch):
    """A clock set back since the lock (an early boot before the time is set) must not lock the
    account out for good."""
    speed = 20
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(speed))
    start_logged_in_account(board, held_off=True)
    board.stop()
    store("UPDATE usersetting SET failnumber=5, locktime=?", str(int(time.time()) + 3600))
    restart(board)

    async def run():
        ws = await page()
        assert json.loads(await ask(ws, login_request(USER, PASSWORD))) == {
            "type": "login", "status": 200, "wait_time": 30}
        time.sleep(32 / speed + 0.5)
        assert json.loads(await ask(ws, login_request(USER, PASSWORD)))["errcode"] == 200
        await ws.close()

    asyncio.run(run())
