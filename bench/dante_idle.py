"""CPU of the module link thread while the card is inserted and the module idle: the Dante
module handle (dantefixture, at the program's real time) links the module simulator; once the
start-up exchange is over, the link thread's CPU time over a while, in percent of one core.
Runs inside a board without a daemon: sim/board --no-daemon -- python3 bench/dante_idle.py"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.environ["AMP_REPO"], "tests", "e2e"))

import dantemodule  # noqa: E402
from dantelink import DanteFixture, host_acks  # noqa: E402

IDLE_SECONDS = 30
GOAL = 0.1
# The start-up at real time: 5 s of boot wait, then three requests, each answered and followed
# by the 15 s of silence that end a receive step.
START_TIMEOUT = 120


def cpu_ns(pid, task):
    with open(f"/proc/{pid}/task/{task}/schedstat") as f:
        return int(f.read().split()[0])


def main():
    dantemodule.remove()
    dantemodule.insert("02:00:00:ab:cd:ef")
    module = dantemodule.DanteModule()
    fixture = DanteFixture(speed=1)
    try:
        fixture.request("plug 1")
        deadline = time.monotonic() + START_TIMEOUT
        while host_acks(module) < 3:
            if time.monotonic() > deadline:
                print("module link: the start-up exchange did not finish")
                return 1
            time.sleep(0.5)
        task = fixture.link_tasks()[0]
        before = cpu_ns(fixture.process.pid, task)
        time.sleep(IDLE_SECONDS)
        used = cpu_ns(fixture.process.pid, task) - before
        print(f"module link thread, card inserted, module idle, over {IDLE_SECONDS} s: "
              f"{100.0 * used / 1e9 / IDLE_SECONDS:.4f} % of one core (goal < {GOAL} %)")
    finally:
        fixture.close()
        dantemodule.remove()
    return 0


if __name__ == "__main__":
    sys.exit(main())
