"""Auto standby on ampcontrold (clock sped up): with no signal on any input for the auto-standby
time the unit goes to network or low-power standby, as the standby settings say; signal keeps it
on; with signal sense on, signal at an input detector of a unit that is off wakes the DSP, whose
watch of the inputs' levels powers the unit on."""
import time

from ampboard import AmpBoard
from conftest import wait_for
from test_power_manager import settings
from textclient import local_client

SPEED = 50
# The DSP's signal level word of input 1, and a level far above any detect threshold (8.24).
INPUT1_LEVEL = 86
LOUD = 0x00800000
INPUT_DETECT_12 = 110


def powered(client):
    return client.ask(b"PWSTA\r\n") == b"Pwr on\r\n"


def started(board, monkeypatch, minutes, network="enabled", low_power="disabled"):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    settings(board,
             f"UPDATE systemsetting SET autostandby='enabled', autostandby_time='{minutes}'",
             # The start takes the time of the standby kind that is enabled.
             f"UPDATE standby_settings SET network_standby='{network}', "
             f"low_power_standby='{low_power}', audio_signal_detect='enabled', "
             f"network_standby_time='{minutes}', low_power_standby_time='{minutes}'",
             held_off=False)
    board.wait_log("device poweron end...", timeout=60)


def test_signal_keeps_the_unit_on_and_its_end_starts_the_countdown_again(board, monkeypatch):
    # The start's time outlasts any wait for the signal; a minute once the signal is there.
    started(board, monkeypatch, "100")
    with AmpBoard() as chips, local_client() as client:
        chips.set_dsp_param(INPUT1_LEVEL, LOUD)
        wait_for(lambda: client.ask(b"InputSignal 1\r\n") == b"InputSignal 1 1\r\n",
                 what="signal on input 1")
        assert client.ask(b"NoSignalTime Network 1\r\n") == b"NoSignalTime Network 1\r\n"
        time.sleep(90 / SPEED)
        assert powered(client)
        assert "sleepcout" not in board.log()

        chips.set_dsp_param(INPUT1_LEVEL, 0)
        board.wait_log(r"sleepcout\[60\] > sleepseconds\[60\], sleep", timeout=60)
        wait_for(lambda: not powered(client), timeout=60, what="network standby")


def test_signal_sense_wakes_the_unit_through_the_dsp_only_watch(board, monkeypatch):
    started(board, monkeypatch, "0.5")
    with AmpBoard() as chips, local_client() as client:
        wait_for(lambda: not powered(client), timeout=60, what="network standby")
        # The detector levels settle for 3 s after a power-off.
        time.sleep(4 / SPEED)
        chips.key(INPUT_DETECT_12, 1)
        board.wait_log("onlyPowerOnDSP start...", timeout=30)

        def loud_and_on():
            chips.set_dsp_param(INPUT1_LEVEL, LOUD)
            return powered(client)
        wait_for(loud_and_on, timeout=60, what="the unit on")
        assert "signal 0 is detected, will power on" in board.log()


def test_a_settings_change_while_off_arms_no_countdown(board, monkeypatch):
    started(board, monkeypatch, "100")
    with local_client() as client:
        assert client.ask(b"StbyMode Net\r\n") == b"StbyMode net\r\n"
        assert client.ask(b"PWOFF\r\n") == b"Pwr off\r\n"
        board.wait_log("devie poweroff end...", timeout=60)
        assert client.ask(b"NoSignalTime Network 1\r\n") == b"NoSignalTime Network 1\r\n"
        time.sleep(120 / SPEED)
        assert "sleepcout" not in board.log()
        assert not powered(client)
