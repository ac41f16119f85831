"""The Dante module's link on ampcontrold when the module misbehaves: each fault of its UART
frames and what the daemon does about it."""
import pytest

from conftest import wait_for
from dantelink import (DEVICE_IDENTITY, MODEL, NETWORK_BASIC, RX_CHAN_CONFIG_STATE, host_acks,
                       opcodes)
from test_dante_link import LINK_TIMEOUT, card, link  # noqa: F401 (card, link: fixtures)


def given_up_then_next_goes_on(link, card):
    # NETWORK_BASIC gets no acknowledgement and no answer: given up after two periods, the
    # status query goes out; without a MAC address the friendly name waits.
    wait_for(lambda: opcodes(card)[:2] == [(NETWORK_BASIC, 1), (RX_CHAN_CONFIG_STATE, 4)],
             LINK_TIMEOUT, what="the status query after the silence")
    wait_for(lambda: "Failed to get dante card mac address" in link.printed(), LINK_TIMEOUT,
             what="the friendly name waiting")
    assert host_acks(card) == 0


def answered_without_acknowledgements(link, card):
    # Each request waits out its two periods, but the answers still arrive and count.
    wait_for(lambda: card.state()["friendly_name"] == f"{MODEL}-abcdef", LINK_TIMEOUT,
             what="the friendly name")
    assert opcodes(card) == [(NETWORK_BASIC, 1), (RX_CHAN_CONFIG_STATE, 4), (DEVICE_IDENTITY, 0)]


def survives(noise):
    """After noise on the line, a status event of the module still arrives whole."""
    def check(link, card):
        wait_for(lambda: host_acks(card) == 3, LINK_TIMEOUT, what="the start-up")
        noise(card)
        card.command("route", channel=1, to=["Ch1", "Desk"])
        card.command("event", kind="rxchan")
        wait_for(lambda: link.request("status 1") == '"Ch1@Desk"', LINK_TIMEOUT,
                 what="the event after the noise")
        # The noise did reach the host, which dropped it (printouts come apart from answers).
        wait_for(lambda: any("discarding packet" in line for line in link.printed()),
                 LINK_TIMEOUT, what="the noise dropped")
    return check


def garbage(card):
    card.command("garbage", count=200)
    card.command("garbage", hex="00" + "41" * 30 + "00ffff00")


def cut_frame(card):
    card.command("set", cut_next=True)
    card.command("event", kind="identify")


def error_status(link, card):
    wait_for(lambda: host_acks(card) == 3, LINK_TIMEOUT, what="the start-up")
    card.command("error", opcode=RX_CHAN_CONFIG_STATE, status=5)
    assert link.request("connect 1 Ch1 Desk") == "1"
    wait_for(lambda: any(
        "ERROR DDP message received with status ERROR_INVALID_DATA for opcode "
        "ROUTING_RX_CHAN_CONFIG_STATE - discarding packet" in line for line in link.printed()),
        LINK_TIMEOUT, what="the error line")
    # The module subscribed, but the dropped answer leaves the status as it was; the link goes
    # on with the next request.
    assert link.request("status 1") == '""'
    assert link.request("connect 2 Ch2 Desk") == "1"
    wait_for(lambda: link.request("status 2") == '"Ch2@Desk"', LINK_TIMEOUT,
             what="the next request's answer")
    assert link.request("status 1") == '"Ch1@Desk"'


FAULTS = [
    ("silent", {"silent": True}, given_up_then_next_goes_on),
    ("acknowledgements dropped", {"drop_acks": True}, answered_without_acknowledgements),
    ("garbage between frames", {}, survives(garbage)),
    ("cut frame", {}, survives(cut_frame)),
    ("error status", {}, error_status),
]


@pytest.mark.parametrize("modes, check", [(m, c) for _, m, c in FAULTS],
                         ids=[name for name, _, _ in FAULTS])
def test_faults_of_the_module(link, card, modes, check):
    if modes:
        card.set(**modes)
    assert link.request("plug 1") == "ok"
    check(link, card)
    assert link.link_threads() == 1
