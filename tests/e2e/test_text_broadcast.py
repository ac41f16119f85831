"""The broadcaster with three connections: the telnet port, 127.0.0.1:1883 and a third that
stands where the serial port's would (the textfixture program serves the two TCP ports)."""
import pytest

from textclient import TELNET_BANNER, TELNET_PORT, UNKNOWN, TextClient, TextFixture, local_client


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
