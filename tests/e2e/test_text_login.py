"""The telnet login: while the stored switch (telnet_setting.needLogin) is "on", a telnet
connection gives the stored user name and password before any command runs; 127.0.0.1:1883
never asks (SSH has already checked the user)."""
import subprocess

from textclient import (BOARD_IP, FACTORY_PASSWORD, HELP, PASSWORD_PROMPT, TELNET_BANNER,
                        TELNET_PORT, TELNET_USER, UNKNOWN, TextClient, TextFixture, local_client,
                        login, store_telnet, telnet_client)

INCORRECT = b"Login incorrect\r\n"
# The prompts a login goes through.
PROMPTS = b"Username: " + PASSWORD_PROMPT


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
