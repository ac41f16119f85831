"""The output-mode switch on ampcontrold (clock sped up): each position, turned on the simulated
board while the unit is on, sets the output relay and opens the amplifier path of its mode; a
position between the switches or the same one again switches nothing."""
import pytest

from ampboard import AmpBoard
from conftest import wait_for
from powerboard import fast_clock
from textclient import local_client

MODEL_STRAP = "/sys/class/gpio/gpio134/value"
RELAY, PATH_LOW, PATH_LINE = 266, 232, 263
# Position, its log name, the relay, the 8/4 ohm path and the 100/70 V path ("1" muted).
POSITIONS = [
    ("100V", "100V", "1", "1", "0"),
    ("70V", "70V", "1", "1", "0"),
    ("4 Ohm", "4O", "0", "0", "1"),
    ("8 Ohm", "8O", "0", "0", "1"),
]


def level(pin):
    with open(f"/sys/class/gpio/gpio{pin}/value", encoding="ascii") as f:
        return f.read().strip()


@pytest.fixture(params=["Z100", "Z200"])
def unit(request, board, monkeypatch):
    with open(MODEL_STRAP, "w", encoding="ascii") as strap:
        strap.write("1\n" if request.param == "Z100" else "0\n")
    fast_clock(monkeypatch)
    board.start()
    with AmpBoard() as chips, local_client() as client:
        assert client.ask(b"PWON\r\n") == b"Pwr on\r\n"
        # The idle board's switch stands at 8 ohms.
        assert "AMP Mode Change :8O Mode" in board.log()
        yield chips


def test_each_position_sets_the_relay_and_the_paths(board, unit):
    chips = unit
    assert f"Model Type: {'Z100' if level(134) == '1' else 'Z200'}" in board.log()
    for position, name, relay, low, line in POSITIONS:
        changes = board.log().count(f"AMP Mode Change :{name} Mode")
        chips.call("modeswitch", position=position)
        wait_for(lambda: board.log().count(f"AMP Mode Change :{name} Mode") == changes + 1,
                 what=f"the {position} mode")
        wait_for(lambda: (level(RELAY), level(PATH_LOW), level(PATH_LINE)) == (relay, low, line),
                 what=f"the relay and paths of {position}")


def test_between_positions_nothing_is_switched_and_the_same_position_is_not_applied_again(
        board, unit):
    chips = unit
    chips.call("modeswitch", position="none")
    board.wait_log(r"amp_sel_val: 13, mode: 15")
    assert (level(RELAY), level(PATH_LOW), level(PATH_LINE)) == ("0", "0", "1")
    chips.call("modeswitch", position="100V")
    board.wait_log(r"AMP Mode Change :100V Mode")
    selections = board.log().count("amp_sel_val")
    chips.call("modeswitch", position="100V")
    chips.call("modeswitch", position="70V")
    board.wait_log(r"AMP Mode Change :70V Mode")
    # Events are handled in order: the repeated position was read and left alone before the
    # 70 V one was applied, the one selection more.
    assert board.log().count("amp_sel_val") == selections + 1
