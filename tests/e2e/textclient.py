"""Clients of the text command protocol for the black-box tests: a TCP connection to the
telnet port or to 127.0.0.1:1883, the expected help listing, and the telnet login."""
import os
import select
import socket
import sqlite3
import time

from deadline import scaled
from settingsstore import probe_load

LOCAL_PORT = 1883
TELNET_PORT = 23
BOARD_IP = "192.168.1.100"
SSH_BANNER = b"Welcome to SSH!\r\n"
TELNET_BANNER = b"Welcome to Telnet!\r\n"
UNKNOWN = b"unknown command\r\n"
INVALID = b"Invalid command\r\n"
DATABASE = "/media/userdata/device.db"
TELNET_USER = "admin"
# The password prompt offers to echo (IAC WILL ECHO), so that a telnet client hides the password;
# a client that does not answer keeps its own echo and gets nothing more.
PASSWORD_PROMPT = b"Password: \xff\xfb\x01"
FACTORY_PASSWORD = os.environ.get("AMP_FACTORY_PASSWORD", "vorpa")

COMMANDS = [
    ("help", "Show all commands"),
    ("PWON", "This turns the unit back on from Network Standby"),
    ("PWOFF", "This puts the unit into whatever Standby mode has been enabled by StbyMode"),
    ("PWSTA", "Get the current power status"),
    ("Version", "Brings up the current firmware version"),
    ("Type", "Brings up the model information"),
    ("INPUT", "Input config(gain,stereo/mono,bal/ubal/mic)"),
    ("Mreset", "Reset to factory default"),
    ("IPCFG", "Displays IP address configuration"),
    ("IPDHCP", "Set DHCP operation"),
    ("IPStatic", "Sets Static IP params: Address, Netmask, Gateway"),
    ("IPPort", "Set the TCP/IP port"),
    ("OUTPUT", "Output config(gain mute)"),
    ("Blink", "Blink front panel LED"),
    ("NoSignalSet", "Auto standby"),
    ("NoSignalTime", "No signal time to standby"),
    ("MIXER", "Mixer config(gain,mute)"),
    ("DUCKING", "Ducking config(enable/disable,depth,threshold,attack,release)"),
    ("SERC", "Serial config(baudrate,stopbit,parity,flowctrl,stat)"),
    ("OADJ", "Output adjustmens(hpbf,lpbf,eq,delay,atte,stat)"),
    ("Trigger", "Set trigger on/off"),
    ("TriggerMode", "Set trigger mode no/nc, default is no"),
    ("TriggerOperation", "Set trigger operation Eco/Net/Mute"),
    ("SSH", "SSH Control"),
    ("Telnet", "Telnet Control"),
    ("StbyMode", "Sets the standby mode to be used"),
    ("STNDBY", "This puts the unit into Eco mode, regardless of what StnbyMode is selected"),
    ("Reboot", "Reboots the unit."),
    ("System", "Displays the system status. The sta argument must be specified."),
    ("ConnectDANTE", "Set the channel to Dante and routes to the specified stream"),
    ("ConnectStatus", "Displays the current status of the audio streams"),
    ("Disconnect", "Disconnects the current audio stream"),
    ("DanteInserted", "Check whether or not a Dante Card is inserted"),
    ("Broadcast", "Enables or disables broadcast mode"),
    ("ClipHold", "Sets the release time after a clip event 1-60"),
    ("InputMode", "Get input mode (stereo/mono)"),
    ("InputGain", "Get input gain level"),
    ("InputMute", "Set/Get input mute status"),
    ("InputType", "Get input type (balance/unbalance/microphone)"),
    ("InputPhantom", "Get input phantom power status"),
    ("InputSignal", "Get input signal status"),
    ("MixerMute", "Set/Get mixer mute status"),
]

HELP = (
    b"**VLR CMD LIST*****\r\n"
    + b"".join(b"--%-16s  -  %-64s\r\n" % (n.encode(), h.encode()) for n, h in COMMANDS)
    + b"*******************\r\n"
)


