"""The include checker catches every way an include can point up or sideways, as the compiler
reads it, and passes the real tree."""
import os
import pathlib
import subprocess
import sys

import pytest

REPO = pathlib.Path(os.environ.get("AMP_REPO", pathlib.Path(__file__).parents[2]))
CHECKER = REPO / "scripts" / "check-includes"

# Every header an include below may name.
HEADERS = [
    "src/foundation/log.h",
    "src/control/hub.h",
    "src/hardware/power.h",
    "src/hardware/buses/busframe.h",
    "src/interfaces/text/server.h",
    "src/dante/module.h",
    "sim/ampboard/chip.h",
]

CASES = [
    # file, its text, the file it is caught including (None: it passes)
    ("src/control/a.cpp", '#include "foundation/log.h"', None),
    ("src/control/b.cpp", '#  include "hardware/power.h"', "src/hardware/power.h"),
    ("src/control/c.cpp", "#include <hardware/power.h>", "src/hardware/power.h"),
    ("src/control/d.cpp", '#include "../hardware/power.h"', "src/hardware/power.h"),
    ("src/control/e.cpp", '#include "../control/../hardware/power.h"', "src/hardware/power.h"),
    ("src/hardware/a.cpp", '#include "../control/hub.h"', None),
    ("src/hardware/buses/a.cpp", '#include "../../interfaces/text/server.h"',
     "src/interfaces/text/server.h"),
    ("src/dante/a.cpp", "#include <interfaces/text/server.h>", "src/interfaces/text/server.h"),
    ("src/interfaces/a.cpp", "#include <vector>", None),
    ("src/console/a.cpp", '#include "foundation/log.h"', "src/foundation/log.h"),
    ("sim/ampboard/a.cpp", '#include "chip.h"', None),
    ("sim/ampboard/b.cpp", '#include "hardware/buses/busframe.h"', None),
    ("sim/ampboard/c.cpp", '#include "control/hub.h"', "src/control/hub.h"),
    ("sim/ampboard/d.cpp", '#include "../../src/control/hub.h"', "src/control/hub.h"),
    ("src/foundation/a.cpp", '#include "../../sim/ampboard/chip.h"', "sim/ampboard/chip.h"),
    ("src/main.cpp", '#include "interfaces/text/server.h"', None),
    # Written so that no reading of the text alone sees the file it reaches.
    ("src/control/comment.cpp", '#include /* the power */ "hardware/power.h"',
     "src/hardware/power.h"),
    ("src/control/macro.cpp", '#define POWER "hardware/power.h"\n#include POWER',
     "src/hardware/power.h"),
    ("src/control/splice.cpp", '#inc\\\nlude "hardware/power.h"', "src/hardware/power.h"),
    ("src/control/table.inc", '#include "hardware/power.h"', "src/hardware/power.h"),
    # src/control/hw is a link to ../hardware.
    ("src/control/link.cpp", '#include "hw/power.h"', "src/hardware/power.h"),
    # Hidden in the board's file by the shared header, which includes it first.
    ("src/hardware/buses/busframe.h", '#pragma once\n#include "../power.h"',
     "src/hardware/power.h"),
]


@pytest.fixture(scope="module")
def checked(tmp_path_factory):
    """The checker's run over one tree that holds every case, as (status, lines)."""
    root = tmp_path_factory.mktemp("tree")
    for name, text in [(header, "#pragma once\n") for header in HEADERS] + \
            [(name, f"// a file\n{text}\n") for name, text, _ in CASES]:
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text)
    (root / "src/control/hw").symlink_to("../hardware")
    (root / "sim/ampboard/e.cpp").write_text(
        '#include "hardware/buses/busframe.h"\n#include "hardware/power.h"\n')
    result = subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True,
                            text=True)
    return result.returncode, result.stdout.splitlines()


@pytest.mark.parametrize("name, text, target", CASES)
def test_an_include_is_judged_by_the_file_the_compiler_reaches(checked, name, text, target):
    status, lines = checked
    assert status == 1
    found = [line for line in lines if line.startswith(f"{name}:")]
    assert found == ([f"{name}: includes {target}"] if target else []), lines


def test_nothing_else_is_reported(checked):
    expected = {f"{name}: includes {target}" for name, _, target in CASES if target}
    assert set(checked[1]) == expected


def test_a_file_the_compiler_cannot_read_fails(tmp_path):
    (tmp_path / "src/control").mkdir(parents=True)
    (tmp_path / "src/control/a.cpp").write_text("#include NOT_DEFINED\n")
    result = subprocess.run([sys.executable, str(CHECKER), str(tmp_path)], capture_output=True,
                            text=True)
    assert result.returncode == 1
    assert result.stdout.startswith("src/control/a.cpp: cannot be preprocessed: ")


def test_the_tree_passes():
    result = subprocess.run([sys.executable, str(CHECKER), str(REPO)], capture_output=True,
                            text=True)
    assert (result.returncode, result.stdout) == (0, ""), result.stderr
