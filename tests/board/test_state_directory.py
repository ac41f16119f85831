"""sim/board's state directory, run on the host: made from the template when absent or empty,
started again as it is when a board made it, any other directory refused and left untouched,
and one board at a time on a state."""
import os
import subprocess
import time

import pytest

REPO = os.environ["AMP_REPO"]
BUILD = os.environ["AMP_BUILD"]


def board(state, *command, wrapper=()):
    return subprocess.run([*wrapper, f"{REPO}/sim/board", "--build", BUILD, "--no-daemon",
                           "--state", str(state), "--", *command],
                          capture_output=True, text=True)


def tree(top):
    """Every path under top with its content (None for a directory)."""
    found = {}
    for folder, dirs, files in os.walk(top):
        for name in dirs:
            found[os.path.relpath(os.path.join(folder, name), top)] = None
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, top)] = f.read()
    return found


def test_a_directory_that_is_not_a_boards_stays_as_it_is(tmp_path):
    home = tmp_path / "home"
    for name, text in {"etc/important.conf": "keep", "root/notes.txt": "mine",
                       "var/data": "data", ".profile": ""}.items():
        (home / name).parent.mkdir(parents=True, exist_ok=True)
        (home / name).write_text(text)
    before = tree(home)

    result = board(home, "true")
    assert result.returncode == 1
    assert f"{home} is not a board's state directory" in result.stderr
    assert tree(home) == before


# Inside a sandbox whose root is read-only: had the refusal failed, nothing could be lost.
READ_ONLY_ROOT = ("bwrap", "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc")


@pytest.mark.parametrize("state", ["/", "/usr/..", "link to /"])
def test_the_root_is_refused(state, tmp_path):
    if state == "link to /":
        state = tmp_path / "root"
        state.symlink_to("/")
    result = board(state, "true", wrapper=READ_ONLY_ROOT)
    assert result.returncode == 1
    assert "/ cannot be a board's state directory" in result.stderr


def test_an_absent_or_empty_directory_becomes_a_board_that_starts_again_as_it_is(tmp_path):
    for state in (tmp_path / "absent", tmp_path / "empty"):
        if state.name == "empty":
            state.mkdir()
        result = board(state, "sh", "-c", "echo kept >/media/userdata/kept")
        assert result.returncode == 0, result.stderr
        assert (state / ".amp-board-state").exists()

        again = board(state, "cat", "/media/userdata/kept")
        assert (again.returncode, again.stdout) == (0, "kept\n"), again.stderr


def test_two_boards_never_share_a_state(tmp_path):
    state = tmp_path / "state"
    first = subprocess.Popen(
        [f"{REPO}/sim/board", "--build", BUILD, "--no-daemon", "--state", str(state), "--",
         "sh", "-c", "touch /board/up; while [ ! -e /board/release ]; do sleep 0.05; done"],
        stderr=subprocess.PIPE, text=True)
    try:
        while not (state / "up").exists():
            assert first.poll() is None, first.stderr.read()
            time.sleep(0.05)
        second = board(state, "true")
        assert second.returncode == 1
        assert f"{state} is in use by another board" in second.stderr
    finally:
        (state / "release").touch()
        assert first.wait() == 0
