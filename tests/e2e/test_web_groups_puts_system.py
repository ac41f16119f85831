"""The system and serial port settings groups' puts through a real websocket client on port
3000: each put's reply, the stored values, the lines on a text connection and the reply that
reaches a second logged-in page (test_web_groups_puts: the audio groups)."""
import pytest

from test_web_groups import daemon_held_off  # noqa: F401 (daemon_held_off: a fixture)
from test_web_groups_puts import puts_change_store_announce


@pytest.mark.parametrize("group", ["system_settings", "serial_port_settings"])
def test_puts_change_store_announce_and_reach_the_other_pages(daemon_held_off, group):
    puts_change_store_announce(group)
