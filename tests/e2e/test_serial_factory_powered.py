"""The factory-test commands that need the unit on, as the production line's test station sends
them on the far end of the board's "/dev/ttyS1", on a unit that stays off at start: the
power-on, the aging mode's tones, the volume's level bar, the front panel's tests, the signal
and temperature reads and the clearing of an amplifier protection."""
import pytest

from conftest import wait_for
from powerboard import start_held_off
from settingsstore import rows
from test_serial_factory import (POWER_OFF_END, ask, enable_line, open_station, reply,
                                 system_row)

# Each tone channel's generator word and its switch's two words (through, tone).
TONES = ((28, 566), (38, 3510))
ONE = 1 << 24
Z100_TONE = 0x001ACE76
INPUT1_LEVEL = 86
POWER_ON_END = "device poweron end..."
MODE_REPORT = reply(b"OK,velmor-swmode=8o")


@pytest.fixture
def station_held_off(board, monkeypatch):
    """The station on a unit that stays off at start (powerboard.start_held_off)."""
    yield from open_station(board, monkeypatch, start_held_off)


def test_powered_unit(board, station_held_off):
    station = station_held_off
    peer, chips = station
    ask(station, b"at+ftm+pwron=1", b"OK", then_silent=False)
    board.wait_log(POWER_ON_END, timeout=60)
    assert system_row()["trigger"] == "off"
    # A power-on reports the output-mode switch to the test station, once.
    assert peer.read(len(MODE_REPORT), timeout=30) == MODE_REPORT
    assert peer.silent()

    ask(station, b"at+ftm+agingmode=1", b"OK")
    for generator, switch in TONES:
        assert [chips.dsp_param(a) for a in (generator, switch, switch + 1)] == [Z100_TONE, 0, ONE]
    standby = rows("standby_settings")[0]
    assert (standby["network_standby"], standby["low_power_standby"]) == ("disabled", "disabled")
    assert chips.panel()["bar"] == [255] * 10
    ask(station, b"at+ftm+agingmode=0", b"OK")
    for generator, switch in TONES:
        assert [chips.dsp_param(a) for a in (generator, switch, switch + 1)] == [0, ONE, 0]

    # The level bar shows the volume step: a segment for each 10.
    ask(station, b"at+ftm+volume=42", b"OK")
    wait_for(lambda: chips.panel()["bar"][:4] == [255] * 4 and not any(chips.panel()["bar"][5:]),
             what="the level bar at 42")

    # The front panel's tests draw their whole pattern before they answer.
    for request in (b"1", b"2", b"3"):
        mark = chips.mark()
        ask(station, b"at+ftm+led=" + request, b"OK")
        assert len(chips.panel_updates(mark)) > 3
    ask(station, b"at+ftm+led=0", b"OK")
    panel = chips.panel()
    assert not any(led["brightness"] for led in panel["inputs"])
    assert not any(panel["bar"])

    # Signal on input 1: five rounds in a row find it.
    chips.set_dsp_param(INPUT1_LEVEL, 1 << 24)
    ask(station, b"at+ftm+multi_aux_in=1,?", b"OK")
    ask(station, b"at+ftm+multi_aux_in=2,?", b"ERROR")

    # Both sensors at 1999 mV: 44 degrees, as the hub reports them.
    for channel in (1, 3):
        chips.call("adc", channel=channel, raw=2482)
    ask(station, b"at+ftm+temperature=0,?", b"OK,temper_val=0,44")

    # A protect-input trip holds until the factory clear, which power-cycles the unit.
    chips.call("protect", on=True, only="event")
    wait_for(lambda: enable_line() == "0", what="the amplifier disabled")
    chips.call("protect", on=False, only="event")
    ons = board.log().count(POWER_ON_END)
    ask(station, b"at+ftm+clearampprotect=1", b"OK", then_silent=False)
    assert "AMP Protected Cleared" in board.log()
    wait_for(lambda: board.log_now().count(POWER_ON_END) == ons + 1, timeout=60, what="the power-on")
    wait_for(lambda: enable_line() == "1", what="the amplifier enabled")
    assert peer.read(len(MODE_REPORT), timeout=30) == MODE_REPORT
    assert peer.silent()
    ask(station, b"at+ftm+clearampprotect=0", b"ERROR")

    ask(station, b"at+ftm+pwron=0", b"OK")
    board.wait_log(POWER_OFF_END, timeout=60)
