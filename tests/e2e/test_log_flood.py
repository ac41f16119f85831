"""The log under a flood of clients that never log in, with the device's own log rules: a minute
of connections opened and closed at full speed and of logins refused, on the web and telnet
ports, adds a few summing lines a while to the log, not a line each, so what was logged before
the flood (an error here) is still there after it. (The servers the daemon never starts:
test_log_flood_servers.py.)"""
import shutil
import time

from attackers import Attack
from conftest import LOG_CONF, REPO, wait_for
from textclient import TELNET_PORT, local_client
from webclient import USER, WEB_PORT, RawPage, start_logged_in_account, upgrade_request

DEVICE_RULES = f"{REPO}/sim/rootfs/root/velmor/log.conf"
# The program's clock runs this much faster: the flood's minute passes in 5 s.
SPEED = 12
FLOOD = 60
LOG_GROWTH_MOST = 64 * 1024
MARK = "The incoming volume string is incorrect"
SOURCES = [f"127.0.3.{1 + i}" for i in range(8)]


def web_login(name):
    return RawPage.frame(
        ('{"type":"login","username":"%s","password":"wrong"}' % name).encode())


def daemon_attacks():
    login = web_login(USER + "\\n2026-01-01 00:00:00.000 error [forged] " + "x" * 200)
    return [
        # A login after the handshake's answer, and another after each answer.
        Attack(WEB_PORT, SOURCES, 4, hello=upgrade_request(), again=login),
        Attack(WEB_PORT, SOURCES, 8, hello=upgrade_request()),
        Attack(TELNET_PORT, SOURCES, 1, hang_up=True),
        Attack(TELNET_PORT, SOURCES, 1, hello=b"admin\r\nwrong\r\n", again=b"admin\r\nwrong\r\n"),
    ]


def start_daemon(board):
    start_logged_in_account(board, held_off=True)
    # An error logged before the flood.
    with local_client() as client:
        client.send(b"OUTPUT1 abc\r\n")
        assert client.ask(b"OUTPUT9 x\r\n") == b"Invalid Command:9 x\r\n"
    board.wait_log(MARK)
    return None


def churn(board, monkeypatch, what, start, attacks, before):
    """Starts the server, floods it for a minute of its time with the attacks, and checks what
    the log gained; before: a text logged before the flood, or None."""
    shutil.copy(DEVICE_RULES, LOG_CONF)
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    server = start(board)
    try:
        size = len(board.log().encode())
        running = attacks()
        time.sleep(FLOOD / SPEED)
        opened = sum(attack.stop() for attack in running)
        # The last summing lines come at the end of their while.
        time.sleep(10 / SPEED)
        log = board.log()
    finally:
        if server:
            server.close()
    grown = len(log.encode()) - size
    print(f"figure log {what}: {opened} connections add {grown} bytes")
    assert grown <= LOG_GROWTH_MOST
    assert before is None or before in log


def test_a_minute_of_churn_on_the_web_and_telnet_ports_adds_little(board, monkeypatch):
    churn(board, monkeypatch, "daemon: web and telnet", start_daemon, daemon_attacks, MARK)
