"""The telnet login: while the stored switch (telnet_setting.needLogin) is "on", a telnet
connection gives the stored user name and password before any command runs; 127.0.0.1:1883
never asks (SSH has already checked the user)."""
import re
import subprocess
import time

import pytest

from textclient import (BOARD_IP, FACTORY_PASSWORD, HELP, PASSWORD_PROMPT, TELNET_BANNER,
                        TELNET_PORT, TELNET_USER, UNKNOWN, TextClient, TextFixture, local_client,
                        login, store_telnet, telnet_client)

INCORRECT = b"Login incorrect\r\n"


def test_factory_login_on_every_address(board):
    board.start()
    for host in ("127.0.0.1", BOARD_IP):
        with telnet_client(host) as client:
            client.send(b"help\n")
            assert client.read(len(HELP)) == HELP


def test_lines_before_the_login_are_no_commands(board):
    board.start()
    with telnet_client(logged_in=False) as client:
        assert login(client, "help", "PWSTA") == INCORRECT
        client.expect(b"Username: ")
        assert client.quiet() == b""


@pytest.mark.parametrize("user, password", [
    (TELNET_USER, FACTORY_PASSWORD + "x"),
    (TELNET_USER.upper(), FACTORY_PASSWORD),
    (TELNET_USER + " ", FACTORY_PASSWORD),
    ("", ""),
])
def test_wrong_credentials_three_times_close_the_connection(board, user, password):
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


def test_login_edits_like_a_command_line(board):
    board.start()
    with telnet_client(logged_in=False) as client:
        wrong_then_fixed = FACTORY_PASSWORD[:-1] + "x\x08" + FACTORY_PASSWORD[-1]
        assert login(client, TELNET_USER, wrong_then_fixed) == b"Login successful\r\n"


def test_stored_password_and_time_out_are_used(board):
    # The stored text is a SHA-512 crypt text, as the board's openssl makes it.
    stored = subprocess.run(["openssl", "passwd", "-6", "s3cret"], check=True,
                            capture_output=True, text=True).stdout.strip()
    store_telnet(board, username="installer", password=stored, timeout="1")
    with telnet_client(logged_in=False) as client:
        assert login(client, "installer", "s3cret") == b"Login successful\r\n"
    with telnet_client(logged_in=False) as client:
        # The stored second is over before the wait after a failure is.
        assert login(client, TELNET_USER, FACTORY_PASSWORD) == INCORRECT
        client.expect(b"Login timed out\r\n", timeout=5)
        assert client.closed()


def test_no_login_while_the_switch_is_off(board):
    store_telnet(board, needLogin="off")
    with TextClient(TELNET_PORT) as client:
        client.expect(TELNET_BANNER)
        assert client.ask(b"\n") == UNKNOWN


def test_the_local_port_never_asks(board):
    board.start()
    with local_client() as client:
        assert client.ask(b"\n") == UNKNOWN


def test_no_broadcast_reaches_a_connection_before_its_login(board):
    fixture = TextFixture()
    try:
        fixture.request("login installer s3cret")
        with TextClient(TELNET_PORT) as client:
            client.expect(TELNET_BANNER)
            fixture.request("broadcast InputClip true")
            assert login(client, "installer", "s3cret") == b"Login successful\r\n"
            assert client.quiet() == b""
            fixture.request("broadcast InputClip false")
            assert client.line() == b"InputClip false\r\n"
    finally:
        fixture.close()


# The prompts a login goes through.
PROMPTS = b"Username: " + PASSWORD_PROMPT
# A password that shows wherever it lands in the log.
MARKED = "Zq7-not-the-password"

ONE_PACKET = [
    # (what, sent after the banner, what comes back, then whether commands run)
    ("right login", b"admin\r\nvorpa\r\n", PROMPTS + b"Login successful\r\n", True),
    ("bare line feeds", b"admin\nvorpa\n", PROMPTS + b"Login successful\r\n", True),
    ("a command right behind it", b"admin\r\nvorpa\r\nhelp\r\n",
     PROMPTS + b"Login successful\r\n" + HELP, True),
    ("wrong password", b"admin\r\n" + MARKED.encode() + b"\r\n",
     PROMPTS + b"Login incorrect\r\n", False),
    ("a zero byte in the password", b"admin\r\nvorpa\x00junk\r\n",
     PROMPTS + b"Login incorrect\r\n", False),
    ("a zero byte after a marked password", b"admin\r\n" + MARKED.encode() + b"\x00\r\n",
     PROMPTS + b"Login incorrect\r\n", False),
]


@pytest.mark.parametrize("what, sent, answer, logged_in", ONE_PACKET,
                         ids=[c[0] for c in ONE_PACKET])
def test_user_name_and_password_in_one_packet(board, what, sent, answer, logged_in):
    board.start()
    with TextClient(TELNET_PORT) as client:
        client.expect(TELNET_BANNER)
        client.send(sent.replace(b"vorpa", FACTORY_PASSWORD.encode()))
        assert client.read(len(answer)) == answer
        if logged_in:
            assert client.ask(b"\n") == UNKNOWN
    # The outcome is logged at info, after the user name's line and the password's handling.
    board.wait_log(r"telnet login (of|failed)")
    log = board.log()
    # The user name alone is logged: the password went with the next line, never with it.
    assert "usernmae: admin\n" in log
    for secret in (FACTORY_PASSWORD, MARKED, "junk"):
        assert secret not in log, secret


def test_a_long_user_name_is_logged_as_its_start_and_length(board):
    board.start()
    with TextClient(TELNET_PORT) as client:
        client.expect(TELNET_BANNER + b"Username: ")
        client.send(b"u" * 5000 + b"\r\n")
        client.expect(PASSWORD_PROMPT)
    log = board.wait_log(r"usernmae: u+\.\.\. \(5000 bytes\)").string
    assert "usernmae: " + "u" * 128 + "... (5000 bytes)\n" in log
    assert "u" * 129 not in log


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
