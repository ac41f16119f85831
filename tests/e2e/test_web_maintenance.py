"""The web maintenance commands through a real websocket client: the product identifier, the
configuration backup, restore and log export, the firmware update's refusals, the power-state
query, the serial number and the restart."""
import asyncio
import hashlib
import json
import os
import shutil

import pytest

from conftest import wait_for
from settingsstore import BOARD_MAC, query
from webclient import ask, login, page, start_logged_in_account

BACKUP = "/tmp/velmor_z100_z200.bak"
DEBUG_LOG = "/media/userdata/debuglog.log"
BOOT_FLAG = "/media/userdata/S99setbootflag"
POWER_LOCK = "/tmp/norvik_power_protect_lock"
FLASH = "/dev/mtdblock0"
SERIAL_OFFSET = 1966118
POWER_CYCLE = "sendEvent poweron: "


@pytest.fixture
def daemon(board):
    start_logged_in_account(board, held_off=True)
    return board


def run_page(steps):
    """Runs steps(ws, put) on a logged-in page; put sends a tokened "put" and parses the
    answer."""
    async def run():
        ws = await page()
        token = await login(ws)

        async def put(type_, **keys):
            return json.loads(await ask(ws, dict(type=type_, direction="put", token=token,
                                                 num=1, **keys)))

        result = await steps(ws, put)
        await ws.close()
        return result

    return asyncio.run(run())


def md5_of(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest()


def restore(name, md5):
    return {"changed_item": ["restore"], "items": {"restore": {"value": name, "md5": md5}}}


def test_product_identifier_backup_export_and_a_failed_backup(daemon):
    with open(DEBUG_LOG, "w") as f:
        f.write("a debug line\n")

    async def steps(ws, put):
        # Any page may read the identifier, without a token.
        sku = json.loads(await ask(ws, {"type": "configure", "num": 2}))
        model = (await put("system_settings"))["model"]
        assert sku == {"num": 2, "sku_id": model + "-" + BOARD_MAC.replace(":", "")[-6:]}

        both = await ask(ws, json.dumps({"type": "configure", "direction": "put",
                                         "token": (await login(ws)),
                                         "changed_item": ["backup", "export_logs"]}))
        assert both.startswith('{"type":"configure","url":"velmor_z100_z200.bak",'
                               '"url":"debuglog.log","sku_id":')
        assert json.load(open(BACKUP))["inputInfo"]
        assert open("/tmp/debuglog.log").read() == "a debug line\n"

        os.remove(BACKUP)
        os.mkdir(BACKUP)
        try:
            assert "url" not in await put("configure", changed_item=["backup"])
        finally:
            os.rmdir(BACKUP)

    run_page(steps)


def test_restore_applies_only_a_whole_configuration(daemon):
    async def steps(ws, put):
        assert (await put("configure", changed_item=["backup"]))["url"]
        good = json.load(open(BACKUP))
        good["sshInfo"]["sshPort"] = "2222"
        with open("/tmp/good.bak", "w") as f:
            json.dump(good, f)
        with open("/tmp/bad.bak", "w") as f:
            f.write("not a configuration")
        digest = md5_of("/tmp/good.bak")
        shutil.copy("/tmp/good.bak", "/tmp/cut.bak")
        with open("/tmp/cut.bak", "r+") as f:
            f.truncate(os.path.getsize("/tmp/cut.bak") // 2)

        answers = {}
        for what, name, md5 in [("missing", "none.bak", digest), ("invalid", "bad.bak",
                                                                   md5_of("/tmp/bad.bak")),
                                ("cut short", "cut.bak", digest),
                                ("another digest", "good.bak", md5_of("/tmp/bad.bak"))]:
            before = daemon.log().count(POWER_CYCLE)
            answers[what] = (await put("configure", **restore(name, md5))).get("status")
            assert daemon.log().count(POWER_CYCLE) == before, what
        assert answers == {"missing": 600, "invalid": None, "cut short": None,
                           "another digest": None}
        # Without the upload's name or digest the request is refused whole: the backup asked
        # before it is not made either.
        os.remove(BACKUP)
        for items in [{"restore": {"value": "good.bak"}}, {"restore": {"md5": digest}}, {}]:
            assert await put("configure", changed_item=["backup", "restore"], items=items) == {
                "num": 1, "type": "configure"}, items
        assert not os.path.exists(BACKUP)
        assert query("SELECT CAST(port AS TEXT) FROM ssh_setting") == [("22",)]

        # Keys in any letter case, as every request key.
        assert (await put("configure", Changed_Item=["restore"],
                          Items={"Restore": {"Value": "good.bak", "MD5": digest.upper()}})
                )["status"] == 200
        wait_for(lambda: daemon.log_now().count(POWER_CYCLE + "0") and
                 daemon.log().count(POWER_CYCLE + "1"), what="the power cycle")
        assert query("SELECT CAST(port AS TEXT) FROM ssh_setting") == [("2222",)]

    run_page(steps)


def test_firmware_update_refusals_power_state_and_serial_number(daemon):
    with open(BOOT_FLAG, "w"):
        pass
    with open("/tmp/fw.zip", "w") as f:
        f.write("firmware")
    calls = len(daemon.calls())

    async def steps(ws, put):
        assert await put("firmware_update", **{"firmware-name": "../tmp/fw.zip"}) == {
            "num": 1, "status": 801, "type": "firmware_update"}
        assert os.path.exists("/tmp/fw.zip")
        assert await put("firmware_update", **{"firmware-name": "fw.zip"}) == {
            "num": 1, "type": "firmware_update", "status": 1000}
        assert not os.path.exists("/tmp/fw.zip")

        # The simulated unit stays off until asked.
        off = {"num": 1, "codeValue": 701, "status": "poweroff", "type": "power_status"}
        assert await put("power_status", status="poweron") == off
        assert await put("power_status", status="standby") == {"num": 1}
        with open(POWER_LOCK, "w"):
            pass
        assert await put("power_status", status="standby") == {
            "num": 1, "status": "standby", "type": "power_status"}
        os.remove(POWER_LOCK)

        for value in ["", "S" * 65, "SN\r\nOK", "SN\tX", "caf\u00e9"]:
            assert await put("sn_info", value=value) == {"num": 1}, value
        assert (await put("system_settings"))["serial_number"] == "Z100SIM000001"
        assert await put("sn_info", value="SN-2024/07 #1") == {"num": 1}
        assert (await put("system_settings"))["serial_number"] == "SN-2024/07 #1"

    run_page(steps)
    with open(FLASH, "rb") as f:
        f.seek(SERIAL_OFFSET)
        assert f.read(64) == b"SN-2024/07 #1".ljust(64, b"\0")
    assert not [call for call in daemon.calls()[calls:] if call[0] == "reboot"]


@pytest.mark.parametrize("word", ["reboot", "device_reboot"])
def test_a_restart_is_put_never_got(daemon, word):
    async def steps(ws, put):
        assert json.loads(await ask(ws, {"type": word, "direction": "get",
                                         "token": await login(ws), "num": 3})) == {"num": 3}
        assert not [call for call in daemon.calls() if call[0] == "reboot"]
        await ws.send(json.dumps({"type": word, "direction": "put", "token": await login(ws)}))

    run_page(steps)
    wait_for(lambda: ["reboot"] in daemon.calls(), what="the reboot")
