"""The IP-reset key held 1 s of the daemon's fast clock in network standby does nothing with
the static address either (test_keys_ip_reset_short: with DHCP on)."""
from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_ip_reset import press_ip_reset


def test_the_ip_reset_key_held_1_s_does_nothing_with_the_static_address(board, fast):
    press_ip_reset(board, "off", 1, None)
