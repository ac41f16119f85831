"""The audio text commands on the board, as a table of cases: ampcontrold on a fresh board, one
text client that asks and one that listens (a logged-in telnet connection and a connection to
127.0.0.1:1883, either way round; or the RS-232 port asking and the telnet connection listening). A case is a line, the exact bytes the asker must get, the
exact bytes the listener must get (the asker's when SAME: an announced change), and the texts
that settings database cells must hold afterwards, named "table.column[id]" (or
"config_settings.value[key]")."""
import os
import re
import sqlite3
from contextlib import closing

from serialpeer import SerialPeer
from settingsstore import probe_load, query
from textclient import DATABASE, UNKNOWN, local_client, telnet_client

SAME = object()
CLIENTS = {"local": local_client, "telnet": telnet_client, "serial": SerialPeer}
CELL = re.compile(r"(\w+)\.(\w+)\[(\w+)\]$")


def where(name):
    """The cell's table, column and the WHERE clause with its parameter."""
    table, column, row = CELL.match(name).groups()
    return (table, column, "id = ?", int(row)) if row.isdigit() else (table, column, "key = ?", row)


def cell(name):
    table, column, condition, row = where(name)
    rows = query(f"SELECT {column} FROM {table} WHERE {condition}", row)
    assert rows, f"no row {name}"
    return str(rows[0][0])


def store(board, cells):
    """Writes database cells, then starts the daemon on them."""
    if not os.path.exists(DATABASE):
        probe_load()  # the start-up's new database, made without the daemon
    with closing(sqlite3.connect(DATABASE)) as db, db:
        for name, value in cells.items():
            table, column, condition, row = where(name)
            db.execute(f"UPDATE {table} SET {column} = ? WHERE {condition}", (value, row))
    board.start()


class AudioSession:
    def __init__(self, board, asker="local", cells=None):
        if cells:
            store(board, cells)
        else:
            board.start()
        self.asker = CLIENTS[asker]()
        self.listener = CLIENTS["local" if asker == "telnet" else "telnet"]()

    def check(self, line, asker=b"", listener=SAME, stored=None):
        if listener is SAME:
            listener = asker
        if isinstance(self.asker, SerialPeer):
            # The port takes one read as one line: the line alone, its answer, then silence.
            self.asker.send(line.encode() + b"\r\n")
            got = self.asker.read(len(asker))
            assert got == asker and self.asker.silent(), f"{line!r} answered {got!r}"
        else:
            # An empty line after it is answered once the case's line has been handled: what
            # came before that answer is all the line's.
            self.asker.send(line.encode() + b"\n\n")
            got = self.asker.read_until(UNKNOWN)
            assert got == asker + UNKNOWN, f"{line!r} answered {got!r}"
        # The listener's own empty line is answered after every line the asker's caused.
        self.listener.send(b"\n")
        got = self.listener.read_until(UNKNOWN)
        assert got == listener + UNKNOWN, f"{line!r} reached the listener as {got!r}"
        for name, text in (stored or {}).items():
            assert cell(name) == text, f"{line!r} left {name} at {cell(name)!r}, not {text!r}"
        # The unit stays off here; test_dsp_parameters.py powers it on and checks the words the
        # commands leave in the simulated DSP.

    def run(self, cases):
        for case in cases:
            self.check(*case)

    def close(self):
        self.asker.close()
        self.listener.close()


def lines(*texts):
    return b"".join(t.encode() + b"\r\n" for t in texts)
