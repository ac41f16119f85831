"""A start on a settings database that can be read but not written (its partition full, or
mounted read-only): the unit powers on with what the file holds, a change is refused and
changes nothing, and the web account still logs in.

The database is left as a clean stop leaves it (no write-ahead log), so that the daemon would
have to make its log files to use it."""
import asyncio
import json
import subprocess

import pytest

from ampboard import AmpBoard
from conftest import wait_for
from powerboard import fast_clock
from settingsstore import DB, fill_disk, probe_load
from systemfiles import store
from textclient import local_client
from webclient import PASSWORD, USER, ask, page, web_server_up

MINUS_20_DB = 0x00199999
# The DSP words of outputs 1 to 4's volume and of inputs 1 and 2's gain, and output 4's delay
# in samples (10.04 ms).
VOLUMES_AND_GAINS = (3581, 3580, 3583, 3582, 3457, 3453)
OUTPUT_4_DELAY = 183
DELAY_SAMPLES = 480


def unwritable(how):
    if how == "full":
        fill_disk()
    else:
        subprocess.run(["/usr/bin/mount", "-o", "remount,ro", "/media/userdata"], check=True)


@pytest.mark.parametrize("how", ["full", "read-only"])
def test_a_store_that_cannot_be_written_is_used_as_it_holds(small_userdata, monkeypatch, how):
    board = small_userdata
    fast_clock(monkeypatch)
    probe_load()
    store("UPDATE otheroutputsetting SET output_gain='-20' WHERE id IN (0, 1, 2, 3)")
    store("UPDATE inputsetting SET input_gain='-20' WHERE id IN (0, 1)")
    store("UPDATE oadjsetting SET delay='10.04' WHERE id=3")
    store("UPDATE usersetting SET changetype=1")
    unwritable(how)
    with open(DB, "rb") as f:
        stored = f.read()

    board.start(powered=True)
    with AmpBoard() as chips:
        assert [chips.dsp_param(a) for a in VOLUMES_AND_GAINS] == [MINUS_20_DB] * 6
        assert chips.dsp_param(OUTPUT_4_DELAY) == DELAY_SAMPLES
    assert "/media/userdata/device.db cannot be written" in board.log()

    with local_client() as client:
        assert client.ask(b"OUTPUT3 -10\r\n") == b"Invalid Command:3 -10\r\n"
        assert client.ask(b"OUTPUT3 sta\r\n").startswith(b"OutputGain 3 -20\r\n")

    async def log_in():
        wait_for(web_server_up, what="the web server")
        ws = await page()
        reply = json.loads(await ask(ws, {"type": "login", "username": USER,
                                          "password": PASSWORD}))
        await ws.close()
        return reply["errcode"]

    assert asyncio.run(log_in()) == 200
    with open(DB, "rb") as f:
        assert f.read() == stored
