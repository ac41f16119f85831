"""A program on a terminal, run as a person would: tmux (with a server of its own) runs the
command in a session; tests type into it and read its screen."""
import os
import subprocess
import time

from conftest import wait_for


class Terminal:
    def __init__(self, name):
        self.name = name
        self.socket = f"{name}-{os.getpid()}-{time.monotonic_ns()}"

    def start(self, command):
        self.tmux("new-session", "-d", "-x", "200", "-y", "50", "-s", self.name, command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True).stdout

    def type(self, text):
        """The text and Enter."""
        if text:
            self.tmux("send-keys", "-t", self.name, "-l", text)
        self.tmux("send-keys", "-t", self.name, "Enter")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", self.name, *keys)

    def screen(self):
        """Every line written so far (trailing blanks kept), without empty last lines."""
        lines = self.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", self.name).splitlines()
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def wait_screen(self, predicate, what):
        wait_for(lambda: predicate(self.screen()), what=what)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
