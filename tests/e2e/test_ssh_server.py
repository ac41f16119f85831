"""The program's own SSH server on port 22 inside the board, started by a test (the daemon
never starts it), reached with Debian's ssh client (its password from an SSH_ASKPASS program):
a login with the stored password lands in the console, three wrong passwords end the
connection, commands and sftp are refused; connections that never log in keep nobody out, and
parallel guessers share one rate limit."""
import os
import select
import socket
import subprocess
import time

import pytest

from conftest import wait_for
from deadline import scaled
from factoryserver import FactoryServer
from settingsstore import rows
from textclient import FACTORY_PASSWORD, HELP, SSH_BANNER

ASKPASS = "/tmp/askpass"
HOST_KEYS = {"ecdsa": "/etc/ssh/ssh_host_ecdsa_key", "rsa": "/etc/ssh/ssh_host_rsa_key"}
CLIENT_OPTIONS = ["-F", "/dev/null", "-o", "StrictHostKeyChecking=no",
                  "-o", "UserKnownHostsFile=/dev/null", "-o", "GlobalKnownHostsFile=/dev/null",
                  "-o", "LogLevel=ERROR", "-o", f"ConnectTimeout={int(scaled(20))}"]
PASSWORD_ONLY = ["-o", "PubkeyAuthentication=no", "-o", "PreferredAuthentications=password",
                 "-o", "NumberOfPasswordPrompts=5"]
# The server's clock runs this much faster where a test says so: its 30 s to log in pass in 10 s.
SPEED = 3
PLACES = 8
LOGIN_GRACE = 30
# Password checks of all clients: a burst of three, then one a second.
CHECK_BURST, CHECK_REFILL = 3, 1.0


def host_keys():
    for kind, path in HOST_KEYS.items():
        if not os.path.exists(path):
            subprocess.run(["ssh-keygen", "-q", "-t", kind, "-N", "", "-f", path], check=True)


@pytest.fixture
def fast(monkeypatch):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))


@pytest.fixture
def server(board):
    with open(ASKPASS, "w", encoding="ascii") as f:
        f.write('#!/bin/sh\nprintf "%s\\n" "$TEST_PASSWORD"\n')
    os.chmod(ASKPASS, 0o755)
    host_keys()
    with FactoryServer("ssh") as s:
        wait_for(_listens, what="port 22")
        yield s


def _listens():
    import socket
    try:
        socket.create_connection(("127.0.0.1", 22), timeout=1).close()
        return True
    except OSError:
        return False


def user():
    return rows("ssh_setting")[0]["username"]


def ssh(password, *arguments, program="ssh", stdin=subprocess.DEVNULL, environment=None):
    """The client asks the askpass program for every password; it has no terminal of its own."""
    environment = dict(os.environ, SSH_ASKPASS=ASKPASS, SSH_ASKPASS_REQUIRE="force",
                       TEST_PASSWORD=password) | (environment or {})
    return subprocess.Popen([program, *CLIENT_OPTIONS, *PASSWORD_ONLY, *arguments],
                            env=environment, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, start_new_session=True)


def read_until(process, marker, timeout=30):
    got = b""
    deadline = time.monotonic() + scaled(timeout)
    while marker not in got:
        left = deadline - time.monotonic()
        assert left > 0 and select.select([process.stdout], [], [], left)[0], \
            f"no {marker!r}; got {got!r}"
        chunk = os.read(process.stdout.fileno(), 65536)
        assert chunk, f"ended before {marker!r}; got {got!r}"
        got += chunk
    return got


def test_a_login_lands_in_the_console(board, server):
    client = ssh(FACTORY_PASSWORD, "-tt", f"{user()}@127.0.0.1", stdin=subprocess.PIPE)
    try:
        read_until(client, SSH_BANNER.strip())
        client.stdin.write(b"help\r")
        client.stdin.flush()
        read_until(client, HELP.splitlines()[-1])
        client.stdin.write(b"exit\r")
        client.stdin.flush()
        assert client.wait(timeout=scaled(30)) == 0
    finally:
        client.kill()
    assert f"ssh login of {user()}: ampconsole" in board.log()


def test_three_wrong_passwords_end_the_connection(board, server):
    client = ssh("wrong", f"{user()}@127.0.0.1", "help")
    output = client.communicate(timeout=scaled(60))[0]
    assert client.returncode != 0
    assert b"VLR CMD LIST" not in output
    board.wait_log("ssh login failed 3 times, closed")
    assert board.log().count(f"ssh login of {user()} refused") == 3


