"""The IP-reset key held 1 s of the daemon's fast clock in network standby does nothing
(test_keys_ip_reset: longer holds)."""
import pytest

from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_ip_reset import press_ip_reset


@pytest.mark.parametrize("dhcp", ["on", "off"])
def test_the_ip_reset_key_held_1_s_does_nothing(board, fast, dhcp):
    press_ip_reset(board, dhcp, 1, None)
