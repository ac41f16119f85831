"""Failed logins on the telnet port of ampcontrold: three wrong credentials close the connection,
failures slow down, parallel guessers share one limit while the owner still gets in, and a login
not completed in 60 s is closed."""
import re
import time

import pytest

from test_text_login import INCORRECT, PROMPTS
from textclient import (FACTORY_PASSWORD, PASSWORD_PROMPT, TELNET_BANNER, TELNET_PORT, TELNET_USER,
                        UNKNOWN, TextClient, login, telnet_client)


@pytest.mark.parametrize("user, password", [
    (TELNET_USER, FACTORY_PASSWORD + "x"),
    (TELNET_USER.upper(), FACTORY_PASSWORD),
    (TELNET_USER + " ", FACTORY_PASSWORD),
    ("", ""),
])
def test_wrong_credentials_three_times_close_the_connection(board, monkeypatch, user, password):
    # The wait after each failure passes on the program's clock.
    monkeypatch.setenv("AMP_CLOCK_SPEED", "10")
    board.start()
    with telnet_client(logged_in=False) as client:
        assert login(client, user, password) == INCORRECT
        assert login(client, user, password) == INCORRECT
        # A right login after two wrong ones is still let in.
        assert login(client, TELNET_USER, FACTORY_PASSWORD) == b"Login successful\r\n"
        assert client.ask(b"\n") == UNKNOWN
    with telnet_client(logged_in=False) as client:
        for _ in range(3):
            assert login(client, user, password) == INCORRECT
        assert client.closed()
    assert FACTORY_PASSWORD not in board.log()


def test_failures_slow_down_and_the_third_closes(board):
    board.start()
    with TextClient(TELNET_PORT) as client:
        client.expect(TELNET_BANNER)
        client.expect(b"Username: ")
        # A hurried guesser sends every try at once: each still waits its turn.
        started = time.monotonic()
        client.send(b"admin\r\nx1\r\nadmin\r\nx2\r\nadmin\r\nx3\r\n")
        client.expect(PASSWORD_PROMPT + INCORRECT)
        first = time.monotonic()
        client.expect(PROMPTS + INCORRECT)
        second = time.monotonic()
        client.expect(PROMPTS + INCORRECT)
        third = time.monotonic()
        assert client.closed()
    # Lower bounds only: 1 s after the first failure, 2 s after the second.
    assert second - first >= 0.9
    assert third - second >= 1.9
    assert third - started >= 2.9
    assert re.search(r"fd\[\d+\] telnet login failed, next try in 1000 ms", board.log())
    assert re.search(r"fd\[\d+\] telnet login failed, next try in 2000 ms", board.log())


def test_parallel_guessers_share_one_limit_and_the_owner_gets_in(board, monkeypatch):
    # Four times the program's speed: a token a quarter second, a login deadline of 15 s.
    monkeypatch.setenv("AMP_CLOCK_SPEED", "4")
    board.start()
    guessers = []
    try:
        # From several addresses: one address holds no more than four pending logins.
        for i in range(10):
            guesser = TextClient(TELNET_PORT, source=f"127.0.0.{2 + i % 4}")
            guesser.expect(TELNET_BANNER + b"Username: ")
            guessers.append(guesser)
        started = time.monotonic()
        for guesser in guessers:
            guesser.send(b"admin\r\nwrong\r\n")
        for guesser in guessers:
            guesser.expect(PASSWORD_PROMPT + INCORRECT, timeout=30)
        # Three checks at once, then one a (quarter) second: ten take at least 7 tokens' time.
        assert time.monotonic() - started >= 7 * 0.25 * 0.9
        # The guessers go on; the owner waits no more than one turn per guesser.
        for guesser in guessers:
            guesser.send(b"admin\r\nwrong\r\n")
        with TextClient(TELNET_PORT) as owner:
            owner.expect(TELNET_BANNER)
            assert login(owner) == b"Login successful\r\n"
    finally:
        for guesser in guessers:
            guesser.close()


def test_a_login_not_completed_in_60_s_is_closed(board, monkeypatch):
    # The stored time-out is the factory's 300 s; the login gets 60 s at most (3 s here).
    monkeypatch.setenv("AMP_CLOCK_SPEED", "20")
    board.start()
    with TextClient(TELNET_PORT) as client:
        client.expect(TELNET_BANNER + b"Username: ")
        client.send(b"admin\r\n")
        client.expect(PASSWORD_PROMPT)
        client.expect(b"Login timed out\r\n", timeout=30)
        assert client.closed()
    board.wait_log(r"fd\[\d+\] telnet login timed out")
