"""ampcontrold's start-up as the settings hub does it: the model mark of the web page, the
device name, the login account, the services, the serial control port, and the signals."""
import os
import signal

import pytest

from conftest import wait_for
from settingsstore import dump, query
from systemfiles import (DEVICE_NAME, MODEL_STRAP, PASSWD, SHADOW, SSHD_CONFIG, WEB_PAGE,
                         accounts, read, serial_settings, snapshot, store)

SSHD = "/etc/init.d/S50sshd"


def start(board):
    """Starts the daemon and waits until its start-up has run to the serial port."""
    starts = board.log().count("init ok...")
    board.start()
    wait_for(lambda: board.log_now().count("init ok...") > starts, what="init ok")
    wait_for(lambda: board.log_now().count("set_Parity") >= 2 * (starts + 1), what="serial port")


def set_strap(level):
    with open(MODEL_STRAP, "w") as f:
        f.write(f"{level}\n")


def new_calls(board, before):
    return board.calls()[len(before):]


@pytest.mark.parametrize("strap, mark, code", [
    ("1", "Z100", "WJ-ZEPH-B7732"),
    ("0", "Z200", "WJ-ZEPH-B7731"),
])
def test_first_start_sets_up_the_device_and_a_second_changes_nothing(board, strap, mark, code):
    set_strap(strap)
    start(board)

    assert f'<div id="device_sku" style="display: none;">{mark}</div>' in read(WEB_PAGE)
    assert read(DEVICE_NAME) == code
    assert accounts(PASSWD)["admin"][6] == "/bin/sh"
    entry = accounts(SHADOW)["admin"]
    (stored,), = query("SELECT passwd FROM usersetting")
    assert stored.startswith("$6$")
    assert entry[1] == stored
    assert entry[2] == "10933"
    config = read(SSHD_CONFIG)
    assert "# velmor_user_name\nMatch User admin\n" in config
    calls = board.calls()
    assert ["adduser", "-D", "-s", "/bin/sh", "admin"] in calls
    assert [SSHD, "restart"] in calls and [SSHD, "stop"] not in calls
    assert serial_settings() == {"speed": 115200, "parity": "N", "stopbits": 1, "flow": False}
    assert board.alive()

    # Not even rewritten. (The device-name file is written at every start, the same text.)
    files = snapshot(PASSWD, SHADOW, SSHD_CONFIG, WEB_PAGE)
    database = dump()
    before = board.calls()
    board.stop()
    start(board)
    assert snapshot(PASSWD, SHADOW, SSHD_CONFIG, WEB_PAGE) == files
    assert read(DEVICE_NAME) == code
    assert dump() == database
    assert not [call for call in new_calls(board, before)
                if call[0] in ("adduser", "deluser", SSHD)]


def test_stored_services_and_serial_settings_take_effect_at_start(board):
    start(board)
    board.stop()
    store("UPDATE ssh_setting SET enabled='disabled'")
    store("UPDATE serial_port_setting SET baudrate='9600', parity='E', stopbits='2', "
          "flowctrl='enable'")
    before = board.calls()

    start(board)
    calls = new_calls(board, before)
    assert [SSHD, "stop"] in calls and [SSHD, "restart"] not in calls
    assert serial_settings() == {"speed": 9600, "parity": "E", "stopbits": 2, "flow": True}
    assert ("serialPortInfo [baudrate,databits,parity,stopbits] ---> [9600,8,E,2]"
            in board.log())


def test_a_renamed_login_gets_an_account_and_the_match_line(board):
    start(board)
    board.stop()
    store("UPDATE usersetting SET username='installer'")

    start(board)
    assert "installer" in accounts(PASSWD) and "admin" in accounts(PASSWD)
    (stored,), = query("SELECT passwd FROM usersetting")
    assert accounts(SHADOW)["installer"][1:3] == [stored, "10933"]
    assert "# velmor_user_name\nMatch User installer\n" in read(SSHD_CONFIG)


def test_the_process_survives_sigterm_and_refreshes_the_network_at_each_sigusr1(board):
    start(board)
    board.daemon.send_signal(signal.SIGTERM)
    board.wait_log(r"info \[\S+ HandleSignal\] unsupport signal:15\n")
    assert board.alive()

    # Signals that arrive together merge in the kernel: each one waits for its refresh.
    for count in range(1, 11):
        board.daemon.send_signal(signal.SIGUSR1)
        wait_for(lambda: board.log_now().count("eth0 connect signal:10") == count,
                 what=f"refresh {count}")
    assert board.alive()


def test_without_a_settings_database_no_login_account_is_touched(board):
    # A directory in its place: the database cannot be opened, so no user name is loaded.
    os.makedirs("/media/userdata/device.db")
    try:
        before = board.calls()
        start(board)
        assert not [call for call in new_calls(board, before)
                    if call[0] in ("adduser", "deluser")]
        assert "no login user is stored: the system account is left as it is" in board.log()
        assert board.alive()
    finally:
        board.stop()
        os.rmdir("/media/userdata/device.db")
