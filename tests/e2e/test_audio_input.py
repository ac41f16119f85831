"""INPUT and the single-purpose input commands on a fresh board: every input starts stereo,
at 0 dB, unmuted, "balance", phantom power off."""
import pytest

from audiotext import SAME, AudioSession, lines


@pytest.fixture
def session(board):
    s = AudioSession(board)
    yield s
    s.close()


def status(number, mode="stereo", gain=0, mute=0, kind="balance", phantom="0"):
    texts = [f"InputMode {number} {mode}", f"InputGain {number} {gain}",
             f"InputMute {number} {mute}", f"InputType {number} {kind}"]
    if number <= 4:
        texts.append(f"InputPhantom {number} {phantom}")
    return lines(*texts)


def test_input_command(session):
    session.run([
        ("INPUT sta", b"".join(status(n) for n in range(1, 7)), b""),
        ("INPUT", lines("invalid cmd:"), b""),
        ("INPUT input", b"", b""),
        ("INPUT input7", lines("invalid cmd: input7"), b""),
        ("INPUT inputx gain-5", lines("invalid cmd: inputx gain-5"), b""),
        # A blank between key and value: no value, but the input is saved again.
        ("INPUT input1 gain 5", b"", b"", {"inputsetting.input_gain[0]": "0"}),
        # Either input of a stereo pair sets both, announced first then second.
        ("INPUT input2 gain-20", lines("InputGain 1 -20", "InputGain 2 -20"), SAME,
         {"inputsetting.input_gain[0]": "-20.000000",
          "inputsetting.input_gain[1]": "-20.000000"}),
        ("INPUT input1 gain11", b"", b"", {"inputsetting.input_gain[0]": "-20.000000"}),
        ("INPUT input1 gain-61", b"", b"", {"inputsetting.input_gain[0]": "-20.000000"}),
        ("INPUT input1 gainnan", b"", b"", {"inputsetting.input_gain[0]": "-20.000000"}),
        ("INPUT input3 mode mono", lines("InputMode 3 mono"), SAME,
         {"inputsetting.input_mode[2]": "mono", "inputsetting.input_mode[3]": "mono"}),
        ("INPUT input3 mode mono", b"", b""),
        ("INPUT input3 mode quad", b"", b"", {"inputsetting.input_mode[2]": "mono"}),
        # A mono pair's inputs go their own ways.
        ("INPUT input4 gain-6", lines("InputGain 4 -6"), SAME,
         {"inputsetting.input_gain[2]": "0", "inputsetting.input_gain[3]": "-6.000000"}),
        ("INPUT input4 mute", lines("InputMute 4 1"), SAME,
         {"inputsetting.mute[2]": "off", "inputsetting.mute[3]": "on"}),
        # The mode clause runs first: the gain after it reaches the pair made stereo.
        ("INPUT input3 mode stereo gain-12",
         lines("InputMode 3 stereo", "InputGain 3 -12", "InputGain 4 -12"), SAME,
         {"inputsetting.input_gain[2]": "-12.000000", "inputsetting.input_mode[3]": "stereo"}),
        ("INPUT input4 unmute", lines("InputMute 3 0", "InputMute 4 0"), SAME,
         {"inputsetting.mute[3]": "off"}),
        ("INPUT input2 mute", lines("InputMute 1 1", "InputMute 2 1"), SAME,
         {"inputsetting.mute[0]": "on", "inputsetting.mute[1]": "on"}),
        ("INPUT input5 type balance", lines("Error, channels 5 and 6 do not support this setting."),
         b""),
        ("INPUT input1 type microphone", lines("InputType 1 microphone", "InputType 2 microphone"),
         SAME, {"inputsetting.analog_type[0]": "microphone",
                "inputsetting.analog_type[1]": "microphone"}),
        ("INPUT input3 type foo", lines("Invalid Type:foo,Should be balance/unbalance/microphone"),
         b"", {"inputsetting.analog_type[2]": "balance"}),
        # Phantom power is per input, switched on the power manager, never stored.
        ("INPUT input6 phantom on", lines("Invalid Input:6,Should be Input1 ~ 4"), b""),
        ("INPUT input2 phantom on", lines("InputPhantom 2 1"), SAME,
         {"inputsetting.phantom_power[1]": "off"}),
        ("INPUT input1 phantom sta",
         lines("InputPhantom 1 0", "InputPhantom 2 1", "InputPhantom 3 0", "InputPhantom 4 0"), b""),
        ("INPUT input2 phantom off", lines("InputPhantom 2 0"), SAME),
        # Several clauses in one line, in their fixed order.
        ("INPUT input5 gain-3 mute phantom on",
         lines("InputGain 5 -3", "InputGain 6 -3", "InputMute 5 1", "InputMute 6 1",
               "Invalid Input:5,Should be Input1 ~ 4"),
         lines("InputGain 5 -3", "InputGain 6 -3", "InputMute 5 1", "InputMute 6 1")),
    ])


