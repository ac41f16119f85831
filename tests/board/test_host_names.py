"""The board answers for its own host name from its files: real clients (Debian's telnet) look
it up and would otherwise wait on a name server that is not there."""
import os
import subprocess

REPO = os.environ["AMP_REPO"]
BUILD = os.environ["AMP_BUILD"]


def test_the_board_knows_its_own_name():
    result = subprocess.run([f"{REPO}/sim/board", "--build", BUILD, "--no-daemon", "--",
                             "getent", "hosts", "amp-board"],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["192.168.1.100", "amp-board"]
