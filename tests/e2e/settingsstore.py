"""The settings database on the board, read from outside the daemon, and the settingsprobe
driver that runs the settings store's start-up and writes outside the daemon."""
import json
import os
import sqlite3
import subprocess
import warnings
from contextlib import closing

DB = "/media/userdata/device.db"
# What fill_disk writes on a small user-data partition (the small_userdata fixture).
FILL = "/media/userdata/fill"
FIXTURES = os.path.join(os.path.dirname(__file__), "fixtures", "settings")
FLASH_SERIAL = "Z100SIM000001"
BOARD_MAC = "00:1c:c2:10:20:30"

# The columns of the current schema after id, in the order of a new database.
SCHEMA = {
    "usersetting": ["username", "passwd", "changetype", "status", "failnumber", "locktime",
                    "logintime", "updatetime"],
    "systemsetting": ["macaddress", "devicename", "devicemodel", "autoonmethod", "powerondelay",
                      "flashpowerswitch", "serialnumber", "current_ie_dsp_preset",
                      "current_eq_preset", "audiosense_enable", "powerbutton_enable", "volume",
                      "autostandby", "autostandby_time", "trigger", "trigger_mode",
                      "serc_baudrate", "serc_parity", "serc_stopbit", "serc_flowctrl",
                      "trigger_operation", "audio_signal_detect_level"],
    "inputsetting": ["input_name", "input_level_trim", "input_gain", "input_mode", "analog_type",
                     "input_threshold", "mute", "phantom_power"],
    "otheroutputsetting": ["output_name", "output_gain", "output_mute", "output_mode"],
    "mixersetting": ["outputid"] + [f"gain_in{i}" for i in range(1, 7)]
                    + [f"mute_in{i}" for i in range(1, 7)],
    "duckingsetting": ["enabled", "depth", "threshold", "attack_time", "release_time"],
    "oadjsetting": ["h_enabled", "h_slope", "h_freq", "h_gain", "l_enabled", "l_slope", "l_freq",
                    "l_gain", "delay", "atte_level", "atte_mute"],
    "eqinfosetting": ["uuid", "enabled", "freq", "quratio", "gain"],
    "ssh_setting": ["enabled", "port", "username", "password"],
    "telnet_setting": ["enabled", "port", "username", "password", "needLogin", "timeout"],
    "serial_port_setting": ["baudrate", "databits", "parity", "stopbits", "flowctrl"],
    "standby_settings": ["network_standby", "network_standby_time", "low_power_standby",
                         "low_power_standby_time", "audio_signal_detect"],
    "standby_api_settings": ["pwctrl", "stbymode"],
}


# Columns that hold a password: older firmware kept it in the clear, the first start of this
# one keeps its SHA-512 crypt text instead.
PASSWORD_COLUMNS = {("usersetting", "passwd"), ("ssh_setting", "password"),
                    ("telnet_setting", "password")}


def password_matches(password, stored):
    """True when the stored crypt text is that of the password."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        import crypt
    return stored.startswith("$6$") and crypt.crypt(password, stored) == stored


def query(sql, *params):
    with closing(sqlite3.connect(DB)) as db:
        return db.execute(sql, params).fetchall()


def texts(sql, *params):
    """Every value as the text the daemon reads (None for a null)."""
    return [tuple(None if v is None else str(v) for v in row) for row in query(sql, *params)]


def columns(table):
    return [name for _, name, *_ in query(f"PRAGMA table_info({table})")]


def rows(table):
    """The rows in stored order, each as a dict of column -> text."""
    names = columns(table)
    return [dict(zip(names, row)) for row in texts(f"SELECT * FROM {table} ORDER BY rowid")]


def dump():
    tables = [name for (name,) in query(
        "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")]
    return {table: (query(f"SELECT sql FROM sqlite_master WHERE name=?", table),
                    texts(f"SELECT * FROM \"{table}\" ORDER BY rowid")) for table in tables}


def apply_fixture(*names):
    """Builds the database from SQL scripts with the sqlite3 tool, as an older program left it."""
    script = "".join(open(os.path.join(FIXTURES, f"{name}.sql")).read() for name in names)
    subprocess.run(["sqlite3", DB], input=script, text=True, check=True)


def probe_load():
    out = subprocess.run(["settingsprobe", "load"], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def integrity():
    out = subprocess.run(["sqlite3", DB, "PRAGMA integrity_check;"], capture_output=True,
                         text=True, check=True)
    return out.stdout.strip()


def fill_disk():
    """Fills the user-data partition up."""
    subprocess.run(["dd", "if=/dev/zero", f"of={FILL}", "bs=4k"], capture_output=True)
