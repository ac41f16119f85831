"""A start on a settings database file that SQLite cannot use (no database at all, its header
zeroed, cut short): the file is kept beside it under a new name, with its write-ahead log, the
unit starts on a new database with a new device's settings, and a person can log in on the web
and change the account, as a restore of a backup would need."""
import asyncio
import json
import os

import pytest

from conftest import wait_for
from settingsstore import DB, probe_load, query
from systemfiles import store
from textclient import local_client
from webclient import PASSWORD, USER, ask, page, web_server_up

KEPT = DB + ".damaged-1"
NEW_PASSWORD = "another secret"


def not_a_database():
    with open(DB, "wb") as f:
        f.write(b"garbage " * 2000)


def header_zeroed():
    with open(DB, "r+b") as f:
        f.write(bytes(100))


def cut_short():
    os.truncate(DB, 8192)


@pytest.mark.parametrize("spoil", [not_a_database, header_zeroed, cut_short])
def test_a_damaged_store_is_kept_aside_and_the_unit_starts_anew(board, spoil):
    probe_load()
    store("UPDATE otheroutputsetting SET output_gain='-30' WHERE id=2")
    spoil()
    with open(DB + "-wal", "wb") as f:
        f.write(b"a log")
    with open(DB, "rb") as f:
        spoilt = f.read()

    board.start()
    with open(KEPT, "rb") as f:
        assert f.read() == spoilt
    with open(KEPT + "-wal", "rb") as f:
        assert f.read() == b"a log"
    assert f"{DB} is damaged (" in board.log()
    assert f"kept as {KEPT}, the settings start anew" in board.log()
    with local_client() as client:
        assert client.ask(b"OUTPUT3 sta\r\n").startswith(b"OutputGain 3 0\r\n")
    assert query("SELECT count(*) FROM inputsetting") == [(6,)]

    async def account():
        wait_for(web_server_up, what="the web server")
        ws = await page()
        login = {"type": "login", "username": USER, "password": PASSWORD}
        factory = json.loads(await ask(ws, login))
        assert factory["errcode"] == 403
        changed = json.loads(await ask(ws, {"type": "password", "direction": "put",
                                            "token": factory["token"], "old_password": PASSWORD,
                                            "password": NEW_PASSWORD}))
        assert changed["errcode"] == 200
        assert json.loads(await ask(ws, dict(login, password=NEW_PASSWORD)))["errcode"] == 200
        await ws.close()

    asyncio.run(account())
