"""The chip simulator stands up to clients that break its protocols: it answers what it can,
drops what it must, keeps its bounds and goes on serving everyone else."""
import json
import socket
import struct

import time

import pytest

from ampboard import CONTROL_SOCKET, AmpBoard, AmpBoardError
from conftest import wait_for
from deadline import scaled

FRAME = struct.Struct("=IHHIi")  # size, op, reserved, request, value (busframe.h)
WRITE, CONTROL = 1, 3


def bus_connection(path="/dev/i2c-0"):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    s.settimeout(5)
    s.connect(path)
    return s


def exchange(s, op, request=0, value=0, payload=b""):
    s.send(FRAME.pack(len(payload), op, 0, request, value) + payload)
    reply = s.recv(65536 + FRAME.size)
    return FRAME.unpack(reply[:FRAME.size])[4], reply[FRAME.size:]


def test_control_requests_that_are_not_understood_get_an_error_each(board):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(CONTROL_SOCKET)
        # Pipelined in one send: bytes that are not text, JSON that is not a request, an
        # unknown verb, a bad argument, then a good request.
        s.sendall(b"\xff\xfe\x00\n[1,2]\n{\"verb\":\"fly\"}\n"
                  b"{\"verb\":\"regs\",\"chip\":\"adc1\",\"start\":-1}\n{\"verb\":\"ping\"}\n")
        reader = s.makefile("rb")
        answers = [json.loads(reader.readline()) for _ in range(5)]
    assert [a["ok"] for a in answers] == [False, False, False, False, True]
    assert "help" in answers[2]["error"]
    assert "start" in answers[3]["error"]


def test_a_request_line_beyond_the_bound_is_refused_and_the_client_can_go_on(board):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(CONTROL_SOCKET)
        s.sendall(b"x" * (70 * 1024))
        reader = s.makefile("rb")
        assert json.loads(reader.readline()) == {"ok": False, "error": "request line too long"}
        s.sendall(b"\n{\"verb\":\"ping\"}\n")
        assert json.loads(reader.readline())["ok"] is False
        assert json.loads(reader.readline()) == {"ok": True}


def test_connections_beyond_the_bound_are_closed_and_the_others_still_served(board):
    held = []
    try:
        for _ in range(20):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.connect(CONTROL_SOCKET)
            s.settimeout(scaled(5))
            held.append(s)
        # The ones over the bound find the connection closed.
        answered = 0
        for s in held:
            try:
                s.sendall(b"{\"verb\":\"ping\"}\n")
                answered += s.recv(100) != b""
            except OSError:
                pass
        assert answered == 16
    finally:
        for s in held:
            s.close()
    # The simulator frees the closed connections' places as it reads their ends; until then a
    # newcomer may still find the bound reached.
    deadline = time.monotonic() + scaled(10)
    while True:
        try:
            with AmpBoard() as chips:
                chips.call("ping")
            return
        except (OSError, AmpBoardError):
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def test_bus_clients_that_break_the_framing_are_dropped(board):
    with AmpBoard() as chips:
        chips.gpiopreset("poweron")
        # A frame whose size does not match its payload, and a packet too short to be one.
        for packet in (FRAME.pack(10, WRITE, 0, 0, 0) + b"\x00", b"\x01\x02"):
            with bus_connection() as s:
                s.send(packet)
                assert s.recv(100) == b""
        # A well-formed client is still served: the ADC takes a register write.
        with bus_connection() as s:
            assert exchange(s, WRITE, 0x94 >> 1, payload=b"\x07\x5a") == (2, b"")
            # No chip at 0x10: ENXIO, as i2c-dev gives for a message nobody acknowledges.
            assert exchange(s, WRITE, 0x10, payload=b"\x00")[0] == -6
            # A request the node does not know: ENOTTY.
            assert exchange(s, CONTROL, 0x1234)[0] == -25
        assert chips.registers("adc1", 7) == [0x5A]
        with pytest.raises(AmpBoardError):
            chips.registers("adc1", 250, 10)


def test_the_bus_log_keeps_its_newest_events_in_order_once_full(board):
    """More writes than the log holds: the oldest are lost and counted, the rest are found in
    order from any mark, across the place where the log wrapped."""
    bound, beyond = 50000, 1234
    with AmpBoard() as chips:
        mark = chips.mark()
        with bus_connection() as s:
            for i in range(bound + beyond):
                # No chip at 0x10: every write is refused, and logged all the same.
                s.send(FRAME.pack(4, WRITE, 0, 0x10, 0) + struct.pack(">I", i))
                s.recv(100)
        cases = [  # since (after the mark), max, the writes found, more after them
            (0, 3, [beyond, beyond + 1, beyond + 2], True),
            (beyond + 25000, 2, [beyond + 25000, beyond + 25001], True),
            (bound + beyond - 2, 5, [bound + beyond - 2, bound + beyond - 1], False),
        ]
        for since, most, found, more in cases:
            answer = chips.call("log", since=mark + since, max=most)
            assert [int(e["data"], 16) for e in answer["events"]] == found, since
            assert [e["seq"] for e in answer["events"]] == [mark + 1 + i for i in found]
            assert answer["more"] == more
            assert answer["lost"] == (beyond - since if since < beyond else 0)


