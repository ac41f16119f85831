"""The front-panel keys and the detector inputs on ampcontrold: the simulator writes their key
events into the key input device (and sets the gpio-keys values that go with them), the daemon's
clock runs fast, and each sequence is checked where a person would see its effect: the power
state, the call log of the board's commands, GPIO levels, the DSP's words, the front panel, the
daemon's log."""
import time

import pytest

from ampboard import AmpBoard, AmpBoardError
from conftest import wait_for
from test_power_manager import settings
from test_trigger_mute import PASSES, device, muted
from textclient import local_client

# Slow enough that a key held for a whole number of seconds is timed to the second on a busy
# machine, fast enough for the power sequences.
SPEED = 5
RESET, IP_RESET, DANTE, TRIGGER, INPUT_DETECT_12, AC_DETECT = 100, 101, 102, 109, 110, 113
RESET_LED, IP_LED, DANTE_POWER, PRE_MUTE = 137, 136, 261, 258
STATIC = ["device_network_config.sh", "static", "192.168.1.254", "192.168.1.1", "255.255.255.0",
          "192.168.1.1"]
DHCP = ["device_network_config.sh", "dhcp"]


@pytest.fixture
def fast(monkeypatch):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))


def started(board, *statements):
    """The daemon with the stored settings changed, once its start-up power-on has ended."""
    settings(board, *statements, held_off=False)
    board.wait_log("device poweron end...", timeout=60)


def hold(chips, code, seconds):
    chips.key(code, 0)
    time.sleep(seconds / SPEED)
    chips.key(code, 1)


def handled(board, chips):
    """Returns once the main loop has handled every key event sent before: a release of the
    protect input, which it only logs, has reached it."""
    seen = board.log().count("protect key event value: 1")
    chips.call("protect", on=False, only="event")
    wait_for(lambda: board.log_now().count("protect key event value: 1") > seen, timeout=30,
             what="the key events handled")


def powered(client):
    return client.ask(b"PWSTA\r\n") == b"Pwr on\r\n"


def network_standby(board, client):
    ends = board.log().count("devie poweroff end...")
    assert client.ask(b"StbyMode Net\r\n") == b"StbyMode net\r\n"
    assert client.ask(b"PWOFF\r\n") == b"Pwr off\r\n"
    wait_for(lambda: board.log_now().count("devie poweroff end...") > ends, timeout=60,
             what="the power-off")


# Press (value 0) and release (1) of the reset key, a number between them the seconds held.
@pytest.mark.parametrize("steps, resets", [
    ([(RESET, 0), 10, (RESET, 1)], True),
    ([(RESET, 0), 8, (RESET, 1)], False),
    # A release without a press of this run, or after a press whose release came already (its
    # own press lost), times nothing.
    ([(RESET, 1)], False),
    ([(RESET, 0), (RESET, 1), 10, (RESET, 1)], False),
], ids=["held 10 s", "held 8 s", "release without press", "second release"])
def test_the_reset_key_resets_the_unit_only_when_held_over_9_s(board, fast, steps, resets):
    started(board)
    with AmpBoard() as chips:
        for step in steps:
            if isinstance(step, tuple):
                chips.key(*step)
                if step[1] == 0:
                    wait_for(lambda: chips.gpio(RESET_LED) == 1, what="the reset key's LED")
            else:
                time.sleep(step / SPEED)
        handled(board, chips)
        if resets:
            wait_for(lambda: ["reboot"] in board.calls(), timeout=60, what="the reboot")
            calls = board.calls()
            assert calls.index(["/etc/init.d/S90gpiopreset", "poweroff"]) < \
                calls.index(["deluser", "admin"]) < calls.index(["reboot"])
            assert "reset key event occured, will reset device" in board.log()
        else:
            assert "reset key event occured" not in board.log()
            assert ["reboot"] not in board.calls()
        assert chips.gpio(RESET_LED) == 0


@pytest.mark.parametrize("dhcp", ["on", "off"])
@pytest.mark.parametrize("held, effect", [(1, None), (5, "power on"), (10, "toggle")])
def test_the_ip_reset_key_powers_on_or_switches_the_addressing(board, fast, dhcp, held, effect):
    started(board)
    with AmpBoard() as chips, local_client() as client:
        assert client.ask(f"IPDHCP {dhcp}\r\n".encode()) == \
            (b"IPDHCP 1\r\n" if dhcp == "on" else b"IPDHCP 0\r\n")
        network_standby(board, client)
        calls = len(board.calls())
        hold(chips, IP_RESET, held)
        handled(board, chips)
        if effect == "power on":
            assert "reset ip event occured!!" in board.log()
            wait_for(lambda: powered(client), timeout=60, what="the unit on")
        else:
            assert not powered(client)
        if effect == "toggle":
            wanted = STATIC if dhcp == "on" else DHCP
            assert wanted in board.calls()[calls:]
            assert client.ask(b"IPDHCP sta\r\n") == \
                (b"IPDHCP 0\r\n" if dhcp == "on" else b"IPDHCP 1\r\n")
        else:
            assert not [c for c in board.calls()[calls:] if c[0] == "device_network_config.sh"]
        assert chips.gpio(IP_LED) == 0


