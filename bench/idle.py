"""Idle cost of ampcontrold on the board: time from exec to the first accepted connection on
127.0.0.1:1883; then, from the end of the start-up power-on, the CPU (percent of one core, from
the run time of every thread in /proc/PID/task/TID/schedstat) of the daemon and of the chip
simulator over 60 s while the unit is on and nothing happens, side by side with the floors
under them measured in the same minute (bench_idlefloor: the wake floor, a process that wakes
every 10 ms, and the one-exchange floor, one that also makes one bus exchange a wake, with its
bare server); the ducking thread's passes a second and its bus exchanges and system calls a pass
(strace); the daemon's resident and proportional memory (PSS); and the daemon's CPU over 60 s in
network standby.
Runs inside a board without a daemon: sim/board --no-daemon -- python3 bench/idle.py"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

IDLE_SECONDS = 60
STRACE_SECONDS = 10
DAEMON_LOG = "/var/log/ampcontrold.log"
# The main loop's first line: the start-up power decision, and the power-on it made, are over.
POWER_DECIDED = "waiting for key events on /dev/input/event1"
POWERED_OFF = "devie poweroff end..."
POWER_TIMEOUT = 120
AMPBOARD_SOCKET = "/dev/board/ampboard"
# The DSP and the size of the ducking thread's reading of the six levels.
DSP_ADDRESS = 0x72
LEVEL_BYTES = 24
# What the ducking thread calls once a pass: the read of the VolC detect line; once an exchange.
PASS_CALL = "pread64"
EXCHANGE_CALL = "sendmsg"


def tasks(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except OSError:
        return []


def schedstat(pid, task):
    """A thread's run time so far (ns) and the times it was put on a processor."""
    try:
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            fields = f.read().split()
        return int(fields[0]), int(fields[2])
    except (OSError, ValueError, IndexError):
        return 0, 0


def run_ns(pid):
    """The run time of every thread of the process so far, in nanoseconds."""
    return sum(schedstat(pid, task)[0] for task in tasks(pid))


def idle_cpu(pids, seconds=IDLE_SECONDS):
    """Each process's CPU over the seconds, in percent of one core."""
    before = [run_ns(pid) for pid in pids]
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return [100.0 * (run_ns(pid) - b) / 1e9 / elapsed for pid, b in zip(pids, before)]


def busiest_thread(pid, seconds=1):
    """The thread of the process that was put on a processor most often over the seconds."""
    before = {task: schedstat(pid, task)[1] for task in tasks(pid)}
    time.sleep(seconds)
    return max(before, key=lambda task: schedstat(pid, task)[1] - before[task])


def kib(path, key):
    """The value of a "Key: N kB" line of a /proc file."""
    with open(path) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def rss_kib(pid):
    return kib(f"/proc/{pid}/status", "VmRSS")


def figure(key, *values):
    """A figure for bench/table.py, which gathers the benchmarks' figures into one table of
    goals: its value, then what it is held against (the floor of the same run)."""
    print(f"figure {key} " + " ".join(f"{value:.6g}" for value in values))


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


def start_floors():
    """The two floors, started to run for as long as the daemon is measured; [] when
    bench_idlefloor is not built (a tree built without the benchmarks)."""
    program = shutil.which("bench_idlefloor")
    if program is None:
        print("floors: bench_idlefloor is not built")
        return []
    return [subprocess.Popen([program, exchanges, str(IDLE_SECONDS)], stdout=subprocess.PIPE,
                             text=True) for exchanges in ("0", "1")]


def floor_figures(floors):
    """The floors' figures by key, their other lines printed."""
    figures = {}
    for floor in floors:
        for line in floor.communicate()[0].splitlines():
            fields = line.split()
            if len(fields) == 3 and fields[0] == "figure":
                figures[fields[1]] = float(fields[2])
            else:
                print(line)
    return figures


