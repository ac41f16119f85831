"""The hub's own power path outside the daemon (hubprobe), and a settings database made by the
daemon's start-up, for the tests of what a power-on does to the simulated chips."""
import os
import subprocess

from deadline import scaled
from settingsstore import probe_load


def hubprobe(command):
    # The program's own waits (the reset line's 500 ms, the start-up's pauses) run faster.
    environment = dict(os.environ, AMP_CLOCK_SPEED="20")
    out = subprocess.run(["hubprobe", command], capture_output=True, text=True, check=True,
                         timeout=scaled(60), env=environment)
    return out.stdout.strip()


def started(board):
    """The settings database of a first start, made without the daemon (no power-on of its own
    begins before the test's)."""
    probe_load()
