"""The IP-reset key held 10 s of the daemon's fast clock in network standby switches the
addressing from DHCP to the static address (test_keys_ip_toggle_static: back to DHCP;
test_keys_ip_reset, test_keys_ip_reset_short: shorter holds)."""
from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_ip_reset import press_ip_reset


def test_the_ip_reset_key_held_10_s_switches_dhcp_to_the_static_address(board, fast):
    press_ip_reset(board, "on", 10, "toggle")
