"""The output-mode switch on ampcontrold (clock sped up): each position, turned on the simulated
board while the unit is on, sets the output relay, opens the amplifier path of its mode and sets
the mode's words of the model in the simulated DSP (as the power-on does for the idle switch); a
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
VOLTAGE_LINE = {"100V", "70V"}

# DSP words: the limiters of the amplifier outputs 0 and 1, output group 1's two volume words,
# the outputs' dynamics value and step words, the 80 Hz high-pass switch, the voltage-line and
# the mode switch.
LIMITERS = (560, 563)
GROUP_1 = (3587, 3586)
DYNAMICS_VALUES, DYNAMICS_STEPS = (3590, 3592), (3591, 3593)
HIGH_PASS_80, VOLTAGE_LINE_SWITCH, MODE_SWITCH = 3589, 3596, 3594
# 8.24 linear gains of the dB values, worked out by hand.
DB = {-14.3: 0x0031583A, -11.3: 0x0045B37F, -8.3: 0x0062749B, -7.4: 0x006D3450,
      -5.15: 0x008D7EA0, 7: 0x023D1CD4, 10: 0x03298B08, 13: 0x04778288, 14: 0x05030A10,
      17: 0x07145760}
# Per model and position: the limiter and output group 1's volume, in dB.
LEVELS = {
    "Z100": {"100V": (-5.15, 17), "70V": (-7.4, 14), "8 Ohm": (-11.3, 10), "4 Ohm": (-14.3, 7)},
    "Z200": {"100V": (-5.15, 17), "70V": (-7.4, 14), "8 Ohm": (-8.3, 13), "4 Ohm": (-11.3, 10)},
}
DYNAMICS = {"Z100": 16104, "Z200": 24162}
# The dynamics step 13: 0x01000000 shifted right 13 times.
DYNAMICS_STEP = 0x800


def level(pin):
    with open(f"/sys/class/gpio/gpio{pin}/value", encoding="ascii") as f:
        return f.read().strip()


def mode_words(chips):
    addresses = LIMITERS + GROUP_1 + DYNAMICS_VALUES + DYNAMICS_STEPS + (
        HIGH_PASS_80, VOLTAGE_LINE_SWITCH, MODE_SWITCH)
    return {address: chips.dsp_param(address) for address in addresses}


def expected_words(model, position):
    limiter, volume = LEVELS[model][position]
    line = position in VOLTAGE_LINE
    words = {address: DB[limiter] for address in LIMITERS}
    words.update({address: DB[volume] for address in GROUP_1})
    words.update({address: DYNAMICS[model] for address in DYNAMICS_VALUES})
    words.update({address: DYNAMICS_STEP for address in DYNAMICS_STEPS})
    # The voltage-line switch word reads 0 in the voltage-line modes.
    words.update({HIGH_PASS_80: int(line), VOLTAGE_LINE_SWITCH: int(not line), MODE_SWITCH: 1})
    return words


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
        yield request.param, chips


def test_each_position_sets_the_relay_the_paths_and_the_dsp_words_of_the_model(board, unit):
    model, chips = unit
    assert f"Model Type: {model}" in board.log()
    # The power-on applied the idle switch's position.
    assert mode_words(chips) == expected_words(model, "8 Ohm")
    for position, name, relay, low, line in POSITIONS:
        changes = board.log().count(f"AMP Mode Change :{name} Mode")
        chips.call("modeswitch", position=position)
        wait_for(lambda: board.log_now().count(f"AMP Mode Change :{name} Mode") == changes + 1,
                 what=f"the {position} mode")
        wait_for(lambda: (level(RELAY), level(PATH_LOW), level(PATH_LINE)) == (relay, low, line),
                 what=f"the relay and paths of {position}")
        # The DSP's words are written before the change is logged.
        assert mode_words(chips) == expected_words(model, position), position


def test_between_positions_nothing_is_switched_and_the_same_position_is_not_applied_again(
        board, unit):
    _, chips = unit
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
