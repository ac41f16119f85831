"""The board's account files, the serial control port's settings and snapshots of files, as
the system-control tests read them."""
import fcntl
import os
import sqlite3
import struct
from contextlib import closing

from settingsstore import DB

PASSWD = "/etc/passwd"
SHADOW = "/etc/shadow"
SSHD_CONFIG = "/etc/ssh/sshd_config"
WEB_PAGE = "/usr/html/velmor_z100_web/index.html"
DEVICE_NAME = "/media/userdata/devicename"
MODEL_STRAP = "/sys/class/gpio/gpio134/value"
SERIAL_PORT = "/dev/ttyS1"
# The flash partition with the MAC address (6 bytes) and the serial number (64, NUL-padded).
FLASH = "/dev/mtdblock0"
FLASH_MAC = 1966112
FLASH_SERIAL_OFFSET = 1966118

# struct termios2 of the kernel (x86-64 and ARM alike): four flag words, c_line, 19 control
# characters, input and output speed.
TERMIOS2 = struct.Struct("4IB19s2I")
TCGETS2 = 0x80000000 | (TERMIOS2.size << 16) | (ord("T") << 8) | 0x2A
PARODD = 0o1000
CSTOPB = 0o100
INPCK = 0o20
IXON = 0o2000


def accounts(path):
    """Each account's fields, by name, in file order."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return {line.split(":")[0]: line.split(":") for line in f.read().splitlines()}


def read(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return f.read()


def flash(offset, size):
    with open(FLASH, "rb") as f:
        f.seek(offset)
        return f.read(size)


def snapshot(*paths):
    """Content, inode and modification time of each file: equal snapshots mean untouched."""
    result = {}
    for path in paths:
        info = os.stat(path)
        result[path] = (read(path), info.st_ino, info.st_mtime_ns)
    return result


def serial_settings(port=SERIAL_PORT):
    """The port's speed and framing as the kernel holds them."""
    fd = os.open(port, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        raw = fcntl.ioctl(fd, TCGETS2, bytes(TERMIOS2.size))
    finally:
        os.close(fd)
    iflag, _, cflag, _, _, _, _, ospeed = TERMIOS2.unpack(raw)
    # A pty keeps 8 data bits and never shows PARENB: parity shows as the input check (INPCK)
    # and the odd flag.
    if not iflag & INPCK:
        parity = "N"
    else:
        parity = "O" if cflag & PARODD else "E"
    return {"speed": ospeed, "parity": parity, "stopbits": 2 if cflag & CSTOPB else 1,
            "flow": bool(iflag & IXON)}


def store(sql, *params):
    """Changes the settings database from outside the daemon (which is not running)."""
    with closing(sqlite3.connect(DB)) as db, db:
        db.execute(sql, params)
