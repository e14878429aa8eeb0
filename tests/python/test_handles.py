import os
import subprocess
import sys
import textwrap

import pytest

import vorel.core as core
from vorel.core import Edge, Face, Loop, Profile, Shell, Sheet, Solid, Vertex, _testing

from model_fixtures import MODELS, load

HANDLE_CLASSES = [Solid, Shell, Sheet, Profile, Face, Loop, Edge, Vertex]


@pytest.fixture(scope="module")
def block():
    return load("block_solid")


def one_of_each(block, square, wire):
    """A handle of every class, named by its class."""
    sheet = block.sheets()[0]
    return {
        Solid: block.solids()[0], Shell: _testing.shell(sheet), Sheet: sheet,
        Profile: wire.profiles()[0], Face: block.faces()[0], Loop: _testing.loops(square.faces()[0])[0],
        Edge: block.edges()[0], Vertex: block.vertices()[0],
    }


def test_classes_are_registered_with_their_metadata():
    names = core.__all__
    model_at = names.index("Model")
    assert names[model_at:model_at + 9] == ["Model", "Solid", "Shell", "Sheet", "Profile", "Face", "Loop",
                                            "Edge", "Vertex"]
    assert core.Model.__module__ == "vorel"
    assert core.Model.__doc__ == "Python wrapper for a complete immutable standard-payload model."
    for cls in HANDLE_CLASSES:
        assert cls.__module__ == "vorel" and cls.__doc__.startswith("A handle on one ")
        with pytest.raises(TypeError, match=f"^No constructor defined for {cls.__name__}$"):
            cls()


def test_method_docs():
    for cls in (Vertex, Edge, Profile, Face, Sheet, Solid):
        assert cls.isolated.__text_signature__ == "($self)"
        assert cls.isolated.__doc__ == "This entity, copied into a model holding nothing else."
    assert not hasattr(Loop, "isolated") and not hasattr(Shell, "isolated")
    assert core.Model.serialize.__text_signature__ == "($self)"
    assert core.Model.alpha.__text_signature__ == "($self, dimension, dart)"
    assert core.Model.deserialize.__text_signature__ == "(serialized)"


def test_key_texts_and_fields(block):
    square, wire = load("unit_square"), load("segment_profile")
    handles = one_of_each(block, square, wire)
    expected_types = {Solid: "SolidKey", Shell: "SheetKey", Sheet: "SheetKey", Profile: "ProfileKey",
                      Face: "FaceKey", Loop: "ProfileKey", Edge: "EdgeKey", Vertex: "VertexKey"}
    for cls, handle in handles.items():
        assert type(handle) is cls
        assert handle.key.startswith(expected_types[cls] + "("), cls.__name__
        assert isinstance(handle.dart_id, int)
    assert handles[Loop].key == "ProfileKey(null)"
    assert handles[Edge].key == "EdgeKey(1v1)"
    for name in ("model", "key", "dart_id"):
        with pytest.raises(AttributeError):
            setattr(handles[Edge], name, 0)


def test_equality_and_hash_ignore_the_dart(block):
    edge = block.edge(0)
    other_end = block.edge(block.alpha(0, 0))
    assert edge.dart_id != other_end.dart_id
    assert edge == other_end and not (edge != other_end) and hash(edge) == hash(other_end)
    loops = _testing.loops(load("unit_square").faces()[0])
    same_square = load("unit_square")
    assert _testing.loops(same_square.faces()[0])[0] != loops[0]


def test_one_key_in_two_models_differs(block):
    copy = core.Model.deserialize(block.serialize())
    for original, twin in zip(block.edges(), copy.edges()):
        assert original.key == twin.key
        assert original != twin and hash(original) != hash(twin)


def test_sheet_and_shell_of_one_key_hash_alike_but_differ(block):
    sheet = block.sheets()[0]
    shell = _testing.shell(sheet)
    assert sheet.key == shell.key and hash(sheet) == hash(shell)
    assert sheet != shell and not (sheet == shell)
    assert shell == _testing.shell(sheet)


def test_comparison_against_other_objects(block):
    edge, face = block.edges()[0], block.faces()[0]
    assert (edge == 5) is False and (edge != 5) is True
    assert (edge == face) is False
    for compare in (lambda: edge < edge, lambda: edge <= block.edges()[1], lambda: edge > edge,
                    lambda: edge >= edge):
        with pytest.raises(ValueError, match=r"^edge ordering is not defined; use == or !=$"):
            compare()
    with pytest.raises(TypeError) as error:
        edge < face
    assert "not supported" in str(error.value)


