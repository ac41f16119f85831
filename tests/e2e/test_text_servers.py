"""Life cycle of the telnet-port server: at start-up by the stored switch, then stop, start,
restart on a new port and clearApiMap next to the local listener (served by the textfixture
program in place of ampcontrold)."""
import socket
import time

import pytest

from conftest import wait_for
from textclient import (TELNET_BANNER, TELNET_PORT, UNKNOWN, TextClient, TextFixture, local_client,
                        store_telnet)


@pytest.fixture
def fixture(board):
    f = TextFixture()
    yield f
    f.close()


def telnet(port=TELNET_PORT):
    client = TextClient(port)
    client.expect(TELNET_BANNER)
    return client


def refused(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
    except ConnectionRefusedError:
        return True
    except ConnectionResetError:
        pass  # taken by a listener on its way out: not closed yet
    return False


def test_start_up_serves_the_stored_telnet_port_only_while_enabled(board):
    store_telnet(board, port="2525")
    with TextClient(2525) as client:
        client.expect(TELNET_BANNER)
    assert refused(TELNET_PORT)
    store_telnet(board, enabled="disabled")
    with local_client() as client:
        assert client.ask(b"\n") == UNKNOWN
    assert refused(2525)


def test_stop_closes_telnet_connections_and_listener_only(fixture):
    with telnet() as first, local_client() as local:
        fixture.request("stop")
        assert first.closed()
        assert not fixture.running()
        wait_for(lambda: refused(TELNET_PORT), what="telnet listener closed")
        assert local.ask(b"\n") == UNKNOWN

        fixture.request("start")
        wait_for(fixture.running, what="telnet server running")
        with telnet() as second:
            assert second.ask(b"\n") == UNKNOWN


def test_stop_then_start_at_once_serves_again(fixture):
    fixture.request("stop")
    fixture.request("start")
    # The old listener closes first, with any connection it took meanwhile.
    wait_for(fixture.running, what="telnet server running")
    with telnet() as client:
        assert client.ask(b"\n") == UNKNOWN
    assert fixture.running()


def test_restart_moves_the_listener_to_the_new_port(fixture):
    with telnet() as old:
        fixture.request("port 2323")
        fixture.request("restart")
        assert old.closed()
    with telnet(2323) as moved:
        assert moved.ask(b"\n") == UNKNOWN
    assert refused(TELNET_PORT)


def test_restart_of_a_stopped_server_waits_for_its_start(fixture):
    fixture.request("stop")
    wait_for(lambda: refused(TELNET_PORT), what="telnet listener closed")
    fixture.request("port 2424")
    fixture.request("restart")
    assert not fixture.running()
    fixture.request("start")
    with telnet(2424) as client:
        assert client.ask(b"\n") == UNKNOWN


def test_clear_closes_every_telnet_connection_and_keeps_listening(fixture, board):
    first, second = telnet(), telnet()
    with local_client() as local:
        fixture.request("clear")
        assert first.closed() and second.closed()
        board.wait_log("Network change clearApiMap exit epoll")
        with telnet() as third:
            assert third.ask(b"\n") == UNKNOWN
        assert local.ask(b"\n") == UNKNOWN
    assert fixture.running()


def serves(port):
    try:
        with TextClient(port, timeout=0) as client:
            client.expect(TELNET_BANNER)
            return client.ask(b"\n") == UNKNOWN
    except (OSError, AssertionError, EOFError):
        return False


CHURN = [
    # (requests sent one after another without waiting, the port served at the end or None)
    (["start", "stop"], None),
    (["stop", "start"], 23),
    (["stop", "start", "stop"], None),
    (["stop", "start", "port 2323", "restart"], 2323),
    (["port 2323", "restart"], 2323),
    (["port 2323", "restart", "stop"], None),
    (["port 2323", "restart", "port 2424", "restart"], 2424),
    (["port 2323", "restart", "stop", "port 2424", "start"], 2424),
    (["stop", "port 2323", "start", "stop", "start"], 2323),
    (["restart", "restart", "stop", "start", "port 2424", "restart"], 2424),
]
PORTS = (TELNET_PORT, 2323, 2424)


def test_start_stop_and_port_changes_in_quick_succession_end_where_wanted(board, monkeypatch):
    # Twenty times the program's speed: the pause of a restart is 50 ms.
    monkeypatch.setenv("AMP_CLOCK_SPEED", "20")
    fixture = TextFixture()
    try:
        local_client().close()
        for round_ in range(5):
            for requests, wanted in CHURN:
                fixture.request(f"port {TELNET_PORT}")
                fixture.request("start")
                wait_for(lambda: serves(TELNET_PORT), what="the server on port 23 again")
                for request in requests:
                    fixture.request(request)
                what = f"round {round_}, {requests}: serving {wanted} only"

                def settled():
                    return (fixture.running() == (wanted is not None)
                            and all(serves(port) == (port == wanted) for port in PORTS))

                wait_for(settled, what=what)
                # And it stays so: no thread goes on with an older wish.
                time.sleep(0.2)
                assert settled(), what
    finally:
        fixture.close()
