"""The far end of the board's RS-232 control port ("/dev/board/ttyS1", through a socat pty pair
to the daemon's "/dev/ttyS1"), as an installer's controller or a production-line test station
drives it with a real serial library; and the port's settings as the kernel holds them."""
import fcntl
import os
import select
import signal
import struct
import subprocess
import time

import serial

from deadline import scaled
from textclient import TextClient

DAEMON_PORT = "/dev/ttyS1"
FAR_END = "/dev/board/ttyS1"
XOFF = b"\x13"
XON = b"\x11"

# The kernel's termios2 record (TCGETS2): four flag words, the line discipline, 19 control
# characters and the two speeds.
TCGETS2 = 0x802C542A
TERMIOS2_SIZE = 44


class SerialPeer(TextClient):
    """Reads and asks as a text client does, at the far end of the serial line."""

    def __init__(self):
        self.port = serial.Serial(FAR_END, timeout=0)
        self.pending = b""
        self.quiet(0.2)

    def send(self, data):
        """One write, so that the daemon reads it as one burst."""
        assert os.write(self.port.fileno(), data) == len(data)

    def _fill(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([self.port.fileno()], [], [], left)[0]:
            return False
        self.pending += os.read(self.port.fileno(), 65536)
        return True

    def close(self):
        self.port.close()


def port_settings():
    """The daemon's port as the kernel holds it: (iflag, cflag, ispeed, ospeed)."""
    fd = os.open(DAEMON_PORT, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        raw = fcntl.ioctl(fd, TCGETS2, bytes(TERMIOS2_SIZE))
    finally:
        os.close(fd)
    iflag, _oflag, cflag, _lflag = struct.unpack_from("=4I", raw)
    ispeed, ospeed = struct.unpack_from("=2I", raw, TERMIOS2_SIZE - 8)
    return iflag, cflag, ispeed, ospeed


def _socat_pid():
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue
        if words[0].endswith(b"socat") and any(b"link=" + DAEMON_PORT.encode() in w for w in words):
            return int(entry), [w.decode() for w in words if w]
    raise AssertionError("no socat serves " + DAEMON_PORT)


def unplug_port():
    """Ends the pty pair, as a USB serial adapter pulled out: the daemon's descriptor hangs up
    and the device node is gone. Returns what plug_port needs to bring it back."""
    pid, words = _socat_pid()
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + scaled(10)
    while os.path.lexists(DAEMON_PORT) and time.monotonic() < deadline:
        time.sleep(0.02)
    assert not os.path.lexists(DAEMON_PORT)
    return words


def plug_port(words):
    """The pty pair again, as the board made it; it lives as long as the board."""
    subprocess.Popen(words, start_new_session=True)
    deadline = time.monotonic() + scaled(10)
    while not (os.path.lexists(DAEMON_PORT) and os.path.lexists(FAR_END)):
        assert time.monotonic() < deadline, "the serial port did not come back"
        time.sleep(0.02)