def led_write(s, register, value):
    assert exchange(s, WRITE, 0x68 >> 1, 0, bytes([register, value]))[0] == 2


def test_the_panel_shows_what_the_led_driver_latched_while_it_is_enabled(board):
    """The panel as a person sees it: a channel lights only with brightness, scaling, the chip
    enable and the global current, and only after the update write; the enable line gates
    the whole chip; the power LED is its two lines."""
    with AmpBoard() as chips, bus_connection("/dev/i2c-1") as s:
        chips.gpiopreset("poweron")
        with open("/sys/class/gpio/gpio174/value", "w", encoding="ascii") as line:
            line.write("1\n")
        mark = chips.mark()
        steps = [
            # (register, value), then what the mute LED (channel 13) and input 1 show
            ((0x0E, 0xFF), 0, "off"),     # brightness alone, not latched
            ((0x49, 0x00), 0, "off"),     # latched, but no scaling, chip off
            ((0x57, 0xFF), 0, "off"),     # scaling, not latched
            ((0x49, 0x00), 0, "off"),     # latched: the chip is still disabled
            ((0x00, 0x01), 0, "off"),     # enabled: no global current yet
            ((0x6E, 0xFF), 255, "off"),   # full current: lit at once
            ((0x57, 0x80), 255, "off"),   # a new scaling waits for the update
            ((0x49, 0x00), 128, "off"),
            ((0x0C, 0xFF), 128, "off"),   # input 1's signal colour (channel 11)
            ((0x55, 0xFF), 128, "off"),
            ((0x0D, 0xFF), 128, "off"),   # and its clip colour (channel 12)
            ((0x56, 0xFF), 128, "off"),
            ((0x49, 0x00), 128, "signal+clip"),
        ]
        for (register, value), mute, colour in steps:
            led_write(s, register, value)
            panel = chips.panel()
            assert (panel["mute"], panel["inputs"][0]["colour"]) == (mute, colour), register
        assert len(chips.panel_updates(mark)) == 4

        with open("/sys/class/gpio/gpio174/value", "w", encoding="ascii") as line:
            line.write("0\n")
        assert chips.panel()["mute"] == 0
        assert exchange(s, WRITE, 0x68 >> 1, 0, bytes([0x49, 0]))[0] < 0

        for first, second, shown in [(1, 0, "standby"), (0, 1, "power-on"), (0, 0, "off"),
                                     (1, 1, "both")]:
            for pin, level in ((14, first), (12, second)):
                with open(f"/sys/class/gpio/gpio{pin}/value", "w", encoding="ascii") as line:
                    line.write(f"{level}\n")
            assert chips.panel()["power"] == shown


def test_a_line_read_while_the_program_rewrites_its_file_keeps_its_level(board):
    """The program rewrites a line's value file: emptied first, then written. A read caught in
    between gives the level the line had."""
    path = "/sys/class/gpio/gpio137/value"
    with AmpBoard() as chips:
        for level in (1, 0):
            with open(path, "w", encoding="ascii") as line:
                line.write(f"{level}\n")
            assert chips.gpio(137) == level
            open(path, "w", encoding="ascii").close()
            assert chips.gpio(137) == level


@pytest.mark.parametrize("arguments", [
    {"verb": "input.clip", "input": 0, "clip": True},
    {"verb": "input.clip", "input": 5, "clip": True},
    {"verb": "input.clip", "input": 1, "clip": "yes"},
    {"verb": "input.clip", "clip": True},
    {"verb": "panel", "since": -1},
])
def test_panel_and_input_clip_refuse_bad_arguments(board, arguments):
    with AmpBoard() as chips:
        with pytest.raises(AmpBoardError):
            chips.call(**arguments)


def test_a_line_whose_value_file_is_being_written_keeps_its_level(board):
    """The program writes a value file by emptying it and then filling it: a reading in between
    sees the level the line had, never none."""
    with AmpBoard() as chips, bus_connection("/dev/i2c-1") as s:
        chips.gpiopreset("poweron")
        mark = chips.mark()
        for pin in (258, 174):
            with open(f"/sys/class/gpio/gpio{pin}/value", "w", encoding="ascii") as line:
                line.write("1\n")
        # Once the simulator has seen both lines go high.
        wait_for(lambda: len([e for e in chips.events(mark) if e["bus"] == "gpio"]) == 2,
                 what="both lines high")
        for pin in (258, 174):
            with open(f"/sys/class/gpio/gpio{pin}/value", "w", encoding="ascii"):
                assert chips.gpio(pin) == 1, pin
                # The LED driver, enabled by line 174, still answers.
                assert exchange(s, WRITE, 0x68 >> 1, 0, bytes([0x49, 0]))[0] >= 0, pin
