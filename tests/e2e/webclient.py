"""Clients of the websocket protocol of the web pages (port 3000) for the black-box tests:
pages made with Python's websockets client, a raw socket for what no polite client does, and
the web account as it is after its first password change."""
import asyncio
import base64
import json
import os
import socket
import struct

import websockets

from conftest import wait_for
from deadline import scaled
from powerboard import start_held_off
from settingsstore import probe_load
from systemfiles import store

WEB_PORT = 3000
URL = f"ws://127.0.0.1:{WEB_PORT}"
USER = "admin"
PASSWORD = os.environ.get("AMP_FACTORY_PASSWORD", "vorpa")
# Deadlines, not pauses: generous for a daemon under sanitizers on a busy machine.
TIMEOUT = scaled(10.0)
MESSAGE_MAX = 10240
TOO_BIG = 1009


def start_logged_in_account(board, held_off=False):
    """Starts the daemon with the web account's credentials already changed from the
    factory ones, so that a login logs in (the factory ones only hand out a token). With
    held_off the unit stays off (powerboard.start_held_off): the pages get no pushes of a
    running audio chain."""
    probe_load()
    store("UPDATE usersetting SET changetype=1")
    if held_off:
        start_held_off(board)
    else:
        board.start(powered=True)
    wait_for(web_server_up, what="the web server")


def web_server_up():
    with socket.socket() as sock:
        return sock.connect_ex(("127.0.0.1", WEB_PORT)) == 0


async def page(source=None, **options):
    """A page connected to the device (compression negotiated unless told otherwise), from the
    source address when one is given; the web server may still be starting."""
    if source:
        options["local_addr"] = (source, 0)
    options.setdefault("max_size", None)
    options.setdefault("open_timeout", TIMEOUT)
    deadline = asyncio.get_running_loop().time() + TIMEOUT
    while True:
        try:
            return await websockets.connect(URL, **options)
        except ConnectionRefusedError:
            if asyncio.get_running_loop().time() > deadline:
                raise
            await asyncio.sleep(0.02)


def text_of(request):
    return request if isinstance(request, str) else json.dumps(request)


async def receive(ws, timeout=TIMEOUT):
    return await asyncio.wait_for(ws.recv(), timeout)


async def ask(ws, request, timeout=TIMEOUT):
    """Sends the request (a dict as JSON, a text as it is) and returns the next text."""
    await ws.send(text_of(request))
    return await receive(ws, timeout)


async def answer(ws, num):
    """The reply to request num, parsed; pushes that come before it are passed over."""
    while True:
        reply = json.loads(await receive(ws))
        if reply.get("num") == num:
            return reply


async def put(ws, token, num, type_, **members):
    """Sends a tokened "put" and returns its parsed reply."""
    await ws.send(json.dumps({"type": type_, "direction": "put", "token": token, "num": num,
                              **members}))
    return await answer(ws, num)


async def silent(ws, seconds=0.3):
    """True when nothing arrives for a while."""
    try:
        text = await asyncio.wait_for(ws.recv(), seconds)
    except asyncio.TimeoutError:
        return True
    raise AssertionError(f"unexpected text {text!r}")


async def login(ws, password=PASSWORD):
    """Logs the page in and returns its token."""
    reply = json.loads(await ask(ws, {"type": "login", "username": USER, "password": password}))
    assert reply["errcode"] in (200, 403), reply
    return reply["token"]


def heartbeat(token, num):
    return {"type": "heartbeat_request", "direction": "put", "token": token, "num": num}


def heartbeat_answer(num):
    return json.dumps({"num": num, "type": "heartbeat_request", "status": 200},
                      separators=(",", ":"))


def upgrade_request(origin=None):
    """The HTTP request that opens a websocket connection."""
    key = base64.b64encode(os.urandom(16)).decode()
    origin_line = f"Origin: {origin}\r\n" if origin else ""
    return (f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{WEB_PORT}\r\n{origin_line}"
            "Upgrade: websocket\r\nConnection: Upgrade\r\n"
            f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode()


class RawPage:
    """A websocket connection on a plain socket: it sends frames exactly as told (unmasked
    lengths, pieces of frames) and reads only when asked."""

    def __init__(self, receive_buffer=None, origin=None, expect_open=True):
        self.sock = socket.socket()
        if receive_buffer:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(TIMEOUT)
        wait_for(lambda: self.sock.connect_ex(("127.0.0.1", WEB_PORT)) == 0,
                 what="the web server")
        self.sock.sendall(upgrade_request(origin))
        self.pending = b""
        while b"\r\n\r\n" not in self.pending:
            chunk = self.sock.recv(4096)
            assert chunk, "closed during the handshake"
            self.pending += chunk
        head, self.pending = self.pending.split(b"\r\n\r\n", 1)
        # "HTTP/1.1 101 ...": the status code is the second word.
        self.status = int(head.split(b" ", 2)[1])
        if expect_open:
            assert self.status == 101, head

    @staticmethod
    def frame(payload, opcode=1, final=True, length=None):
        """A client frame (masked, as clients must); length overrides the header's length."""
        length = len(payload) if length is None else length
        head = bytes([(0x80 if final else 0) | opcode])
        if length < 126:
            head += bytes([0x80 | length])
        elif length < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", length)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", length)
        mask = os.urandom(4)
        return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))

    def send(self, data):
        self.sock.sendall(data)

    def _read(self, size):
        while len(self.pending) < size:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError(f"closed; unread: {self.pending!r}")
            self.pending += chunk
        data, self.pending = self.pending[:size], self.pending[size:]
        return data

    def read_frame(self):
        """The next frame from the server: (opcode, payload)."""
        head = self._read(2)
        length = head[1] & 0x7F
        if length == 126:
            length = struct.unpack(">H", self._read(2))[0]
        elif length == 127:
            length = struct.unpack(">Q", self._read(8))[0]
        return head[0] & 0x0F, self._read(length)

    def close(self):
        self.sock.close()
