"""Runs a benchmark program against ampcontrold on the board, from the end of the daemon's
start-up power-on. With --web-account the web account is first made as after the first
password change, so that a login logs in and the settings reads answer in full.
Runs inside a board without a daemon:
  sim/board --no-daemon -- python3 bench/daemon.py [--web-account] PROGRAM [ARGUMENT ...]"""
import sqlite3
import subprocess
import sys

from idle import start_powered

DB = "/media/userdata/device.db"


def main():
    command = sys.argv[1:]
    if command[:1] == ["--web-account"]:
        command = command[1:]
        # The first start makes the settings database.
        daemon = start_powered()
        if daemon is None:
            return 1
        daemon.kill()
        daemon.wait()
        with sqlite3.connect(DB) as db:
            db.execute("UPDATE usersetting SET changetype=1")
    daemon = start_powered()
    if daemon is None:
        return 1
    try:
        return subprocess.run(command).returncode
    finally:
        daemon.kill()


if __name__ == "__main__":
    sys.exit(main())
