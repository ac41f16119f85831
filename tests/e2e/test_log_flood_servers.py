"""The log under a flood of clients of the servers the daemon never starts (started by a test):
a minute of connections to the SSH server and to the network factory test, opened and closed
at full speed, adds a few summing lines a while to the log, not a line each."""
import pytest

from attackers import Attack
from conftest import wait_for
from factoryserver import FactoryServer
from test_log_flood import SOURCES, churn
from test_ssh_server import host_keys

SSH_HELLO = b"SSH-2.0-OpenSSH_9.2\r\n"


def start_ssh(board):
    host_keys()
    server = FactoryServer("ssh")
    wait_for(lambda: "ssh host key" in board.log_now(), what="the ssh server")
    return server


def start_factory(board):
    return FactoryServer("ip")


PORTS = [
    # (what, start, attacks, a text logged before the flood)
    ("ssh server", start_ssh,
     lambda: [Attack(22, SOURCES, 2, hello=SSH_HELLO, hang_up=True),
              Attack(22, SOURCES, 1, hello=SSH_HELLO)], "ssh host key"),
    ("factory server", start_factory,
     lambda: [Attack(52000, ["127.0.0.1"], 24, hello=b"{\n", again=b"x")], None),
]


@pytest.mark.parametrize("what, start, attacks, before", PORTS, ids=[p[0] for p in PORTS])
def test_a_minute_of_churn_adds_little_to_the_log(board, monkeypatch, what, start, attacks,
                                                   before):
    churn(board, monkeypatch, what, start, attacks, before)
