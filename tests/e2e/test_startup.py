"""Start-up of ampcontrold: logging set-up, banner, watchdog heartbeat, end of the main loop."""
import os
import re
import select
import stat
import time

from conftest import KEY_FIFO, wait_for
from deadline import scaled

WATCHDOG = "/media/userdata/watchdog"
LOG_LINE = re.compile(r"^\S+ \S+ (\w+) \[(\S+):(\d+) (\w+)\] (.*)$")


def test_banner_is_logged_in_order(board):
    board.start()
    lines = [LOG_LINE.match(line) for line in board.log().splitlines()]
    banner = [(m.group(1), m.group(2), m.group(4), m.group(5)) for m in lines if m][:6]
    assert [(level, file, func) for level, file, func, _ in banner] == [("info", "main.cpp", "main")] * 6
    texts = [text for *_, text in banner]
    assert texts[0] == texts[5] == "-" * 40
    assert texts[1:4] == [
        "|    SoftName:       VelmorApp",
        "|    SoftType:       Velmor z100",
        "|    Version:        KQ_1.1.5",
    ]
    assert re.fullmatch(r"\|    BuildTime:  \[\w{3} [ \d]\d \d{4}-\d\d:\d\d:\d\d\]", texts[4])


def test_root_is_remounted_around_logging_setup(board):
    board.start()
    assert board.calls()[:2] == [["mount", "-o", "remount,rw", "/"], ["mount", "-o", "remount,ro", "/"]]


def test_unreadable_log_configuration_ends_the_process(board):
    os.remove("/root/velmor/log.conf")
    daemon = board.start(wait_ready=False)
    assert daemon.wait(timeout=scaled(10)) != 0
    assert b"Failed to initialize zlog" in board.output()
    assert board.calls() == [["mount", "-o", "remount,rw", "/"], ["mount", "-o", "remount,ro", "/"]]


def test_watchdog_without_reader_stays_silent(board):
    board.start()
    wait_for(lambda: os.path.exists(WATCHDOG), what="watchdog FIFO")
    mode = os.stat(WATCHDOG).st_mode
    assert stat.S_ISFIFO(mode)
    assert stat.S_IMODE(mode) == 0o666
    # A reader that comes later gets nothing: the heartbeat never retries.
    reader = os.open(WATCHDOG, os.O_RDONLY | os.O_NONBLOCK)
    time.sleep(2.5)
    assert not select.select([reader], [], [], 0)[0]
    os.close(reader)
    assert board.alive()


def read_for(fd, seconds):
    data = b""
    deadline = time.monotonic() + seconds
    while (left := deadline - time.monotonic()) > 0:
        if select.select([fd], [], [], left)[0]:
            chunk = os.read(fd, 64)
            if not chunk:
                break
            data += chunk
    return data


def test_watchdog_beats_once_a_second_until_the_reader_goes(board):
    os.mkfifo(WATCHDOG, 0o666)
    reader = os.open(WATCHDOG, os.O_RDONLY | os.O_NONBLOCK)
    started = time.monotonic()
    board.start()
    beats = bytearray()

    def three_beats():
        if select.select([reader], [], [], 0.1)[0]:
            beats.extend(os.read(reader, 64))
        return len(beats) >= 3

    wait_for(three_beats, what="three heartbeats")
    elapsed = time.monotonic() - started
    assert set(beats) == {ord("1")}
    # The first at once, then one a second: never more, however busy the machine.
    assert len(beats) <= elapsed + 1
    os.close(reader)

    # Its next write finds no reader, and the heartbeat ends.
    time.sleep(scaled(1.5))
    assert board.alive()
    reader = os.open(WATCHDOG, os.O_RDONLY | os.O_NONBLOCK)
    assert read_for(reader, 2.5) == b""
    os.close(reader)
    assert board.alive()


def test_main_returns_zero_when_the_key_device_cannot_be_opened(board):
    os.remove(KEY_FIFO)
    daemon = board.start(wait_ready=False)
    assert daemon.wait(timeout=scaled(10)) == 0
    assert "failed to open device: /dev/input/event1" in board.log()
