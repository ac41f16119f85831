"""The network and service commands on ampcontrold: a static address or DHCP reaches the
network script with each value as one quoted word, and closes the telnet-port connections
once the asker has its answer; the SSH switch runs the service script and is kept; IPPort and
Telnet restart and stop the telnet-port server, also from one of its own connections."""
import socket

from conftest import wait_for
from deadline import scaled
from settingsstore import rows
from textclient import (TELNET_BANNER, TELNET_PORT, UNKNOWN, TextClient, local_client, login,
                        telnet_client)

NGINX_RESTART = ["/etc/init.d/S50nginx", "restart"]
POWER_SCRIPT = "/etc/init.d/S90gpiopreset"


def listening_telnet():
    """A logged-in telnet connection that has had a line answered: its session is under way,
    so it hears every announcement from now on."""
    client = telnet_client()
    assert client.ask(b"\n") == UNKNOWN
    return client


def new_calls(board, before):
    """The calls since `before` but the board power script's, which the start-up's power-on may
    make meanwhile."""
    return [call for call in board.calls()[before:] if call[0] != POWER_SCRIPT]


def test_ipstatic_reaches_the_script_and_closes_the_telnet_connections(board):
    board.start()
    with telnet_client() as telnet, local_client() as local:
        before = len(board.calls())
        telnet.send(b"IPStatic 10.0.0.5 255.255.0.0 10.0.0.1\r\n")
        answer = b"IPAddr 10.0.0.5\r\nNetmask 255.255.0.0\r\nGateway 10.0.0.1\r\n"
        assert telnet.read(len(answer)) == answer
        assert local.read(len(answer)) == answer
        assert telnet.closed()
        wait_for(lambda: NGINX_RESTART in new_calls(board, before), what="the web server restart")
        assert new_calls(board, before) == [
            ["device_network_config.sh", "static", "10.0.0.5", "10.0.0.1", "255.255.0.0",
             "192.168.1.1"],
            NGINX_RESTART,
        ]
        assert ("modify network info[device_network_config.sh static '10.0.0.5' '10.0.0.1' "
                "'255.255.0.0' '192.168.1.1']") in board.log()
        settings = {r["key"]: r["value"] for r in rows("config_settings")}
        assert (settings["static_ip"], settings["static_netmask"], settings["static_gateway"]) == (
            "10.0.0.5", "255.255.0.0", "10.0.0.1")
        # The listener stays.
        with telnet_client() as again:
            assert again.ask(b"IPPort sta\r\n") == b"IPPort 23\r\n"


def test_a_static_address_that_would_strand_the_unit_is_refused(board):
    board.start()
    with telnet_client() as telnet, local_client() as local:
        before = len(board.calls())
        for line in [b"IPStatic 10.0.0.5 255.0.255.0 10.0.0.1",
                     b"IPStatic 0.0.0.0 255.255.255.0 10.0.0.1",
                     b"IPStatic 10.0.0.5 255.255.255.0 255.255.255.255"]:
            assert telnet.ask(line + b"\r\n") == b"Invalid IP address format\r\n", line
        assert telnet.ask(b"IPStatic 10.0.0.5 255.255.255.0\r\n") == b"Invalid value\r\n"
        assert local.silent()
        assert new_calls(board, before) == []
        assert {r["key"]: r["value"] for r in rows("config_settings")}["static_ip"] == (
            "192.168.1.254")


def test_ipdhcp_runs_the_dhcp_script(board):
    board.start()
    with listening_telnet() as telnet, local_client() as local:
        before = len(board.calls())
        assert local.ask(b"IPDHCP on\r\n") == b"IPDHCP 1\r\n"
        assert telnet.line() == b"IPDHCP 1\r\n"
        assert telnet.closed()
        wait_for(lambda: NGINX_RESTART in new_calls(board, before), what="the web server restart")
        assert new_calls(board, before) == [["device_network_config.sh", "dhcp"], NGINX_RESTART]


