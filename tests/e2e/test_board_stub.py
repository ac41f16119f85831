"""The board's stand-in for its device commands, driven directly: what the tests read back from
it (the call log, the stub-exit rules, the accounts and the chip simulator's lines) is what
every other black-box test relies on."""
import json
import os
import subprocess

from conftest import CALL_LOG, wait_for

STUB_EXIT = "/board/stub-exit"
UPGRADE_ERROR_LOG = "/media/userdata/upgrade_error.log"


def log_lines():
    with open(CALL_LOG, "rb") as f:
        return f.read().splitlines()


def run(argv, **options):
    return subprocess.run(argv, capture_output=True, **options)


def stub_exit(name, text):
    os.makedirs(STUB_EXIT, exist_ok=True)
    with open(os.path.join(STUB_EXIT, name), "w", encoding="ascii") as f:
        f.write(text)


def test_each_call_is_one_json_line_as_the_tests_read_it(board):
    odd = [b"it's \"quoted\" \\", b"tab\there\nnew line", "é€😀".encode(), b"\xff\xe2\x82 bytes",
           b"\x01\x7f", b""]
    before = len(log_lines())
    cases = [
        (["reboot", *odd], ["reboot", *map(os.fsdecode, odd)]),
        (["/opt/board/bin/udhcpc", "-n"], ["udhcpc", "-n"]),
        (["/etc/init.d/S50sshd", "restart"], ["/etc/init.d/S50sshd", "restart"]),
    ]
    for argv, logged in cases:
        assert run(argv).returncode == 0, argv
    assert log_lines()[before:] == [json.dumps(logged).encode() for _, logged in cases]


def test_a_chosen_status_or_a_hold_decides_how_a_command_ends(board):
    stub_exit("udhcpc", "3\n")
    assert run(["udhcpc"]).returncode == 3
    stub_exit("device_fw_upgrade.sh", "-2")
    assert run(["device_fw_upgrade.sh", "/media/userdata/x.dat"]).returncode == 254
    with open(UPGRADE_ERROR_LOG, encoding="ascii") as f:
        assert f.read() == "upgrade failed with status -2\n"
    # Not a number: the command does its work as if nothing were chosen.
    stub_exit("getgpiovalue.sh", "soon")
    assert run(["getgpiovalue.sh", "225"]).stdout == b"1\n"

    stub_exit("reboot", "hold")
    held = subprocess.Popen(["reboot"])
    wait_for(lambda: b'["reboot"]' in log_lines(), what="the held call's line")
    assert held.poll() is None
    stub_exit("reboot", "0")
    assert held.wait(timeout=10) == 0


def test_gpio_lines_come_from_the_chip_simulator(board):
    assert run(["getgpiovalue.sh", "0225"]).stdout == b"1\n"
    assert run(["getgpiovalue.sh", "134"]).stdout == b"1\n"
    assert run(["getgpiovalue.sh", "12"]).stdout == b"0\n"
    wrong = run(["getgpiovalue.sh", "x"])
    assert (wrong.returncode, wrong.stderr) == (1, b"Usage: getgpiovalue.sh PIN\n")
    missing = run(["getgpiovalue.sh", "1000"])
    assert missing.returncode == 1
    assert missing.stderr.startswith(b"getgpiovalue.sh: ")


def test_accounts_come_and_go_in_passwd_and_shadow(board):
    def names(path):
        with open(path, encoding="utf-8") as f:
            return [line.split(":", 1)[0] for line in f]

    mode = os.stat("/etc/shadow").st_mode
    assert run(["adduser", "-D", "-s", "/bin/sh", "bob"]).returncode == 0
    with open("/etc/passwd", encoding="utf-8") as f:
        bob = [line for line in f if line.startswith("bob:")]
    assert len(bob) == 1 and bob[0].endswith(":Linux User,,,:/home/bob:/bin/sh\n")
    assert "bob" in names("/etc/shadow")
    assert os.stat("/etc/shadow").st_mode == mode
    for argv, message in [
        (["adduser", "-D", "bob"], b"adduser: user 'bob' in use\n"),
        (["adduser", "-D", "-x", "eve"], b"adduser: unsupported option -x\n"),
        (["adduser", "-D", "e ve"], b"adduser: illegal user name 'e ve'\n"),
        (["adduser", "-D", "-D"], b"adduser: illegal user name '-D'\n"),
        (["adduser"], b"Usage: adduser [-D] [-s SHELL] USER\n"),
        (["deluser", "eve"], b"deluser: unknown user eve\n"),
    ]:
        result = run(argv)
        assert (result.returncode, result.stderr) == (1, message), argv
    assert run(["deluser", "bob"]).returncode == 0
    assert "bob" not in names("/etc/passwd") + names("/etc/shadow")
