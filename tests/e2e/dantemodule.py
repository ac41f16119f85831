#!/usr/bin/python3
"""The Dante network-audio module on the far end of the board's module UART, and its card slot.

A second reading of the module link's wire format, written apart from the program's own
encoders and decoders so that a misunderstanding shared by both cannot hide: frames are COBS
between two 0x00 bytes, filled with 0xFF to a multiple of 32; each carries one UHIP packet;
UHIP type 5 carries DDP packets. The module acknowledges every host packet but the host's own
acknowledgements, answers NETWORK_BASIC, DEVICE_IDENTITY and the routing requests from a small
model of its receive channels and of the transmit channels of other devices on the network,
sends events on request (one, or a flood of them), and can be told to stay silent, drop
acknowledgements, answer with an error, send garbage or cut its next frame.

  dantemodule.py insert [--mac XX:XX:XX:XX:XX:XX]   the card goes in: the module starts, then
                                                    dan_det and GPIO 238 read 0 and the
                                                    detect key reports it
  dantemodule.py remove                             the card comes out
  dantemodule.py serve                              the module itself (what insert starts)

Tests drive a running module through DanteModule (a JSON line per request on its control
socket); sim/board's dante-card command is this program.
"""
import argparse
import json
import os
import random
import selectors
import signal
import socket
import struct
import subprocess
import sys
import termios
import time
import tty

PORT = "/dev/board/ttyS6"
CONTROL = "/run/dantemodule.sock"
PIDFILE = "/run/dantemodule.pid"
LOG = "/var/log/dantemodule.log"
KEYS = "/sys/devices/platform/gpio-keys/keys_show_value"
DETECT_GPIO = "/sys/class/gpio/gpio238/value"
KEY_DEVICE = "/dev/input/event1"
# The detector key that reports the card (EV_KEY code), and the key event record of the
# board's 32-bit kernel: seconds, microseconds, type, code, value.
DANTE_KEY = 102
EV_SYN, EV_KEY = 0, 1
KEY_EVENT = struct.Struct("<IIHHi")

# UHIP packet types and protocol control types.
PROTOCOL_CONTROL, CONMON_BRIDGE, UDP_BRIDGE, DANTE_EVENT, DDP_PACKET = 1, 2, 3, 4, 5
ACK_SUCCESS = 1

# DDP opcodes the module knows, and status codes.
DEVICE_IDENTITY = 0x1006
DEVICE_IDENTIFY = 0x1007
NETWORK_BASIC = 0x1100
RX_CHAN_CONFIG_STATE = 0x1303
RX_SUBSCRIBE_SET = 0x1309
RX_UNSUB_CHAN = 0x130A
ERROR_UNSUPPORTED_OPCODE = 2
ERROR_INVALID_FORMAT = 4
ERROR_INVALID_DATA = 5

RESPONSE = 3


# Framing.

def cobs_encode(data):
    out = bytearray()
    block = bytearray()
    for byte in data:
        if byte == 0:
            out.append(len(block) + 1)
            out += block
            block.clear()
            continue
        block.append(byte)
        if len(block) == 254:
            out.append(255)
            out += block
            block.clear()
    out.append(len(block) + 1)
    out += block
    return bytes(out)


def cobs_decode(data):
    out = bytearray()
    i = 0
    while i < len(data):
        code = data[i]
        if code == 0 or i + code > len(data):
            raise ValueError("bad COBS block")
        out += data[i + 1:i + code]
        i += code
        if code != 255 and i < len(data):
            out.append(0)
    return bytes(out)


def frame(packet):
    body = b"\x00" + cobs_encode(packet) + b"\x00"
    return body + b"\xff" * (-len(body) % 32)


class Deframer:
    """Packets out of a byte stream: whatever lies between two 0x00 bytes that is not empty
    and not only 0xFF fill."""

    def __init__(self):
        self.pending = bytearray()

    def feed(self, data):
        self.pending += data
        *segments, rest = bytes(self.pending).split(b"\x00")
        self.pending = bytearray(rest)
        return [s for s in segments if s.strip(b"\xff")]


# UHIP.

def uhip(kind, fields, payload_offset, payload=b""):
    length = payload_offset + len(payload)
    return struct.pack(">BBHBBH", 1, 0, length, kind, 0, payload_offset) + fields + payload


