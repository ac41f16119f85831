"""The module link on the board under strain (dantefixture against the module simulator behind
"/dev/ttyS6"): a flood of the module's frames is printed within bounds, and a card reinserted
quickly many times keeps one link and no descriptor more."""
import re
import time

import dantemodule
from conftest import wait_for
from dantelink import MODEL, SPEED, host_acks
from test_dante_link import (LINK_TIMEOUT, MAC, card, link,  # noqa: F401 (card, link: fixtures)
                             plug)

# The link prints a burst of lines, then one more each interval of its time; the next line
# shown after some were held back is preceded by their count.
PRINT_BURST = 400
PRINT_INTERVAL = 0.05
HELD_BACK = re.compile(r"\[(\d+) lines of the module link not printed\]")


def test_a_flood_of_frames_is_printed_within_bounds(link, card):
    plug(link, card)
    before = len(link.printed())
    flood = 5000
    started = time.monotonic()
    # Each event is three lines: "Received event for DEVICE_IDENTIFY", an empty one and
    # "Identify message received!".
    card.command("flood", kind="identify", count=flood)

    def shown_and_held():
        lines = link.printed()[before:]
        held = [int(m.group(1)) for m in map(HELD_BACK.fullmatch, lines) if m]
        return len(lines) - len(held), sum(held)

    # Every line is printed or counted; the count comes with the next line shown (at the
    # latest the acknowledgement once the module falls silent).
    wait_for(lambda: sum(shown_and_held()) >= 3 * flood, LINK_TIMEOUT, what="every line")
    shown, held = shown_and_held()
    elapsed = time.monotonic() - started
    assert held > 0
    # A few lines of the start-up may still have been on their way.
    assert shown <= PRINT_BURST + elapsed * SPEED / PRINT_INTERVAL + 5
    assert link.link_threads() == 1


def test_reinserting_the_card_quickly_keeps_one_link_and_no_descriptor(link, card):
    plug(link, card)
    descriptors = link.descriptors()
    for _ in range(20):
        dantemodule.remove()
        assert link.request("plug 0") == "ok"
        dantemodule.insert(MAC)
        assert link.request("plug 1") == "ok"
        assert link.link_threads() == 1
    # The last link is a working one.
    wait_for(lambda: card.state()["friendly_name"] == f"{MODEL}-abcdef" and host_acks(card) >= 3,
             LINK_TIMEOUT, what="the last link's start-up")
    assert link.link_threads() == 1
    assert link.descriptors() == descriptors
