"""A settings table that lost a row while the unit runs (a hand-edited database): a change of
that row stores nothing and is refused, the next start puts the row back with a new device's
values (logged), every other row keeps its values, and the change is then stored."""
from settingsstore import probe_load, query
from systemfiles import store
from textclient import local_client

REFUSED = b"Invalid Command: O1 I2 gain-5\r\n"


def gain(client, crosspoint):
    """The crosspoint's gain line (its mute line follows and is passed over)."""
    line = client.ask(b"MIXER " + crosspoint + b" sta\r\n")
    client.line()
    return line


def test_a_missing_row_refuses_its_change_and_comes_back_at_the_next_start(board):
    probe_load()
    store("UPDATE mixersetting SET gain_in1='-7.000000' WHERE id=1")
    board.start()
    store("DELETE FROM mixersetting WHERE id=0")
    with local_client() as client:
        assert client.ask(b"MIXER O1 I2 gain-5\r\n") == REFUSED
        assert gain(client, b"O2 I1") == b"MixerGain O2 I1 -7\r\n"
    assert query("SELECT count(*) FROM mixersetting WHERE id=0") == [(0,)]
    assert "store of mixersetting row 0 failed: no such row" in board.log()

    board.stop()
    board.start()
    assert "mixersetting lacks row 0: it takes its defaults" in board.log()
    assert query("SELECT gain_in2, mute_in2 FROM mixersetting WHERE id=0") == [("0", "1")]
    with local_client() as client:
        assert gain(client, b"O2 I1") == b"MixerGain O2 I1 -7\r\n"
        assert client.ask(b"MIXER O1 I2 gain-5\r\n") == b"MixerGain O1 I2 -5\r\n"
    board.stop()
    board.start()
    with local_client() as client:
        assert gain(client, b"O1 I2") == b"MixerGain O1 I2 -5\r\n"
