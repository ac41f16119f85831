"""Idle cost of text command connections: CPU of ampcontrold and of the chip simulator (percent
of one core) from the end of the start-up power-on, the unit on; then in network standby, where
nothing else moves, alone and while 50 connections to 127.0.0.1:1883 stay open and silent.
Runs inside a board without a daemon: sim/board --no-daemon -- python3 bench/text_idle.py"""
import socket
import sys
import time

from idle import POWER_TIMEOUT, cpu_text, idle_cpu, network_standby, simulator_pid, start_powered

CONNECTIONS = 50
GOAL = 0.5
SECONDS = 10


def main():
    daemon = start_powered()
    if daemon is None:
        return 1
    connections = []
    try:
        pids = [daemon.pid, simulator_pid()]
        on = idle_cpu(pids, SECONDS)
        if not network_standby(time.monotonic() + POWER_TIMEOUT):
            print("network standby: the power-off did not end")
            return 1
        alone = idle_cpu(pids, SECONDS)
        for _ in range(CONNECTIONS):
            connection = socket.create_connection(("127.0.0.1", 1883))
            connection.recv(64)
            connections.append(connection)
        time.sleep(1)
        busy = idle_cpu(pids, SECONDS)
        print(f"idle CPU over {SECONDS} s, the unit on: {cpu_text(*on)}; "
              f"in network standby: {cpu_text(*alone)}; "
              f"with {CONNECTIONS} idle connections: {cpu_text(*busy)} "
              f"(they add {busy[0] - alone[0]:.2f} %, goal < {GOAL} %)")
    finally:
        for connection in connections:
            connection.close()
        daemon.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