def simulator(verb, **arguments):
    """One request to the chip simulator's control socket: its answer."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as control:
        control.connect(AMPBOARD_SOCKET)
        control.sendall(json.dumps({"verb": verb, **arguments}).encode() + b"\n")
        answer = b""
        while not answer.endswith(b"\n"):
            answer += control.recv(65536)
    return json.loads(answer)


def level_readings(seconds):
    """The ducking thread's readings of the six levels (the DSP's 24-byte reads) a second, as
    the chip simulator logged them over the seconds."""
    mark = simulator("mark")["mark"]
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    end = simulator("mark")["mark"]
    readings = 0
    while mark < end:
        page = simulator("log", since=mark, max=5000, bus="i2c-0")
        readings += sum(1 for e in page["events"] if e["seq"] <= end and e["op"] == "read"
                        and e["addr"] == DSP_ADDRESS and e["len"] == LEVEL_BYTES)
        mark = page["next"]
    return readings / elapsed


def traced_calls(task, seconds):
    """The names of the system calls one thread made over the seconds, in order (strace);
    None when strace is missing or cannot attach."""
    if shutil.which("strace") is None:
        return None
    with tempfile.NamedTemporaryFile("r") as trace:
        # Into a file: a pipe that filled up would stop the traced thread.
        tracer = subprocess.Popen(["strace", "-q", "-o", trace.name, "-p", str(task)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(seconds)
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
        calls = []
        for line in trace:
            # A call that was under way at the start or the end shows in two parts: counted once.
            if line[0].isalpha() and "(" in line:
                calls.append(line.split("(", 1)[0])
    return calls or None


def ducking_passes(daemon):
    """Prints the ducking thread's passes a second (the simulator's log) and its bus exchanges
    and system calls a pass (strace)."""
    rate = level_readings(STRACE_SECONDS)
    print(f"ducking thread: {rate:.1f} passes a second over {STRACE_SECONDS} s (the level "
          f"readings in the simulator's log)")
    figure("ducking_passes_per_second", rate)
    task = busiest_thread(daemon)
    calls = traced_calls(task, STRACE_SECONDS)
    if calls is None:
        print("ducking thread: strace is missing or cannot attach")
        return
    # A pass begins with its one read of the VolC detect line: the calls from one to the next.
    starts = [i for i, name in enumerate(calls) if name == PASS_CALL]
    passes = [calls[a:b] for a, b in zip(starts, starts[1:])]
    if not passes:
        print(f"ducking thread (task {task}): no whole pass in {STRACE_SECONDS} s")
        return
    counts = sorted(len(names) for names in passes)
    exchanges = sorted(names.count(EXCHANGE_CALL) for names in passes)
    usual = counts[len(counts) // 2]
    typical = next(names for names in passes if len(names) == usual)
    more = [names for names in passes if len(names) > usual]
    extra = sorted({name for names in more for name in names if name not in typical})
    print(f"ducking thread (task {task}), strace over {STRACE_SECONDS} s, {len(passes)} passes: "
          f"bus exchanges a pass {exchanges[len(exchanges) // 2]} (at most {exchanges[-1]}); "
          f"system calls a pass {usual} ({', '.join(typical)}; mean "
          f"{sum(counts) / len(counts):.2f}, at most {counts[-1]}: {len(more)} passes made more, "
          f"with {', '.join(extra) or 'the same calls'})")
    figure("ducking_exchanges_per_pass", exchanges[len(exchanges) // 2], exchanges[-1])
    figure("ducking_calls_per_pass", usual, counts[-1])


def cpu_text(daemon, simulator):
    return f"daemon {daemon:.3f} % of one core, chip simulator {simulator:.3f} %"


def main():
    daemon = start_powered()
    if daemon is None:
        return 1
    try:
        pids = [daemon.pid, simulator_pid()]
        floors = start_floors()
        exchanges = simulator("exchanges")["exchanges"]["i2c-0"]
        on = idle_cpu(pids)
        exchanges = simulator("exchanges")["exchanges"]["i2c-0"] - exchanges
        floor = floor_figures(floors)
        wake_floor = floor.get("idle_floor_wake", float("nan"))
        exchange_floor = floor.get("idle_floor_exchange_client", float("nan"))
        server_floor = floor.get("idle_floor_exchange_server", float("nan"))
        print(f"idle CPU over {IDLE_SECONDS} s from the end of the start-up power-on, the unit on: "
              f"{cpu_text(*on)}; beside them in the same minute the wake floor (K = 0) "
              f"{wake_floor:.3f} %, the one-exchange floor (K = 1) {exchange_floor:.3f} % and its "
              f"server {server_floor:.3f} %; the simulator served {exchanges / IDLE_SECONDS:.1f} "
              f"exchanges a second on /dev/i2c-0 (the level readings and the ADCs' clip checks)")
        figure("idle_on_daemon", on[0], exchange_floor, wake_floor)
        figure("idle_on_simulator", on[1], server_floor)
        ducking_passes(daemon.pid)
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
