"""The IP-reset key held 10 s of the daemon's fast clock in network standby switches the
addressing from the static address to DHCP (test_keys_ip_toggle: the other way)."""
from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_ip_reset import press_ip_reset


def test_the_ip_reset_key_held_10_s_switches_the_static_address_to_dhcp(board, fast):
    press_ip_reset(board, "off", 10, "toggle")