def uhip_ack(control=ACK_SUCCESS):
    return uhip(PROTOCOL_CONTROL, struct.pack(">BBH", control, 0, 0), 12)


def uhip_ddp(ddp):
    return uhip(DDP_PACKET, b"", 8, ddp)


def parse_uhip(packet):
    if len(packet) < 8:
        raise ValueError("short UHIP packet")
    version, _, length, kind, _, offset = struct.unpack(">BBHBBH", packet[:8])
    if length < 8 or length > len(packet):
        raise ValueError(f"UHIP length {length} of {len(packet)} bytes")
    return kind, packet[:length]


# DDP.

def pad4(data):
    return bytes(data) + b"\x00" * (-len(data) % 4)


class Message:
    """A response or event being built: header, common part (request id, status), body, heap.
    Heap offsets count from the message start."""

    def __init__(self, opcode, request_id, status=0, body_size=0):
        self.opcode = opcode
        self.request_id = request_id
        self.status = status
        self.body_size = body_size
        self.data = bytearray(12 + body_size + (-body_size % 4))

    def alloc(self, size):
        offset = len(self.data)
        self.data += bytes(size + (-size % 4))
        return offset

    def string(self, text):
        if text is None:
            return 0
        offset = self.alloc(len(text.encode()) + 1)
        self.data[offset:offset + len(text.encode())] = text.encode()
        return offset

    def put(self, offset, fmt, *values):
        struct.pack_into(">" + fmt, self.data, offset, *values)

    def bytes(self):
        struct.pack_into(">HHHHHH", self.data, 0, len(self.data), self.opcode, 4,
                         self.body_size, self.request_id, self.status)
        return bytes(self.data)


def ddp_packet(messages, message_type=RESPONSE):
    return struct.pack(">HHHBB", 8, 0x0001, 0x1000, message_type, 0) + b"".join(
        m.bytes() for m in messages)


class Request:
    """One message of a DDP packet from the host."""

    def __init__(self, data):
        length, self.opcode, common, body = struct.unpack(">HHHH", data[:8])
        if length % 4 or length < 12 or length > len(data) or common != 4 or body % 4:
            raise ValueError("malformed DDP message")
        self.data = data[:length]
        self.request_id, self.status = struct.unpack(">HH", self.data[8:12])
        self.body_size = body

    def u16(self, offset):
        if offset + 2 > len(self.data):
            raise ValueError("field outside the message")
        return struct.unpack_from(">H", self.data, offset)[0]

    def string(self, offset):
        if offset == 0:
            return None
        if offset < 12 + self.body_size or offset >= len(self.data):
            raise ValueError("string outside the heap")
        end = self.data.index(b"\x00", offset)
        return self.data[offset:end].decode("utf-8", "replace")

    def ranges(self):
        """The (first, last) pairs of a range list body."""
        at = self.u16(12)
        return [(self.u16(at + 4 + 4 * i), self.u16(at + 6 + 4 * i))
                for i in range(self.u16(at))]


def parse_ddp(packet):
    block, opcode, _, _, _ = struct.unpack(">HHHBB", packet[:8])
    if opcode != 0x0001 or block != 8:
        raise ValueError("not a DDP packet header")
    messages = []
    offset = 8
    while offset + 8 <= len(packet):
        message = Request(packet[offset:])
        messages.append(message)
        offset += len(message.data)
    return messages


# The module.

