"""Runs a web benchmark against ampcontrold with its web account as after the first password
change, so that a login logs in and the settings reads answer in full.
Runs inside a board without a daemon: sim/board --no-daemon -- python3 bench/web.py BENCHMARK"""
import socket
import sqlite3
import subprocess
import sys
import time

DB = "/media/userdata/device.db"


def wait_for_port(port, deadline):
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
            return
        except OSError:
            time.sleep(0.01)
    raise SystemExit(f"nothing answers on port {port}")


def start():
    daemon = subprocess.Popen(["ampcontrold"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    wait_for_port(1883, time.monotonic() + 30)
    wait_for_port(3000, time.monotonic() + 30)
    return daemon


def main():
    daemon = start()
    daemon.kill()
    daemon.wait()
    with sqlite3.connect(DB) as db:
        db.execute("UPDATE usersetting SET changetype=1")
    daemon = start()
    try:
        return subprocess.run(sys.argv[1:]).returncode
    finally:
        daemon.kill()


if __name__ == "__main__":
    sys.exit(main())
