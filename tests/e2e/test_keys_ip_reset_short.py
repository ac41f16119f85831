"""The IP-reset key held 1 s of the daemon's fast clock in network standby does nothing, with
DHCP on (test_keys_ip_reset_short_static: with the static address; test_keys_ip_reset: longer
holds)."""
from keyevents import fast  # noqa: F401 (a fixture)
from test_keys_ip_reset import press_ip_reset


def test_the_ip_reset_key_held_1_s_does_nothing(board, fast):
    press_ip_reset(board, "on", 1, None)
