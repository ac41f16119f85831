"""MIXER and MixerMute on a fresh board: every crosspoint at 0 dB, mixer output O taking the
inputs I with O + I even (the default matrix: odd outputs the odd inputs)."""
import pytest

from audiotext import SAME, AudioSession, lines

DEFAULT_MUTES = {(o, i): (o + i) % 2 for o in range(1, 7) for i in range(1, 7)}


@pytest.fixture
def session(board):
    s = AudioSession(board)
    yield s
    s.close()


def test_mixer_command(session):
    every = [t for o in range(1, 7) for i in range(1, 7)
             for t in (f"MixerGain O{o} I{i} 0", f"MixerMute O{o} I{i} {DEFAULT_MUTES[o, i]}")]
    session.run([
        ("MIXER sta", lines(*every), b""),
        ("MIXER O2 I3 sta", lines("MixerGain O2 I3 0", "MixerMute O2 I3 1"), b""),
        ("MIXER O7 I3 sta", b"", b""),
        ("MIXER O1 I2 gain-10", lines("MixerGain O1 I2 -10"), SAME,
         {"mixersetting.gain_in2[0]": "-10.000000"}),
        ("MIXER O1 I2 gain 10", b"", b"", {"mixersetting.gain_in2[0]": "-10.000000"}),
        ("MIXER O1 I2 gain12", lines("Gain  12 Out of Range:-60~10 dB"), b""),
        ("MIXER O1 I2 gain-60.5", lines("Gain -60 Out of Range:-60~10 dB"), b""),
        # A value that reads as a number but is none, or no finite one, is out of range too.
        ("MIXER O1 I2 gainnan", lines("Gain nan Out of Range:-60~10 dB"), b"",
         {"mixersetting.gain_in2[0]": "-10.000000"}),
        ("MIXER O1 I2 gaininf", lines("Gain inf Out of Range:-60~10 dB"), b"",
         {"mixersetting.gain_in2[0]": "-10.000000"}),
        ("MIXER O1 I2 gain-inf", lines("Gain -inf Out of Range:-60~10 dB"), b"",
         {"mixersetting.gain_in2[0]": "-10.000000"}),
        # A value is never passed on with a control character in it: here it would reach the
        # listener as a line of its own.
        ("MIXER O1 I2 gain-3\rMixerMute", b"", b"", {"mixersetting.gain_in2[0]": "-10.000000"}),
        ("MIXER O1 I2 gain-3 unmute", lines("MixerGain O1 I2 -3", "MixerMute O1 I2 0"), SAME,
         {"mixersetting.gain_in2[0]": "-3.000000", "mixersetting.mute_in2[0]": "0"}),
        ("MIXER O6 I1 mute", lines("MixerMute O6 I1 1"), SAME, {"mixersetting.mute_in1[5]": "1"}),
        # A tab separates words as a blank does.
        ("MIXER\tO6\tI1\tgain-4", lines("MixerGain O6 I1 -4"), SAME,
         {"mixersetting.gain_in1[5]": "-4.000000"}),
        ("MIXER O6 I1 gain-7.5", lines("MixerGain O6 I1 -7.5"), SAME,
         {"mixersetting.gain_in1[5]": "-7.500000"}),
        ("MIXER O6 I1 sta", lines("MixerGain O6 I1 -7", "MixerMute O6 I1 1"), b""),
        ("MIXER I2 mute", lines("Invalid Command:Invalid channel"), b""),
        ("MIXER O0 I2 mute", lines("Invalid Command:Invalid channel"), b""),
        ("MIXER Ox I2 mute", lines("Invalid Command:Invalid channel"), b""),
        ("MIXER def", lines("MIXER def"), SAME,
         {"mixersetting.gain_in2[0]": "0.000000", "mixersetting.mute_in2[0]": "1",
          "mixersetting.mute_in1[5]": "1", "mixersetting.gain_in1[5]": "0.000000"}),
        ("MIXER O1 I2 sta", lines("MixerGain O1 I2 0", "MixerMute O1 I2 1"), b""),
    ])


def test_mixer_mute_command(session):
    session.run([
        ("MixerMute sta",
         lines(*(f"MixerMute O{o} I{i} {DEFAULT_MUTES[o, i]}" for o in range(1, 7)
                 for i in range(1, 7))), b""),
        ("MixerMute O3 I4", lines("MixerMute O3 I4 1"), b""),
        ("MixerMute O3 I4 0", lines("MixerMute O3 I4 0"), SAME, {"mixersetting.mute_in4[2]": "0"}),
        ("MixerMute I4 O3 1", lines("MixerMute O3 I4 1"), SAME, {"mixersetting.mute_in4[2]": "1"}),
        ("MixerMute O3 I4 2", lines("Invalid Command: O3 I4 2"), b""),
        ("MixerMute O3 I9 1", lines("Invalid Command: O3 I9 1"), b""),
        ("MixerMute O3 1", lines("Invalid Command: O3 1"), b""),
        ("MixerMute O3 I4 x", lines("Invalid Command: O3 I4 x"), b""),
    ])