class Module:
    RX_CHANNELS = 2

    def __init__(self, mac):
        self.mac = mac
        self.friendly_name = "DanteModule"
        # Other devices on the network and their transmit channels.
        self.remote = {"Desk": ["Ch1", "Ch2"], "UltimoX": ["LINE IN 1", "LINE IN 2"]}
        # Receive channel id -> (tx channel, tx device) or None.
        self.subscriptions = {n: None for n in range(1, self.RX_CHANNELS + 1)}
        self.silent = False
        self.drop_acks = False
        self.ack_control = ACK_SUCCESS
        # Opcode -> status for the next response to it.
        self.errors = {}
        self.cut_next = False
        self.received = []

    # Answers.

    def network_basic(self, request):
        m = Message(NETWORK_BASIC, request.request_id, body_size=20)
        interface = m.alloc(20)
        dns = m.alloc(8)
        domains = m.alloc(2)
        m.put(12, "IHHHHHHHH", 0, 1, 20, interface, 1, 8, dns, 1, domains)
        address = m.alloc(16)
        m.put(interface, "HHI6sHHH", 0x0001, 1, 1000, self.mac, 1, 16, address)
        m.put(address, "HH4s4s4s", 2, 0, bytes([169, 254, 10, 11]), bytes([255, 255, 0, 0]),
              bytes([169, 254, 0, 1]))
        m.put(dns, "HH4s", 2, 0, bytes([169, 254, 0, 1]))
        m.put(domains, "H", m.string("local."))
        return m

    def identity(self, request):
        flags, name = request.u16(12), request.u16(14)
        if flags & 1:
            self.friendly_name = request.string(name)
        # The answer to DEVICE_IDENTITY is an event: request id 0.
        m = Message(DEVICE_IDENTITY, 0, body_size=20)
        m.put(12, "HH8s", 0x0003, 1, bytes([0, 0x1d, 0xc1, 0xff, 0xfe]) + self.mac[3:])
        m.put(24, "HHHH", m.string("DanteModule"), m.string(self.friendly_name),
              m.string("default"), m.string(self.friendly_name))
        return m

    def channel_records(self, opcode, request_id, channels):
        m = Message(opcode, request_id, body_size=4)
        offsets = m.alloc(4 + 2 * len(channels))
        m.put(12, "HH", offsets, 0)
        m.put(offsets, "HH", len(channels), len(channels))
        for i, channel in enumerate(channels):
            record = m.alloc(28)
            m.put(offsets + 4 + 2 * i, "H", record)
            form = m.alloc(16)
            subscription = self.subscriptions[channel]
            name = f"{channel:02d}"
            status = 0
            if subscription:
                status = 0x0009 if subscription[0] in self.remote.get(subscription[1], []) else 1
            m.put(record, "HHHHHHHH", 28, channel, m.string(name), form, 0, 0, m.string(name), 0)
            m.put(record + 16, "HBB", status, 0, 0)
            if subscription:
                m.put(record + 20, "HH", m.string(subscription[0]), m.string(subscription[1]))
            m.put(record + 24, "HH", channel if subscription else 0, 1 if subscription else 0)
            m.put(form, "HHIHHHH", 0, 24, 48000, 0, 0, 0, 0)
        return m

    def rx_config_state(self, request):
        wanted = [n for first, last in request.ranges() for n in range(first, last + 1)
                  if n in self.subscriptions]
        return self.channel_records(RX_CHAN_CONFIG_STATE, request.request_id, wanted)

    def subscribe(self, request):
        count, size, records = request.u16(12), request.u16(14), request.u16(16)
        changes = []
        for i in range(count):
            at = records + size * i
            channel = request.u16(at)
            names = request.string(request.u16(at + 4)), request.string(request.u16(at + 6))
            if channel not in self.subscriptions:
                return Message(RX_SUBSCRIBE_SET, request.request_id, ERROR_INVALID_DATA)
            if bool(names[0]) != bool(names[1]):
                return Message(RX_SUBSCRIBE_SET, request.request_id, ERROR_INVALID_FORMAT)
            changes.append((channel, names if names[0] else None))
        for channel, subscription in changes:
            self.subscriptions[channel] = subscription
        return self.channel_records(RX_SUBSCRIBE_SET, request.request_id,
                                    [channel for channel, _ in changes])

    def unsubscribe(self, request):
        for first, last in request.ranges():
            for channel in range(first, last + 1):
                if channel in self.subscriptions:
                    self.subscriptions[channel] = None
        return Message(RX_UNSUB_CHAN, request.request_id)

    def answer(self, request):
        handlers = {NETWORK_BASIC: self.network_basic, DEVICE_IDENTITY: self.identity,
                    RX_CHAN_CONFIG_STATE: self.rx_config_state,
                    RX_SUBSCRIBE_SET: self.subscribe, RX_UNSUB_CHAN: self.unsubscribe}
        handler = handlers.get(request.opcode)
        if handler is None:
            return Message(request.opcode, request.request_id, ERROR_UNSUPPORTED_OPCODE)
        status = self.errors.pop(request.opcode, 0)
        if status:
            return Message(request.opcode, request.request_id, status)
        return handler(request)

    # Host packets.

    def describe(self, request):
        entry = {"opcode": request.opcode, "request_id": request.request_id}
        if request.opcode == DEVICE_IDENTITY and request.u16(12) & 1:
            entry["name"] = request.string(request.u16(14))
        elif request.opcode == RX_SUBSCRIBE_SET:
            records = request.u16(16)
            entry["subscriptions"] = [
                [request.u16(at), request.string(request.u16(at + 4)),
                 request.string(request.u16(at + 6))]
                for at in (records + 8 * i for i in range(request.u16(12)))]
        elif request.opcode in (RX_CHAN_CONFIG_STATE, RX_UNSUB_CHAN):
            entry["ranges"] = request.ranges()
        return entry

    def host_packet(self, encoded):
        """What the module sends back for one frame's contents."""
        entry = {"time": time.monotonic()}
        self.received.append(entry)
        try:
            kind, packet = parse_uhip(cobs_decode(encoded))
        except ValueError as e:
            entry["error"] = str(e)
            return []
        entry["type"] = kind
        if kind == PROTOCOL_CONTROL:
            entry["control"] = packet[8] if len(packet) > 8 else None
            return []
        replies = [] if self.silent or self.drop_acks else [uhip_ack(self.ack_control)]
        if kind != DDP_PACKET:
            entry["payload"] = packet[struct.unpack(">H", packet[6:8])[0]:].hex()
            return replies
        try:
            requests = parse_ddp(packet[8:])
            entry["messages"] = [self.describe(r) for r in requests]
        except (ValueError, struct.error) as e:
            entry["error"] = str(e)
            return replies
        if self.silent:
            return []
        try:
            answers = [self.answer(r) for r in requests]
        except (ValueError, struct.error) as e:
            entry["error"] = str(e)
            return replies
        return replies + [uhip_ddp(ddp_packet([a])) for a in answers]

    def event(self, kind):
        if kind == "identify":
            return uhip_ddp(ddp_packet([Message(DEVICE_IDENTIFY, 0)]))
        if kind == "rxchan":
            return uhip_ddp(ddp_packet([self.channel_records(
                RX_CHAN_CONFIG_STATE, 0, sorted(self.subscriptions))]))
        if kind == "conmon":
            return uhip(CONMON_BRIDGE, struct.pack(">HH", 2, 0), 12, bytes(range(20)))
        if kind == "dante":
            return uhip(DANTE_EVENT, b"", 8, b"\x01\x02\x03\x04")
        raise ValueError(f"unknown event {kind}")


