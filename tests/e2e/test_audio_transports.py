"""One command of each audio family over each text transport, and broadcast mode off."""
import pytest

from audiotext import SAME, AudioSession, lines

REPRESENTATIVES = [
    ("INPUT input1 gain-20", lines("InputGain 1 -20", "InputGain 2 -20"), SAME,
     {"inputsetting.input_gain[1]": "-20.000000"}),
    ("OUTPUT3 -12", lines("OutputGain 3 -12", "OutputGain 4 -12"), SAME,
     {"otheroutputsetting.output_gain[3]": "-12.000000"}),
    ("MIXER O2 I5 gain-6", lines("MixerGain O2 I5 -6"), SAME,
     {"mixersetting.gain_in5[1]": "-6.000000"}),
    ("OADJ output2 eq band4 freq4000", lines("OutEQFreq 2 4 4000"), SAME,
     {"eqinfosetting.freq[8]": "4000"}),
    ("DUCKING input5 attack50", lines("DuckingAttack 5 50", "DuckingAttack 6 50"), SAME,
     {"duckingsetting.attack_time[5]": "50"}),
]


@pytest.mark.parametrize("asker", ["telnet", "local", "serial"])
def test_each_family_on_each_transport(board, asker):
    s = AudioSession(board, asker=asker)
    s.run(REPRESENTATIVES)
    s.close()


def test_broadcast_off_answers_the_asker_alone(board):
    s = AudioSession(board, cells={"config_settings.value[broadcast_enable]": "0"})
    s.run([(line, reply, b"", stored) for line, reply, _, stored in REPRESENTATIVES])
    s.close()
