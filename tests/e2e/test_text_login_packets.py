"""The telnet port's login when the user name and the password come in one packet, however their
line ends fall, and a long user name in the log."""
import pytest

from test_text_login import PROMPTS
from textclient import (FACTORY_PASSWORD, HELP, PASSWORD_PROMPT, TELNET_BANNER, TELNET_PORT,
                        UNKNOWN, TextClient)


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