def test_commands_and_sftp_are_refused(board, server):
    client = ssh(FACTORY_PASSWORD, f"{user()}@127.0.0.1", "touch /tmp/ran")
    client.communicate(timeout=scaled(60))
    assert client.returncode != 0
    assert not os.path.exists("/tmp/ran")
    board.wait_log("ssh exec request refused")

    sftp = ssh(FACTORY_PASSWORD, f"{user()}@127.0.0.1", program="sftp", stdin=subprocess.PIPE)
    sftp.communicate(b"ls /\n", timeout=scaled(60))
    assert sftp.returncode != 0
    board.wait_log("ssh subsystem sftp refused")


def test_the_authorized_public_key_logs_in_and_no_other(board):
    host_keys()
    keys = {}
    for name in ("allowed", "other"):
        keys[name] = f"/tmp/{name}_key"
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", keys[name]],
                       check=True)
    with FactoryServer("ssh", keys["allowed"] + ".pub"):
        wait_for(_listens, what="port 22")
        for name, lands in (("allowed", True), ("other", False)):
            client = subprocess.Popen(
                ["ssh", *CLIENT_OPTIONS, "-o", "PasswordAuthentication=no",
                 "-o", "KbdInteractiveAuthentication=no", "-o", "IdentitiesOnly=yes",
                 "-i", keys[name], "-tt", f"{user()}@127.0.0.1"],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                start_new_session=True)
            try:
                if lands:
                    read_until(client, SSH_BANNER.strip())
                    client.stdin.write(b"exit\r")
                    client.stdin.flush()
                    assert client.wait(timeout=scaled(30)) == 0
                else:
                    output = client.communicate(timeout=scaled(60))[0]
                    assert client.returncode != 0 and SSH_BANNER.strip() not in output
            finally:
                client.kill()


def stalled():
    """A connection that reads the server's greeting and never starts the key exchange."""
    connection = socket.create_connection(("127.0.0.1", 22), timeout=scaled(30))
    assert connection.recv(256).startswith(b"SSH-2.0-")
    return connection


def ended(connection):
    """Whether the server ends the connection (in time)."""
    connection.settimeout(scaled(LOGIN_GRACE / SPEED + 10))
    try:
        while connection.recv(4096):
            pass
        return True
    except OSError:
        return False


def test_connections_that_never_log_in_keep_nobody_out(board, fast, server):
    idle = [stalled() for _ in range(PLACES)]
    try:
        # Every place is taken: the connection that has waited longest makes room.
        client = ssh(FACTORY_PASSWORD, "-tt", f"{user()}@127.0.0.1", stdin=subprocess.PIPE)
        try:
            read_until(client, SSH_BANNER.strip())
            assert ended(idle[0])
            client.stdin.write(b"exit\r")
            client.stdin.flush()
            assert client.wait(timeout=scaled(30)) == 0
        finally:
            client.kill()
        # The others are ended once their time to log in is up.
        assert all(ended(connection) for connection in idle[1:])
    finally:
        for connection in idle:
            connection.close()
    board.wait_log("ssh client not logged in within 30 s: closed")


def test_parallel_guessers_share_one_rate_limit(board, fast, server):
    refused = f"ssh login of {user()} refused ("
    started = time.monotonic()
    guessers = [ssh("wrong", f"{user()}@127.0.0.1", "help") for _ in range(PLACES)]
    try:
        while any(guesser.poll() is None for guesser in guessers):
            checked = board.log().count(refused)
            elapsed = time.monotonic() - started
            assert checked <= CHECK_BURST + elapsed * SPEED / CHECK_REFILL + 1
            assert elapsed < scaled(60), "the guessers did not end"
            time.sleep(0.05)
    finally:
        for guesser in guessers:
            guesser.kill()
    assert all(guesser.returncode != 0 for guesser in guessers)


def test_without_its_host_keys_it_says_so_and_ends(board):
    # The board's /etc/ssh holds no host key until a test makes them.
    result = subprocess.run(["factoryserver", "ssh"], stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=scaled(60))
    assert (result.returncode, result.stdout) == (1, b"")
    assert b"factoryserver: the SSH server cannot listen on port 22" in result.stderr
