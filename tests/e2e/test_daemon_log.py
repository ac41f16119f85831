"""The daemon's log on the board: a rule's rotation keeps the files within their size and
count however much is logged, the device's own rules leave the lines of each request out, and
the warnings and errors, with every line before them, are in the file when the daemon is
killed."""
import asyncio
import os
import re
import shutil

from conftest import DAEMON_LOG, LOG_CONF, REPO
from textclient import local_client
from webclient import ask, page

DEVICE_RULES = f"{REPO}/sim/rootfs/root/velmor/log.conf"
LOG_LINE = re.compile(r"^\S+ \S+ (\w+) \[")


def log_files():
    """Name and content of the log's file and archives."""
    folder = os.path.dirname(DAEMON_LOG)
    names = sorted(name for name in os.listdir(folder)
                   if name.startswith(os.path.basename(DAEMON_LOG)))
    files = {}
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return files


def test_a_flood_of_lines_leaves_the_files_within_their_size_and_count(board):
    with open(LOG_CONF, "w", encoding="ascii") as conf:
        conf.write(f'[rules]\ndefault.* "{DAEMON_LOG}", 20kb * 2 ~ "{DAEMON_LOG}.#r"\n')
    board.start()
    with local_client() as client:
        # A debug line a command: some 300 KB together.
        client.send(b"PWSTA\r\n" * 3000)
        for _ in range(3000):
            client.line()
        client.send(b"flood-end\r\n")
        client.line()
        # The last line reaches the file by itself, the connection still open.
        board.wait_log(r"message: flood-end")
        # Read with no rotation under way; the file may have rotated the moment before.
        board.stop()
    files = log_files()
    assert sorted(files) == ["ampcontrold.log", "ampcontrold.log.0", "ampcontrold.log.1"]
    for name, content in files.items():
        assert len(content) <= 20480, name
        assert content.endswith(b"\n") or name == "ampcontrold.log" and not content, name
    # A file rotates only when the next line would not fit.
    for name in ("ampcontrold.log.0", "ampcontrold.log.1"):
        assert len(files[name]) > 20480 - 200, name


def test_the_device_rules_leave_out_the_lines_of_each_request(board):
    shutil.copy(DEVICE_RULES, LOG_CONF)
    board.start()
    with local_client() as client:
        assert client.ask(b"OUTPUT3 sta\r\n") == b"OutputGain 3 0\r\n"
        assert client.line() == b"OutputMute 3 0\r\n"

    async def web_request():
        ws = await page()
        assert await ask(ws, {"type": "nothing", "num": 1}) == '{"status":401}'
        await ws.close()

    asyncio.run(web_request())
    # Leaving is logged at info, within a flush period, with anything gathered before it.
    board.wait_log(r"websock leave")
    log = board.log()
    levels = {match.group(1) for match in map(LOG_LINE.match, log.splitlines()) if match}
    assert "info" in levels
    assert "debug" not in levels
    for request_line in (r"OUTPUT3 sta", r"receive web json msg", r"fd\[\d+\] message"):
        assert not re.search(request_line, log), request_line


def test_an_error_and_the_lines_before_it_are_in_the_file_when_the_daemon_is_killed(board):
    board.start()
    with local_client() as client:
        # An error line after the connection's info line, then a command whose reply shows it
        # was handled; the daemon is killed well within a flush period.
        client.send(b"OUTPUT1 abc\r\n")
        assert client.ask(b"OUTPUT9 x\r\n") == b"Invalid Command:9 x\r\n"
        board.stop()
    log = board.log()
    assert "The incoming volume string is incorrect" in log
    assert re.search(r"info \[interfaces/text/apicontrol_loop.cpp:\d+ \w+\] fd: \d+ add epoll",
                     log)
