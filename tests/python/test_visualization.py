import json

import pytest

import vorel.core as core
from vorel.core import Model, _testing, _to_tcv_json

from model_fixtures import load, text

UNSUPPORTED = "^vorel.to_tcv supports Edge, Profile, Face, and Solid objects$"

EDGE_DOCUMENT = (
    '{"version":3,"name":"shape","id":"/shape","parts":[{"version":3,"name":"shape","id":"/shape/shape",'
    '"shape":{"vertices":[],"normals":[],"triangles":[],"edges":[0.0,0.0,0.0,1.0,0.0,0.0],'
    '"obj_vertices":[0.0,0.0,0.0,1.0,0.0,0.0],"face_types":[],"edge_types":[0],"triangles_per_face":[],'
    '"segments_per_edge":[1]},"type":"edges","color":"#e8b024","alpha":1.0,"renderback":false,"state":[3,1],'
    '"accuracy":null,"normal_len":0.0,"width":2.0}],'
    '"bb":{"xmin":0.0,"xmax":1.0,"ymin":0.0,"ymax":0.0,"zmin":0.0,"zmax":0.0}}'
)

ROOT_ONLY_ABSENT = ("shape", "type", "color", "alpha", "renderback", "state", "accuracy", "normal_len", "width",
                    "size")


def test_registered_last_with_its_signature():
    assert core.__all__[-1] == "_to_tcv_json"
    assert _to_tcv_json.__text_signature__ == '(obj, name=None, color="#e8b024", alpha=1.0)'


def test_a_straight_edge_with_the_defaults():
    model = load("line_edge")
    before = model.serialize()
    assert _to_tcv_json(model.edges()[0]) == EDGE_DOCUMENT
    assert model.serialize() == before


def test_a_named_face():
    model = load("unit_square")
    document = json.loads(_to_tcv_json(model.faces()[0], name="lid", color="#ff0000", alpha=0.5))
    assert document["id"] == "/lid"
    leaf = document["parts"][0]
    assert (leaf["id"], leaf["type"], leaf["subtype"], leaf["state"]) == ("/lid/lid", "shapes", "face", [1, 1])
    assert (leaf["color"], leaf["alpha"]) == ("#ff0000", 0.5)
    assert "width" not in leaf
    shape = leaf["shape"]
    assert shape["face_types"] == [0]
    assert shape["triangles_per_face"] == [len(shape["triangles"]) // 3]
    for key in ROOT_ONLY_ABSENT:
        assert key not in document
    for node in (document, leaf):
        assert "loc" not in node and "size" not in node


def test_names_colours_and_alphas():
    face = load("unit_square").faces()[0]
    unnamed = json.loads(_to_tcv_json(face, None))
    assert (unnamed["name"], unnamed["parts"][0]["name"]) == ("shape", "shape")
    assert '"alpha":1.0' in _to_tcv_json(face, alpha=1)
    tricky = 'a"b\\c\x01/d'
    document = json.loads(_to_tcv_json(face, name=tricky, color="rgb(1, 2, 3)"))
    assert (document["name"], document["id"], document["parts"][0]["id"]) == (tricky, "/" + tricky,
                                                                             f"/{tricky}/{tricky}")
    assert document["parts"][0]["color"] == "rgb(1, 2, 3)"
    with pytest.raises(UnicodeEncodeError):
        _to_tcv_json(face, name="\ud800")


def test_solids_and_profiles():
    solid = json.loads(_to_tcv_json(load("block_solid").solids()[0]))
    assert solid["parts"][0]["subtype"] == "solid"
    assert solid["bb"] == {"xmin": 0.0, "xmax": 1.0, "ymin": 0.0, "ymax": 1.0, "zmin": 0.0, "zmax": 1.0}
    wire = json.loads(_to_tcv_json(load("segment_profile").profiles()[0]))
    assert (wire["parts"][0]["type"], wire["parts"][0]["width"]) == ("edges", 2.0)
    assert "subtype" not in wire["parts"][0]


def test_a_closed_edge_without_vertices_has_no_box():
    document = json.loads(_to_tcv_json(load("vertexless_circle").edges()[0]))
    assert "bb" not in document
    assert document["parts"][0]["shape"]["obj_vertices"] == []


def test_unsupported_objects_and_arguments():
    block = load("block_solid")
    sheet = block.sheets()[0]
    others = [3, sheet, _testing.shell(sheet), _testing.loops(load("unit_square").faces()[0])[0],
              block.vertices()[0]]
    for other in others:
        with pytest.raises(TypeError, match=UNSUPPORTED):
            _to_tcv_json(other)
    # The options are read before the object is looked at.
    with pytest.raises(TypeError, match="color"):
        _to_tcv_json(3, color=None)
    with pytest.raises(TypeError, match="name"):
        _to_tcv_json(block.solids()[0], name=5)
    with pytest.raises(TypeError, match="alpha"):
        _to_tcv_json(block.solids()[0], alpha="opaque")


def test_a_face_that_cannot_be_meshed():
    document = json.loads(text("block_solid"))
    for slot in document["faces"]:
        if slot["value"] is not None:
            slot["value"]["pcurves"] = {}
            break
    model = Model.deserialize(json.dumps(document))
    before = model.serialize()
    with pytest.raises(ValueError, match=r"^face FaceKey\(\d+v\d+\) could not be tessellated: "
                                         r"the face's boundary could not be read in parameter space$"):
        _to_tcv_json(model.solids()[0])
    assert model.serialize() == before
