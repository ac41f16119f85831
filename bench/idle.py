"""Idle cost of ampcontrold on the board: time from exec to the first accepted connection on
127.0.0.1:1883; then, from the end of the start-up power-on, the CPU (percent of one core) of the
daemon and of the chip simulator while the unit is on and nothing happens, the daemon's resident
and proportional memory (PSS: its shared pages divided among the processes that map them), and
the same CPU figures in network standby. Beside the daemon's and the simulator's CPU with the unit
on, the floor under them (bench_idlefloor: two bare processes doing the level reads' bus
exchanges alone) is measured first in the same board.
Runs inside a board without a daemon: sim/board --no-daemon -- python3 bench/idle.py"""
import os
import shutil
import socket
import subprocess
import sys
import time

IDLE_SECONDS = 10
TICKS = os.sysconf("SC_CLK_TCK")
DAEMON_LOG = "/var/log/ampcontrold.log"
# The main loop's first line: the start-up power decision, and the power-on it made, are over.
POWER_DECIDED = "waiting for key events on /dev/input/event1"
POWERED_OFF = "devie poweroff end..."
POWER_TIMEOUT = 120


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def idle_cpu(pids, seconds=IDLE_SECONDS):
    """Each process's CPU over the seconds, in percent of one core."""
    before = [cpu_ticks(pid) for pid in pids]
    time.sleep(seconds)
    return [100.0 * (cpu_ticks(pid) - b) / TICKS / seconds for pid, b in zip(pids, before)]


def kib(path, key):
    """The value of a "Key: N kB" line of a /proc file."""
    with open(path) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def rss_kib(pid):
    return kib(f"/proc/{pid}/status", "VmRSS")


def figure(key, value, reference=None):
    """A figure for bench/table.py, which gathers the benchmarks' figures into one table of
    goals: the bare reference of the same run follows the value where there is one."""
    print(f"figure {key} {value:.6g}" + ("" if reference is None else f" {reference:.6g}"))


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


def simulator_pid():
    """The board's chip simulator, run natively or under the emulator (whose own name the
    process then bears, the simulator's path following the emulator's options)."""
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                words = f.read().split(b"\0")[:4]
            if any(os.path.basename(word) == b"ampboard" for word in words):
                return int(entry)
        except (OSError, ValueError):
            pass
    return None


def log_count(text):
    try:
        with open(DAEMON_LOG, encoding="utf-8", errors="replace") as f:
            return f.read().count(text)
    except FileNotFoundError:
        return 0


def logged(text, seen, deadline):
    """Whether the daemon's log holds the text more than `seen` times before the deadline."""
    while time.monotonic() < deadline:
        if log_count(text) > seen:
            return True
        time.sleep(0.05)
    return False


def first_connection(deadline):
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", 1883), timeout=0.1).close()
            return True
        except OSError:
            time.sleep(0.001)
    return False


def start_powered():
    """Starts the daemon and returns it once the start-up power-on is over (None when it is not
    within the time-out), having printed the time from exec to the first accepted connection."""
    decided = log_count(POWER_DECIDED)
    start = time.monotonic()
    daemon = subprocess.Popen(["ampcontrold"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if first_connection(start + 30):
        print(f"exec to first accepted connection: {(time.monotonic() - start) * 1000:.1f} ms")
    else:
        print("exec to first accepted connection: no listener on 127.0.0.1:1883")
    if not logged(POWER_DECIDED, decided, time.monotonic() + POWER_TIMEOUT):
        print("the start-up power-on did not end")
        daemon.kill()
        return None
    return daemon


def network_standby(deadline):
    """Puts the unit into network standby with the text commands; whether it got there."""
    ended = log_count(POWERED_OFF)
    with socket.create_connection(("127.0.0.1", 1883), timeout=30) as connection:
        connection.sendall(b"StbyMode Net\r\nPWOFF\r\n")
        replies = b""
        while b"Pwr off\r\n" not in replies:
            received = connection.recv(4096)
            if not received:
                return False
            replies += received
    return logged(POWERED_OFF, ended, deadline)


def bare_floor():
    """The floor's CPU as [client, server] in percent of one core, having printed its line; None
    when the program is not built (a tree built without the benchmarks)."""
    program = shutil.which("bench_idlefloor")
    if program is None:
        print("bare floor: bench_idlefloor is not built")
        return None
    output = subprocess.run([program, str(IDLE_SECONDS)], capture_output=True, text=True,
                            check=False).stdout
    shares = {}
    for line in output.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[0] == "figure":
            shares[fields[1]] = float(fields[2])
        else:
            print(line)
    if "idle_floor_client" not in shares or "idle_floor_server" not in shares:
        return None
    return [shares["idle_floor_client"], shares["idle_floor_server"]]


def cpu_text(daemon, simulator):
    return f"daemon {daemon:.2f} % of one core, chip simulator {simulator:.2f} %"


def main():
    floor = bare_floor() or [None, None]
    daemon = start_powered()
    if daemon is None:
        return 1
    try:
        pids = [daemon.pid, simulator_pid()]
        on = idle_cpu(pids)
        print(f"idle CPU over {IDLE_SECONDS} s from the end of the start-up power-on, the unit on: "
              f"{cpu_text(*on)}")
        figure("idle_on_daemon", on[0], floor[0])
        figure("idle_on_simulator", on[1], floor[1])
        guest = emulated_rss_kib(daemon.pid)
        if guest is None:
            rollup = f"/proc/{daemon.pid}/smaps_rollup"
            pss = kib(rollup, "Pss") / 1024
            # The shared libraries' clean pages count in PSS by how many other processes of
            # the machine map them at the time; what the daemon wrote is its own whatever runs.
            written = kib(rollup, "Private_Dirty") / 1024
            print(f"resident memory: {rss_kib(daemon.pid) / 1024:.1f} MiB, proportional (PSS) "
                  f"{pss:.1f} MiB, of which written by the daemon alone {written:.1f} MiB")
            figure("pss_daemon", pss)
        else:
            print(f"resident memory of the armhf daemon: {guest / 1024:.1f} MiB "
                  f"(with the emulator's own: {rss_kib(daemon.pid) / 1024:.1f} MiB)")
        if not network_standby(time.monotonic() + POWER_TIMEOUT):
            print("network standby: the power-off did not end")
            return 1
        standby = idle_cpu(pids)
        print(f"idle CPU over {IDLE_SECONDS} s in network standby: {cpu_text(*standby)}")
        figure("idle_standby_daemon", standby[0])
    finally:
        daemon.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
