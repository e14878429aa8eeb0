import json
import subprocess
import sys
import textwrap

import pytest

from vorel.core import Model

from model_fixtures import load, text

PREFIX = "failed to serialize or deserialize model: "
DOCUMENTS = ["unit_square", "rectangle_with_hole", "block_solid", "registered_block", "open_polyline",
             "block_1x2x3"]


def test_empty_document_round_trips_exactly():
    empty = text("empty").strip()
    assert Model.deserialize(empty).serialize() == empty


@pytest.mark.parametrize("name", DOCUMENTS)
def test_documents_round_trip_compactly(name):
    source = text(name).strip()
    written = Model.deserialize(source).serialize()
    assert json.loads(written) == json.loads(source)
    assert not any(c.isspace() for c in written)


@pytest.mark.parametrize("document, start", [
    (lambda e: e.replace(',"revision":0', ""), PREFIX + "missing field `revision` at line 1 column"),
    (lambda e: "", PREFIX),
    (lambda e: e.replace('"alphas":[[],[],[],[]]', '"alphas":[[7],[0],[0],[0]]'), PREFIX),
    (lambda e: e[:-1] + ',"extra":' + "[" * 1000 + "]" * 1000 + "}", PREFIX),
])
def test_bad_documents_raise_value_error(document, start):
    bad = document(text("empty").strip())
    with pytest.raises(ValueError) as error:
        Model.deserialize(bad)
    assert str(error.value).startswith(start)


def test_deserialize_takes_a_string():
    with pytest.raises(TypeError, match="serialized"):
        Model.deserialize(5)


DEEP_NESTING = textwrap.dedent("""
    import sys
    sys.path[:0] = sys.argv[1:3]
    from model_fixtures import text
    from vorel.core import Model
    empty = text("empty").strip()
    deep = empty[:-1] + ',"extra":' + "[" * 1_000_000 + "]" * 1_000_000 + "}"
    try:
        Model.deserialize(deep)
    except ValueError as error:
        print(str(error))
    print("alive", Model.deserialize(empty).dart_count)
""")


def test_deep_nesting_is_refused_and_the_interpreter_survives():
    import os
    import vorel.core as core
    package_root = os.path.dirname(os.path.dirname(core.__file__))
    here = os.path.dirname(__file__)
    result = subprocess.run([sys.executable, "-c", DEEP_NESTING, package_root, here],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0].startswith(PREFIX) and "recursion limit exceeded" in lines[0]
    assert lines[1] == "alive 0"


def test_isolated_vertex_document():
    model = load("block_1x2x3")
    vertex = model.vertices()[0]
    copy = vertex.isolated()
    assert copy.model != vertex.model
    assert (copy.point.x, copy.point.y, copy.point.z) == (vertex.point.x, vertex.point.y, vertex.point.z)
    assert len(copy.model.vertices()) == 1
    assert len(copy.model.edges()) == len(vertex.edges())
    assert copy.model.faces() == []
    assert json.loads(copy.model.serialize())["revision"] == 1
