"""DUCKING on a fresh board: every input disabled, depth 20, threshold -30, attack 100 ms,
release 1000 ms; the input pairs stereo."""
import pytest

from audiotext import SAME, AudioSession, lines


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
