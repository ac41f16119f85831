"""The login account against hostile names and passwords: they reach the board's tools as
one word, change only their own lines, and never show in the log."""
import pytest

from conftest import wait_for
from settingsstore import password_matches, query
from systemfiles import PASSWD, SHADOW, SSHD_CONFIG, accounts, snapshot, store

HOSTILE = ["o'neil", "a;reboot", "$(reboot)", "`reboot`", "a\nroot", "x:0:0"]


def start(board):
    starts = board.log().count("init ok...")
    board.start()
    wait_for(lambda: board.log_now().count("init ok...") > starts, what="init ok")


@pytest.mark.parametrize("name", HOSTILE)
def test_a_hostile_login_name_reaches_adduser_as_one_word_and_changes_nothing(board, name):
    start(board)
    board.stop()
    store("UPDATE usersetting SET username=?", name)
    files = snapshot(PASSWD, SHADOW, SSHD_CONFIG)
    before = len(board.calls())

    start(board)
    calls = board.calls()[before:]
    assert ["adduser", "-D", "-s", "/bin/sh", name] in calls
    assert not [call for call in calls if "reboot" in call[0]]
    assert snapshot(PASSWD, SHADOW, SSHD_CONFIG) == files
    assert f"Failed to create user {name}." in board.log()


def test_passwords_kept_in_the_clear_by_older_firmware_become_hashes(board):
    start(board)
    board.stop()
    password = "p'; $(reboot) `reboot`\nroot::0:x"
    store("UPDATE usersetting SET passwd=?", password)
    store("UPDATE ssh_setting SET password=?", password + "ssh")
    store("UPDATE telnet_setting SET password=?", password + "telnet")
    shadow_before = accounts(SHADOW)
    passwd_before = accounts(PASSWD)
    before = len(board.calls())

    start(board)
    (user_hash,), = query("SELECT passwd FROM usersetting")
    (ssh_hash,), = query("SELECT password FROM ssh_setting")
    (telnet_hash,), = query("SELECT password FROM telnet_setting")
    assert password_matches(password, user_hash)
    assert password_matches(password + "ssh", ssh_hash)
    assert password_matches(password + "telnet", telnet_hash)

    # Only the account's password field changed.
    shadow = accounts(SHADOW)
    assert shadow["admin"] == shadow_before["admin"][:1] + [user_hash] + shadow_before["admin"][2:]
    assert {n: f for n, f in shadow.items() if n != "admin"} == {
        n: f for n, f in shadow_before.items() if n != "admin"}
    assert not [call for call in board.calls()[before:] if "reboot" in call[0]]

    log = board.log()
    for secret in (password, "$(reboot)", user_hash, ssh_hash, telnet_hash):
        assert secret not in log
    assert "$6$" not in log
    assert accounts(PASSWD) == passwd_before
