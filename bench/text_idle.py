"""Idle cost of text command connections: CPU of ampcontrold (percent of one core) while it
idles, then while 50 connections to 127.0.0.1:1883 stay open and silent.
Runs inside a board without a daemon: sim/board --no-daemon -- python3 bench/text_idle.py"""
import socket
import subprocess
import sys
import time

from idle import IDLE_SECONDS, TICKS, cpu_ticks, first_connection

CONNECTIONS = 50
GOAL = 0.5


def idle_cpu(pid):
    before = cpu_ticks(pid)
    time.sleep(IDLE_SECONDS)
    return 100.0 * (cpu_ticks(pid) - before) / TICKS / IDLE_SECONDS


def main():
    daemon = subprocess.Popen(["ampcontrold"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    connections = []
    try:
        if not first_connection(time.monotonic() + 5):
            print("no listener on 127.0.0.1:1883")
            return 1
        time.sleep(2)
        alone = idle_cpu(daemon.pid)
        for _ in range(CONNECTIONS):
            connection = socket.create_connection(("127.0.0.1", 1883))
            connection.recv(64)
            connections.append(connection)
        time.sleep(1)
        busy = idle_cpu(daemon.pid)
        print(f"idle CPU over {IDLE_SECONDS} s: {alone:.2f} % of one core; "
              f"with {CONNECTIONS} idle connections {busy:.2f} % "
              f"(adds {busy - alone:.2f} %, goal < {GOAL} %)")
    finally:
        for connection in connections:
            connection.close()
        daemon.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
