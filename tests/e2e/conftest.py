"""Black-box tests run inside a simulated board (sim/board --no-daemon): each test gets the
board brought back to its template and starts ampcontrold itself."""
import json
import os
import re
import signal
import subprocess
import time

import pytest

REPO = os.environ["AMP_REPO"]
CALL_LOG = "/board/calls.log"
DAEMON_LOG = "/var/log/ampcontrold.log"
KEY_FIFO = "/dev/input/event1"


def wait_for(predicate, timeout=10.0, interval=0.02, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out after {timeout}s waiting for {what}")


class Board:
    def __init__(self):
        self.daemon = None
        self._key_writer = None
        self._key_inode = None

    def reset(self):
        self.stop()
        subprocess.run([f"{REPO}/sim/make-state", "--reset", "/board"], check=True)
        # A FIFO made anew by the reset needs a writer, as the input driver would be.
        inode = os.stat(KEY_FIFO).st_ino
        if inode != self._key_inode:
            if self._key_writer is not None:
                os.close(self._key_writer)
            self._key_writer = os.open(KEY_FIFO, os.O_RDWR)
            self._key_inode = inode

    def start(self, wait_ready=True):
        out = open("/var/log/ampcontrold.out", "ab")
        self.daemon = subprocess.Popen(["ampcontrold"], stdout=out, stderr=subprocess.PIPE)
        out.close()
        if wait_ready:
            self.wait_log(re.escape("-" * 40) + r"\n(?:.*\n){4}.*" + re.escape("-" * 40))
        return self.daemon

    def stop(self):
        if self.daemon and self.daemon.poll() is None:
            self.daemon.send_signal(signal.SIGKILL)
            self.daemon.wait()
        self.daemon = None

    def alive(self):
        return self.daemon is not None and self.daemon.poll() is None

    def log(self):
        try:
            with open(DAEMON_LOG, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_log(self, pattern, timeout=10.0):
        return wait_for(lambda: re.search(pattern, self.log()), timeout, what=repr(pattern))

    def calls(self):
        with open(CALL_LOG, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]


@pytest.fixture
def board():
    b = Board()
    b.reset()
    yield b
    b.stop()
