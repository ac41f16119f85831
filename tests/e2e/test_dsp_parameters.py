"""Stored audio settings reach the simulated chips at power-on: the settings database that the
daemon's start-up made, changed while the unit was off, then a power-on, either the hub's own
(hubprobe) or PWON typed to the running daemon. The SigmaDSP holds each setting as the
signal-flow design's 8.24 words at the design's addresses, and the codec is out of reset with
its start registers. Once on, an audio text command's change reaches the DSP at once."""
import pytest

from ampboard import AmpBoard
from hubpower import hubprobe, started
from systemfiles import store
from textclient import UNKNOWN, local_client

UNITY = 0x01000000
MINUS_6_DB = 0x00804DCE
MINUS_9_DB = 0x005AD50D
MINUS_20_DB = 0x00199999
# Worked out by hand from the design's formulas: a peaking band at 1 kHz, Q 2, +6 dB, and a
# first-order low-pass stage at 12 kHz.
PEAK_1K = [15642536, -32516202, 17154246, -16019566, 32516202]
LOW_PASS_12K = [0, 13252408, 3524807]


def words(chips, address, count):
    """count signed words from the address."""
    raw = chips.dsp_memory(address, count)
    return [int.from_bytes(raw[i:i + 4], "big", signed=True) for i in range(0, len(raw), 4)]


def power_on_by_hubprobe(board):
    assert hubprobe("poweron") == "0"


def power_on_by_pwon(board):
    board.start()
    with local_client() as client:
        # The answer comes once the power-on, the settings' words included, has run.
        assert client.ask(b"PWON\r\n", timeout=60) == b"Pwr on\r\n"


@pytest.mark.parametrize("power_on", [power_on_by_hubprobe, power_on_by_pwon])
def test_settings_stored_while_off_land_as_words_at_power_on(board, power_on):
    started(board)
    # Inputs 5 and 6 mono, input 5 at -9 dB; output 2's first EQ band; output 3's low-pass at
    # 30 dB per octave; output 4's delay; input 6 into mixer output 1 at -6 dB; output 5's
    # volume.
    store("UPDATE inputsetting SET input_mode='mono' WHERE id IN (4, 5)")
    store("UPDATE inputsetting SET input_gain='-9.000000' WHERE id=4")
    store("UPDATE eqinfosetting SET enabled='enable', freq='1000', quratio='2', gain='6' "
          "WHERE id=5")
    store("UPDATE oadjsetting SET l_enabled='enable', l_slope='30', l_freq='12000' WHERE id=2")
    store("UPDATE oadjsetting SET delay='10.04' WHERE id=3")
    store("UPDATE mixersetting SET gain_in6='-6.000000' WHERE id=0")
    store("UPDATE otheroutputsetting SET output_gain='-20' WHERE id=4")

    with AmpBoard() as chips:
        power_on(board)
        assert chips.dsp_param(3465) == MINUS_9_DB
        assert [chips.dsp_param(a) for a in (3562, 3577, 3566, 3576)] == [MINUS_6_DB, 1,
                                                                           MINUS_6_DB, 1]
        assert words(chips, 523, 5) == PEAK_1K
        assert words(chips, 276, 15) == LOW_PASS_12K * 5
        assert chips.dsp_param(183) == 480
        assert chips.dsp_param(113) == MINUS_6_DB
        assert chips.dsp_param(3585) == MINUS_20_DB
        # What was not changed has its own words: output 1's first band passes the signal.
        assert words(chips, 498, 5) == [0, 0, UNITY, 0, 0]

        codec = chips.chips()["codec"]
        assert codec["answers"] and not codec["reset"]
        assert [chips.registers("codec", reg)[0] for reg in (0x02, 0x05, 0x06, 0x28)] == [
            0x20, 0x01, 0x02, 0x3F]


def test_audio_commands_on_a_powered_unit_reach_the_dsp_at_once(board):
    board.start()
    with AmpBoard() as chips, local_client() as client:
        assert client.ask(b"PWON\r\n", timeout=60) == b"Pwr on\r\n"
        for line, address, count, expected in [
            # Inputs 5 and 6 are a stereo pair: both gains.
            ("INPUT input5 gain-9", 3465, 1, [MINUS_9_DB]),
            ("INPUT input6 gain-9", 3461, 1, [MINUS_9_DB]),
            ("MIXER O1 I2 gain-6", 115, 1, [MINUS_6_DB]),
            ("OADJ output2 eq band1 amp6 Q2 freq1000 enable", 523, 5, PEAK_1K),
            ("OADJ output3 lpbf freq12000 slope30", 276, 15, LOW_PASS_12K * 5),
            ("OADJ output4 delay10.04", 183, 1, [480]),
        ]:
            # The empty line's answer follows every answer of the line: it has been handled.
            client.send(line.encode() + b"\r\n\n")
            client.read_until(UNKNOWN)
            assert words(chips, address, count) == expected, line
