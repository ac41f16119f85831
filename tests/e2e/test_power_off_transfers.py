"""A power-off with the daemon's threads running (powerprobe): the DSP-ready flag goes before
the register access closes, so the ducking process's readings of the DSP stop first and the DSP
layer reports no refused transfer."""
from powerboard import PowerProbe


def test_a_power_off_refuses_no_dsp_transfer(board, tmp_path):
    printed = tmp_path / "powerprobe.out"
    with open(printed, "wb") as output, PowerProbe(output=output) as probe:
        assert probe.ask("loops") == "ok"
        for _ in range(3):
            assert probe.ask("on") == "ok"
            assert probe.ask("off") == "ok"
    text = printed.read_text(errors="replace")
    assert "ADSP" not in text, text[:2000]
