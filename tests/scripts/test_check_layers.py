"""The layering check of scripts/check-layers on small fixture trees."""
import pathlib
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "check-layers"

CMAKE = """add_subdirectory(support)
add_subdirectory(geometry)
add_subdirectory(builders)
add_subdirectory(boolean)
add_subdirectory(exchange/step)
"""


def run(src):
    return subprocess.run([sys.executable, str(SCRIPT), str(src)], capture_output=True, text=True)


def tree(tmp_path, files):
    src = tmp_path / "src"
    (src).mkdir()
    (src / "CMakeLists.txt").write_text(CMAKE)
    for name, text in files.items():
        path = src / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return src


CASES = [
    ("downward include", {"builders/a.cpp": '#include "geometry/b.h"\n'}, None),
    ("same layer across subfolders", {"geometry/dim3/a.cpp": '#include "geometry/nurbs/b.h"\n'}, None),
    ("system and relative includes", {"support/a.cpp": "#include <vector>\n#include \"a.h\"\n"}, None),
    ("upward include", {"geometry/a.h": 'int x;\n#include "builders/c.h"\n'}, "geometry/a.h:2"),
    ("nested layer above its parent folder's layer",
     {"exchange/step/a.cpp": '#include "boolean/b.h"\n', "boolean/b.cpp": '#include "exchange/step/a.h"\n'},
     "boolean/b.cpp:1"),
]


@pytest.mark.parametrize("files, upward", [(f, u) for _, f, u in CASES], ids=[c[0] for c in CASES])
def test_fixture_trees(tmp_path, files, upward):
    result = run(tree(tmp_path, files))
    if upward is None:
        assert result.returncode == 0, result.stderr
    else:
        assert result.returncode == 1
        assert upward in result.stderr


def test_order_comes_from_cmake(tmp_path):
    src = tree(tmp_path, {"geometry/a.cpp": '#include "builders/b.h"\n'})
    assert run(src).returncode == 1
    (src / "CMakeLists.txt").write_text("add_subdirectory(builders)\nadd_subdirectory(geometry)\n")
    assert run(src).returncode == 0


def test_source_tree_passes():
    result = run(ROOT / "src")
    assert result.returncode == 0, result.stderr
