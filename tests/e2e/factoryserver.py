"""The factoryserver driver: the daemon's hub with a server the running system never starts
(the network factory test or the SSH server); see tests/drivers/factoryserver.cpp."""
import subprocess

from deadline import scaled


class FactoryServer:
    def __init__(self, which):
        self.process = subprocess.Popen(["factoryserver", which], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)
        line = self.process.stdout.readline()
        assert line == b"ready\n", f"factoryserver {which} did not start: {line!r}"

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=scaled(30))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
