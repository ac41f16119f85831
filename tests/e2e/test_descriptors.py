"""No descriptor of ampcontrold but standard input, output and error reaches a command it runs:
the board's stub commands record what they inherited in /board/inherited-fds.log."""
import json
import os
import subprocess

from conftest import wait_for
from textclient import local_client
from usbstick import Stick, remove_all

INHERITED = "/board/inherited-fds.log"
WATCHDOG = "/media/userdata/watchdog"
FIRMWARE = "KQ-ZEPH-Z100_v1.1.6.dat"


def inherited():
    if not os.path.exists(INHERITED):
        return []
    with open(INHERITED, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def test_a_stub_records_a_descriptor_it_inherited(board):
    with open("/etc/hostname", "rb") as extra:
        subprocess.run(["reboot"], pass_fds=[extra.fileno()], check=True)
        assert inherited() == [{"call": ["reboot"], "fds": {str(extra.fileno()): "/etc/hostname"}}]


def test_commands_the_daemon_runs_inherit_only_the_standard_descriptors(board):
    remove_all()
    # With a reader the heartbeat holds the watchdog FIFO open too.
    os.mkfifo(WATCHDOG, 0o666)
    reader = os.open(WATCHDOG, os.O_RDONLY | os.O_NONBLOCK)
    try:
        board.start()
        board.wait_log("set_Parity")
        # The firmware update runs its script and reboot once every thread is up, with the
        # serial port, the key device, the logs, the database and a text connection open.
        with local_client():
            before = board.calls()
            Stick("sda1", {FIRMWARE: "firmware image"}).insert()
            wait_for(lambda: ["reboot"] in board.calls()[len(before):], what="reboot")
    finally:
        board.stop()
        os.close(reader)
        remove_all()

    calls = board.calls()
    assert ["mount", "-o", "remount,rw", "/"] in calls
    assert ["adduser", "-D", "-s", "/bin/sh", "admin"] in calls
    assert ["device_fw_upgrade.sh", f"/media/userdata/{FIRMWARE}"] in calls
    assert inherited() == []
