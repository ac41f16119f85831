"""The broadcaster with three connections: the telnet port, 127.0.0.1:1883 and a third that
stands where the serial port's would (the textfixture program serves the two TCP ports)."""
import socket
import threading

import pytest

from deadline import scaled
from textclient import (LOCAL_PORT, SSH_BANNER, TELNET_BANNER, TELNET_PORT, UNKNOWN, TextClient,
                        TextFixture, local_client)


@pytest.fixture
def fixture(board):
    f = TextFixture()
    yield f
    f.close()


@pytest.fixture
def peers(fixture):
    telnet = TextClient(TELNET_PORT)
    telnet.expect(TELNET_BANNER)
    local = local_client()
    yield telnet, local
    telnet.close()
    local.close()


def test_reply_and_broadcast_reaches_each_connection_once(fixture, peers):
    telnet, local = peers
    fixture.request("reply InputGain 1 -10")
    assert fixture.third_received() == b"InputGain 1 -10\r\n"
    for peer in peers:
        assert peer.line() == b"InputGain 1 -10\r\n"
        assert peer.silent()
    assert fixture.third_received() == b""


def test_broadcast_reaches_every_connection_sender_included(fixture, peers):
    fixture.request("broadcast InputClip true")
    for peer in peers:
        assert peer.line() == b"InputClip true\r\n"
        assert peer.silent()
    assert fixture.third_received() == b"InputClip true\r\n"


def test_a_reply_is_seen_by_the_asker_only(fixture, peers):
    telnet, local = peers
    assert telnet.ask(b"\n") == UNKNOWN
    assert local.silent()
    assert telnet.silent()
    assert fixture.third_received() == b""


def test_nothing_is_fanned_out_with_broadcast_off(fixture, peers):
    fixture.request("enable 0")
    fixture.request("reply Telnet 1")
    fixture.request("broadcast Reboot")
    assert fixture.third_received() == b"Telnet 1\r\n"
    for peer in peers:
        assert peer.silent()
    fixture.request("enable 1")
    fixture.request("broadcast Mreset")
    for peer in peers:
        assert peer.line() == b"Mreset\r\n"


def test_a_closed_peer_does_not_disturb_later_broadcasts(fixture, peers, board):
    telnet, local = peers
    local.close()
    board.wait_log(r"fd: \d+ exit epoll")
    # Connections come and go: a new one may take the closed one's descriptor number.
    with local_client() as newcomer:
        fixture.request("reply OutputMute 1 1")
        assert telnet.line() == b"OutputMute 1 1\r\n"
        assert newcomer.line() == b"OutputMute 1 1\r\n"
        assert newcomer.silent() and telnet.silent()
    assert fixture.third_received() == b"OutputMute 1 1\r\n"


def test_a_reader_that_stops_reading_is_closed_and_others_get_every_line(fixture, board):
    local_client().close()  # the fixture's local port is up
    # A small receive buffer keeps the kernel from taking the queue's place.
    stalled = socket.socket()
    stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    stalled.connect(("127.0.0.1", LOCAL_PORT))
    stalled.settimeout(scaled(10))
    assert stalled.recv(len(SSH_BANNER)) == SSH_BANNER
    reader = local_client()
    received = bytearray()

    def read_everything():
        while len(received) < len(expected):
            received.extend(reader.read(1, timeout=60) + reader.quiet(0.01))

    line = "InputGain 1 -10 " + "x" * 80
    expected = b"".join(b"%s %d\r\n" % (line.encode(), i) for i in range(10000))
    thread = threading.Thread(target=read_everything)
    thread.start()
    # The fan-out never waits for the stalled reader: the request returns while it reads nothing.
    fixture.request(f"flood 10000 {line}", timeout=60)
    thread.join(timeout=scaled(60))
    assert not thread.is_alive()
    # Whole lines, in order, none lost or cut, and nothing after them.
    assert bytes(received) == expected
    assert reader.silent()
    board.wait_log(r"reader too slow: over 262144 bytes waiting, closed")
    # The stalled reader finds the lines in order up to where it was cut off, then the end; the
    # cut may fall inside a line, wherever the kernel stopped taking bytes.
    stalled.settimeout(scaled(10))
    got = bytearray()
    while chunk := stalled.recv(65536):
        got.extend(chunk)
    assert 0 < len(got) < len(expected)
    assert bytes(got) == expected[:len(got)]
    stalled.close()
    reader.close()
