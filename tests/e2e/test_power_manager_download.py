"""The power manager's DSP download on ampcontrold with the program's clock fast: the lock file
skips it unless the power-on method is 0, and a power-on that finds the DSP kept starts the LED
driver again."""
import os

import pytest

from ampboard import AmpBoard
from conftest import wait_for
from powerboard import LOCK_FILE, compact
from test_power_manager import fast, power_on, powered, settings  # noqa: F401 (fast: a fixture)
from textclient import local_client


@pytest.mark.parametrize("method, downloads, power_offs", [
    ("0", [True, True], ["poweroff", "poweroff"]),
    # The start-up takes a stored "1" for "0": another value keeps the lock file.
    ("2", [True, False], ["poweroffWithoutdsp", "poweroffWithoutdsp"]),
])
def test_the_lock_file_skips_the_download_unless_autoonmethod_is_0(board, fast, method,
                                                                    downloads, power_offs):
    settings(board, f"UPDATE systemsetting SET autoonmethod='{method}'")
    with AmpBoard() as chips, local_client() as client:
        for downloaded, power_off in zip(downloads, power_offs):
            mark = chips.mark()
            power_on(client)
            program = [e for e in chips.events(mark, bus="i2c-0")
                       if e.get("addr") == 0x72 and e["len"] >= 4096]
            assert bool(program) == downloaded
            assert os.path.exists(LOCK_FILE)
            mark = chips.mark()
            assert client.ask(b"PWOFF\r\n") == b"Pwr off\r\n"
            wait_for(lambda: not powered(client), what="the unit off")
            events = compact(chips.events(mark))
            assert f"script {power_off}" in events, events
            assert os.path.exists(LOCK_FILE) == (method != "0")
        # Powered off without the DSP, it keeps its program.
        assert chips.chips()["dsp"]["powered"] == (method != "0")


def level_bar(chips):
    """The segments of the level bar lit, in order."""
    return [brightness > 0 for brightness in chips.panel()["bar"]]


def test_a_power_on_that_finds_the_dsp_kept_starts_the_led_driver_again(board, fast):
    settings(board, "UPDATE systemsetting SET autoonmethod='2'")
    # The stored volume, step 50: five segments.
    volume = [True] * 5 + [False] * 5
    with AmpBoard() as chips, local_client() as client:
        power_on(client)
        wait_for(lambda: level_bar(chips) == volume, what="the level bar")
        assert client.ask(b"PWOFF\r\n") == b"Pwr off\r\n"
        wait_for(lambda: not powered(client), what="the unit off")
        assert os.path.exists(LOCK_FILE)
        mark = chips.mark()
        power_on(client)
        assert "i2c-1 68" in compact(chips.events(mark))
        wait_for(lambda: level_bar(chips) == volume, what="the level bar again")
        assert chips.panel()["power"] == "power-on"
