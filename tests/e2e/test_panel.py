"""The front panel on the simulated board as the daemon draws it, seen through the chip
simulator: at start the LED thread starts the LED driver (its enable line high) and shows the
power LED in the standby colour, while the unpowered audio chain refuses every register
transfer."""
from ampboard import AmpBoard
from conftest import wait_for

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
