"""Clients that take the places of a port and never log in, for the attack tests: from each of
their addresses they hold a number of connections and open a new one as soon as one is closed or
refused, at full speed. They run in a process of their own, so that the test's own clients are
not held up by them; run as a script, this file is that process.

    Attack(port, addresses, per_address, hello=b"", again=b"", hang_up=False, every=0.0)

hello is sent on each new connection, again each time something arrives on it; with hang_up the
attacker closes a connection as soon as something arrives. With every, each address opens one
connection that often instead (held until the server closes it)."""
import select
import socket
import struct
import subprocess
import sys
import time

import pytest

# Closed with a reset: neither side keeps the connection in TIME_WAIT, so the churn never runs
# out of ports.
_LINGER_RESET = struct.pack("ii", 1, 0)


class Attack:
    def __init__(self, port, addresses, per_address=1, hello=b"", again=b"", hang_up=False,
                 every=0.0):
        self.process = subprocess.Popen(
            [sys.executable, __file__, str(port), str(per_address), hello.hex(), again.hex(),
             str(int(hang_up)), str(every), *addresses],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        assert self.process.stdout.readline() == b"started\n"

    def stop(self):
        """Ends the attack; the number of connections it opened."""
        self.process.stdin.close()
        opened = int(self.process.stdout.readline())
        self.process.wait()
        return opened

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.stop()


@pytest.fixture
def attack():
    """Attacks started by a test, ended after it."""
    started = []

    def start(*args, **options):
        started.append(Attack(*args, **options))
        return started[-1]

    yield start
    for running in started:
        if running.process.poll() is None:
            running.stop()


def _connect(port, address, hello):
    sock = socket.socket()
    sock.setblocking(False)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, _LINGER_RESET)
    try:
        sock.bind((address, 0))
        sock.connect_ex(("127.0.0.1", port))
    except OSError:
        sock.close()
        return None
    return sock, hello


def _run(port, per_address, hello, again, hang_up, every, addresses):
    poller = select.poll()
    held = {}  # fd -> (socket, address, what is still to send)
    opened = 0
    next_at = {address: time.monotonic() for address in addresses}

    def open_one(address):
        nonlocal opened
        made = _connect(port, address, hello)
        if made:
            sock, rest = made
            held[sock.fileno()] = (sock, address, rest)
            poller.register(sock, select.POLLIN | select.POLLOUT)
            opened += 1

    if not every:
        for address in addresses:
            for _ in range(per_address):
                open_one(address)
    print("started", flush=True)
    stdin = sys.stdin.fileno()
    poller.register(stdin, select.POLLIN)
    while True:
        wait = 100
        if every:
            now = time.monotonic()
            for address in addresses:
                if now >= next_at[address]:
                    next_at[address] += every
                    open_one(address)
            wait = max(1, int((min(next_at.values()) - time.monotonic()) * 1000))
        for fd, events in poller.poll(wait):
            if fd == stdin:
                for sock, _, _ in held.values():
                    sock.close()
                print(opened, flush=True)
                return
            sock, address, rest = held[fd]
            closed = bool(events & (select.POLLERR | select.POLLHUP | select.POLLNVAL))
            try:
                if not closed and events & select.POLLOUT:
                    if rest:
                        rest = rest[sock.send(rest):]
                    held[fd] = (sock, address, rest)
                    if not rest:
                        poller.modify(sock, select.POLLIN)
                if not closed and events & select.POLLIN:
                    closed = not sock.recv(65536) or hang_up
                    if not closed and again:
                        sock.send(again)
            except OSError:
                closed = True
            if closed:
                poller.unregister(fd)
                del held[fd]
                sock.close()
                if not every:
                    open_one(address)


if __name__ == "__main__":
    _run(int(sys.argv[1]), int(sys.argv[2]), bytes.fromhex(sys.argv[3]), bytes.fromhex(sys.argv[4]),
         sys.argv[5] == "1", float(sys.argv[6]), sys.argv[7:])
