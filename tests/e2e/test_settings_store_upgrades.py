"""Older settings databases on ampcontrold's start: each is completed with what it lacks, and its
values load into the right fields."""
import pytest

from settingsstore import (FLASH_SERIAL, PASSWORD_COLUMNS, SCHEMA, apply_fixture, columns,
                           password_matches, probe_load, rows, texts)
from test_settings_store import start

# The defaults that a column added to an existing table gives its rows.
ADDED = {
    ("inputsetting", "mute"): "off", ("inputsetting", "phantom_power"): "off",
    ("systemsetting", "trigger_operation"): "network_standby",
    ("systemsetting", "audio_signal_detect_level"): "2", ("telnet_setting", "timeout"): "300",
    ("inputsetting", "input_threshold"): "-60", ("systemsetting", "volume"): "20",
    ("systemsetting", "autostandby"): "enabled", ("systemsetting", "autostandby_time"): "15",
    ("systemsetting", "trigger"): "on", ("systemsetting", "trigger_mode"): "no",
    ("systemsetting", "serc_baudrate"): "9600", ("systemsetting", "serc_parity"): "N",
    ("systemsetting", "serc_stopbit"): "0", ("systemsetting", "serc_flowctrl"): "disable",
}
VERSION_BOUND = ["volume", "autostandby", "autostandby_time", "trigger", "trigger_mode",
                 "serc_baudrate", "serc_parity", "serc_stopbit", "serc_flowctrl"]
OLDEST = {"systemsetting": VERSION_BOUND + ["trigger_operation", "audio_signal_detect_level"],
          "inputsetting": ["input_threshold", "mute", "phantom_power"],
          "telnet_setting": ["timeout"]}
UPGRADES = [
    # fixture, version rows afterwards, columns the fixture lacks
    ("v1", ["8"], OLDEST),
    ("v3", ["8"], {"systemsetting": ["trigger", "trigger_mode", "serc_baudrate", "serc_parity",
                                     "serc_stopbit", "serc_flowctrl", "trigger_operation",
                                     "audio_signal_detect_level"],
                   "inputsetting": ["mute", "phantom_power"], "telnet_setting": ["timeout"]}),
    ("v5", ["8"], {"systemsetting": VERSION_BOUND + ["audio_signal_detect_level"],
                   "inputsetting": ["input_threshold", "phantom_power"]}),
    ("v7", ["8"], {"systemsetting": ["trigger_operation", "audio_signal_detect_level"],
                   "inputsetting": ["mute", "phantom_power"], "telnet_setting": ["timeout"]}),
    ("v3_then_8", ["8", "8"], OLDEST),
    ("v0", [], OLDEST),
    ("v9", ["9"], OLDEST),
    ("noversion", ["8"], OLDEST),
]
RECORDS = {"systemsetting": "system", "inputsetting": "inputs", "duckingsetting": "duckings",
           "mixersetting": "mixers", "oadjsetting": "outputs", "otheroutputsetting": "otherOutputs",
           "ssh_setting": "ssh", "telnet_setting": "telnet", "serial_port_setting": "serialPort",
           "standby_settings": "standby", "standby_api_settings": "standbyApi"}


def stored_value(fixture, missing, table, column, k):
    """What the upgraded database holds: the fixture's cell, or the added column's default."""
    if column in missing.get(table, []):
        return ADDED[(table, column)]
    if (table, column) == ("systemsetting", "serialnumber"):
        return FLASH_SERIAL
    if fixture == "v7" and table == "systemsetting" and column in (
            "devicemodel", "devicename", "autoonmethod"):
        return {"devicemodel": "WJ-ZEPH-B7731", "devicename": "WJ-ZEPH-B7732",
                "autoonmethod": "1"}[column]
    if fixture == "v7" and table == "standby_settings" and column in (
            "network_standby", "low_power_standby"):
        return {"network_standby": "disabled", "low_power_standby": "enabled"}[column]
    return f"{column}-{k}"


def holds(table, column, actual, expected):
    """The value is the expected one; a password in the clear became its crypt text."""
    if (table, column) in PASSWORD_COLUMNS:
        return password_matches(expected, actual)
    return actual == expected


@pytest.mark.parametrize("fixture, versions, missing", UPGRADES, ids=[c[0] for c in UPGRADES])
def test_older_databases_are_completed_and_load_into_the_right_fields(board, fixture, versions,
                                                                      missing):
    apply_fixture("common", fixture)
    start(board)
    board.stop()

    assert texts("SELECT version FROM version_info ORDER BY rowid") == [(v,) for v in versions]
    for table, names in SCHEMA.items():
        if table == "usersetting":
            continue
        present = columns(table)
        assert sorted(present) == sorted(["id"] + names), table
        for k, row in enumerate(rows(table)):
            for column in names:
                assert holds(table, column, row[column],
                             stored_value(fixture, missing, table, column, k)), (table, k, column)

    loaded = probe_load()
    for table, key in RECORDS.items():
        records = loaded[key] if isinstance(loaded[key], list) else [loaded[key]]
        for k, record in enumerate(records):
            for column in SCHEMA[table]:
                expected = stored_value(fixture, missing, table, column, k)
                if table == "systemsetting" and column == "autoonmethod" and expected == "1":
                    expected = "0"
                if table == "systemsetting" and column in ("autostandby", "autostandby_time"):
                    continue
                assert holds(table, column, record[column], expected), (key, k, column)
    for o, output in enumerate(loaded["outputs"]):
        for b, band in enumerate(output["bands"]):
            assert band == {c: f"{c}-{5 * o + b}" for c in SCHEMA["eqinfosetting"]}

    # The auto-standby countdown follows the standby policy, not what was stored.
    system = loaded["system"]
    if fixture == "v7":
        assert (system["autostandby"], system["autostandby_time"]) == (
            "enabled", "low_power_standby_time-0")
    else:
        assert system["autostandby"] == "disabled"
        assert system["autostandby_time"] == stored_value(
            fixture, missing, "systemsetting", "autostandby_time", 0)
    assert loaded["network"]["macAddress"] == "macaddress-0"
    user = loaded["user"]
    assert password_matches("passwd-0", user.pop("passwd"))
    assert user == dict(username="username-0", status=0, changetype=1, failnumber=3,
                        locktime="locktime-0")
    # Version 1 had no key/value store: it gets the defaults.
    broadcast, clip = (True, 10) if fixture == "v1" else (False, 25)
    assert loaded["config"] == dict(broadcast_enable=broadcast, clip_hold_time=clip)
    assert loaded["broadcaster_enabled"] is broadcast
    keys = texts("SELECT key FROM config_settings ORDER BY id")
    assert sorted(keys) == sorted([(k,) for k in (
        "broadcast_enable", "clip_hold_time", "static_ip", "static_netmask", "static_gateway",
        "static_dns")])
