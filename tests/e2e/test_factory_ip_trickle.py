"""The network factory test (started by a test; the daemon never starts it) keeps a connection
only while it sends whole requests: bytes that trickle in, a few at a time, do not keep its
place, so connections that never complete a request cannot hold every place for good."""
import select
import socket
import time

from deadline import scaled
from test_factory_ip import IDLE_TIMEOUT, PORT, SPEED, Station, server  # noqa: F401 (a fixture)

TRICKLES = [
    # (what, sent again and again)
    ("one byte", b"x"),
    ("two bytes of a code", b"\xff\x55"),
    ("the start of a JSON object", b'{"vol": '),
    ("five bytes", b"abcde"),
]
# Each trickle comes this often (in the server's time), well within the limit.
EVERY = IDLE_TIMEOUT / 20


def closed(sock):
    """Whether the server has closed the connection (what it answered before is read away)."""
    try:
        return not sock.recv(4096)
    except OSError:
        return True


def trickle(sock, data):
    """Sends the bytes; False once the server has closed the connection."""
    try:
        sock.send(data)
        return True
    except OSError:
        return False


def test_trickling_bytes_do_not_keep_a_connection(board, server):
    trickling = {socket.create_connection(("127.0.0.1", PORT)): data for _, data in TRICKLES}
    talking = Station()
    started = time.monotonic()
    # Only the server's waiting counts towards a connection's idle time, not the time it spends
    # on what comes in, which a busy machine stretches: a generous bound.
    deadline = started + scaled(IDLE_TIMEOUT / SPEED * 2 + 10)
    round_at = started
    while trickling:
        assert time.monotonic() < deadline, f"{len(trickling)} trickling connections still open"
        ended = []
        if time.monotonic() >= round_at:
            # One that sends a whole request each round stays.
            talking.silent()
            ended = [sock for sock, data in trickling.items() if not trickle(sock, data)]
            round_at += EVERY / SPEED
        # The server's answers to the trickles are read away until the next round: they must not
        # hurry the rounds.
        wait = max(0.0, round_at - time.monotonic())
        ended += [sock for sock in select.select(list(trickling), [], [], wait)[0]
                  if sock not in ended and closed(sock)]
        for sock in ended:
            del trickling[sock]
            sock.close()
    # Not before its time.
    assert time.monotonic() - started > IDLE_TIMEOUT / SPEED * 0.9
    talking.silent().close()
