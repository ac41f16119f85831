"""The web port out of descriptors: it rests, the text ports still answer, and it recovers once
descriptors are free again."""
import os
import resource
import time

from deadline import scaled
from test_web_limits import daemon  # noqa: F401 (daemon: a fixture)
from test_web_limits_places import SWITCHED, handshake, upgraded
from textclient import LOCAL_PORT, SSH_BANNER, UNKNOWN, TextClient
from webclient import TIMEOUT

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds=2.0):
    """The share of one core the process used over a while."""
    def cpu():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS

    before = cpu()
    time.sleep(seconds)
    return (cpu() - before) / seconds


def limit_descriptors(daemon, spare):
    """Leaves the daemon spare descriptors beyond those it holds; returns the hard limit."""
    in_use = len(os.listdir(f"/proc/{daemon.pid}/fd"))
    _, hard = resource.prlimit(daemon.pid, resource.RLIMIT_NOFILE)
    resource.prlimit(daemon.pid, resource.RLIMIT_NOFILE, (in_use + spare, hard))
    return hard


def local_answers():
    """A new client of 127.0.0.1:1883 gets its banner and a reply within 1 s."""
    with TextClient(LOCAL_PORT, timeout=1.0) as client:
        client.expect(SSH_BANNER, timeout=1.0)
        return client.ask(b"\n", timeout=1.0) == UNKNOWN


def test_out_of_descriptors_the_web_port_rests_and_recovers(daemon):
    pid = daemon.daemon.pid
    hard = limit_descriptors(daemon.daemon, 40)
    pages, clients = [], []
    try:
        # The web port keeps its reserve: about 8 pages (40 spare less the 32 kept). They come
        # from several addresses, so that no cap of pages per address stops them first.
        while len(pages) < 40:
            pages.append(upgraded(f"127.0.0.{40 + len(pages) % 4}"))
            if handshake(pages[-1], TIMEOUT) != SWITCHED:
                break
        assert 0 < len(pages) - 1 < 16
        assert local_answers()
        # The local port takes what is left, and then can accept no more.
        served = 0
        for _ in range(40):
            clients.append(TextClient(LOCAL_PORT))
            served += SSH_BANNER in clients[-1].quiet(0.2)
        assert 0 < served < len(clients)
        # A page now waits in the listener's queue: the web port rests, it does not spin.
        late = upgraded()
        assert cpu_share(pid) < 0.25
        # The failed accepts are told, but not once each; nothing goes to standard error.
        assert "web port: accept error: Too many open files" in daemon.log()
        assert daemon.log().count("accept error") <= 5
        assert len(daemon.output()) < 1024, daemon.output()[-400:]
        for held in clients + pages:
            held.close()
        # Places freed: the waiting page is served.
        assert handshake(late, scaled(10)) == SWITCHED
        late.close()
    finally:
        resource.prlimit(pid, resource.RLIMIT_NOFILE, (hard, hard))
        for held in clients + pages:
            held.close()
    assert local_answers()
