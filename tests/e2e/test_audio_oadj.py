"""OADJ on a fresh board: filters off (high-pass 100 Hz, low-pass 12000 Hz, 6 dB/oct), EQ bands
off at 100, 500, 1000, 5000 and 10000 Hz, no delay, attenuator at 0 dB unmuted; no Dante card,
so the status lists outputs 1 to 4. EQ band b of output o is eqinfosetting row 5(o-1)+b-1."""
import pytest

from audiotext import SAME, AudioSession, lines

BANDS = (100, 500, 1000, 5000, 10000)


@pytest.fixture
def session(board):
    s = AudioSession(board)
    yield s
    s.close()


def output_status(number, band_freqs=BANDS):
    return lines(
        f" Output{number}:",
        "   Hpbf       -> [disable], Freq:  100hz, Slope: 6dB/oct",
        "   Lpbf       -> [disable], Freq:12000hz, Slope: 6dB/oct",
        "   Attenuator -> [unmute], Level: 0",
        "   Delay      -> 0ms",
        *(f"   EQ Band{b}: Center frequency:{f:>5}, Quality factor(Q): 1, Amplitude: 0"
          for b, f in enumerate(band_freqs, 1)))


def test_status_lists_the_outputs_without_the_dante_pair(session):
    session.check("OADJ stat", lines("Output Status:") + b"".join(
        output_status(n) for n in range(1, 5)), b"")


def test_filters(session):
    session.run([
        ("OADJ output7 hpbf enable", lines("Output out of range:7 (1~6)"), b""),
        ("OADJ output0 hpbf enable", lines("Output out of range:0 (1~6)"), b""),
        ("OADJ outputx hpbf enable", b"", b""),
        ("OADJ output1 frobnicate", b"", b""),
        ("OADJ output1 hpbf freq 100", b"", b"", {"oadjsetting.h_freq[0]": "100"}),
        # A frequency or a slope switches the filter on.
        ("OADJ output2 lpbf freq8000 slope24", lines("OutLPBFFreq 2 8000", "OutLPBFSlope 2 24"),
         SAME, {"oadjsetting.l_freq[1]": "8000", "oadjsetting.l_slope[1]": "24",
                "oadjsetting.l_enabled[1]": "enable"}),
        ("OADJ output1 hpbf slope0", lines("invalid slope:0 (6,12,18,24,30)"), b""),
        ("OADJ output1 hpbf slope-6", lines("invalid slope:-6 (6,12,18,24,30)"), b""),
        ("OADJ output1 hpbf slope36", lines("invalid slope:36 (6,12,18,24,30)"), b""),
        ("OADJ output1 hpbf slope13", lines("invalid slope:13 (6,12,18,24,30)"), b""),
        ("OADJ output1 hpbf freq19", lines("invalid freq:19 (20~20000hz)"), b""),
        ("OADJ output1 hpbf freq20001 slope12",
         lines("invalid freq:20001 (20~20000hz)", "OutHPBFSlope 1 12"), lines("OutHPBFSlope 1 12"),
         {"oadjsetting.h_slope[0]": "12", "oadjsetting.h_freq[0]": "100"}),
        # The text as typed is what is stored and echoed.
        ("OADJ output1 hpbf freq150x", lines("OutHPBFFreq 1 150x"), SAME,
         {"oadjsetting.h_freq[0]": "150x"}),
        # "disable" wins over a value in the same line.
        ("OADJ output1 hpbf disable freq200", lines("OutHPBFEnable 1 0"), SAME,
         {"oadjsetting.h_enabled[0]": "disable", "oadjsetting.h_freq[0]": "150x"}),
        ("OADJ output1 hpbf enable", lines("OutHPBFEnable 1 1"), SAME,
         {"oadjsetting.h_enabled[0]": "enable"}),
        ("OADJ output1 hpbf reset", lines("OutHPBFReset 1 1"), SAME,
         {"oadjsetting.h_enabled[0]": "disable", "oadjsetting.h_freq[0]": "100",
          "oadjsetting.h_slope[0]": "6"}),
        ("OADJ output2 lpbf reset", lines("OutLPBFReset 2 1"), SAME,
         {"oadjsetting.l_freq[1]": "12000", "oadjsetting.l_enabled[1]": "disable"}),
    ])


