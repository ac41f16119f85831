"""scripts/setup installs exactly the packages that are missing, found with one query of dpkg,
and says what it does while it installs. The package tools are fakes on the PATH: dpkg-query
answers what each case says is installed, apt-get records what it is asked for."""
import os
import pathlib
import subprocess

import pytest

SETUP = pathlib.Path(os.environ.get("AMP_REPO", pathlib.Path(__file__).parents[2])) / \
    "scripts" / "setup"

# One program for every tool, by the name it is called with. FAKE_STATUS holds NAME=STATE
# words: "absent", or the architecture the package is installed for; any other package is
# installed for the machine's architecture (amd64), or for the one it names (NAME:ARCH).
FAKE = r'''#!/usr/bin/python3
import os, sys
tool = os.path.basename(sys.argv[0])
with open(os.environ["FAKE_CALLS"], "a") as calls:
    calls.write(" ".join([tool] + sys.argv[1:]) + "\n")
status = dict(word.split("=") for word in os.environ.get("FAKE_STATUS", "").split())
if tool == "dpkg-query":
    for name in sys.argv[3:]:
        base, _, arch = name.partition(":")
        state = status.get(name, arch or "amd64")
        if state != "absent":
            print(f"{base}:{state} installed")
elif tool == "dpkg":
    print("amd64" if sys.argv[1] == "--print-architecture" else "armhf")
elif tool == "sudo":
    os.execvp(sys.argv[1], sys.argv[1:])
elif tool == "apt-get" and "install" in sys.argv:
    os.write(3, b"pmstatus:dpkg-exec:0.0:Running dpkg\npmstatus:cmake:55.5:Unpacking cmake\n")
'''

CASES = [
    # what is installed otherwise, setup's options, the packages it must install
    ("", [], None),
    ("cmake=absent", [], "cmake"),
    # Installed only for another architecture, or architecture-independent.
    ("clang=armhf nlohmann-json3-dev=all", [], "clang"),
    ("libsqlite3-dev:armhf=absent python3=absent", ["--armhf"], "python3 libsqlite3-dev:armhf"),
]


@pytest.mark.parametrize("status, options, installs", CASES)
def test_setup_installs_what_is_missing(tmp_path, status, options, installs):
    tools = tmp_path / "bin"
    tools.mkdir()
    fake = tools / "fake"
    fake.write_text(FAKE)
    fake.chmod(0o755)
    for tool in ("dpkg-query", "dpkg", "apt-get", "apt-cache", "sudo"):
        (tools / tool).symlink_to(fake)
    calls = tmp_path / "calls"
    calls.touch()
    environment = dict(os.environ, PATH=f"{tools}:{os.environ['PATH']}", FAKE_CALLS=str(calls),
                       FAKE_STATUS=status)
    result = subprocess.run([str(SETUP), *options], env=environment, capture_output=True,
                            text=True)
    assert result.returncode == 0, result.stderr
    called = calls.read_text().splitlines()
    assert len([c for c in called if c.startswith("dpkg-query ")]) == 1, called
    install = [c for c in called if c.startswith("apt-get ") and " install " in c]
    if installs is None:
        assert (result.stdout, install) == ("", [])
        return
    assert len(install) == 1 and install[0].endswith(" " + installs), install
    assert result.stdout.splitlines() == [
        f"scripts/setup: installing {installs}",
        "scripts/setup: installing, 0 %: Running dpkg",
        "scripts/setup: installing, 55 %: Unpacking cmake",
    ]