def test_the_ssh_switch_runs_the_service_script_and_is_kept(board):
    board.start()
    with local_client() as local, listening_telnet() as telnet:
        before = len(board.calls())
        assert local.ask(b"SSH off\r\n") == b"SSH 0\r\n"
        assert telnet.line() == b"SSH 0\r\n"
        assert new_calls(board, before) == [["/etc/init.d/S50sshd", "stop"]]
        assert rows("ssh_setting")[0]["enabled"] == "disabled"

    board.stop()
    before = len(board.calls())
    board.start()
    # Disabled at start-up: the daemon stops sshd again.
    wait_for(lambda: ["/etc/init.d/S50sshd", "stop"] in new_calls(board, before),
             what="sshd stopped at start")
    with local_client() as local:
        assert local.ask(b"SSH sta\r\n") == b"SSH 0\r\n"
        before = len(board.calls())
        assert local.ask(b"SSH on\r\n") == b"SSH 1\r\n"
        assert new_calls(board, before) == [["/etc/init.d/S50sshd", "restart"]]


def refused(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=scaled(1)).close()
    except ConnectionRefusedError:
        return True
    return False


def test_ipport_moves_the_telnet_port_under_the_asker(board):
    board.start()
    with telnet_client() as old, local_client() as local:
        assert old.ask(b"IPPort 2323\r\n") == b"Telnet 2323\r\n"
        assert local.line() == b"Telnet 2323\r\n"
        assert old.closed()
    with TextClient(2323) as moved:
        moved.expect(TELNET_BANNER)
        assert login(moved) == b"Login successful\r\n"
        assert moved.ask(b"IPPort sta\r\n") == b"IPPort 2323\r\n"
        assert refused(TELNET_PORT)
        # Back again, asked from the local port this time.
        with local_client() as local:
            assert local.ask(b"IPPort 23\r\n") == b"Telnet 23\r\n"
        assert moved.closed()
    with telnet_client() as back:
        assert back.ask(b"IPPort sta\r\n") == b"IPPort 23\r\n"
    assert rows("telnet_setting")[0]["port"] == "23"


def test_ipport_refuses_a_port_the_server_could_not_listen_on(board):
    board.start()
    holder = socket.socket()
    holder.bind(("0.0.0.0", 4023))
    holder.listen(1)
    with holder, telnet_client() as telnet, local_client() as local:
        for port in [1883, 3000, 4023]:
            assert telnet.ask(b"IPPort %d\r\n" % port) == (
                b"Failed to set IPPort: [%d], the port is already in use.\r\n" % port)
        assert local.silent()
        assert telnet.ask(b"IPPort sta\r\n") == b"IPPort 23\r\n"
    assert rows("telnet_setting")[0]["port"] == "23"


def test_telnet_off_then_on_typed_on_a_telnet_connection(board):
    board.start()
    with telnet_client() as telnet, local_client() as local:
        assert telnet.ask(b"Telnet off\r\n") == b"Telnet 0\r\n"
        assert local.line() == b"Telnet 0\r\n"
        assert telnet.closed()
        wait_for(lambda: refused(TELNET_PORT), what="the telnet listener closed")
        assert rows("telnet_setting")[0]["enabled"] == "disabled"
        assert local.ask(b"Telnet on\r\n") == b"Telnet 1\r\n"
    # Off and on again in one packet, on the server's own connection: the last answer the
    # client saw is what holds afterwards, in the switch and in the listener.
    with telnet_client() as telnet:
        telnet.send(b"Telnet off\r\nTelnet on\r\n")
        assert telnet.line() == b"Telnet 0\r\n"
        try:
            enabled = telnet.line() == b"Telnet 1\r\n"
        except EOFError:
            enabled = False
    switch = "enabled" if enabled else "disabled"
    wait_for(lambda: rows("telnet_setting")[0]["enabled"] == switch, what=f"telnet {switch}")
    wait_for(lambda: refused(TELNET_PORT) != enabled, what="the listener to follow the switch")
    with local_client() as local:
        assert local.ask(b"Telnet sta\r\n") == (b"Telnet 1\r\n" if enabled else b"Telnet 0\r\n")
        if not enabled:
            assert local.ask(b"Telnet on\r\n") == b"Telnet 1\r\n"
    with telnet_client() as again:
        assert again.ask(b"Telnet sta\r\n") == b"Telnet 1\r\n"
