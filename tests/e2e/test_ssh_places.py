"""The program's own SSH server under attack (started by a test; the daemon never starts it): a
person who takes 3 s to type the password gets in while one address opens a connection every
0.25 s that never finishes its key exchange. (Password guessers: test_ssh_guessers.py.)"""
import os
import subprocess
import threading
import time

from attackers import attack  # noqa: F401 (a fixture)
from deadline import scaled
from test_ssh_server import read_until, server, ssh, user  # noqa: F401 (server: a fixture)
from textclient import FACTORY_PASSWORD, SSH_BANNER

TRIES = 10
# People who log in at once, from addresses of their own.
TOGETHER = 5
SLOW_ASKPASS = "/tmp/slow-askpass"
TYPING = 3.0


def logs_in(source, askpass=None):
    """Whether a login with the right password from the source reaches the console."""
    environment = {"SSH_ASKPASS": askpass} if askpass else {}
    client = ssh(FACTORY_PASSWORD, "-b", source, "-tt", f"{user()}@127.0.0.1",
                 stdin=subprocess.PIPE, environment=environment)
    try:
        read_until(client, SSH_BANNER.strip(), timeout=20)
        client.stdin.write(b"exit\r")
        client.stdin.flush()
        return client.wait(timeout=scaled(30)) == 0
    except (AssertionError, OSError, subprocess.TimeoutExpired):
        return False
    finally:
        client.kill()
        client.wait()


def slow_askpass():
    """A person: the password comes 3 s after the client asks for it."""
    with open(SLOW_ASKPASS, "w", encoding="ascii") as f:
        f.write(f'#!/bin/sh\nsleep {TYPING}\nprintf "%s\\n" "$TEST_PASSWORD"\n')
    os.chmod(SLOW_ASKPASS, 0o755)
    return SLOW_ASKPASS


def test_a_person_typing_gets_in_while_one_address_keeps_connecting(board, server, attack):
    askpass = slow_askpass()
    attackers = attack(22, ["127.0.0.10"], hello=b"SSH-2.0-OpenSSH_9.2\r\n", every=0.25)
    time.sleep(2)
    results = [False] * TRIES

    def one(i):
        time.sleep(i % TOGETHER * 0.2)
        results[i] = logs_in(f"127.0.2.{1 + i}", askpass)

    for first in range(0, TRIES, TOGETHER):
        threads = [threading.Thread(target=one, args=(i,))
                   for i in range(first, first + TOGETHER)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    opened = attackers.stop()
    print(f"figure ssh one address connecting: {sum(results)} of {TRIES} logins, "
          f"{opened} attack connections")
    assert sum(results) >= 9, results
