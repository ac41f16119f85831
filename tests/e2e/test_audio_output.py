"""OUTPUT on a fresh board: the outputs pair stereo, the amplifier outputs 1 and 2 at -21 dB,
the others at 0 dB, none muted; no VolC accessory."""
import pytest

from audiotext import SAME, AudioSession, lines


@pytest.fixture
def session(board):
    s = AudioSession(board)
    yield s
    s.close()


def test_output_command(session):
    session.run([
        ("OUTPUT sta", lines("OutputGain 1 -21", "OutputMute 1 0", "OutputGain 2 -21",
                             "OutputMute 2 0", "OutputGain 3 0", "OutputMute 3 0",
                             "OutputGain 4 0", "OutputMute 4 0", "OutputGain 5 0",
                             "OutputMute 5 0", "OutputGain 6 0", "OutputMute 6 0"), b""),
        ("OUTPUT", lines("Invalid Command:"), b""),
        ("OUTPUT1", lines("Invalid Command:1"), b""),
        ("OUTPUT 1 mute", lines("Invalid Command: 1 mute"), b""),
        ("OUTPUT7 mute", lines("Invalid Command:7 mute"), b""),
        ("OUTPUT12 mute", lines("Invalid Command:12 mute"), b""),
        ("OUTPUT3 sta", lines("OutputGain 3 0", "OutputMute 3 0"), b""),
        # Gains are clamped to -108..0 dB and shown truncated toward zero.
        ("OUTPUT1 5", lines("OutputGain 1 0", "OutputGain 2 0"), SAME,
         {"otheroutputsetting.output_gain[0]": "0.000000",
          "otheroutputsetting.output_gain[1]": "0.000000"}),
        ("OUTPUT2 -200", lines("OutputGain 1 -108", "OutputGain 2 -108"), SAME,
         {"otheroutputsetting.output_gain[1]": "-108.000000"}),
        ("OUTPUT1 -10.5", lines("OutputGain 1 -10", "OutputGain 2 -10"), SAME,
         {"otheroutputsetting.output_gain[0]": "-10.500000"}),
        ("OUTPUT1 abc", b"", b"", {"otheroutputsetting.output_gain[0]": "-10.500000"}),
        ("OUTPUT1 nan", b"", b"", {"otheroutputsetting.output_gain[0]": "-10.500000"}),
        ("OUTPUT1 -inf", b"", b"", {"otheroutputsetting.output_gain[0]": "-10.500000"}),
        ("OUTPUT1", lines("Invalid Command:1"), b""),
        # A step starts from the named output's own gain.
        ("OUTPUT2 +", lines("OutputGain 1 -9", "OutputGain 2 -9"), SAME,
         {"otheroutputsetting.output_gain[0]": "-9.500000"}),
        ("OUTPUT3 +", lines("OutputGain 3 0", "OutputGain 4 0"), SAME),
        ("OUTPUT4 -", lines("OutputGain 3 -1", "OutputGain 4 -1"), SAME,
         {"otheroutputsetting.output_gain[3]": "-1.000000"}),
        ("OUTPUT5 mute", lines("OutputMute 5 1", "OutputMute 6 1"), SAME,
         {"oadjsetting.atte_mute[4]": "mute", "oadjsetting.atte_mute[5]": "mute",
          "otheroutputsetting.output_mute[4]": "mute"}),
        ("OUTPUT6 sta", lines("OutputGain 6 0", "OutputMute 6 1"), b""),
        # A volume unmutes, without a line of its own.
        ("OUTPUT6 -20", lines("OutputGain 5 -20", "OutputGain 6 -20"), SAME,
         {"oadjsetting.atte_mute[4]": "unmute", "otheroutputsetting.output_mute[5]": "unmute"}),
        ("OUTPUT5 sta", lines("OutputGain 5 -20", "OutputMute 5 0"), b""),
        ("OUTPUT1 unmute", lines("OutputMute 1 0", "OutputMute 2 0"), SAME),
    ])


def test_a_mono_pair_changes_one_output(board):
    s = AudioSession(board, cells={"otheroutputsetting.output_mode[2]": "mono"})
    s.run([
        ("OUTPUT4 -20", lines("OutputGain 4 -20"), SAME,
         {"otheroutputsetting.output_gain[2]": "0", "otheroutputsetting.output_gain[3]": "-20.000000"}),
        ("OUTPUT3 mute", lines("OutputMute 3 1"), SAME,
         {"oadjsetting.atte_mute[2]": "mute", "oadjsetting.atte_mute[3]": "unmute"}),
        ("OUTPUT3 -", lines("OutputGain 3 -1"), SAME),
        ("OUTPUT sta", lines("OutputGain 1 -21", "OutputMute 1 0", "OutputGain 2 -21",
                             "OutputMute 2 0", "OutputGain 3 -1", "OutputMute 3 0",
                             "OutputGain 4 -20", "OutputMute 4 0", "OutputGain 5 0",
                             "OutputMute 5 0", "OutputGain 6 0", "OutputMute 6 0"), b""),
    ])
    s.close()


def test_a_mute_outlasts_a_restart(board):
    s = AudioSession(board)
    s.check("OUTPUT3 mute", lines("OutputMute 3 1", "OutputMute 4 1"))
    s.close()
    board.stop()
    s = AudioSession(board)
    s.check("OUTPUT3 sta", lines("OutputGain 3 0", "OutputMute 3 1"), b"")
    s.close()
