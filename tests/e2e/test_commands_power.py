"""The power, standby, reboot and factory-reset commands on ampcontrold, typed on the local port
with a second connection listening: the power manager switches as each asks, a reboot and a
factory reset power the unit off first and run the board's reboot command."""
import contextlib
import socket
import struct

import pytest

from conftest import wait_for
from powerboard import fast_clock, start_held_off
from settingsstore import rows
from textclient import local_client
from usbstick import stub_exit

# The amplifier's ready check of the power-on reads its lines through this board command.
READY_CHECK = "getgpiovalue.sh"


@pytest.fixture
def pair(board, monkeypatch):
    # The power-on's pauses and the standby's discharge pass fast.
    fast_clock(monkeypatch)
    board.start()
    with local_client() as asker, local_client() as other:
        # The unit powered on at start: the tests begin in network standby.
        asker.ask(b"StbyMode Net\r\n")
        asker.ask(b"PWOFF\r\n")
        wait_for(lambda: "devie poweroff end..." in board.log_now(), what="network standby")
        other.quiet()
        yield asker, other


def announced(pair, line, answer):
    """Types the line on the asker: its answer there and on the other connection."""
    asker, other = pair
    assert asker.ask(line) == answer
    assert other.line() == answer


def powered(client):
    return client.ask(b"PWSTA\r\n") == b"Pwr on\r\n"


def power_on(board, pair):
    announced(pair, b"PWON\r\n", b"Pwr on\r\n")
    # The power-on has run to its end before the answer. It may be the PWON's or one that a
    # standby mode change had started already (leaving network standby, or an Eco mode without
    # a trigger, wakes the unit): on a busy machine that one can end before the PWON is typed.
    log = board.log()
    assert log.rfind("device poweron end...") > log.rfind("devie poweroff end...")
    assert powered(pair[0])


@pytest.mark.parametrize("mode, state", [(b"Net", 0), (b"Eco", 2)])
def test_pwoff_posts_the_request_of_the_standby_mode(board, pair, mode, state):
    asker, other = pair
    assert not powered(asker)
    announced(pair, b"StbyMode " + mode + b"\r\n", b"StbyMode " + mode.lower() + b"\r\n")
    power_on(board, pair)
    ends = board.log().count("devie poweroff end...")
    announced(pair, b"PWOFF\r\n", b"Pwr off\r\n")
    board.wait_log(f"sendEvent poweron: {state}")
    wait_for(lambda: not powered(asker), what="the unit off")
    assert board.log().count("devie poweroff end...") == ends + 1


def test_stndby_is_low_power_standby_whatever_the_mode(board, pair):
    power_on(board, pair)
    announced(pair, b"STNDBY\r\n", b"StndBy 1\r\n")
    board.wait_log("sendEvent poweron: 2")
    wait_for(lambda: not powered(pair[0]), what="the unit off")


def test_pwoff_with_standby_mode_off_leaves_the_unit_on(board, pair):
    asker, other = pair
    announced(pair, b"StbyMode Off\r\n", b"StbyMode off\r\n")
    power_on(board, pair)
    # Counted from here: on a slow run the start-up's auto-standby countdown may post one too.
    posted = board.log().count("sendEvent poweron: 0")
    assert asker.ask(b"PWOFF\r\n") == b"StbyMode is off\r\n"
    assert other.silent()
    assert powered(asker)
    assert board.log().count("sendEvent poweron: 0") == posted
    assert rows("standby_api_settings")[0]["stbymode"] == "Off"


@contextlib.contextmanager
def held(command):
    """Each call of the board's command waits until the block ends (or stub_exit lets it go)."""
    stub_exit(command, "hold")
    try:
        yield
    finally:
        stub_exit(command, None)


def called(board, command):
    wait_for(lambda: any(call[0] == command for call in board.calls()), what=command)


def test_a_power_on_holds_up_the_asker_alone(board, monkeypatch):
    fast_clock(monkeypatch)
    start_held_off(board)
    with held(READY_CHECK), local_client() as asker, local_client() as other:
        asker.send(b"PWON\r\nPWSTA\r\n")
        called(board, READY_CHECK)
        assert other.ask(b"PWSTA\r\n") == b"Pwr off\r\n"
        # The asker's answer, and its next line's, wait for the power-on.
        assert asker.quiet() == b""
        stub_exit(READY_CHECK, None)
        assert asker.line(timeout=60) == b"Pwr on\r\n"
        assert asker.line() == b"Pwr on\r\n"
        assert other.line() == b"Pwr on\r\n"


def test_an_asker_gone_during_its_power_on_leaves_its_answer_to_no_newcomer(board, monkeypatch):
    fast_clock(monkeypatch)
    start_held_off(board)
    with held(READY_CHECK), local_client() as other:
        asker = local_client()
        asker.send(b"PWON\r\n")
        called(board, READY_CHECK)
        gone = board.log().count("exit epoll") + 1
        # Reset, not closed: the daemon lets the connection go at once.
        asker.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        asker.close()
        wait_for(lambda: board.log_now().count("exit epoll") == gone, what="the asker let go")
        with local_client() as newcomer:
            assert newcomer.ask(b"PWSTA\r\n") == b"Pwr off\r\n"
            stub_exit(READY_CHECK, None)
            assert other.line(timeout=60) == b"Pwr on\r\n"
            assert newcomer.line() == b"Pwr on\r\n"
            assert newcomer.ask(b"Version\r\n").startswith(b"Version")
    assert board.sanitizer_report() is None
