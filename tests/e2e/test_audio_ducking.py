"""DUCKING on a fresh board: every input disabled, depth 20, threshold -30, attack 100 ms,
release 1000 ms; the input pairs stereo."""
import pytest

from ampboard import AmpBoard
from audiotext import SAME, AudioSession, lines
from conftest import wait_for
from textclient import local_client


@pytest.fixture
def session(board):
    s = AudioSession(board)
    yield s
    s.close()


def status(n, enabled=0, depth=20, threshold=-30, attack=100, release=1000):
    return lines(f"DuckingEnabled {n} {enabled}", f"DuckingDepth {n} {depth}",
                 f"DuckingThreshold {n} {threshold}", f"DuckingAttack {n} {attack}",
                 f"DuckingRelease {n} {release}")


def test_ducking_command(session):
    session.run([
        ("DUCKING sta", lines("Ducking Status:") + b"".join(status(n) for n in range(1, 7)), b""),
        ("DUCKING input3 sta", status(3), b""),
        ("DUCKING input9 sta", lines("Invalid Command:Invalid channel:9"), b""),
        ("DUCKING status", lines("Invalid Command:Invalid input"), b""),
        ("DUCKING input7 enable", lines("Invalid Command:Invalid channel:7"), b""),
        ("DUCKING inputx enable", lines("Invalid Command:Invalid input"), b""),
        # Either input of a stereo pair changes both; the depth is stored as its size.
        ("DUCKING input2 enable depth-20",
         lines("DuckingEnabled 1 1", "DuckingEnabled 2 1", "DuckingDepth 1 -20",
               "DuckingDepth 2 -20"), SAME,
         {"duckingsetting.enabled[0]": "enable", "duckingsetting.enabled[1]": "enable",
          "duckingsetting.depth[1]": "20"}),
        ("DUCKING input1 depth-70", lines("DuckingDepth Out Of Range:-70 (-60~0dB)"), b"",
         {"duckingsetting.depth[0]": "20"}),
        ("DUCKING input1 depth5", lines("DuckingDepth Out Of Range:5 (-60~0dB)"), b""),
        ("DUCKING input1 depth -45", b"", b"", {"duckingsetting.depth[0]": "20"}),
        ("DUCKING input1 depthnan", b"", b""),
        ("DUCKING input1 threshold-61", lines("Threshold Out Of Range:-61 (-60~0dB)"), b""),
        ("DUCKING input1 attack0", lines("Attack Time Out Of Range:0 (1~5000ms)"), b""),
        ("DUCKING input1 attack6000", lines("Attack Time Out Of Range:6000 (1~5000ms)"), b""),
        ("DUCKING input1 release0", lines("Release Time Out Of Range:0 (1~5000ms)"), b""),
        ("DUCKING input1 attack1 release5000",
         lines("DuckingAttack 1 1", "DuckingAttack 2 1", "DuckingRelease 1 5000",
               "DuckingRelease 2 5000"), SAME,
         {"duckingsetting.attack_time[1]": "1", "duckingsetting.release_time[0]": "5000"}),
        ("DUCKING input3 threshold-40 attack5000 depth-60",
         lines("DuckingDepth 3 -60", "DuckingDepth 4 -60", "DuckingThreshold 3 -40",
               "DuckingThreshold 4 -40", "DuckingAttack 3 5000", "DuckingAttack 4 5000"), SAME,
         {"duckingsetting.threshold[3]": "-40", "duckingsetting.depth[2]": "60"}),
        ("DUCKING input1 sta", status(1, 1, 20, -30, 1, 5000), b""),
        ("DUCKING input4 disable", lines("DuckingEnabled 3 0", "DuckingEnabled 4 0"), SAME),
        # A mono pair's inputs go their own ways.
        ("INPUT input5 mode mono", lines("InputMode 5 mono"), SAME),
        ("DUCKING input6 enable threshold0",
         lines("DuckingEnabled 6 1", "DuckingThreshold 6 0"), SAME,
         {"duckingsetting.enabled[5]": "enable", "duckingsetting.enabled[4]": "disable",
          "duckingsetting.threshold[5]": "0", "duckingsetting.threshold[4]": "-30"}),
        ("DUCKING def", lines("Ducking def"), b"",
         {"duckingsetting.enabled[0]": "disable", "duckingsetting.depth[2]": "20",
          "duckingsetting.attack_time[1]": "100", "duckingsetting.enabled[5]": "disable"}),
        ("DUCKING sta", lines("Ducking Status:") + b"".join(status(n) for n in range(1, 7)), b""),
    ])


SPEED = 20
# The DSP's signal level words of inputs 1 to 6 and its ducking gain words (8.24), as the
# signal-flow design places them.
LEVEL = [86, 87, 88, 89, 84, 85]
DUCKING_GAIN = [3558, 3561, 3559, 3560, 3556, 3557]
LOUD = 0x00800000
UNITY = 0x01000000
MINUS_20_DB = 0x00199999


def gains(chips):
    return [chips.dsp_param(address) for address in DUCKING_GAIN]


def duck_and_recover(chips, client):
    """Signal on input 1, a ducking source with input 2, ducks inputs 3 to 6 by 20 dB and
    lights its input's state; silence brings them back."""
    chips.set_dsp_param(LEVEL[0], LOUD)
    wait_for(lambda: gains(chips)[2:] == [MINUS_20_DB] * 4, what="inputs 3 to 6 ducked")
    assert client.ask(b"InputSignal 1\r\n") == b"InputSignal 1 1\r\n"
    chips.set_dsp_param(LEVEL[0], 0)
    wait_for(lambda: gains(chips)[2:] == [UNITY] * 4, what="inputs 3 to 6 back")
    assert client.ask(b"InputSignal 1\r\n") == b"InputSignal 1 0\r\n"


def test_a_source_with_signal_ducks_the_others_after_every_power_on(board, monkeypatch):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    board.start(powered=True)
    with AmpBoard() as chips, local_client() as client:
        client.send(b"DUCKING input1 enable\r\n")
        assert [client.line(), client.line()] == lines("DuckingEnabled 1 1",
                                                       "DuckingEnabled 2 1").splitlines(True)
        duck_and_recover(chips, client)
        assert "Input3 Ducking Started" in board.log()
        assert "Input6 Ducking Recovered" in board.log()

        # Off, the ducking thread waits for the power manager; on again, it ducks again.
        assert client.ask(b"StbyMode Net\r\n") == b"StbyMode net\r\n"
        assert client.ask(b"PWOFF\r\n") == b"Pwr off\r\n"
        board.wait_log("devie poweroff end...", timeout=60)
        assert client.ask(b"PWON\r\n", timeout=60) == b"Pwr on\r\n"
        duck_and_recover(chips, client)
