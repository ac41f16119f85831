"""The settings database as ampcontrold builds, upgrades and loads it at start, and as it
survives hostile input and a killed writer."""
import glob
import os
import random
import subprocess
import time

import pytest

from conftest import wait_for
from settingsstore import (BOARD_MAC, DB, FLASH_SERIAL, SCHEMA, columns, dump, integrity, query,
                           rows, texts)

MODEL_STRAP = "/sys/class/gpio/gpio134/value"
DEVICE_NAME_FILE = "/media/userdata/devicename"


def start(board, starts=1):
    """Starts the daemon and waits until it has loaded its settings (the starts-th time); the
    tests stop it before its start-up power-on writes the stored audio settings back."""
    board.start(wait_ready=False)
    wait_for(lambda: board.log_now().count("init_db end") >= starts, what="init_db end")


def restart(board):
    board.stop()
    start(board, board.log().count("init_db end") + 1)


def set_strap(level):
    if level is None:
        os.remove(MODEL_STRAP)
        return
    with open(MODEL_STRAP, "w") as f:
        f.write(f"{level}\n")


@pytest.mark.parametrize("strap, model, code", [
    ("1", "Z100", "WJ-ZEPH-B7732"),
    ("0", "Z200", "WJ-ZEPH-B7731"),
    # A strap that cannot be read leaves the unit a Z100, without a model line.
    (None, None, "WJ-ZEPH-B7732"),
])
def test_first_start_builds_the_database_and_a_second_changes_nothing(board, strap, model, code):
    set_strap(strap)
    start(board)
    if model:
        assert f"Model Type: {model}" in board.log()
    else:
        assert "Model Type:" not in board.log()

    tables = {name for (name,) in query("SELECT name FROM sqlite_master WHERE type='table'")}
    assert tables - {"sqlite_sequence"} == set(SCHEMA) | {
        "config_settings", "version_info", "dspitemInfo", "outputsetting", "eqsetting",
        "eqitemInfo"}
    counts = {table: query(f"SELECT count(*) FROM {table}")[0][0] for table in tables}
    assert counts == {
        "usersetting": 1, "systemsetting": 1, "inputsetting": 6, "otheroutputsetting": 6,
        "mixersetting": 6, "duckingsetting": 6, "oadjsetting": 6, "eqinfosetting": 30,
        "ssh_setting": 1, "telnet_setting": 1, "serial_port_setting": 1, "standby_settings": 1,
        "standby_api_settings": 1, "config_settings": 6, "version_info": 1, "dspitemInfo": 0,
        "outputsetting": 0, "eqsetting": 0, "eqitemInfo": 0, "sqlite_sequence": 1}
    for table, names in SCHEMA.items():
        assert columns(table) == ["id"] + names, table
    assert texts("SELECT version FROM version_info") == [("8",)]
    assert texts("SELECT key, value FROM config_settings ORDER BY id") == [
        ("broadcast_enable", "1"), ("clip_hold_time", "10"), ("static_ip", "192.168.1.254"),
        ("static_netmask", "255.255.255.0"), ("static_gateway", "192.168.1.1"),
        ("static_dns", "192.168.1.1")]

    assert rows("systemsetting") == [dict(
        id="0", macaddress=BOARD_MAC, devicename=code, devicemodel=code, autoonmethod="0",
        powerondelay="", flashpowerswitch="0", serialnumber=FLASH_SERIAL,
        current_ie_dsp_preset="0", current_eq_preset="0", audiosense_enable="1",
        powerbutton_enable="1", volume="50", autostandby="enabled", autostandby_time="15",
        trigger="off", trigger_mode="no", serc_baudrate="9600", serc_parity="N", serc_stopbit="1",
        serc_flowctrl="disable", trigger_operation="network_standby",
        audio_signal_detect_level="2")]
    assert texts("SELECT * FROM eqinfosetting WHERE id=7") == [
        ("7", "0", "disable", "1000", "1", "0")]
    assert texts("SELECT * FROM mixersetting WHERE id=3") == [
        ("3", "3", "0", "0", "0", "0", "0", "0", "1", "0", "1", "0", "1", "0")]
    assert texts("SELECT * FROM telnet_setting")[0][:3] == ("0", "enabled", "23")
    with open(DEVICE_NAME_FILE) as f:
        assert f.read() == code

    # The factory password is stored only as a crypt text, nowhere in the clear.
    for (stored,) in query("SELECT passwd FROM usersetting UNION ALL SELECT password FROM "
                           "ssh_setting UNION ALL SELECT password FROM telnet_setting"):
        assert stored.startswith("$6$")
    for path in glob.glob(DB + "*"):
        with open(path, "rb") as f:
            assert b"vorpa" not in f.read(), path

    first = dump()
    restart(board)
    assert dump() == first


def test_tables_get_back_the_rows_they_lack_and_keep_the_others(board):
    start(board)
    board.stop()
    query_all = ("DELETE FROM duckingsetting; DELETE FROM eqinfosetting WHERE id >= 10; "
                 "UPDATE eqinfosetting SET gain='-2'; DELETE FROM config_settings WHERE "
                 "key='static_dns'")
    subprocess.run(["sqlite3", DB, query_all], check=True)
    start(board, 2)
    assert texts("SELECT id, enabled, depth, threshold, attack_time, release_time FROM "
                 "duckingsetting ORDER BY rowid") == [
        (str(k), "disable", "20", "-30", "100", "1000") for k in range(6)]
    assert texts("SELECT id, gain FROM eqinfosetting ORDER BY rowid") == [
        (str(k), "-2" if k < 10 else "0") for k in range(30)]
    assert texts("SELECT key, value FROM config_settings ORDER BY id")[-1] == (
        "static_dns", "192.168.1.1")


def test_killed_writer_leaves_the_old_or_the_new_value(board):
    start(board)
    board.stop()
    rng = random.Random(4)
    deadline = time.monotonic() + 30
    for _ in range(25):
        if time.monotonic() > deadline:
            break
        writer = subprocess.Popen(["settingsprobe", "write"], stdout=subprocess.PIPE, text=True)
        assert writer.stdout.readline().strip() == "1"
        time.sleep(rng.uniform(0.01, 0.2))
        writer.kill()
        out, _ = writer.communicate()
        last = int(out.split()[-1]) if out.split() else 1

        assert integrity() == "ok"
        (user,) = texts("SELECT username, passwd, failnumber, locktime FROM usersetting")
        k = int(user[0][len("user"):])
        # One row written by one statement: all of it old or all of it new.
        assert user == (f"user{k}", f"pass{k}", str(k), str(k))
        (name,) = texts("SELECT devicename FROM systemsetting")[0]
        j = int(name[len("name"):])
        assert last <= j <= k <= last + 1


def test_factory_wipe_empties_user_data_and_nothing_beside_it(board):
    start(board)
    board.stop()
    os.makedirs("/media/userdata/logs/old")
    for path in ("/media/userdata/.hidden", "/media/userdata/logs/old/a.log", "/media/sibling",
                 "/tmp/outside/keep"):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("x")
    os.symlink("/tmp/outside", "/media/userdata/link")
    os.symlink("..", "/media/userdata/up")

    out = subprocess.run(["settingsprobe", "clear"], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "0"
    assert os.listdir("/media/userdata") == []
    assert os.path.exists("/media/sibling")
    assert os.path.exists("/tmp/outside/keep")