def level(chips, pin):
    """The line's level; None while it is not exported."""
    try:
        return chips.gpio(pin)
    except AmpBoardError:
        return None


def test_the_dante_card_detect_powers_the_module(board, fast):
    started(board)
    with AmpBoard() as chips:
        chips.key(DANTE, 0)
        wait_for(lambda: level(chips, DANTE_POWER) == 1, what="the module powered")
        assert "velmor_Dandet keycode: 102, value: 0" in board.log()
        chips.key(DANTE, 1)
        wait_for(lambda: level(chips, DANTE_POWER) in (0, None), what="the module unpowered")


# The trigger input asserted, then released (trigger mode "no": active at 0), with each setting:
# the unit's state after each.
@pytest.mark.parametrize("trigger, operation, asserted, released", [
    ("off", "net", "on", "on"),
    ("on", "net", "off", "on"),
    ("on", "mute", "muted", "unmuted"),
])
def test_the_trigger_input_acts_as_its_setting_says(board, fast, trigger, operation, asserted,
                                                   released):
    started(board)
    with AmpBoard() as chips, local_client() as client:
        assert client.ask(f"TriggerOperation {operation}\r\n".encode()) == \
            f"TriggerOperation {operation}\r\n".encode()
        assert client.ask(f"Trigger {trigger}\r\n".encode()) == f"Trigger {trigger}\r\n".encode()
        for value, state in [(0, asserted), (1, released)]:
            requests = board.log().count("sendEvent poweron:")
            chips.key(TRIGGER, value)
            handled(board, chips)
            assert f"trigger key event value: {value}" in board.log()
            if state in ("muted", "unmuted"):
                # The DSP's output mutes, the amplifier paths and the mute LED.
                seen = muted() if state == "muted" else ([PASSES] * 6, ["0", "1"], False)
                wait_for(lambda: device(chips) == seen, what=state)
            if state in ("on", "muted", "unmuted") and asserted != "off":
                assert board.log().count("sendEvent poweron:") == requests
            wait_for(lambda: powered(client) == (state != "off"), timeout=60, what=state)


def test_the_trigger_input_puts_the_unit_into_low_power_standby_and_out(board, fast):
    started(board)
    with AmpBoard() as chips, local_client() as client:
        assert client.ask(b"TriggerOperation eco\r\n") == b"TriggerOperation eco\r\n"
        assert client.ask(b"Trigger on\r\n") == b"Trigger on\r\n"
        chips.key(TRIGGER, 0)
        wait_for(lambda: chips.wakeup()["suspended"], timeout=60, what="the board suspended")
        chips.key(TRIGGER, 1)
        assert chips.wake(3)
        wait_for(lambda: powered(client), timeout=60, what="the unit on")


@pytest.mark.parametrize("sense, wakes", [("enabled", True), ("disabled", False)])
def test_an_input_detector_wakes_the_dsp_while_off_with_signal_sense_on(board, fast, sense,
                                                                        wakes):
    started(board, f"UPDATE standby_settings SET audio_signal_detect='{sense}'")
    with AmpBoard() as chips, local_client() as client:
        network_standby(board, client)
        # The detector levels settle for 3 s after a power-off.
        time.sleep(4 / SPEED)
        chips.key(INPUT_DETECT_12, 1)
        handled(board, chips)
        if wakes:
            board.wait_log("onlyPowerOnDSP start...", timeout=30)
            assert "input_detect_keyevent_count: 0, inputCount[0]: 20, inputCount[1]: 0" in \
                board.log()
        else:
            # Longer than the debounce's second.
            time.sleep(3 / SPEED)
            assert "input detect key" not in board.log()
            assert "onlyPowerOnDSP" not in board.log()


def test_mains_lost_mutes_the_outputs_and_its_return_unmutes_them_3_s_later(board, fast):
    started(board)
    with AmpBoard() as chips:
        assert chips.gpio(PRE_MUTE) == 1
        chips.key(AC_DETECT, 0)
        wait_for(lambda: chips.gpio(PRE_MUTE) == 0, what="the outputs muted")
        assert "receive acdet event, mute output" in board.log()
        chips.key(AC_DETECT, 1)
        # A second report while the first waits queues nothing more.
        chips.key(AC_DETECT, 1)
        board.wait_log("receive acdet event, unmute output")
        wait_for(lambda: chips.gpio(PRE_MUTE) == 1, what="the outputs unmuted")
        handled(board, chips)
        time.sleep(4 / SPEED)
        assert board.log().count("receive acdet event, unmute output") == 1
