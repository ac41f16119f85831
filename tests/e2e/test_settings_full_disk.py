"""A full user-data partition: a change the settings database cannot store is answered as a
failure and changes nothing, neither at once nor after a restart, and each costs one log line.

The partition is a small tmpfs mounted over the board's before the daemon starts, filled once
the daemon runs."""
import asyncio
import os

import pytest

from powerboard import start_held_off
from settingsstore import FILL, fill_disk, query
from systemfiles import SHADOW, accounts
from textclient import local_client
from webclient import USER, login, page, put, start_logged_in_account

FULL = "database or disk is full"


def text(line):
    with local_client() as client:
        return client.ask(line.encode() + b"\r\n").decode()


OUTPUTS_3_4 = "SELECT output_gain, output_mute FROM otheroutputsetting WHERE id IN (2, 3)"
# Each change to the audio settings: a text line, its refusal, and the stored values it must
# leave as they were (test_settings_full_disk_system: the system settings' lines;
# test_settings_full_disk_web: the web requests).
CHANGES = {
    "text output volume": ("OUTPUT3 -20", "Invalid Command:3 -20\r\n", OUTPUTS_3_4),
    "text mixer gain": ("MIXER O1 I2 gain-10", "Invalid Command: O1 I2 gain-10\r\n",
                        "SELECT gain_in2 FROM mixersetting WHERE id = 0"),
    "text input gain": ("INPUT input1 gain-20", "invalid cmd: input1 gain-20\r\n",
                        "SELECT input_gain FROM inputsetting"),
    "text ducking": ("DUCKING input1 depth-30", "Invalid Command: input1 depth-30\r\n",
                     "SELECT depth FROM duckingsetting"),
}


@pytest.mark.parametrize("name", CHANGES)
def test_a_change_that_cannot_be_stored_is_refused_and_changes_nothing(small_userdata, name):
    refused_and_unchanged(small_userdata, *CHANGES[name])


def refused_and_unchanged(board, change, refusal, sql):
    """The change (a text line, or a web request's type and members) on the full partition gets
    the refusal (the text reply, or the key of the web reply that holds 500) and leaves the
    stored values the query reads, the settings shown and the password as they were, after a
    restart too."""
    start_logged_in_account(board, held_off=True)
    before = query(sql)
    shown = text("OUTPUT3 sta")
    (password,), = query("SELECT passwd FROM usersetting")
    assert accounts(SHADOW)[USER][1] == password

    async def run():
        ws = await page()
        token = await login(ws)
        fill_disk()
        failures = board.log().count(FULL)
        if isinstance(change, str):
            assert text(change) == refusal
        else:
            type_, members = change
            assert (await put(ws, token, 1, type_, **members))[refusal] == 500
            # The page's token still opens the pages: no password changed.
            assert (await put(ws, token, 2, "heartbeat_request"))["status"] == 200
        assert board.log().count(FULL) == failures + 1
        await ws.close()

    asyncio.run(run())
    assert query(sql) == before
    assert text("OUTPUT3 sta") == shown
    assert accounts(SHADOW)[USER][1] == password

    os.remove(FILL)
    board.stop()
    start_held_off(board)
    assert query(sql) == before
    assert text("OUTPUT3 sta") == shown
    assert accounts(SHADOW)[USER][1] == password
