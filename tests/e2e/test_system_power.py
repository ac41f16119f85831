"""The hub's reboot and factory reset on the board, run by the hubprobe driver as the text and
web commands will run them: the unit powers off first; a factory reset then removes the login
user and the whole user data, and the reboot command runs; the next start of ampcontrold finds
a new device."""
import os
import subprocess

from conftest import wait_for
from deadline import scaled
from powerboard import CLOCK_SPEED
from settingsstore import DB, rows
from systemfiles import PASSWD, accounts, store

USER_DATA = "/media/userdata"


def start(board):
    """Starts the daemon and waits until its start-up has run."""
    starts = board.log().count("init ok...")
    board.start()
    wait_for(lambda: board.log_now().count("init ok...") > starts, what="init ok")


def probe(command):
    # The power-on's pauses pass fast.
    environment = dict(os.environ, AMP_CLOCK_SPEED=str(CLOCK_SPEED))
    out = subprocess.run(["hubprobe", command], capture_output=True, text=True, check=True,
                         timeout=scaled(60), env=environment)
    return out.stdout.strip()


def new_calls(board, before, *names):
    return [call for call in board.calls()[len(before):] if call[0] in names]


def in_order(text, *lines):
    """True when each line appears after the one before it."""
    at = 0
    for line in lines:
        at = text.find(line, at)
        if at < 0:
            return False
    return True


def test_a_factory_reset_leaves_a_new_device_for_the_next_start(board):
    start(board)
    board.stop()
    defaults = rows("systemsetting")
    # As the start-up power-on left them.
    input_defaults = rows("inputsetting")
    store("UPDATE systemsetting SET devicename='studio', volume='80'")
    store("UPDATE inputsetting SET input_gain='-12.000000'")
    before = board.calls()

    assert probe("reset") == "0"
    assert new_calls(board, before, "deluser", "reboot") == [["deluser", "admin"], ["reboot"]]
    assert os.listdir(USER_DATA) == []
    assert "admin" not in accounts(PASSWD)
    assert in_order(board.log(), "powerControlInterface poweron", "device poweron end...",
                    "resetDevice", "powerControlInterface poweroff",
                    "devie poweroff end...")

    start(board)
    assert rows("systemsetting") == defaults
    assert rows("inputsetting") == input_defaults
    assert "admin" in accounts(PASSWD)
    assert board.alive()


def test_a_reboot_powers_off_and_keeps_the_settings(board):
    start(board)
    board.stop()
    store("UPDATE systemsetting SET devicename='studio'")
    before = board.calls()

    assert probe("reboot") == "0"
    assert new_calls(board, before, "deluser", "reboot") == [["reboot"]]
    assert in_order(board.log(), "rebootDevice", "powerControlInterface poweroff",
                    "devie poweroff end...")
    assert os.path.exists(DB)
    assert rows("systemsetting")[0]["devicename"] == "studio"
    assert "admin" in accounts(PASSWD)
