"""The IP-reset key held 5 s of the daemon's fast clock in network standby powers the unit on
with the static address too (test_keys_ip_reset: with DHCP on)."""
from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_ip_reset import press_ip_reset


def test_the_ip_reset_key_powers_on_when_held_5_s_with_the_static_address(board, fast):
    press_ip_reset(board, "off", 5, "power on")
