"""What the power tests share: the power manager's own driver (powerprobe), the board's events
in a compact form, and the gpio-keys inputs the power sequences read.

The program's clock runs CLOCK_SPEED times faster in every daemon and probe these tests start
(AMP_CLOCK_SPEED): the power-on's pauses, the 5 s discharge and the DSP-only watch's 900 s pass
in a fraction of that."""
import os
import select
import subprocess
import time

from deadline import scaled
from settingsstore import DB, probe_load
from systemfiles import store

CLOCK_SPEED = 50
KEYS = "/sys/devices/platform/gpio-keys/keys_show_value"
LOCK_FILE = "/tmp/norvik_power_method_check_lock"
IDLE_KEYS = {"dan_det": 1, "trig_in": 1, "trig_det": 1, "input_detect3": 0, "input_detect4": 0,
             "ipreset_key": 1, "acdet": 1, "protect": 0, "sw_100v": 1, "sw_70v": 1, "sw_8o": 0,
             "sw_4o": 1}
# Wake-up sources of the wake-up device.
AUDIO1, AUDIO2, TRIGGER = 1, 2, 3


def set_keys(**levels):
    """The gpio-keys report of the idle board with the given inputs changed."""
    keys = dict(IDLE_KEYS, **levels)
    with open(KEYS, "w", encoding="ascii") as f:
        f.write(" ".join(f"btn {name} {value}" for name, value in keys.items()) + "\n")


def start_held_off(board):
    """Starts the daemon on a unit switched off on the shelf: the trigger (on, network standby,
    its input asserted at start and released once the daemon is up) holds it in network standby,
    so the start-up powers nothing on."""
    if not os.path.exists(DB):
        probe_load()
    store("UPDATE systemsetting SET trigger='on', trigger_operation='network_standby'")
    set_keys(trig_in=0)
    board.start(powered=True)
    set_keys(trig_in=1)


def fast_clock(monkeypatch):
    """Daemons and probes started from here on run their clock fast."""
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(CLOCK_SPEED))


def compact(events):
    """The events as short texts: "gpio 267=1", "script poweron", "wake 3=1", "suspend",
    "resume", and one "BUS ADDR" (hex, I2C) or "BUS" for each run of transactions with the same
    chip."""
    texts = []
    for e in events:
        if e["bus"] == "gpio":
            text = f"gpio {e['pin']}={e['level']}"
        elif e["bus"] == "script":
            text = f"script {e['text']}"
        elif e["bus"] == "exirq_sw0":
            text = f"wake {int(e['data'][:2], 16)}={int(e['data'][2:4], 16)}"
        elif e["bus"] == "power":
            text = e["op"]
        else:
            text = f"{e['bus']} {e['addr']:x}" if "addr" in e else e["bus"]
            if texts and texts[-1] == text:
                continue
        texts.append(text)
    return texts


def in_order(texts, *wanted):
    """True when the wanted texts appear in the list in this order (others may come between)."""
    at = 0
    for text in wanted:
        try:
            at = texts.index(text, at) + 1
        except ValueError:
            return False
    return True


class PowerProbe:
    """The power manager in a process of its own (tests/drivers/powerprobe.cpp)."""

    def __init__(self, speed=CLOCK_SPEED, output=None):
        """With output (a file), what the program prints of its own (the DSP layer's transfer
        errors) goes there, a line at a time."""
        environment = dict(os.environ, AMP_CLOCK_SPEED=str(speed))
        self.process = subprocess.Popen(["powerprobe"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=output, text=True,
                                        env=environment)

    def send(self, line):
        """Sends a command without waiting for its answer."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def answer(self, timeout=60):
        ready, _, _ = select.select([self.process.stdout], [], [], scaled(timeout))
        assert ready, "powerprobe did not answer"
        return self.process.stdout.readline().strip()

    def ask(self, line, timeout=60):
        self.send(line)
        return self.answer(timeout)

    def post(self, *states):
        assert self.ask("post " + " ".join(str(s) for s in states)) == "ok"

    def state(self):
        return self.ask("state")

    def wait_state(self, state, timeout=60):
        deadline = time.monotonic() + scaled(timeout)
        while time.monotonic() < deadline:
            if self.state() == state:
                return
            time.sleep(0.02)
        raise AssertionError(f"the power state is {self.state()!r}, not {state!r}")

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=scaled(30))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
