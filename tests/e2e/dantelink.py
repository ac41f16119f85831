"""Helpers of the module link's black-box tests: the Dante module handle in its own process
(dantefixture), the card slot with the module simulator behind it, and a watch on the writes
to the module's power and reset lines."""
import ctypes
import os
import queue
import struct
import subprocess
import threading

import dantemodule
from deadline import scaled

# The program's time runs this much faster in the link's process: 5 s of boot wait are 250 ms,
# the 15 s silence that ends a receive step 750 ms.
SPEED = 20

POWER_GPIO = 261
RESET_GPIO = 105
MODEL = "WJ-ZEPH-B7732"
LINK_THREAD = "dantelink"

NETWORK_BASIC = dantemodule.NETWORK_BASIC
DEVICE_IDENTITY = dantemodule.DEVICE_IDENTITY
RX_CHAN_CONFIG_STATE = dantemodule.RX_CHAN_CONFIG_STATE
RX_SUBSCRIBE_SET = dantemodule.RX_SUBSCRIBE_SET


def line_value(pin):
    with open(f"/sys/class/gpio/gpio{pin}/value") as f:
        return f.read().strip()


class DanteFixture:
    """dantefixture: requests on its standard input, answers on a pipe of their own (the link
    thread prints a line in pieces, and an answer sharing its stream could land inside one),
    the link's printouts on its standard output; both collected as they come so that the
    program never waits on a full pipe."""

    def __init__(self, speed=SPEED):
        env = {**os.environ, "AMP_CLOCK_SPEED": str(speed)}
        answers_in, answers_out = os.pipe()
        self.process = subprocess.Popen(["dantefixture", str(answers_out)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, env=env, pass_fds=(answers_out,))
        os.close(answers_out)
        self.answers = queue.Queue()
        self.lock = threading.Lock()
        self.lines = []
        self.readers = [
            threading.Thread(target=self._read_answers, args=(open(answers_in),), daemon=True),
            threading.Thread(target=self._read_printouts, daemon=True)]
        for reader in self.readers:
            reader.start()

    def _read_answers(self, answers):
        with answers:
            for line in answers:
                self.answers.put(line.rstrip("\n"))

    def _read_printouts(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def request(self, line, timeout=20):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.answers.get(timeout=scaled(timeout))

    def printed(self):
        """The printouts read so far: they come apart from the answers, so tests wait for them."""
        with self.lock:
            return list(self.lines)

    def link_tasks(self):
        """The task ids of the link threads."""
        tasks = []
        for task in os.listdir(f"/proc/{self.process.pid}/task"):
            try:
                with open(f"/proc/{self.process.pid}/task/{task}/comm") as f:
                    if f.read().strip() == LINK_THREAD:
                        tasks.append(int(task))
            except FileNotFoundError:
                pass
        return tasks

    def link_threads(self):
        return len(self.link_tasks())

    def descriptors(self):
        fds = f"/proc/{self.process.pid}/fd"
        targets = []
        for fd in os.listdir(fds):
            try:
                targets.append(os.readlink(f"{fds}/{fd}"))
            except FileNotFoundError:
                pass
        return sorted(targets)

    def close(self):
        self.process.kill()
        self.process.wait()
        for reader in self.readers:
            reader.join()


class LineWatch:
    """The order in which the program writes the power and reset lines' value files (inotify
    queues one event per closed write, in order)."""

    IN_CLOSE_WRITE = 0x8

    def __init__(self, pins=(POWER_GPIO, RESET_GPIO)):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        assert self.fd >= 0, os.strerror(ctypes.get_errno())
        self.pins = {}
        for pin in pins:
            path = f"/sys/class/gpio/gpio{pin}/value".encode()
            self.pins[libc.inotify_add_watch(self.fd, path, self.IN_CLOSE_WRITE)] = pin

    def writes(self):
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return []
        pins = []
        offset = 0
        while offset < len(data):
            wd, _, _, length = struct.unpack_from("iIII", data, offset)
            pins.append(self.pins[wd])
            offset += 16 + length
        return pins

    def close(self):
        os.close(self.fd)


def drain_key_events():
    """Key events of card changes that no program read stay out of later tests."""
    fd = os.open(dantemodule.KEY_DEVICE, os.O_RDWR | os.O_NONBLOCK)
    try:
        while True:
            os.read(fd, 4096)
    except BlockingIOError:
        pass
    finally:
        os.close(fd)


def host_acks(module):
    """How many acknowledgements the host has sent the module."""
    return sum(1 for p in module.received() if p.get("type") == dantemodule.PROTOCOL_CONTROL)


def opcodes(module):
    return [(m["opcode"], m["request_id"]) for m in module.requests()]
