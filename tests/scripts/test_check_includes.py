"""The include checker catches every way an include can point up or sideways."""
import os
import pathlib
import subprocess
import sys

import pytest

CHECKER = pathlib.Path(os.environ.get("AMP_REPO", pathlib.Path(__file__).parents[2])) / \
    "scripts" / "check-includes"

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
    # file, its include, caught
    ("src/control/a.cpp", '"foundation/log.h"', False),
    ("src/control/a.cpp", '"hardware/power.h"', True),
    ("src/control/a.cpp", "<hardware/power.h>", True),
    ("src/control/a.cpp", '"../hardware/power.h"', True),
    ("src/control/a.cpp", '"../control/../hardware/power.h"', True),
    ("src/hardware/a.cpp", '"../control/hub.h"', False),
    ("src/hardware/buses/a.cpp", '"../../interfaces/text/server.h"', True),
    ("src/dante/a.cpp", '<interfaces/text/server.h>', True),
    ("src/interfaces/a.cpp", "<vector>", False),
    ("src/console/a.cpp", '"foundation/log.h"', True),
    ("sim/ampboard/a.cpp", '"chip.h"', False),
    ("sim/ampboard/a.cpp", '"hardware/buses/busframe.h"', False),
    ("sim/ampboard/a.cpp", '"control/hub.h"', True),
    ("sim/ampboard/a.cpp", '"../../src/control/hub.h"', True),
    ("src/foundation/a.cpp", '"../../sim/ampboard/chip.h"', True),
    ("src/main.cpp", '"interfaces/text/server.h"', False),
]


@pytest.mark.parametrize("source, include, caught", CASES)
def test_an_include_is_judged_by_the_file_it_names(tmp_path, source, include, caught):
    for header in HEADERS:
        (tmp_path / header).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / header).write_text("#pragma once\n")
    path = tmp_path / source
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(f"// a file\n#  include {include}\n")
    result = subprocess.run([sys.executable, str(CHECKER), str(tmp_path)],
                            capture_output=True, text=True)
    assert (result.returncode == 1) == caught, result.stdout
    if caught:
        assert result.stdout.strip() == f"{source}:2: {include[1:-1]}"
