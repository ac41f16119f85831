"""The web restore of a backup stores every section it takes, the other outputs' gains among
them, so that a restart finds what the restore showed; and one the settings database cannot
store (a full disk) is answered as a failure, changes nothing and power-cycles nothing."""
import asyncio
import hashlib
import json

from powerboard import start_held_off
from settingsstore import fill_disk, texts
from textclient import local_client
from webclient import login, page, put, start_logged_in_account

BACKUP = "/tmp/velmor_z100_z200.bak"
UPLOAD = "edited.bak"
POWER_CYCLE = "sendEvent poweron: 0"
STORED = ["SELECT * FROM otheroutputsetting ORDER BY id", "SELECT * FROM inputsetting ORDER BY id",
          "SELECT * FROM standby_settings"]


def gains():
    """The outputs' stored gains (a power-on writes them in its own form)."""
    return [float(gain) for (gain,) in texts("SELECT output_gain FROM otheroutputsetting "
                                             "ORDER BY id")]


def edited_backup(ws_put):
    """Makes a backup through the page and uploads it edited: every output at -33 dB, the
    inputs at -12 dB and the standby times at 45 minutes. The request that restores it."""
    async def run():
        assert (await ws_put("configure", changed_item=["backup"]))["url"]
        with open(BACKUP) as f:
            backup = json.load(f)
        for output in backup["otherOutputInfo"]:
            output["gain"] = "-33"
        for channel in backup["inputInfo"]:
            channel["gain"] = "-12.000000"
        backup["systemInfo"]["networkStandbyTime"] = "45"
        backup["systemInfo"]["lowPowerStandbyTime"] = "45"
        text = json.dumps(backup, indent=4)
        with open("/tmp/" + UPLOAD, "w") as f:
            f.write(text)
        return {"changed_item": ["restore"],
                "items": {"restore": {"value": UPLOAD,
                                      "md5": hashlib.md5(text.encode()).hexdigest()}}}

    return run()


def restore(disk_full=False):
    """Restores the edited backup on a logged-in page: its answer."""
    async def run():
        ws = await page()
        token = await login(ws)
        num = iter(range(1, 100))

        async def ws_put(type_, **members):
            return await put(ws, token, next(num), type_, **members)

        request = await edited_backup(ws_put)
        if disk_full:
            fill_disk()
        reply = await ws_put("configure", **request)
        await ws.close()
        return reply.get("status")

    return asyncio.run(run())


def output_gain(number):
    with local_client() as client:
        return client.ask(f"OUTPUT{number} sta\r\n".encode())


def test_a_restore_stores_every_output_and_a_restart_finds_it(board):
    start_logged_in_account(board, held_off=True)
    assert restore() == 200
    board.wait_log(POWER_CYCLE)
    assert gains() == [-33.0] * 6
    assert texts("SELECT input_gain FROM inputsetting") == [("-12.000000",)] * 6

    board.stop()
    start_held_off(board)
    for number in (3, 4, 5, 6):
        assert output_gain(number) == f"OutputGain {number} -33\r\n".encode()
    assert gains() == [-33.0] * 6


def test_a_restore_that_cannot_be_stored_changes_nothing(small_userdata):
    board = small_userdata
    start_logged_in_account(board, held_off=True)
    before = [texts(sql) for sql in STORED]
    shown = output_gain(3)
    assert restore(disk_full=True) == 500
    assert "the settings could not be stored, nothing restored" in board.log()
    assert POWER_CYCLE not in board.log()
    assert [texts(sql) for sql in STORED] == before
    assert output_gain(3) == shown
