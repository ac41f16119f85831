"""A change typed on a text connection is in the settings database before it is answered, so a
daemon killed right after an answer has lost nothing that answer acknowledged. The test holds the
database's write lock while the line runs: no answer may come before the lock is let go, and
once it has come, the database file holds the change."""
import sqlite3
from contextlib import closing

import pytest

from audiotext import cell
from settingsstore import DB
from textclient import local_client

# The lines that bring the unit away from the state a case stores: a change to what the database
# already holds stores nothing, and may be answered at once.
BEFORE = {"MIXER def": "MIXER O1 I2 unmute"}

CASES = [
    # (line, the first line of its answer, a cell it stores, the text stored there)
    ("MIXER O1 I2 gain-10", "MixerGain O1 I2 -10", "mixersetting.gain_in2[0]", "-10.000000"),
    ("MIXER O1 I2 unmute", "MixerMute O1 I2 0", "mixersetting.mute_in2[0]", "0"),
    ("MIXER def", "MIXER def", "mixersetting.mute_in2[0]", "1"),
    ("NoSignalSet Lowpower ON", "NoSignalSet Lowpower 1",
     "standby_settings.low_power_standby[0]", "enabled"),
    ("NoSignalTime Network 15", "NoSignalTime Network 15",
     "standby_settings.network_standby_time[0]", "15"),
    ("StbyMode Eco", "StbyMode eco", "standby_settings.low_power_standby[0]", "enabled"),
    ("IPStatic 192.168.1.50 255.255.255.0 192.168.1.1", "IPAddr 192.168.1.50",
     "config_settings.value[static_ip]", "192.168.1.50"),
]


@pytest.mark.parametrize("line, answer, name, text", CASES, ids=[c[0] for c in CASES])
def test_a_change_is_stored_before_it_is_answered(board, line, answer, name, text):
    board.start()
    with local_client() as client:
        if line in BEFORE:
            client.send(BEFORE[line].encode() + b"\r\n")
            client.line()
        with closing(sqlite3.connect(DB, isolation_level=None)) as db:
            db.execute("BEGIN IMMEDIATE")
            client.send(line.encode() + b"\r\n")
            # The daemon waits for the lock (up to 2 s) before it gives up a write: this while
            # is shorter, so whatever arrives now was sent before the change was stored.
            assert client.quiet() == b""
            db.execute("ROLLBACK")
        assert client.line() == answer.encode() + b"\r\n"
        assert cell(name) == text