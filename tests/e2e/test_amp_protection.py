"""Amplifier protection on the power manager with the daemon's threads running (powerprobe,
clock sped up): a DC error, the protect input (its key event or its gpio-keys value) and
over-temperature disable the amplifier, show the protection on the front panel (the level bar's
last two segments alone) and tell the web page; the amplifier comes back when the cause clears,
except after a protect-input trip, which holds until the next power-off. A temperature sensor
that gives no reading (shorted, open or not fitted) leaves the temperature to the other one."""
import pytest

from ampboard import AmpBoard
from conftest import wait_for
from powerboard import PowerProbe, fast_clock

ENABLE_LINE = "/sys/class/gpio/gpio267/value"
# Raw codes of the temperature sensors (channels 1 and 3): 900 mV is 90 degrees, 1047 mV 83,
# 1999 mV 44; a shorted sensor reads 0, an open one the top code.
HOT, WARM, COOL, SHORTED, OPEN = 1117, 1300, 2482, 0, 4095
DC_ERROR, PROTECT_INPUT, OVER_TEMPERATURE = 1, 2, 4


def enable_line():
    with open(ENABLE_LINE, encoding="ascii") as f:
        return f.read().strip()


def wait_enable_line(level):
    """The level, once the file is not being rewritten."""
    wait_for(lambda: enable_line() == level, what=f"the amplifier enable line at {level}")


def sensors(chips, raw, second=None):
    for channel, code in ((1, raw), (3, raw if second is None else second)):
        chips.call("adc", channel=channel, raw=code)


@pytest.fixture
def unit(board, monkeypatch):
    fast_clock(monkeypatch)
    with PowerProbe() as probe, AmpBoard() as chips:
        assert probe.ask("loops") == "ok"
        assert probe.ask("on") == "ok"
        wait_enable_line("1")
        probe.ask("web")
        yield probe, chips


def protection_shown(chips, shown):
    """The level bar overridden: its last two segments lit, the others dark."""
    def bar_is():
        bar = chips.panel()["bar"]
        overridden = bar[8] > 0 and bar[9] > 0 and not any(bar[:8])
        # Unprotected, the bar shows the stored volume, step 50: its last segments dark.
        return overridden if shown else bar[8] == 0 and bar[9] == 0
    wait_for(bar_is, what=f"the protection {'shown' if shown else 'gone'} on the level bar")


def protection(probe, flags, protected):
    wanted = f"flags={flags} protected={protected} "
    wait_for(lambda: probe.ask("protection").startswith(wanted), what=wanted)


def web_notices(probe, *wanted):
    seen = []

    def arrived():
        seen.extend(probe.ask("web").split(" | "))
        return all(text in seen for text in wanted)
    wait_for(arrived, what=f"{wanted} on the web page")


CAUSES = {
    "dc error": (lambda c: c.call("dcerror", on=True), lambda c: c.call("dcerror", on=False),
                 DC_ERROR, "AMP DC Error!!!"),
    "over-temperature": (lambda c: sensors(c, HOT), lambda c: sensors(c, COOL), OVER_TEMPERATURE,
                         "Current temperature is 90℃, amp is disable!"),
}


@pytest.mark.parametrize("cause", CAUSES)
def test_a_cause_disables_the_amplifier_until_it_clears(board, unit, cause):
    probe, chips = unit
    raise_it, clear_it, flag, notice = CAUSES[cause]
    raise_it(chips)
    protection(probe, flag, 1)
    wait_enable_line("0")
    web_notices(probe, notice, "AMP Protected!!!")
    protection_shown(chips, True)
    assert "amp is protected, disable amp" in board.log()

    clear_it(chips)
    protection(probe, 0, 0)
    wait_enable_line("1")
    protection_shown(chips, False)
    assert "recover amp" in board.log()


@pytest.mark.parametrize("only", ["event", "value"])
def test_a_protect_input_trip_holds_until_the_power_off(board, unit, only):
    probe, chips = unit
    chips.call("protect", on=True, only=only)
    wait_for(lambda: probe.ask("protection") == f"flags={PROTECT_INPUT} protected=1 latch=1",
             what="the protect-input trip")
    wait_enable_line("0")
    web_notices(probe, "AMP Protected!!!")
    protection_shown(chips, True)

    chips.call("protect", on=False, only=only)
    sensors(chips, HOT)
    protection(probe, PROTECT_INPUT | OVER_TEMPERATURE, 1)
    sensors(chips, COOL)
    protection(probe, PROTECT_INPUT, 1)
    wait_enable_line("0")
    protection_shown(chips, True)

    assert probe.ask("off") == "ok"
    assert probe.ask("protection") == "flags=0 protected=0 latch=0"
    assert probe.ask("on") == "ok"
    wait_enable_line("1")
    assert probe.ask("protection") == "flags=0 protected=0 latch=0"


def test_the_factory_clear_power_cycles_a_tripped_unit(board, unit):
    probe, chips = unit
    chips.call("protect", on=True, only="event")
    protection(probe, PROTECT_INPUT, 1)
    chips.call("protect", on=False, only="event")
    log = board.log()
    offs, ons = log.count("devie poweroff end..."), log.count("device poweron end...")
    assert probe.ask("clearprotect") == "ok"
    assert probe.ask("protection") == "flags=0 protected=0 latch=0"
    wait_for(lambda: board.log_now().count("device poweron end...") == ons + 1, what="the power-on")
    assert board.log().count("devie poweroff end...") == offs + 1
    wait_enable_line("1")
