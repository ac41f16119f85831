"""The program's own SSH server (started by a test; the daemon never starts it) against password
guessers: a login with the right password gets in while eight clients from other addresses
guess passwords as fast as the server lets them, each address checked a few times and then
once in a while."""
import threading
import time

from test_ssh_places import logs_in
from test_ssh_server import server, ssh, user  # noqa: F401 (server: a fixture)

TRIES = 10
GUESSERS = 8


def test_the_right_password_gets_in_while_eight_guess(board, server):
    done = threading.Event()
    guesses = [0] * GUESSERS

    def guess(i):
        while not done.is_set():
            client = ssh("wrong", "-b", f"127.0.0.{10 + i}", f"{user()}@127.0.0.1", "help")
            while client.poll() is None and not done.is_set():
                time.sleep(0.05)
            client.kill()
            client.wait()
            guesses[i] += 1

    guessers = [threading.Thread(target=guess, args=(i,)) for i in range(GUESSERS)]
    for guesser in guessers:
        guesser.start()
    try:
        time.sleep(3)
        results = [logs_in(f"127.0.2.{1 + i}") for i in range(TRIES)]
    finally:
        done.set()
        for guesser in guessers:
            guesser.join()
    print(f"figure ssh eight guessers: {sum(results)} of {TRIES} logins, "
          f"{sum(guesses)} guessing clients")
    assert sum(results) >= 9, results