class Server:
    def __init__(self, module):
        self.module = module
        self.port = os.open(PORT, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.port)
        # Whatever the host wrote while no module was there never reached one.
        termios.tcflush(self.port, termios.TCIOFLUSH)
        self.deframer = Deframer()
        if os.path.exists(CONTROL):
            os.unlink(CONTROL)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(CONTROL)
        self.listener.listen(4)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.port, selectors.EVENT_READ, self.uart)
        self.selector.register(self.listener, selectors.EVENT_READ, self.accept)

    def send(self, packet):
        if self.module.cut_next:
            # The frame breaks off half-way through the packet.
            self.module.cut_next = False
            encoded = cobs_encode(packet)
            self.write(b"\x00" + encoded[:len(encoded) // 2])
            return
        self.write(frame(packet))

    def write(self, data):
        while data:
            try:
                data = data[os.write(self.port, data):]
            except BlockingIOError:
                time.sleep(0.001)

    def uart(self, _):
        try:
            data = os.read(self.port, 4096)
        except BlockingIOError:
            return
        for encoded in self.deframer.feed(data):
            for reply in self.module.host_packet(encoded):
                self.send(reply)

    def accept(self, _):
        connection, _ = self.listener.accept()
        self.selector.register(connection, selectors.EVENT_READ, self.control)

    def control(self, connection):
        line = connection.makefile("r").readline()
        if not line:
            self.selector.unregister(connection)
            connection.close()
            return
        try:
            answer = {"ok": True, **(self.command(json.loads(line)) or {})}
        except (ValueError, KeyError, TypeError) as e:
            answer = {"ok": False, "error": str(e)}
        connection.sendall((json.dumps(answer) + "\n").encode())

    def command(self, request):
        module = self.module
        verb = request["cmd"]
        if verb == "set":
            for key in ("silent", "drop_acks", "ack_control", "cut_next"):
                if key in request:
                    setattr(module, key, request[key])
        elif verb == "error":
            module.errors[int(request["opcode"])] = int(request["status"])
        elif verb == "garbage":
            data = bytes.fromhex(request["hex"]) if "hex" in request else bytes(
                random.randrange(1, 256) for _ in range(int(request.get("count", 40))))
            self.write(data)
        elif verb == "route":
            # Another controller on the network changes a receive channel's subscription.
            channel = int(request["channel"])
            if channel not in module.subscriptions:
                raise ValueError(f"no receive channel {channel}")
            module.subscriptions[channel] = request.get("to")
        elif verb == "event":
            self.send(module.event(request["kind"]))
        elif verb == "flood":
            # The same event, count times back to back.
            self.write(frame(module.event(request["kind"])) * int(request["count"]))
        elif verb == "received":
            return {"received": module.received}
        elif verb == "clear":
            module.received.clear()
        elif verb == "state":
            return {"friendly_name": module.friendly_name,
                    "subscriptions": {str(k): v for k, v in module.subscriptions.items()}}
        else:
            raise ValueError(f"unknown command {verb}")
        return None

    def run(self):
        while True:
            for key, _ in self.selector.select():
                key.data(key.fileobj)


# The card slot.

def set_key_value(name, value):
    try:
        with open(KEYS) as f:
            words = f.read().split()
    except FileNotFoundError:
        return
    for i in range(len(words) - 2):
        if words[i] == "btn" and words[i + 1] == name:
            words[i + 2] = str(value)
    with open(KEYS, "w") as f:
        f.write(" ".join(words) + "\n")


def report_key(value):
    """The detect key's event, as the board's gpio-keys driver reports a change."""
    now = time.time()
    sec, usec = int(now), int(now % 1 * 1e6)
    try:
        fd = os.open(KEY_DEVICE, os.O_RDWR | os.O_NONBLOCK)
    except OSError:
        return
    try:
        os.write(fd, KEY_EVENT.pack(sec, usec, EV_KEY, DANTE_KEY, value) +
                 KEY_EVENT.pack(sec, usec, EV_SYN, 0, 0))
    except OSError:
        pass
    finally:
        os.close(fd)


def set_present(present):
    level = 0 if present else 1
    set_key_value("dan_det", level)
    with open(DETECT_GPIO, "w") as f:
        f.write(f"{level}\n")
    report_key(level)


def running_pid():
    try:
        with open(PIDFILE) as f:
            pid = int(f.read())
        os.kill(pid, 0)
        return pid
    except (OSError, ValueError):
        return None


def insert(mac):
    if running_pid() is None:
        with open(LOG, "ab") as log:
            process = subprocess.Popen(
                [sys.executable, os.path.abspath(__file__), "serve", "--mac", mac],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        with open(PIDFILE, "w") as f:
            f.write(str(process.pid))
        deadline = time.monotonic() + 30
        while True:
            try:
                DanteModule().command("state")
                break
            except OSError:
                if process.poll() is not None or time.monotonic() > deadline:
                    raise SystemExit(f"dante module did not start; see {LOG}")
                time.sleep(0.01)
    set_present(True)


def remove():
    set_present(False)
    pid = running_pid()
    if pid is not None:
        os.kill(pid, signal.SIGTERM)
        while running_pid() == pid:
            try:
                # A module started by this very process is its child to reap.
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass
            time.sleep(0.005)
    for path in (PIDFILE, CONTROL):
        if os.path.exists(path):
            os.unlink(path)


class DanteModule:
    """A test's handle on the running module."""

    def command(self, cmd, **arguments):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.connect(CONTROL)
            s.sendall((json.dumps({"cmd": cmd, **arguments}) + "\n").encode())
            answer = json.loads(s.makefile("r").readline())
        if not answer.pop("ok"):
            raise AssertionError(f"dante module refused {cmd}: {answer['error']}")
        return answer

    def received(self):
        return self.command("received")["received"]

    def requests(self):
        """The DDP messages the host sent, in order."""
        return [m for p in self.received() for m in p.get("messages", [])]

    def state(self):
        return self.command("state")

    def set(self, **modes):
        self.command("set", **modes)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("verb", choices=["insert", "remove", "serve"])
    parser.add_argument("--mac", default="00:1d:c1:0a:0b:0c")
    args = parser.parse_args()
    if args.verb == "insert":
        insert(args.mac)
    elif args.verb == "remove":
        remove()
    else:
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        Server(Module(bytes.fromhex(args.mac.replace(":", "")))).run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
