"""Idle cost of ampcontrold on the board: time from exec to the first accepted connection on
127.0.0.1:1883, then CPU (percent of one core) and resident memory while it idles.
Runs inside a board without a daemon: sim/board --no-daemon -- python3 bench/idle.py"""
import os
import socket
import subprocess
import sys
import time

IDLE_SECONDS = 10
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def emulated_rss_kib(pid):
    """The resident memory of a 32-bit program that qemu-arm-static runs (a cross-built tree):
    qemu-user lays the guest's whole address space into the lowest 4 GiB of its own on a 64-bit
    host and keeps its own code, heap and translation buffers above. None for a native program."""
    if not os.readlink(f"/proc/{pid}/exe").endswith("/qemu-arm-static"):
        return None
    guest = 0
    below = False
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and not fields[0].endswith(":"):
                below = int(fields[0].split("-")[1], 16) <= 1 << 32
            elif fields[0] == "Rss:" and below:
                guest += int(fields[1])
    return guest


def first_connection(deadline):
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", 1883), timeout=0.1).close()
            return True
        except OSError:
            time.sleep(0.001)
    return False


def main():
    start = time.monotonic()
    daemon = subprocess.Popen(["ampcontrold"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if first_connection(start + 30):
            print(f"exec to first accepted connection: {(time.monotonic() - start) * 1000:.1f} ms")
        else:
            print("exec to first accepted connection: no listener on 127.0.0.1:1883")
        time.sleep(2)
        before = cpu_ticks(daemon.pid)
        time.sleep(IDLE_SECONDS)
        used = cpu_ticks(daemon.pid) - before
        print(f"idle CPU over {IDLE_SECONDS} s: {100.0 * used / TICKS / IDLE_SECONDS:.2f} % of one core")
        guest = emulated_rss_kib(daemon.pid)
        if guest is None:
            print(f"resident memory: {rss_kib(daemon.pid) / 1024:.1f} MiB")
        else:
            print(f"resident memory of the armhf daemon: {guest / 1024:.1f} MiB "
                  f"(with the emulator's own: {rss_kib(daemon.pid) / 1024:.1f} MiB)")
    finally:
        daemon.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
