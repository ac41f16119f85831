"""The Dante commands on ampcontrold, typed on the local port with a second connection
listening, against the module simulator behind "/dev/ttyS6": a power-on with the card in starts
the module link, and ConnectDANTE, ConnectStatus, Disconnect and DanteInserted reach the module
and report what it answers."""
import pytest

import dantemodule
from conftest import wait_for
from dantelink import (MODEL, RX_CHAN_CONFIG_STATE, RX_SUBSCRIBE_SET, SPEED, drain_key_events,
                       host_acks)
from textclient import local_client

MAC = "02:00:00:12:34:56"
LINK_TIMEOUT = 20


@pytest.fixture
def linked(board, monkeypatch):
    """ampcontrold with the card in, powered on, its link through the start-up exchange: the
    asking connection, the listening one and the module."""
    dantemodule.remove()
    dantemodule.insert(MAC)
    module = dantemodule.DanteModule()
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    board.start()
    try:
        with local_client() as asker, local_client() as other:
            assert asker.ask(b"PWON\r\n") == b"Pwr on\r\n"
            assert other.line() == b"Pwr on\r\n"
            wait_for(lambda: module.state()["friendly_name"] == f"{MODEL}-123456"
                     and host_acks(module) == 3, LINK_TIMEOUT, what="the link's start-up")
            module.command("clear")
            yield asker, other, module
    finally:
        board.stop()
        dantemodule.remove()
        drain_key_events()


def status(asker, channel, text):
    """Whether ConnectStatus answers the text for the channel."""
    return asker.ask(b"ConnectStatus %d\r\n" % channel) == b'DanteConnect %d "%s"\r\n' % (
        channel, text)


def subscriptions(module):
    return [r["subscriptions"] for r in module.requests() if r["opcode"] == RX_SUBSCRIBE_SET]


def test_subscriptions_typed_on_a_connection_reach_the_module(linked):
    asker, other, module = linked
    assert asker.ask(b"DanteInserted sta\r\n") == b"DanteInserted 1\r\n"
    assert status(asker, 1, b"")

    assert asker.ask(b'ConnectDANTE 1 "Ch1@Desk"\r\n') == b'DanteConnect 1 "Ch1@Desk"\r\n'
    assert other.line() == b'DanteConnect 1 "Ch1@Desk"\r\n'
    wait_for(lambda: status(asker, 1, b"Ch1@Desk"), LINK_TIMEOUT, what="channel 1 subscribed")
    assert subscriptions(module) == [[[1, "Ch1", "Desk"]]]

    # Two typed at once: both carried out, in order, then one status query.
    module.command("clear")
    asker.send(b"ConnectDANTE 2 Ch2@Desk\r\nConnectDANTE 1 Ch1@UltimoX\r\n")
    assert asker.line() == b'DanteConnect 2 "Ch2@Desk"\r\n'
    assert asker.line() == b'DanteConnect 1 "Ch1@UltimoX"\r\n'
    wait_for(lambda: status(asker, 1, b"Ch1@UltimoX"), LINK_TIMEOUT, what="the second request")
    assert status(asker, 2, b"Ch2@Desk")
    assert subscriptions(module) == [[[2, "Ch2", "Desk"]], [[1, "Ch1", "UltimoX"]]]
    assert [r["opcode"] for r in module.requests()] == [RX_SUBSCRIBE_SET] * 2 + [
        RX_CHAN_CONFIG_STATE]

    module.command("clear")
    assert asker.ask(b"Disconnect 2\r\n") == b"DanteDisconnect 2\r\n"
    wait_for(lambda: status(asker, 2, b""), LINK_TIMEOUT, what="channel 2 unsubscribed")
    assert subscriptions(module) == [[[2, None, None]]]
    assert module.state()["subscriptions"] == {"1": ["Ch1", "UltimoX"], "2": None}


def test_the_last_subscription_outlives_the_card(board, linked):
    asker, other, module = linked
    assert asker.ask(b"ConnectDANTE 2 Ch2@Desk\r\n") == b'DanteConnect 2 "Ch2@Desk"\r\n'
    wait_for(lambda: status(asker, 2, b"Ch2@Desk"), LINK_TIMEOUT, what="channel 2 subscribed")
    offs = board.log().count("power off dante")
    dantemodule.remove()
    wait_for(lambda: board.log_now().count("power off dante") > offs, what="the module powered off")
    assert asker.ask(b"DanteInserted sta\r\n") == b"DanteInserted 0\r\n"
    assert status(asker, 2, b"Ch2@Desk")
    assert status(asker, 1, b"")


def test_requests_beyond_the_queue_are_answered_busy(linked):
    asker, other, module = linked
    # Nothing is acknowledged or answered: what is queued stays queued meanwhile.
    module.set(silent=True)
    asker.send(b"".join(b"ConnectDANTE 1 Ch%d@Desk\r\n" % n for n in range(12)))
    answers = [asker.line() for _ in range(12)]
    taken = [a for a in answers if a.startswith(b'DanteConnect 1 "Ch')]
    busy = [a for a in answers if a == b"DanteConnect 1 busy\r\n"]
    # Eight wait; the link sends at most one meanwhile (its answer never comes).
    assert len(taken) >= 8 and busy and len(taken) + len(busy) == 12
    # The others hear of what was taken only.
    assert [other.line() for _ in taken] == taken
    assert other.silent()
