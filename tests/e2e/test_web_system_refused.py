"""The web system settings when the settings database refuses to store (a full disk; here
triggers that refuse every update, so that no small change slips into room a refused one left):
every key whose change must be stored answers status 500 and changes nothing, neither stored
nor shown."""
import asyncio

from settingsstore import texts
from systemfiles import store
from webclient import login, page, put, start_logged_in_account

# Each key with a value that differs from what the unit holds.
KEYS = [
    ("hostname", "stage-left"),
    ("volume", "30"),
    ("autostandby", "disabled"),
    ("standby_time", "30"),
    ("network_standby", "disabled"),
    ("network_standby_time", "45"),
    ("low_power_standby", "enabled"),
    ("low_power_standby_time", "45"),
    ("audio_signal_detect", "disabled"),
    ("audio_signal_detect_level", "5"),
    ("trigger", "off"),
    ("trigger_mode", "nc"),
    ("trigger_operation", "mute"),
    ("telnet", "disabled"),
    ("ssh", "disabled"),
    ("clip_hold", 20),
    ("ipmode", "static"),
]
TABLES = ["systemsetting", "standby_settings", "standby_api_settings", "telnet_setting",
          "ssh_setting", "otheroutputsetting", "oadjsetting", "config_settings"]
STORED = [f"SELECT * FROM {table}" for table in TABLES]


def refuse_every_update():
    for table in TABLES:
        store(f"CREATE TRIGGER refuse_{table} BEFORE UPDATE ON {table} "
              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")


def test_every_system_key_the_store_refuses_answers_500(board):
    start_logged_in_account(board, held_off=True)

    async def run():
        ws = await page()
        token = await login(ws)
        shown = await put(ws, token, 1, "system_settings")
        before = [texts(sql) for sql in STORED]
        refuse_every_update()
        answers = {}
        for num, (key, value) in enumerate(KEYS, 2):
            members = {key: value}
            if key == "ipmode":
                members["static_ip"] = "192.168.1.50"
            answers[key] = (await put(ws, token, num, "system_settings", **members))["status"]
        after = await put(ws, token, 99, "system_settings")
        await ws.close()
        return shown, before, answers, after

    shown, before, answers, after = asyncio.run(run())
    assert answers == {key: 500 for key, _ in KEYS}
    assert [texts(sql) for sql in STORED] == before
    for key, _ in KEYS:
        assert after.get(key) == shown.get(key), key
