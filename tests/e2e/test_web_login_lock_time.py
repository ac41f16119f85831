"""A stored lock time that is not a number (a damaged or hand-edited database) does not end the
web login: it counts as 0, long past, with one log line, and the account logs in."""
import asyncio
import json

from conftest import wait_for
from settingsstore import probe_load, query
from systemfiles import store
from webclient import PASSWORD, USER, ask, page, web_server_up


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