def test_eq(session):
    band2 = "eqinfosetting.{}[11]"
    session.run([
        ("OADJ output3 eq band2 amp-6 Q4 freq250 enable",
         lines("OutEQAmp 3 2 -6", "OutEQFreq 3 2 250", "OutEQQRatio 3 2 4", "OutEQEnable 3 2 1"),
         SAME, {band2.format("gain"): "-6", band2.format("freq"): "250",
                band2.format("quratio"): "4", band2.format("enabled"): "enable"}),
        ("OADJ output3 eq amp-6", lines("Please input a eq band id"), b""),
        ("OADJ output3 eq bandx amp-6", lines("Please input a eq band id"), b""),
        # Only the five bands exist.
        ("OADJ output3 eq band0 amp-6", lines("Please input a eq band id"), b""),
        ("OADJ output3 eq band6 amp-6", lines("Please input a eq band id"), b""),
        ("OADJ output3 eq band2 amp16", lines("invalid Amplitude:16 (-15~15dB)"), b""),
        # Within the command's range, above what the hub takes: refused, nothing announced.
        ("OADJ output3 eq band2 amp13", lines("invalid Amplitude:13 (-15~15dB)"), b"",
         {band2.format("gain"): "-6"}),
        ("OADJ output3 eq band2 ampnan", lines("invalid Amplitude:nan (-15~15dB)"), b""),
        ("OADJ output3 eq band2 Q0", lines("invalid Quality factor:0 (1~15)"), b""),
        ("OADJ output3 eq band2 Q16", lines("invalid Quality factor:16 (1~15)"), b""),
        ("OADJ output3 eq band2 freq19", lines("invalid Center frequency:19 (20~20000hz)"), b""),
        ("OADJ output3 eq band2 amp12 Q0 disable",
         lines("OutEQAmp 3 2 12", "invalid Quality factor:0 (1~15)", "OutEQEnable 3 2 0"),
         lines("OutEQAmp 3 2 12", "OutEQEnable 3 2 0"),
         {band2.format("gain"): "12", band2.format("quratio"): "4",
          band2.format("enabled"): "disable"}),
        ("OADJ output3 eq reset", lines("OutEQReset 3 1"), SAME,
         {band2.format("freq"): "500", band2.format("gain"): "0", band2.format("quratio"): "1"}),
    ])


def test_attenuator_and_delay(session):
    session.run([
        # Mute and unmute answer the asker only.
        ("OADJ output1 atte mute", lines("OADJ output1 atte mute"), b"",
         {"oadjsetting.atte_mute[0]": "mute"}),
        ("OADJ output1 atte unmute", lines("OADJ output1 atte unmute"), b"",
         {"oadjsetting.atte_mute[0]": "unmute"}),
        ("OADJ output1 atte-20", lines("OutAttenuation 1 -20"), SAME,
         {"oadjsetting.atte_level[0]": "-20.000000"}),
        ("OADJ output1 atte-90", b"", b"", {"oadjsetting.atte_level[0]": "-20.000000"}),
        ("OADJ output1 atte1", b"", b""),
        ("OADJ output1 attenan", b"", b""),
        ("OADJ output1 atte -5", b"", b"", {"oadjsetting.atte_level[0]": "-20.000000"}),
        ("OADJ output2 delay1.5", lines("OutDelay 2 1.5"), SAME,
         {"oadjsetting.delay[1]": "1.500000"}),
        ("OADJ output2 delay30", lines("OutDelay 2 30"), SAME, {"oadjsetting.delay[1]": "30.000000"}),
        # The hub takes 0..30 ms: what it would refuse is not announced.
        ("OADJ output2 delay31", b"", b"", {"oadjsetting.delay[1]": "30.000000"}),
        ("OADJ output2 delay-1", b"", b""),
        ("OADJ output2 delayinf", b"", b""),
        ("OADJ output2 delayx", b"", b"", {"oadjsetting.delay[1]": "30.000000"}),
    ])
