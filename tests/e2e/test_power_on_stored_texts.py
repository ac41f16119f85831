"""What a power-on stores: the input gains and output volumes it applies, as the "%f" texts of
their values, where the stored text differs (a new device's "0" and "-21"); a later power-on
finds them so and writes nothing to the settings database at all."""
import sqlite3
from contextlib import closing

from powerboard import fast_clock
from settingsstore import DB, probe_load, texts
from textclient import local_client


def test_the_first_power_on_stores_the_texts_and_a_later_one_writes_nothing(board, monkeypatch):
    fast_clock(monkeypatch)
    probe_load()
    assert texts("SELECT input_gain FROM inputsetting") == [("0",)] * 6
    board.start(powered=True)
    assert texts("SELECT input_gain FROM inputsetting") == [("0.000000",)] * 6
    assert texts("SELECT output_gain FROM otheroutputsetting ORDER BY id") == [
        ("-21.000000",), ("-21.000000",)] + [("0.000000",)] * 4

    with closing(sqlite3.connect(DB)) as db, local_client() as client:
        # Another connection's commit changes what this one reads as the data version.
        version = db.execute("PRAGMA data_version").fetchone()
        assert client.ask(b"PWOFF\r\n") == b"Pwr off\r\n"
        board.wait_log("devie poweroff end")
        assert client.ask(b"PWON\r\n", timeout=60) == b"Pwr on\r\n"
        assert db.execute("PRAGMA data_version").fetchone() == version
