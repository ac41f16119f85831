"""The text ports against many connections: the caps per server, thousands of connections that
never log in, and a process out of descriptors. Throughout, 127.0.0.1:1883 keeps answering, the
daemon stays idle and its standard error small."""
import errno
import os
import resource
import select
import socket
import time

from conftest import wait_for
from deadline import scaled
from textclient import (LOCAL_PORT, SSH_BANNER, TELNET_BANNER, TELNET_PORT, UNKNOWN, TextClient,
                        login, store_telnet, telnet_client)

TICKS = os.sysconf("SC_CLK_TCK")
PENDING_LOGINS = 16
PENDING_LOGINS_PER_ADDRESS = 4
TELNET_CONNECTIONS = 64
LOCAL_CONNECTIONS = 64


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def cpu_share(pid, seconds=2.0):
    """The share of one core the process used over a while."""
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / seconds


def started_in_standby(board):
    """The daemon in network standby: what it spends then is the text servers' alone, not the
    audio chain's watch of a unit that is on."""
    daemon = board.start()
    with TextClient(LOCAL_PORT) as client:
        client.expect(SSH_BANNER)
        client.ask(b"StbyMode Net\r\n")
        client.ask(b"PWOFF\r\n")
    board.wait_log("devie poweroff end...", timeout=60)
    return daemon


def local_answers():
    """A new client of 127.0.0.1:1883 gets its banner and a reply within 1 s."""
    with TextClient(LOCAL_PORT, timeout=1.0) as client:
        client.expect(SSH_BANNER, timeout=1.0)
        return client.ask(b"\n", timeout=1.0) == UNKNOWN


def listening(port):
    """Whether a socket of the board listens on the TCP port (without connecting to it)."""
    with open("/proc/net/tcp") as table:
        rows = [line.split() for line in table.readlines()[1:]]
    return any(row[3] == "0A" and int(row[1].split(":")[1], 16) == port for row in rows)


def open_connections(port, count, check_every=None, sources=1):
    """count connects at once, each left open; waits until every one is made. They come from
    the first `sources` addresses 127.0.0.1, 127.0.0.2, ... in turn."""
    wait_for(lambda: listening(port), what=f"a listener on port {port}")
    sockets, pending = [], {}
    poller = select.poll()
    for i in range(count):
        s = socket.socket()
        s.bind((f"127.0.0.{1 + i % sources}", 0))
        s.setblocking(False)
        assert s.connect_ex(("127.0.0.1", port)) in (0, errno.EINPROGRESS)
        sockets.append(s)
        pending[s.fileno()] = s
        poller.register(s, select.POLLOUT)
        if check_every and i % check_every == 0:
            assert local_answers(), f"127.0.0.1:1883 silent after {i} connects"
    deadline = time.monotonic() + scaled(120)
    while pending:
        assert time.monotonic() < deadline, f"{len(pending)} connects never completed"
        for fd, _ in poller.poll(1000):
            s = pending.pop(fd)
            poller.unregister(fd)
            assert s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0
    return sockets


def still_open(sockets):
    """The sockets (non-blocking) that the server has not closed; what it sent is read."""
    kept = []
    for s in sockets:
        try:
            while s.recv(4096):
                pass
        except BlockingIOError:
            kept.append(s)
        except ConnectionResetError:
            pass
    return kept


def close_all(sockets):
    for s in sockets:
        s.close()


def test_five_thousand_connections_that_never_log_in(board):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 12000)), hard))
    daemon = started_in_standby(board)
    sockets = []
    try:
        sockets = open_connections(TELNET_PORT, 5000, check_every=500, sources=8)
        time.sleep(0.5)
        # The daemon idles with every pending login held: no loop spins on a full listener.
        assert cpu_share(daemon.pid) < 0.25
        assert local_answers()
        wait_for(lambda: len(still_open(sockets)) == PENDING_LOGINS, timeout=30,
                 what=f"{PENDING_LOGINS} pending logins held")
        assert len(board.output()) < 64 * 1024
        assert "connection refused" in board.log()
    finally:
        close_all(sockets)
        resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
    # Once they are gone the telnet port serves again.
    with telnet_client() as client:
        assert client.ask(b"\n") == UNKNOWN


def test_caps_of_both_ports(board):
    store_telnet(board, needLogin="off")
    for port, cap in ((TELNET_PORT, TELNET_CONNECTIONS), (LOCAL_PORT, LOCAL_CONNECTIONS)):
        sockets = open_connections(port, cap + 20)
        try:
            wait_for(lambda: len(still_open(sockets)) == cap, timeout=30,
                     what=f"{cap} connections held on port {port}")
        finally:
            close_all(sockets)
        # A place freed is a place for the next.
        with TextClient(port) as client:
            client.expect(TELNET_BANNER if port == TELNET_PORT else SSH_BANNER)
            assert client.ask(b"\n") == UNKNOWN


def admitted():
    """A logged-in telnet client, or None while the port has no place for one."""
    client = TextClient(TELNET_PORT)
    try:
        client.expect(TELNET_BANNER)
        assert login(client) == b"Login successful\r\n"
        return client
    except EOFError:
        client.close()
        return None


def test_a_logged_in_connection_frees_its_pending_place(board):
    board.start()
    waiting = open_connections(TELNET_PORT, PENDING_LOGINS, sources=4)
    try:
        wait_for(lambda: len(still_open(waiting)) == PENDING_LOGINS, timeout=30,
                 what="the pending logins held")
        refused = TextClient(TELNET_PORT)
        assert refused.closed()
        refused.close()
        waiting[0].close()
        # The freed place takes a login; once logged in it holds no pending place.
        with wait_for(admitted, what="a place freed") as first:
            with wait_for(admitted, what="a second place") as second:
                assert first.ask(b"\n") == UNKNOWN and second.ask(b"\n") == UNKNOWN
    finally:
        close_all(waiting)


def test_one_address_holds_few_pending_logins(board):
    board.start()
    crowd = open_connections(TELNET_PORT, 2 * PENDING_LOGINS_PER_ADDRESS)
    try:
        wait_for(lambda: len(still_open(crowd)) == PENDING_LOGINS_PER_ADDRESS, timeout=30,
                 what="the pending logins of one address held")
        # Another address still finds a place.
        with TextClient(TELNET_PORT, source="127.0.0.2") as other:
            other.expect(TELNET_BANNER)
            assert login(other) == b"Login successful\r\n"
    finally:
        close_all(crowd)
