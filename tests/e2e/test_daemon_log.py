"""The daemon's log on the board: a rule's rotation keeps the files within their size and
count however much is logged, and what is logged at info and above is in the file when the
daemon is killed."""
import os
import re

from conftest import DAEMON_LOG, LOG_CONF
from textclient import local_client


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
    files = log_files()
    assert sorted(files) == ["ampcontrold.log", "ampcontrold.log.0", "ampcontrold.log.1"]
    for name, content in files.items():
        assert len(content) <= 20480, name
        assert content.endswith(b"\n"), name
    # A file rotates only when the next line would not fit.
    for name in ("ampcontrold.log.0", "ampcontrold.log.1"):
        assert len(files[name]) > 20480 - 200, name


def test_lines_at_info_and_above_are_in_the_file_when_the_daemon_is_killed(board):
    board.start()
    with local_client() as client:
        # An error line, then a command whose reply shows it was handled.
        client.send(b"OUTPUT1 abc\r\n")
        assert client.ask(b"OUTPUT9 x\r\n") == b"Invalid Command:9 x\r\n"
        board.stop()
    log = board.log()
    assert "The incoming volume string is incorrect" in log
    assert re.search(r"info \[interfaces/text/apicontrol_loop.cpp:\d+ \w+\] fd: \d+ add epoll",
                     log)
