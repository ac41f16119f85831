"""Black-box tests run inside a simulated board (sim/board --no-daemon): each test gets the
board brought back to its template and starts ampcontrold itself."""
import glob
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import time

import pytest

from ampboard import AmpBoard
from deadline import scaled

REPO = os.environ["AMP_REPO"]
CALL_LOG = "/board/calls.log"
DAEMON_LOG = "/var/log/ampcontrold.log"
LOG_CONF = "/root/velmor/log.conf"
# A test's board asks for every level, the device's own file (sim/rootfs) for info and above.
TEST_LOG_RULES = """[formats]
simple = "%d.%ms %V [%f:%L %U] %m%n"

[rules]
default.* "/var/log/ampcontrold.log", 64MB * 2 ~ "/var/log/ampcontrold.log.#r"; simple
"""
# Lines below warning reach the log's file within this long of the daemon's clock.
LOG_FLUSH_PERIOD = 0.2
DAEMON_OUTPUT = "/var/log/ampcontrold.out"
LOCAL_PORT = 1883
KEY_FIFO = "/dev/input/event1"
KEY_LOOP_READY = "waiting for key events on /dev/input/event1"
POWER_METHOD_LOCK = "/tmp/norvik_power_method_check_lock"
# What AddressSanitizer, UndefinedBehaviorSanitizer and ThreadSanitizer write first, and the
# lines of the report that follow.
SANITIZER_REPORT = re.compile(rb"(?:ERROR: \w+Sanitizer|WARNING: ThreadSanitizer|runtime error:)"
                              rb"[^\n]*(?:\n[^\n]*){0,30}")


def _size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def wait_for(predicate, timeout=10.0, interval=0.02, what="condition"):
    """The predicate's first true value; fails after the (scaled) timeout."""
    timeout = scaled(timeout)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out after {timeout}s waiting for {what}")


def clock_speed():
    """The speed of the daemon's clock that AMP_CLOCK_SPEED in the environment sets."""
    text = os.environ.get("AMP_CLOCK_SPEED", "")
    return int(text) if text.isdigit() and 1 <= int(text) <= 1000 else 1


# The test drivers (tests/drivers) that run parts of the daemon and log as it does.
LOGGING_DRIVERS = {"dantefixture", "factoryserver", "hubprobe", "powerprobe", "settingsprobe",
                   "textfixture"}


def _logging_drivers():
    """Whether a test driver that logs is running."""
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/comm", encoding="ascii") as comm:
                if comm.read().strip() in LOGGING_DRIVERS:
                    return True
        except (OSError, UnicodeDecodeError):
            continue
    return False


class Board:
    def __init__(self):
        self.daemon = None
        self._key_writer = None
        self._key_inode = None
        self._output_start = 0
        self._test_output_start = 0
        self._clock_speed = 1

    def reset(self):
        self.stop()
        subprocess.run([f"{REPO}/sim/make-state", "--reset", "/board"], check=True)
        with open(LOG_CONF, "w", encoding="ascii") as conf:
            conf.write(TEST_LOG_RULES)
        # As a reboot: /tmp keeps nothing of the power manager's.
        if os.path.exists(POWER_METHOD_LOCK):
            os.remove(POWER_METHOD_LOCK)
        with AmpBoard() as chips:
            chips.reset()
        # A FIFO made anew by the reset needs a writer, as the input driver would be.
        inode = os.stat(KEY_FIFO).st_ino
        if inode != self._key_inode:
            if self._key_writer is not None:
                os.close(self._key_writer)
            self._key_writer = os.open(KEY_FIFO, os.O_RDWR)
            self._key_inode = inode
        self._test_output_start = _size(DAEMON_OUTPUT)

    def start(self, wait_ready=True, powered=False):
        """Starts ampcontrold; with wait_ready, returns once 127.0.0.1:1883 accepts. With
        powered, also once the start-up power decision (a power-on, unless the trigger holds the
        unit in standby) has been carried out: the main loop waits for key events. A test that
        needs neither the unit on nor the power-on's end does not wait for it."""
        self._output_start = _size(DAEMON_OUTPUT)
        decided = self.log_now().count(KEY_LOOP_READY)
        self._clock_speed = clock_speed()
        # Standard output and error go to a file: a pipe nobody reads would block the daemon.
        with open(DAEMON_OUTPUT, "ab") as out:
            self.daemon = subprocess.Popen(["ampcontrold"], stdout=out, stderr=subprocess.STDOUT)
        if wait_ready or powered:
            wait_for(self._answers, what="ampcontrold on 127.0.0.1:1883")
        if powered:
            wait_for(lambda: self.log_now().count(KEY_LOOP_READY) > decided, timeout=60,
                     what="the start-up power decision")
        return self.daemon

    def _answers(self):
        if not self.alive():
            raise AssertionError(f"ampcontrold ended at start: {self.output()!r}")
        try:
            socket.create_connection(("127.0.0.1", LOCAL_PORT), timeout=0.2).close()
            return True
        except OSError:
            return False

    def output(self, since_reset=False):
        """What the daemon started last (or every one since the reset) wrote to its standard
        output and error."""
        with open(DAEMON_OUTPUT, "rb") as f:
            f.seek(self._test_output_start if since_reset else self._output_start)
            return f.read()

    def sanitizer_report(self):
        """The first sanitizer report of a daemon started since the reset, or None."""
        if not os.path.exists(DAEMON_OUTPUT):
            return None
        found = SANITIZER_REPORT.search(self.output(since_reset=True))
        return found and found.group(0).decode(errors="replace")

    def stop(self):
        if self.daemon and self.daemon.poll() is None:
            self.daemon.send_signal(signal.SIGKILL)
            self.daemon.wait()
        self.daemon = None

    def alive(self):
        return self.daemon is not None and self.daemon.poll() is None

    def log(self):
        """Everything the daemon has logged until now: a running daemon, or a test driver that
        logs as it does, is given the time to write out the lines it gathers."""
        if self.alive():
            time.sleep(LOG_FLUSH_PERIOD / self._clock_speed + scaled(0.15))
        elif _logging_drivers():
            time.sleep(LOG_FLUSH_PERIOD + scaled(0.15))
        return self.log_now()

    def log_now(self):
        """The log's archives, the oldest first, then its file, as they are: for a wait on a
        line to come."""
        archives = {}
        for path in glob.glob(DAEMON_LOG + ".*"):
            number = path.rsplit(".", 1)[1]
            if number.isdigit():
                archives[int(number)] = path
        text = ""
        for path in [archives[n] for n in sorted(archives, reverse=True)] + [DAEMON_LOG]:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text += f.read()
            except FileNotFoundError:
                pass
        return text

    def wait_log(self, pattern, timeout=10.0):
        return wait_for(lambda: re.search(pattern, self.log_now()), timeout,
                        what=repr(pattern))

    def calls(self):
        with open(CALL_LOG, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]


@pytest.fixture
def board():
    b = Board()
    b.reset()
    yield b
    b.stop()
    report = b.sanitizer_report()
    assert report is None, f"ampcontrold's sanitizer report:\n{report}"


@pytest.fixture
def small_userdata(board, tmp_path):
    """The board's user-data files on a 512 KiB partition of their own."""
    userdata = "/media/userdata"
    saved = tmp_path / "userdata"
    shutil.copytree(userdata, saved, symlinks=True)
    subprocess.run(["/usr/bin/mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", userdata],
                   check=True)
    shutil.copytree(saved, userdata, symlinks=True, dirs_exist_ok=True)
    yield board
    board.stop()
    subprocess.run(["/usr/bin/umount", "-l", userdata], check=True)
