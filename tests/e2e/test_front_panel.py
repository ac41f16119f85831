"""The front panel on the simulated board as the daemon draws it, seen through the chip
simulator: at start the LED thread starts the LED driver (its enable line high) and shows the
power LED in the standby colour, while the unpowered audio chain refuses every register
transfer; the Blink command makes the whole panel blink, of which an unpowered unit shows the
power LED going off and on."""
import time

from ampboard import AmpBoard
from conftest import wait_for
from deadline import scaled
from textclient import local_client

ENABLE_LINE = "/sys/class/gpio/gpio174/value"


def level(path):
    with open(path, encoding="ascii") as line:
        return line.read().strip()


def test_at_start_the_driver_is_enabled_and_the_power_led_shows_standby(board):
    with AmpBoard() as chips:
        board.start()
        wait_for(lambda: level(ENABLE_LINE) == "1", what="the LED driver's enable line")
        wait_for(lambda: chips.panel()["power"] == "standby", what="the standby colour")
        # Its registers wait for a power-on: the transfers are refused, the identity unread.
        board.wait_log(r"error \[.*\] aw210xx_init:read chip id failed\. val = 0xff")
        assert [e for e in chips.events() if e["bus"] == "i2c-1"] == []
        assert chips.panel_updates(0) == []


def power_led_states(chips, changes):
    """The power LED's states, sampled until it has changed `changes` times."""
    seen = [chips.panel()["power"]]
    deadline = time.monotonic() + scaled(10)
    while len(seen) <= changes:
        assert time.monotonic() < deadline, f"the power LED showed only {seen}"
        now = chips.panel()["power"]
        if now != seen[-1]:
            seen.append(now)
        time.sleep(0.005)
    return seen


def test_blink_on_blinks_the_panel_and_blink_off_brings_it_back(board):
    with AmpBoard() as chips:
        board.start()
        wait_for(lambda: chips.panel()["power"] == "standby", what="the standby colour")
        with local_client() as client:
            assert client.ask(b"Blink on\r\n") == b"Blink on\r\n"
            # The unit is off: the panel's whole-on shows the standby colour.
            states = power_led_states(chips, 4)
            assert set(states) == {"standby", "off"}
            assert client.ask(b"Blink off\r\n") == b"Blink off\r\n"
        # It stops blinking in the standby colour.
        assert wait_for(lambda: settled_power_led(chips), what="a steady power LED") == "standby"


def settled_power_led(chips, seconds=0.5):
    """The power LED's state when it keeps it for the time given, else None."""
    first = chips.panel()["power"]
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if chips.panel()["power"] != first:
            return None
        time.sleep(0.01)
    return first
