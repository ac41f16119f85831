"""The factoryserver driver: the daemon's hub with a server the running system never starts
(the network factory test or the SSH server); see tests/drivers/factoryserver.cpp. What the
driver prints (the SSH server's callbacks name themselves) goes to a file."""
import subprocess

from conftest import wait_for

OUTPUT = "/tmp/factoryserver.out"


class FactoryServer:
    def __init__(self, *arguments):
        self.out = open(OUTPUT, "wb")
        self.process = subprocess.Popen(["factoryserver", *arguments], stdin=subprocess.PIPE,
                                        stdout=self.out)
        wait_for(lambda: self.output().startswith("ready\n") or self.process.poll() is not None,
                 what="factoryserver started")
        assert self.process.poll() is None, \
            f"factoryserver ended with status {self.process.returncode} before its server " \
            "listened (why: its standard error, among the test's)"

    def output(self):
        with open(OUTPUT, encoding="utf-8", errors="replace") as f:
            return f.read()

    def close(self):
        self.process.stdin.close()
        self.process.wait()
        self.out.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
