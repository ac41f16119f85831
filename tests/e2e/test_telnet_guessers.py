"""Password guessers on the telnet port: while eight clients from other addresses guess
passwords as fast as the port lets them, each address checked a few times and then once in a
while, a login with the right password still gets in, its check first in line."""
import time

from attackers import attack  # noqa: F401 (a fixture)
from textclient import TELNET_BANNER, TELNET_PORT, TextClient, login

TRIES = 10
GUESS = b"admin\r\nwrong\r\n"


def logs_in(source):
    try:
        with TextClient(TELNET_PORT, source=source, timeout=5.0) as client:
            client.expect(TELNET_BANNER)
            return login(client) == b"Login successful\r\n"
    except (OSError, EOFError, AssertionError):
        return False


def test_the_right_password_gets_in_while_eight_guess(board, attack):
    board.start()
    guessers = attack(TELNET_PORT, [f"127.0.0.{10 + i}" for i in range(8)], hello=GUESS,
                      again=GUESS)
    time.sleep(3)
    results = [logs_in(f"127.0.2.{1 + i}") for i in range(TRIES)]
    opened = guessers.stop()
    print(f"figure telnet eight guessers: {sum(results)} of {TRIES} logins, "
          f"{opened} guessing connections")
    assert sum(results) >= 9, results
