"""The text ports out of descriptors: the telnet port leaves descriptors to the local port, and
a daemon out of them rests and recovers."""
import os
import resource

from conftest import wait_for
from test_text_limits import (PENDING_LOGINS, close_all, cpu_share, local_answers, open_connections,
                              started_in_standby, still_open)
from textclient import LOCAL_PORT, SSH_BANNER, TELNET_PORT, TextClient


def limit_descriptors(daemon, spare):
    """Leaves the daemon spare descriptors beyond those it holds; returns the hard limit."""
    in_use = len(os.listdir(f"/proc/{daemon.pid}/fd"))
    _, hard = resource.prlimit(daemon.pid, resource.RLIMIT_NOFILE)
    resource.prlimit(daemon.pid, resource.RLIMIT_NOFILE, (in_use + spare, hard))
    return hard


def test_the_telnet_port_leaves_descriptors_to_the_local_port(board):
    daemon = started_in_standby(board)
    hard = limit_descriptors(daemon, 40)
    sockets = []
    try:
        sockets = open_connections(TELNET_PORT, 64, sources=16)
        # About 8 (40 spare less the 32 kept), short of the 16 pending logins it could hold.
        wait_for(lambda: 0 < len(still_open(sockets)) < PENDING_LOGINS, timeout=30,
                 what="the telnet port held within its reserve")
        assert local_answers()
        assert cpu_share(daemon.pid) < 0.25
    finally:
        resource.prlimit(daemon.pid, resource.RLIMIT_NOFILE, (hard, hard))
        close_all(sockets)


def test_out_of_descriptors_the_daemon_rests_and_recovers(board):
    daemon = started_in_standby(board)
    hard = limit_descriptors(daemon, 8)
    served, waiting = [], []
    try:
        # Too near the limit for the telnet port: it refuses at once.
        with TextClient(TELNET_PORT) as telnet:
            assert telnet.closed()
        # The local port takes what is left, and then can accept no more.
        for _ in range(30):
            client = TextClient(LOCAL_PORT)
            (served if SSH_BANNER in client.quiet(0.2) else waiting).append(client)
        assert served and waiting
        assert cpu_share(daemon.pid) < 0.25
        # The failed accepts are told, but not once each.
        assert b"accept error: Too many open files" in board.output()
        assert board.output().count(b"accept error") <= 5
        for client in served:
            client.close()
        served.clear()
        # Places freed: the waiting connections are taken in turn.
        for client in waiting[:4]:
            client.expect(SSH_BANNER, timeout=10)
    finally:
        resource.prlimit(daemon.pid, resource.RLIMIT_NOFILE, (hard, hard))
        for client in served + waiting:
            client.close()
    assert local_answers()