class TextClient:
    # Deadlines, not pauses: generous for a daemon starting under sanitizers on a busy machine.
    def __init__(self, port, host="127.0.0.1", timeout=30.0, source=None):
        """source: the address the connection comes from (any 127.x.y.z reaches 127.0.0.1)."""
        deadline = time.monotonic() + scaled(timeout)
        while True:
            try:
                self.sock = socket.create_connection(
                    (host, port), timeout=1.0, source_address=source and (source, 0))
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.02)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.pending = b""

    def send(self, data):
        self.sock.sendall(data)

    def _fill(self, deadline):
        left = deadline - time.monotonic()
        # poll, not select: a test that holds thousands of sockets has descriptors past 1024.
        poller = select.poll()
        poller.register(self.sock, select.POLLIN)
        if left <= 0 or not poller.poll(left * 1000):
            return False
        try:
            chunk = self.sock.recv(65536)
        except ConnectionResetError:
            chunk = b""
        if not chunk:
            raise EOFError(f"connection closed; unread: {self.pending!r}")
        self.pending += chunk
        return True

    def read_until(self, marker, timeout=10.0):
        """Everything up to and including marker; what follows stays for the next read."""
        deadline = time.monotonic() + scaled(timeout)
        while marker not in self.pending:
            if not self._fill(deadline):
                raise AssertionError(f"no {marker!r} within {timeout}s; got {self.pending!r}")
        end = self.pending.index(marker) + len(marker)
        data, self.pending = self.pending[:end], self.pending[end:]
        return data

    def read(self, size, timeout=10.0):
        deadline = time.monotonic() + scaled(timeout)
        while len(self.pending) < size:
            if not self._fill(deadline):
                raise AssertionError(f"{size} bytes not there within {timeout}s; got {self.pending!r}")
        data, self.pending = self.pending[:size], self.pending[size:]
        return data

    def expect(self, data, timeout=10.0):
        assert self.read(len(data), timeout) == data

    def line(self, timeout=10.0):
        return self.read_until(b"\r\n", timeout)

    def ask(self, data, timeout=10.0):
        """Sends data and returns the one reply line."""
        self.send(data)
        return self.line(timeout)

    def quiet(self, seconds=0.3):
        """What arrives within a while, sending nothing (for lines that must not be handled yet)."""
        deadline = time.monotonic() + seconds
        while self._fill(deadline):
            pass
        data, self.pending = self.pending, b""
        return data

    def silent(self, seconds=0.3):
        """True when nothing arrives for a while; then a line feed must bring exactly one
        "unknown command", so nothing else is still on its way either."""
        deadline = time.monotonic() + seconds
        while not self.pending and self._fill(deadline):
            pass
        if self.pending:
            return False
        return self.ask(b"\n") == UNKNOWN and not self.pending

    def closed(self, timeout=10.0):
        """True once the server has closed the connection (what came before is dropped)."""
        deadline = time.monotonic() + scaled(timeout)
        try:
            while self._fill(deadline):
                pass
        except EOFError:
            return True
        return False

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def local_client():
    client = TextClient(LOCAL_PORT)
    client.expect(SSH_BANNER)
    return client


def login(client, user=TELNET_USER, password=FACTORY_PASSWORD):
    client.expect(b"Username: ")
    client.send(user.encode() + b"\r\n")
    client.expect(PASSWORD_PROMPT)
    client.send(password.encode() + b"\r\n")
    return client.line()


def store_settings(board, table, **columns):
    """Stores columns of a one-row settings table and (re)starts the daemon with them; a board
    without a database gets one from a first start."""
    board.stop()
    if not os.path.exists(DATABASE):
        probe_load()
    with sqlite3.connect(DATABASE) as db:
        for column, value in columns.items():
            db.execute(f"UPDATE {table} SET {column} = ? WHERE id = 0", (value,))
    board.start()


def store_telnet(board, **columns):
    store_settings(board, "telnet_setting", **columns)


def telnet_client(host="127.0.0.1", logged_in=True):
    client = TextClient(TELNET_PORT, host)
    client.expect(TELNET_BANNER)
    if logged_in:
        assert login(client) == b"Login successful\r\n"
    return client


class TextFixture:
    """The two text servers alone (the textfixture program, in place of ampcontrold), with a
    third connection standing where the serial port's would; see tests/drivers/textfixture.cpp."""

    def __init__(self):
        import subprocess

        self.process = subprocess.Popen(["textfixture"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)
        self.pending = b""

    def _answer_line(self, deadline, line):
        """One line of the fixture's answer (without its line feed)."""
        while b"\n" not in self.pending:
            # A request that hangs (a fan-out stuck on a peer) fails instead of waiting forever.
            left = deadline - time.monotonic()
            poller = select.poll()
            poller.register(self.process.stdout, select.POLLIN)
            assert left > 0 and poller.poll(left * 1000), f"textfixture did not answer {line!r}"
            chunk = os.read(self.process.stdout.fileno(), 65536)
            assert chunk, f"textfixture ended after {line!r}"
            self.pending += chunk
        answer, self.pending = self.pending.split(b"\n", 1)
        return answer.decode()

    def request(self, line, timeout=30.0):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + scaled(timeout)
        lines = []
        while (answer := self._answer_line(deadline, line)) != "ok":
            lines.append(answer)
        return lines

    def third_received(self):
        return bytes.fromhex(self.request("received")[0])

    def running(self):
        return self.request("running") == ["1"]

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=scaled(10))