def test_ordering_messages_name_the_class(block):
    square, wire = load("unit_square"), load("segment_profile")
    for cls, handle in one_of_each(block, square, wire).items():
        with pytest.raises(ValueError) as error:
            handle < handle
        assert str(error.value) == f"{cls.__name__.lower()} ordering is not defined; use == or !="


def test_representations(block):
    square, wire = load("unit_square"), load("segment_profile")
    handles = one_of_each(block, square, wire)
    edge = block.edge(12)
    assert repr(edge) == f"Edge(key={edge.key}, dart_id=Some(12))"
    assert repr(block.face(8)) == f"Face(key={block.face(8).key}, dart_id=Some(8))"
    shell = handles[Shell]
    assert repr(shell) == f"Shell(key={shell.key}, dart_id=Some({shell.dart_id}))"
    assert repr(handles[Solid]) == "Solid(key=SolidKey(1v1))"
    for cls in (Profile, Loop, Sheet):
        assert repr(handles[cls]).startswith(f"<vorel.{cls.__name__} object at 0x")
    end = wire.vertex(1)
    assert repr(end) == f"Vertex(key={end.key}, point=(1, 0.5, 0))"


def test_a_stale_vertex_fails_its_representation_only():
    model = load("shadowed_vertex")
    stale = [v for v in model.vertices() if model.vertex(v.dart_id) != v]
    assert len(stale) == 1
    vertex = stale[0]
    with pytest.raises(ValueError, match=f"^missing vertex for {vertex.dart_id}$"):
        repr(vertex)
    assert vertex.key == "VertexKey(3v1)" and vertex.dart_id == 0
    assert vertex == vertex and vertex.model == model
    hash(vertex)


HASH_CHECK = textwrap.dedent("""
    import struct, sys
    sys.path.insert(0, sys.argv[1])
    import vorel.core as core
    assert sys.hash_info.algorithm == "siphash13", sys.hash_info.algorithm
    model = core.Model.deserialize(open(sys.argv[2]).read())
    square = core.Model.deserialize(open(sys.argv[3]).read())
    sheet = model.sheets()[0]
    handles = (model.vertices() + model.edges() + model.faces() + model.sheets() + model.solids()
               + [core._testing.shell(sheet)] + core._testing.loops(square.faces()[0]))
    for handle in handles:
        index, version = handle.key.split("(")[1].rstrip(")").split("v") if "null" not in handle.key else (2**32 - 1, 1)
        word = int(version) << 32 | int(index)
        expected = hash(struct.pack("<QQ", hash(handle.model) % 2**64, word))
        assert hash(handle) == expected, (handle.key, hash(handle), expected)
    print("checked", len(handles))
""")


def test_hash_is_the_zero_seeded_bytes_hash_of_model_and_key():
    package_root = os.path.dirname(os.path.dirname(core.__file__))
    result = subprocess.run(
        [sys.executable, "-c", HASH_CHECK, package_root, str(MODELS / "block_solid.json"),
         str(MODELS / "unit_square.json")],
        env={**os.environ, "PYTHONHASHSEED": "0"}, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("checked")


def test_isolated_copies_the_cell_alone_into_a_new_model():
    source = load("registered_block")
    before = source.serialize()
    lookups = [(Vertex, source.vertex), (Edge, source.edge), (Profile, source.profile), (Face, source.face),
               (Sheet, source.sheet), (Solid, source.solid)]
    for cls, lookup in lookups:
        handle = lookup(9)
        copy = handle.isolated()
        assert type(copy) is cls, cls.__name__
        assert copy.model != source and copy != handle
        # The copy is registered in its own model at its own dart.
        assert getattr(copy.model, lookup.__name__)(copy.dart_id) == copy
    assert source.serialize() == before
    face = source.face(9).isolated()
    assert len(face.model.faces()) == 1 and face.model.solids() == []
    solid = source.solid(9).isolated()
    assert len(solid.model.solids()) == 1 and len(solid.model.faces()) == 6
    assert len(source.faces()) == 6 and len(source.edges()) == 12


def test_isolated_of_a_stale_handle_raises_its_validation_error():
    model = load("shadowed_vertex")
    stale = [v for v in model.vertices() if model.vertex(v.dart_id) != v][0]
    with pytest.raises(ValueError, match=f"^missing vertex for {stale.dart_id}$"):
        stale.isolated()
