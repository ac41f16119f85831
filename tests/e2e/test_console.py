"""ampconsole driven as a person would, in tmux inside the board: what an SSH login lands in."""
import subprocess

import pytest

from conftest import wait_for
from deadline import scaled
from terminal import Terminal
from textclient import HELP, SSH_BANNER, UNKNOWN, TextFixture, local_client

STATUS = "[ampconsole status "


class Console(Terminal):
    """ampconsole on a terminal, printing its exit status when it ends."""

    def __init__(self):
        super().__init__("console")

    def start(self):
        super().start(f"ampconsole; echo '{STATUS}'$?']'; sleep 600")

    def greeted(self):
        self.wait_screen(lambda s: s == ["Welcome to SSH!"], "the greeting first")

    def status(self):
        self.wait_screen(lambda s: any(STATUS in line for line in s), "ampconsole's end")
        line = next(line for line in self.screen() if STATUS in line)
        return int(line[len(STATUS):-1])


@pytest.fixture
def terminal():
    t = Console()
    yield t
    t.close()


def start_daemon(board):
    board.start()
    # ampconsole tries once: the local port must be there first.
    local_client().close()


@pytest.fixture
def daemon(board, terminal):
    start_daemon(board)
    terminal.start()
    terminal.greeted()
    return board


HELP_LINES = HELP.decode().rstrip("\r\n").split("\r\n")


def test_greeting_help_and_unknown_then_exit(daemon, terminal):
    terminal.type("help")
    terminal.wait_screen(lambda s: s[-1] == HELP_LINES[-1], "the help listing")
    assert terminal.screen() == ["Welcome to SSH!", "help", *HELP_LINES]
    terminal.type("")
    terminal.wait_screen(lambda s: s[-1] == "unknown command", "unknown command")
    # Only the bare word ends the console; with a blank it is a command line like any other.
    terminal.type("exit ")
    terminal.wait_screen(lambda s: s[-2:] == ["exit ", "unknown command"], "exit with a blank")
    terminal.type("exit")
    assert terminal.status() == 0


def test_ctrl_d_ends_with_status_zero(daemon, terminal):
    terminal.keys("C-d")
    assert terminal.status() == 0


def test_without_server_status_255_and_no_output(board):
    result = subprocess.run(["ampconsole"], input=b"help\n", capture_output=True, timeout=scaled(10))
    assert (result.returncode, result.stdout, result.stderr) == (255, b"", b"")


def test_broadcast_lines_appear_between_replies(board, terminal):
    fixture = TextFixture()
    try:
        local_client().close()
        terminal.start()
        terminal.greeted()
        terminal.type("")
        terminal.wait_screen(lambda s: s[-1] == "unknown command", "the first reply")
        fixture.request("reply InputMute 2 on")
        terminal.wait_screen(lambda s: s[-1] == "InputMute 2 on", "the broadcast line")
        terminal.type("")
        terminal.wait_screen(lambda s: len(s) == 6, "the second reply")
        assert terminal.screen() == [
            "Welcome to SSH!", "", "unknown command", "InputMute 2 on", "", "unknown command"
        ]
    finally:
        fixture.close()


def test_a_broken_pipe_does_not_end_it(board):
    start_daemon(board)
    console = subprocess.Popen(["ampconsole"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    assert console.stdout.read(17) == b"Welcome to SSH!\r\n"
    console.stdout.close()
    # The listings now meet a closed standard output.
    for handled in (r"message: help", r"(?s)message: help.*message: help"):
        console.stdin.write(b"help\n")
        console.stdin.flush()
        board.wait_log(handled)
    with pytest.raises(AssertionError):
        wait_for(lambda: console.poll() is not None, timeout=0.5, what="ampconsole's end")
    console.stdin.close()
    assert console.wait(timeout=scaled(10)) == 0


PIPED = [
    # (what, standard input, what the console prints)
    ("one line", b"help\n", SSH_BANNER + HELP),
    ("several lines", b"help\n\nhelp\n", SSH_BANNER + HELP + UNKNOWN + HELP),
    ("a last line without its line feed", b"\nhelp", SSH_BANNER + UNKNOWN + HELP),
    ("exit first", b"exit\nhelp\n", SSH_BANNER),
]


@pytest.mark.parametrize("what, given, printed", PIPED, ids=[c[0] for c in PIPED])
def test_piped_input_prints_every_reply_before_it_ends(board, what, given, printed):
    start_daemon(board)
    # Often: the replies used to race the end of input, and mostly lost.
    for _ in range(10):
        result = subprocess.run(["ampconsole"], input=given, capture_output=True, timeout=scaled(30))
        assert (result.returncode, result.stdout, result.stderr) == (0, printed, b"")


def test_ctrl_d_right_after_a_line_still_shows_its_reply(daemon, terminal):
    terminal.type("help")
    terminal.keys("C-d")
    assert terminal.status() == 0
    screen = terminal.screen()
    assert screen[:2 + len(HELP_LINES)] == ["Welcome to SSH!", "help", *HELP_LINES]


def test_the_daemon_going_away_ends_the_console_at_once(daemon, terminal):
    daemon.stop()
    # No line typed: the console, waiting for one, says so and ends by itself.
    assert terminal.status() == 1
    assert terminal.screen()[-2:] == ["Connection closed by the amplifier.", STATUS + "1]"]
