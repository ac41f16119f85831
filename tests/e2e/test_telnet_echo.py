"""The password typed on the telnet port is not shown: the server offers to echo while it reads
the password (IAC WILL ECHO), which makes a telnet client stop echoing, and gives the echo back
after it (IAC WONT ECHO, with the line end the client did not show). Debian's telnet client on
a terminal shows no password, whether it opens with its own negotiation or not; the bytes of
each answer a client may give; every other option stays refused."""
import pytest

from test_text_telnet import DO, DONT, IAC, SGA, WONT, terminal  # noqa: F401 (a fixture)
from textclient import (FACTORY_PASSWORD, PASSWORD_PROMPT, TELNET_BANNER, TELNET_PORT,
                        TELNET_USER, UNKNOWN, TextClient)

ECHO = b"\x01"
SUCCESS, INCORRECT = b"Login successful\r\n", b"Login incorrect\r\n"


# By the service's name the client opens with its own negotiation; by a port number it waits
# for the server's.
@pytest.mark.parametrize("command", ["telnet 127.0.0.1", "telnet 127.0.0.1 23"],
                         ids=["by name", "by port"])
def test_the_telnet_client_shows_no_password(board, terminal, command):
    with open("/etc/services", "a") as services:
        services.write("telnet\t\t23/tcp\n")
    board.start()
    terminal.start(command)
    terminal.wait_screen(lambda s: s[-1:] == ["Username: "], "the login prompt")
    terminal.type(TELNET_USER)
    terminal.wait_screen(lambda s: s[-1:] == ["Password: "], "the password prompt")
    terminal.type(FACTORY_PASSWORD)
    terminal.wait_screen(lambda s: s[-1:] == ["Login successful"], "the login")
    # Typing shows again once the password is in.
    terminal.type("PWSTA")
    terminal.wait_screen(lambda s: s[-1:] in (["Pwr on"], ["Pwr off"]), "the reply")
    screen = terminal.screen()
    assert "PWSTA" in screen
    assert not any(FACTORY_PASSWORD in line for line in screen), screen
    assert screen[screen.index("Login successful") - 1] == "Password: "


def echo_before_the_password_is_refused_and_each_try_is_offered_again():
    with TextClient(TELNET_PORT) as client:
        client.expect(TELNET_BANNER + b"Username: ")
        client.send(IAC + DO + ECHO)
        client.expect(IAC + WONT + ECHO)
        client.send(TELNET_USER.encode() + b"\r\n")
        client.expect(PASSWORD_PROMPT)
        client.send(IAC + DO + ECHO + b"wrong\r\n")
        client.expect(IAC + WONT + ECHO + b"\r\n" + INCORRECT)
        client.send(IAC + DONT + ECHO)
        client.expect(b"Username: ")
        client.send(TELNET_USER.encode() + b"\r\n")
        client.expect(PASSWORD_PROMPT)
        client.send(IAC + DO + ECHO + FACTORY_PASSWORD.encode() + b"\r\n")
        client.expect(IAC + WONT + ECHO + b"\r\n" + SUCCESS)


ANSWERS = [
    # (what, sent after the offer, before the password line; what the password line brings)
    ("no answer: the client echoes for itself", b"", SUCCESS),
    ("DO ECHO: the echo comes back with the line end", IAC + DO + ECHO,
     IAC + WONT + ECHO + b"\r\n" + SUCCESS),
    ("DONT ECHO: refused, nothing more", IAC + DONT + ECHO, SUCCESS),
    ("DO then DONT ECHO: given back at once", IAC + DO + ECHO + IAC + DONT + ECHO,
     IAC + WONT + ECHO + SUCCESS),
    ("other options are refused meanwhile", IAC + DO + ECHO + IAC + DO + SGA,
     IAC + WONT + SGA + IAC + WONT + ECHO + b"\r\n" + SUCCESS),
]


def test_the_bytes_of_each_answer_and_of_each_try(board):
    board.start()
    echo_before_the_password_is_refused_and_each_try_is_offered_again()
    for what, answer, then in ANSWERS:
        with TextClient(TELNET_PORT) as client:
            client.expect(TELNET_BANNER + b"Username: ")
            client.send(TELNET_USER.encode() + b"\r\n")
            client.expect(PASSWORD_PROMPT)
            client.send(answer + FACTORY_PASSWORD.encode() + b"\r\n")
            assert client.read(len(then)) == then, what
            assert client.ask(b"\n") == UNKNOWN, what