def test_single_purpose_input_commands(session):
    session.run([
        ("INPUT input1 gain-20 type microphone",
         lines("InputGain 1 -20", "InputGain 2 -20", "InputType 1 microphone",
               "InputType 2 microphone"), SAME),
        ("INPUT input3 mode mono", lines("InputMode 3 mono"), SAME),
        ("INPUT input2 phantom on", lines("InputPhantom 2 1"), SAME),
        ("InputMode sta", lines(*(f"InputMode {n} {'mono' if n in (3, 4) else 'stereo'}"
                                  for n in range(1, 7))), b""),
        ("InputMode 3", lines("InputMode 3 mono"), b""),
        ("InputMode 3 stereo", lines("InputMode 3 mono"), b""),
        ("InputMode 7", lines("invalid cmd: 7"), b""),
        ("InputGain sta", lines("InputGain 1 -20", "InputGain 2 -20", "InputGain 3 0",
                                "InputGain 4 0", "InputGain 5 0", "InputGain 6 0"), b""),
        ("InputGain 2", lines("InputGain 2 -20"), b""),
        ("InputGain x", lines("invalid cmd: x"), b""),
        ("InputType sta", lines("InputType 1 microphone", "InputType 2 microphone",
                                "InputType 3 balance", "InputType 4 balance"), b""),
        ("InputType 5", lines("invalid cmd: 5"), b""),
        ("InputPhantom sta", lines("InputPhantom 1 0", "InputPhantom 2 1", "InputPhantom 3 0",
                                   "InputPhantom 4 0"), b""),
        ("InputPhantom 2", lines("InputPhantom 2 1"), b""),
        ("InputPhantom 5", lines("invalid cmd: 5"), b""),
        ("InputSignal sta", lines(*(f"InputSignal {n} 0" for n in range(1, 7))), b""),
        ("InputSignal 6", lines("InputSignal 6 0"), b""),
        ("InputSignal 0", lines("invalid cmd: 0"), b""),
        ("InputMute 2", lines("InputMute 2 0"), b""),
        ("InputMute 2 1", lines("InputMute 1 1", "InputMute 2 1"), SAME,
         {"inputsetting.mute[0]": "on", "inputsetting.mute[1]": "on"}),
        ("InputMute 3 1", lines("InputMute 3 1"), SAME,
         {"inputsetting.mute[2]": "on", "inputsetting.mute[3]": "off"}),
        # A tab separates words as a blank does.
        ("InputMute 2\t0", lines("InputMute 1 0", "InputMute 2 0"), SAME,
         {"inputsetting.mute[0]": "off", "inputsetting.mute[1]": "off"}),
        ("InputMute\t2 \t1", lines("InputMute 1 1", "InputMute 2 1"), SAME,
         {"inputsetting.mute[0]": "on", "inputsetting.mute[1]": "on"}),
        ("InputMute 2 2", lines("invalid cmd: 2 2"), b""),
        ("InputMute 7 1", lines("invalid cmd: 7 1"), b""),
        ("InputMute 2 nan", lines("invalid cmd: 2 nan"), b""),
        ("InputMute sta", lines("InputMute 1 1", "InputMute 2 1", "InputMute 3 1",
                                "InputMute 4 0", "InputMute 5 0", "InputMute 6 0"), b""),
    ])


def test_a_stored_gain_shows_as_its_whole_decibels(board):
    s = AudioSession(board, cells={"inputsetting.input_gain[0]": "-10.5"})
    s.check("InputGain 1", lines("InputGain 1 -10"), b"")
    s.close()
