"""The power manager on ampcontrold, asked through the text commands (PWON, PWOFF, STNDBY) and
seen where the board sees it: the chip simulator's log of GPIO levels, board script verbs,
wake-up device commands, suspends and bus transactions, in order; the daemon's log; the lock
file. The program's clock runs fast, so the sequences' pauses and the 5 s discharge take little
time."""
import os
import threading

import pytest

from ampboard import AmpBoard
from conftest import wait_for
from powerboard import (AUDIO1, AUDIO2, LOCK_FILE, TRIGGER, compact, fast_clock, in_order,
                        start_held_off)
from settingsstore import probe_load
from systemfiles import store
from test_system_power import in_order as lines_in_order
from textclient import local_client

AMP_READY_LEFT = 200

# The power-on's steps as the board sees them: both amplifier paths muted, the board script,
# the DSP out of reset and its program, the LED driver, the input stage unmuted with its volume
# chip and both ADCs, ..., the pre-mute and the amplifier enable released.
POWER_ON = ["gpio 232=1", "gpio 263=1", "script poweron", "gpio 140=1", "i2c-0 72", "i2c-1 68",
            "gpio 259=1", "i2c-gpio-no-adap 80", "i2c-0 94", "i2c-0 96", "gpio 258=1",
            "gpio 267=1"]
# The power-off's: the wake-up sources, the paths muted, the amplifier disabled, the pre-mute,
# the input stage muted, the board script.
POWER_OFF = ["gpio 232=1", "gpio 267=0", "gpio 258=0", "gpio 259=0", "script poweroff"]
# Stored analogue input types and what they set on the input stage: the volume chip's code on
# both registers of the input's pair, the gain register of its ADC.
INPUT_TYPES = [("microphone", 64, 52), ("balance", 76, 0), ("unbalance", 76, 0),
               ("microphone", 64, 52)]


def settings(board, *statements, held_off=True):
    """The statements change the settings database while the daemon is stopped; then the daemon
    starts. With held_off, unless the statements set the trigger themselves, the unit stays off
    at start (powerboard.start_held_off) and its audio chain untouched. The database is made
    without the daemon, so that no power-on has begun before the test's own."""
    held_off = held_off and not any("trigger" in statement for statement in statements)
    probe_load()
    for statement in statements:
        store(statement)
    if held_off:
        start_held_off(board)
    else:
        board.start(powered=True)


def power_on(client):
    assert client.ask(b"PWON\r\n", timeout=60) == b"Pwr on\r\n"


def powered(client):
    return client.ask(b"PWSTA\r\n") == b"Pwr on\r\n"


def log_in_order(board, *lines):
    return lines_in_order(board.log(), *lines)


@pytest.fixture
def fast(monkeypatch):
    fast_clock(monkeypatch)


def input_row(index):
    return f"(SELECT id FROM inputsetting ORDER BY id LIMIT 1 OFFSET {index})"


def test_power_on_runs_its_steps_in_order_and_a_second_changes_nothing(board, fast):
    settings(board, *(f"UPDATE inputsetting SET analog_type='{kind}' WHERE id={input_row(n)}"
                      for n, (kind, _, _) in enumerate(INPUT_TYPES)))
    with AmpBoard() as chips, local_client() as client:
        mark = chips.mark()
        power_on(client)
        events = compact(chips.events(mark))
        assert in_order(events, *POWER_ON), events
        # The stored settings reach the chips started anew.
        volume = chips.registers("volume", 0, 2 * len(INPUT_TYPES))
        for n, (kind, code, adc_gain) in enumerate(INPUT_TYPES):
            assert volume[2 * n:2 * n + 2] == [code, code], (kind, volume)
            assert chips.registers(f"adc{n // 2 + 1}", 1 + n % 2) == [adc_gain], kind
        assert os.path.exists(LOCK_FILE)
        assert log_in_order(board, "device poweron start...", "power state: off -> powering on",
                            "power state: powering on -> on", "device poweron end...")

        mark = chips.mark()
        power_on(client)
        assert "device poweron already" in board.log()
        assert [e for e in compact(chips.events(mark)) if e.startswith(("gpio", "script"))] == []
        assert board.log().count("device poweron start...") == 1


def test_power_on_waits_while_the_amplifier_is_not_ready(board, fast):
    start_held_off(board)
    with AmpBoard() as chips, local_client() as client:
        chips.hold_gpio(AMP_READY_LEFT, 1)
        answered = threading.Thread(target=power_on, args=(client,))
        answered.start()
        board.wait_log(r"(Amp Is Not Ready ,L:1 ,R:0 \(0 mean`s ok\)\n.*){3}")
        assert "power state: powering on -> on" not in board.log()
        chips.hold_gpio(AMP_READY_LEFT, 0)
        answered.join()
        assert "device poweron end..." in board.log()
        assert board.log().count("Amp Is Not Ready") < 60


@pytest.mark.parametrize("stored, armed", [
    ([], [True, True, False]),
    (["UPDATE standby_settings SET audio_signal_detect='disabled'",
      "UPDATE systemsetting SET trigger='on', trigger_operation='low_power_standby'"],
     [False, False, True]),
])
def test_network_standby_mutes_in_order_and_arms_the_wake_up_sources(board, fast, stored,
                                                                     armed):
    settings(board, *stored)
    with AmpBoard() as chips, local_client() as client:
        power_on(client)
        mark = chips.mark()
        assert client.ask(b"PWOFF\r\n") == b"Pwr off\r\n"
        wait_for(lambda: not powered(client), what="the unit off")
        events = compact(chips.events(mark))
        wake = [f"wake {source}={int(on)}" for source, on in zip((AUDIO1, AUDIO2, TRIGGER), armed)]
        assert in_order(events, *wake, *POWER_OFF), events
        assert chips.wakeup()["armed"] == armed
        assert chips.wakeup()["suspends"] == 0
        assert log_in_order(board, "devie poweroff start...", "set hardware rw disable",
                            "set amp output mute", "set amp disable", "set output mute",
                            "power state: powering off -> off", "devie poweroff end...")
