"""The amplifier's protection when one temperature sensor gives no reading: the other's reading
decides."""
import pytest

from conftest import wait_for
from test_amp_protection import (COOL, HOT, OPEN, OVER_TEMPERATURE, SHORTED, WARM,  # noqa: F401
                                 protection, sensors, unit, wait_enable_line)  # (unit: a fixture)


# From over-temperature at 90 degrees, the sensors (channel 1, channel 3) change: the temperature
# reported, and whether the over-temperature holds.
@pytest.mark.parametrize("first, second, temperature, hot", [
    (COOL, SHORTED, 44, False),
    (OPEN, COOL, 44, False),
    (WARM, OPEN, 83, True),
    # No sensor reads: no temperature, which trips nothing.
    (SHORTED, OPEN, -1, False),
])
def test_a_sensor_without_reading_leaves_the_temperature_to_the_other(board, unit, first,
                                                                       second, temperature, hot):
    probe, chips = unit
    sensors(chips, HOT)
    protection(probe, OVER_TEMPERATURE, 1)
    sensors(chips, first, second)
    wait_for(lambda: probe.ask("temperature") == str(temperature),
             what=f"the temperature {temperature}")
    if hot:
        protection(probe, OVER_TEMPERATURE, 1)
        wait_enable_line("0")
    else:
        protection(probe, 0, 0)
        wait_enable_line("1")
    assert "gives no reading" in board.log()
