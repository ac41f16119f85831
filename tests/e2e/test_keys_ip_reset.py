"""The IP-reset key on ampcontrold in network standby, held for whole seconds of the daemon's
fast clock: 5 s powers the unit on with DHCP on (test_keys_ip_reset_static: with the static
address; test_keys_ip_reset_short: 1 s does nothing; test_keys_ip_toggle: 10 s switches the
addressing between DHCP and the static address)."""
from ampboard import AmpBoard
from conftest import wait_for
from keyevents import (IP_LED, IP_RESET, fast, handled, hold, network_standby,  # noqa: F401
                       powered, started)  # (fast: a fixture)
from textclient import local_client

STATIC = ["device_network_config.sh", "static", "192.168.1.254", "192.168.1.1", "255.255.255.0",
          "192.168.1.1"]
DHCP = ["device_network_config.sh", "dhcp"]


def press_ip_reset(board, dhcp, held, effect):
    """The key held in network standby with DHCP on or off, and what it did: None, "power on"
    or "toggle"."""
    started(board)
    with AmpBoard() as chips, local_client() as client:
        assert client.ask(f"IPDHCP {dhcp}\r\n".encode()) == \
            (b"IPDHCP 1\r\n" if dhcp == "on" else b"IPDHCP 0\r\n")
        network_standby(board, client)
        calls = len(board.calls())
        hold(chips, IP_RESET, held)
        handled(board, chips)
        if effect == "power on":
            assert "reset ip event occured!!" in board.log()
            wait_for(lambda: powered(client), timeout=60, what="the unit on")
        else:
            assert not powered(client)
        if effect == "toggle":
            wanted = STATIC if dhcp == "on" else DHCP
            assert wanted in board.calls()[calls:]
            assert client.ask(b"IPDHCP sta\r\n") == \
                (b"IPDHCP 0\r\n" if dhcp == "on" else b"IPDHCP 1\r\n")
        else:
            assert not [c for c in board.calls()[calls:] if c[0] == "device_network_config.sh"]
        assert chips.gpio(IP_LED) == 0


def test_the_ip_reset_key_powers_on_when_held_5_s(board, fast):
    press_ip_reset(board, "on", 5, "power on")
