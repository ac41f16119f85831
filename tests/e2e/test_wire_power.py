"""What power requests and the standby switches send on every wire, byte for byte and in order:
a power request from a page and typed, the standby switches and modes that post one (and find
the unit on), and the trigger that holds the unit in standby, so that a page's power request
announces nothing. The unit is on for most of it: the ducking pass's input group, pushed once a
second, and the temperature are left out of the pages' transcripts. The golden transcripts are
fixtures/wire/power.txt (wiretranscript.py tells how they are read and rewritten)."""
import pytest

from wiretranscript import (POWERED_OFF, POWERED_ON, Golden, attached, event, put, run_table,
                            typed)

TRIGGER = 109


@pytest.fixture
def wire(board, monkeypatch):
    with attached(board, monkeypatch, running_unit=True) as endpoints:
        yield endpoints


def key(code, value):
    return lambda wire: wire.chips.key(code, value)


POWER = [
    # The answer is the number alone; the pushes come with the power-on.
    put("power-on-from-page", "system_settings", {"system_standby": "disabled"},
        awaits=POWERED_ON),
    # Network standby switched off posts a power-on, which finds the unit on; low-power standby
    # switched on starts its countdown anew.
    put("network-standby-off", "system_settings", {"network_standby": "disabled"}),
    put("network-standby-on", "system_settings", {"network_standby": "enabled"}),
    put("low-power-standby-on", "system_settings", {"low_power_standby": "enabled"}),
    put("low-power-standby-off", "system_settings", {"low_power_standby": "disabled"}),
    typed("typed-network-standby-off", "NoSignalSet Network OFF"),
    typed("typed-network-standby-on", "NoSignalSet Network ON"),
    typed("typed-low-power-standby-on", "NoSignalSet Lowpower ON"),
    typed("typed-low-power-standby-off", "NoSignalSet Lowpower OFF"),
    typed("standby-mode-eco", "StbyMode Eco"),
    typed("standby-mode-off", "StbyMode Off"),
    typed("standby-mode-net", "StbyMode Net"),
    put("power-off-from-page", "system_settings", {"system_standby": "enabled"},
        awaits=POWERED_OFF),
    # The answer waits for the power-on.
    typed("typed-power-on", "PWON", awaits=POWERED_ON),
    typed("typed-power-off", "PWOFF", awaits=POWERED_OFF),
    typed("typed-power-on-again", "PWON", awaits=POWERED_ON),
]

# The trigger (operation network standby) holds the unit in standby while its input is
# asserted: a page's power request then announces nothing.
TRIGGER_HOLDS = [
    put("trigger-network-standby", "system_settings",
        {"trigger": "on", "trigger_operation": "network_standby"}),
    event("trigger-asserted", "the trigger input asserted", key(TRIGGER, 0), awaits=POWERED_OFF),
    put("power-on-held-by-trigger", "system_settings", {"system_standby": "disabled"}),
    event("trigger-released", "the trigger input released", key(TRIGGER, 1), awaits=POWERED_ON),
    put("trigger-off", "system_settings", {"trigger": "off", "trigger_operation": "mute"}),
    # The trigger's standby operation switched network standby off, and the standby mode too.
    typed("standby-mode-net-again", "StbyMode Net"),
]


def test_power_requests_and_standby_switches_announce_as_today(board, wire):
    golden = Golden("power", __doc__)
    run_table(board, wire, golden, POWER + TRIGGER_HOLDS)
