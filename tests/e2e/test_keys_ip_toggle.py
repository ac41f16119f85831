"""The IP-reset key held 10 s of the daemon's fast clock in network standby switches the
addressing between DHCP and the static address (test_keys_ip_reset, test_keys_ip_reset_short:
shorter holds)."""
import pytest

from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_ip_reset import press_ip_reset


@pytest.mark.parametrize("dhcp", ["on", "off"])
def test_the_ip_reset_key_held_10_s_switches_the_addressing(board, fast, dhcp):
    press_ip_reset(board, dhcp, 10, "toggle")
