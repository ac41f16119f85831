"""The telnet port's places for logins, under attack: while attackers hold every place of a
connection not logged in and reopen each as soon as it is closed, people who type their user name
and password over 10 s still log in, whether the attack comes from four addresses (four
connections each, the most one address may hold) or from 64 (one each). The daemon's clock runs
fast, and the people type and arrive at its pace: the attack's churn is as fast as ever, and
lasts a few seconds instead of half a minute."""
import threading
import time

from attackers import attack  # noqa: F401 (a fixture)
from textclient import (FACTORY_PASSWORD, TELNET_BANNER, TELNET_PORT, TELNET_USER, TextClient)

# The daemon's clock runs this much faster than the real one.
SPEED = 5
PEOPLE = 10
# Each person starts this long after the one before, and types the name by half the time
# (seconds of the daemon's clock).
STAGGER = 0.3 / SPEED
TYPING = 10.0 / SPEED
PASSWORD_PROMPT = b"Password: "


def person_logs_in(source):
    """A person at the source address: the name typed in 5 s, the password 5 s later."""
    started = time.monotonic()
    try:
        with TextClient(TELNET_PORT, source=source, timeout=5.0) as client:
            client.expect(TELNET_BANNER)
            client.read_until(b"Username: ")
            time.sleep(max(0.0, started + TYPING / 2 - time.monotonic()))
            client.send(TELNET_USER.encode() + b"\r\n")
            client.read_until(PASSWORD_PROMPT)
            time.sleep(max(0.0, started + TYPING - time.monotonic()))
            client.send(FACTORY_PASSWORD.encode() + b"\r\n")
            return b"Login successful\r\n" in client.read_until(b"\r\n", timeout=10.0)
    except (OSError, EOFError, AssertionError):
        return False


def people_log_in():
    """How many of PEOPLE, from addresses of their own, started a little apart, log in."""
    results = [False] * PEOPLE

    def one(i):
        time.sleep(i * STAGGER)
        results[i] = person_logs_in(f"127.0.2.{1 + i}")

    threads = [threading.Thread(target=one, args=(i,)) for i in range(PEOPLE)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return results


ATTACKS = [
    # (what, attacking addresses, connections held by each, least logins of PEOPLE)
    ("four addresses", [f"127.0.0.{10 + i}" for i in range(4)], 4, 9),
    ("64 addresses", [f"127.0.1.{1 + i}" for i in range(64)], 1, 7),
]


def test_people_log_in_while_others_hold_every_place(board, attack, monkeypatch):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    board.start()
    for what, addresses, each, least in ATTACKS:
        attackers = attack(TELNET_PORT, addresses, each)
        # The attack takes every place first.
        time.sleep(2 / SPEED)
        results = people_log_in()
        opened = attackers.stop()
        print(f"figure telnet {what}: {sum(results)} of {PEOPLE} logins, "
              f"{opened} attack connections")
        assert sum(results) >= least, (what, results)
