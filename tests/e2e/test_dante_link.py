"""The module link on the board: the Dante module handle (dantefixture, where the card's detect
key does what the hub does on it) against the module simulator behind "/dev/ttyS6"
(test_dante_link_bounds: a flood of frames, the card reinserted quickly)."""
import time

import pytest

import dantemodule
from conftest import wait_for
from dantelink import (DEVICE_IDENTITY, MODEL, NETWORK_BASIC, POWER_GPIO, RESET_GPIO,
                       RX_CHAN_CONFIG_STATE, RX_SUBSCRIBE_SET, SPEED, DanteFixture, LineWatch,
                       drain_key_events, host_acks, line_value)

MAC = "02:00:00:ab:cd:ef"
# Several silence periods of the sped-up link (wait_for scales it for a loaded machine).
LINK_TIMEOUT = 20


@pytest.fixture
def link(board):
    fixture = DanteFixture()
    # Answers once the hub's start-up is done.
    assert fixture.request("status 1") == '""'
    yield fixture
    fixture.close()


@pytest.fixture
def card(board):
    dantemodule.remove()
    dantemodule.insert(MAC)
    yield dantemodule.DanteModule()
    dantemodule.remove()
    drain_key_events()


def plug(link, card_module=None):
    """The card is in: the hub powers the module and starts the link, which then names the
    module; returns once the module knows its friendly name."""
    assert link.request("plug 1") == "ok"
    if card_module is not None:
        wait_for(lambda: card_module.state()["friendly_name"].startswith(MODEL),
                 LINK_TIMEOUT, what="the friendly name")
        # The identity event is the last packet of the start-up: its acknowledgement ends it.
        wait_for(lambda: host_acks(card_module) == 3, LINK_TIMEOUT, what="three acknowledgements")


def test_insert_powers_and_names_the_module_and_removal_ends_the_link(link, card):
    watch = LineWatch()
    started = time.monotonic()
    assert link.request("plug 1") == "ok"
    # A settle wait, then the reset held for 100 ms (nominal) after the power came on.
    assert time.monotonic() - started >= 0.2 / SPEED
    assert watch.writes() == [RESET_GPIO, POWER_GPIO, RESET_GPIO]
    assert (line_value(POWER_GPIO), line_value(RESET_GPIO)) == ("1", "1")

    wait_for(lambda: len(card.requests()) == 3, LINK_TIMEOUT, what="three requests")
    requests = card.requests()
    assert [(r["opcode"], r["request_id"]) for r in requests] == [
        (NETWORK_BASIC, 1), (RX_CHAN_CONFIG_STATE, 4), (DEVICE_IDENTITY, 0)]
    assert requests[1]["ranges"] == [[1, 2]]
    assert requests[2]["name"] == f"{MODEL}-abcdef"
    # Every packet of the module (two responses and the identity event) is acknowledged.
    wait_for(lambda: host_acks(card) == 3, LINK_TIMEOUT, what="three acknowledgements")
    assert link.link_threads() == 1
    # Powering on again pulses the reset; the link goes on, alone.
    assert link.request("plug 1") == "ok"
    assert watch.writes() == [RESET_GPIO, POWER_GPIO, RESET_GPIO]
    assert link.link_threads() == 1

    assert link.request("connect 1 Ch1 Desk") == "1"
    wait_for(lambda: link.request("status 1") == '"Ch1@Desk"', LINK_TIMEOUT,
             what="the subscription's status")

    dantemodule.remove()
    assert link.request("plug 0") == "ok"
    assert watch.writes() == [RESET_GPIO, POWER_GPIO]
    assert (line_value(POWER_GPIO), line_value(RESET_GPIO)) == ("0", "0")
    assert link.link_threads() == 0
    # What the module reported outlives the link.
    assert link.request("status 1") == '"Ch1@Desk"'
    watch.close()


def test_subscriptions_go_out_in_order_and_set_the_status(link, card):
    plug(link, card)
    card.command("clear")
    # Asked for in one go: each is carried out, in the order asked, then one status query.
    assert link.request("connect 2 Ch2 Desk") == "1"
    assert link.request("connect 1 LINE UltimoX") == "1"
    assert link.request("disconnect 2") == "0"
    wait_for(lambda: len(card.requests()) == 4, LINK_TIMEOUT, what="four requests")
    requests = card.requests()
    assert [(r["opcode"], r["request_id"]) for r in requests] == [
        (RX_SUBSCRIBE_SET, 3), (RX_SUBSCRIBE_SET, 3), (RX_SUBSCRIBE_SET, 3),
        (RX_CHAN_CONFIG_STATE, 4)]
    assert [r["subscriptions"] for r in requests[:3]] == [
        [[2, "Ch2", "Desk"]], [[1, "LINE", "UltimoX"]], [[2, None, None]]]
    wait_for(lambda: link.request("status 1") == '"LINE@UltimoX"', LINK_TIMEOUT,
             what="channel 1's status")
    assert link.request("status 2") == '""'
    assert card.state()["subscriptions"] == {"1": ["LINE", "UltimoX"], "2": None}


def test_a_status_event_of_the_module_updates_the_status(link, card):
    plug(link, card)
    card.command("route", channel=2, to=["Ch2", "Desk"])
    card.command("event", kind="rxchan")
    wait_for(lambda: link.request("status 2") == '"Ch2@Desk"', LINK_TIMEOUT,
             what="channel 2's status")
    wait_for(lambda: host_acks(card) == 4, LINK_TIMEOUT, what="the event's acknowledgement")
