"""What the board's own events send on every wire, byte for byte and in order, the unit on: the
VolC accessory plugged in, each step of its knob and its removal; the output-mode switch and
the Dante card's detector, with the unit on and off; and last a reboot and a factory reset from
a page (the board's reboot command only notes its call, and the daemon goes on). The ducking
pass's input group, pushed once a second, and the temperature are left out of the pages'
transcripts. The golden transcripts are fixtures/wire/board_events.txt (wiretranscript.py tells
how they are read and rewritten)."""
import pytest

from wiretranscript import (POWERED_OFF, POWERED_ON, Golden, attached, event, run_table,
                            typed)

# Logged after each step of the knob has been announced and pushed.
VOLUME_SET = "change amp output volume to"
KNOB = 5
# Raw codes of the knob: 4095 (3299 mV) step 0, 0 mV beyond the last step.
KNOB_LOW, KNOB_FAR_END = 4095, 0
DANTE = 102
# The push of the system group that a board's event sends last.
SYSTEM_PUSHED = ("system_settings", 1)


@pytest.fixture
def wire(board, monkeypatch):
    with attached(board, monkeypatch, running_unit=True) as endpoints:
        yield endpoints


def chips_call(verb, **arguments):
    return lambda wire: wire.chips.call(verb, **arguments)


def key(code, value):
    return lambda wire: wire.chips.key(code, value)


def plug_volc(wire):
    wire.chips.call("adc", channel=KNOB, raw=KNOB_LOW)
    wire.chips.call("volc", plugged=True)


def page_request(group):
    """A page's request of a group without members (a reboot, a factory reset)."""
    return lambda wire: wire.put(group, {})


POWER_ON = [typed("power-on", "PWON", awaits=POWERED_ON)]

VOLC = [
    event("volc-plugged", "VolC plugged in, its knob at step 0", plug_volc,
          pushes=SYSTEM_PUSHED),
    # The knob's average climbs 50, 75, 88, 94, 97, 99, 100: each step is announced and pushed.
    event("volc-knob-turned", "the knob turned to its far end",
          chips_call("adc", channel=KNOB, raw=KNOB_FAR_END), awaits=(VOLUME_SET, 7)),
    event("volc-unplugged", "VolC unplugged", chips_call("volc", plugged=False),
          awaits=(VOLUME_SET, 1)),
]

MODES = [
    event("mode-switch-on", "the output-mode switch turned to 4 ohms, the unit on",
          chips_call("modeswitch", position="4 Ohm"), pushes=SYSTEM_PUSHED),
    event("mode-switch-back-on", "the output-mode switch turned to 8 ohms, the unit on",
          chips_call("modeswitch", position="8 Ohm"), pushes=SYSTEM_PUSHED),
    event("dante-card-detected", "the Dante card's detector reports a card", key(DANTE, 0),
          pushes=SYSTEM_PUSHED),
    event("dante-card-gone", "the Dante card's detector reports none", key(DANTE, 1),
          pushes=SYSTEM_PUSHED),
    typed("power-off-for-the-switch", "PWOFF", awaits=POWERED_OFF),
    event("mode-switch-off", "the output-mode switch turned to 100 V, the unit off",
          chips_call("modeswitch", position="100V"), pushes=SYSTEM_PUSHED),
    event("dante-card-detected-off", "the Dante card's detector reports a card, the unit off",
          key(DANTE, 0), pushes=SYSTEM_PUSHED),
    event("dante-card-gone-off", "the Dante card's detector reports none, the unit off",
          key(DANTE, 1), pushes=SYSTEM_PUSHED),
    typed("power-on-for-the-reboot", "PWON", awaits=POWERED_ON),
]

# The page's answer comes once the unit is off and the board's reboot command has run.
RESTARTS = [
    event("reboot-from-page", "page1 puts reboot", page_request("reboot")),
    event("factory-reset-from-page", "page1 puts factory_reset", page_request("factory_reset")),
]


def test_the_boards_events_announce_as_today(board, wire):
    golden = Golden("board_events", __doc__)
    run_table(board, wire, golden, POWER_ON + VOLC + MODES + RESTARTS)
    assert [call for call in board.calls() if call == ["reboot"]] == [["reboot"]] * 2
