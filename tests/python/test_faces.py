import json
import math

import pytest

from vorel.core import Face, Plane, Point, Vector
from vorel.core.modeling import faces


def document(handle):
    return json.loads(handle.model.serialize())


def live(slots):
    return [slot["value"] for slot in slots if slot["value"] is not None]


def circle_edges(handle):
    """(radius, frame) of every circle edge of the handle's model."""
    return [(e["curve"]["Circle"]["radius"], e["curve"]["Circle"]["plane"]["frame"]) for e in live(document(handle)["edges"])]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b, strict=True))


def test_annulus_is_a_ring_on_the_world_xy_plane():
    face = faces.annulus(2.0, 1.0)
    assert isinstance(face, Face)
    doc = document(face)
    assert live(doc["vertices"]) == []
    assert sorted(radius for radius, _ in circle_edges(face)) == [1.0, 2.0]
    (record,) = live(doc["faces"])
    assert record["boundary"]["Loops"] == [{"Outer": {"seed": 6}}, {"Inner": {"seed": 2}}]
    assert record["surface"]["Plane"]["frame"]["z_dir"] == [0.0, 0.0, 1.0]
    pcurves = {int(dart): pcurve["curve"]["Circle"] for dart, pcurve in record["pcurves"].items()}
    assert pcurves.keys() == {2, 6}
    for dart, radius, turn in [(6, 2.0, 1.0), (2, 1.0, -1.0)]:
        circle = pcurves[dart]
        assert circle["center"] == [0.0, 0.0]
        assert circle["radius"] == radius
        x, y = circle["x_dir"], circle["y_dir"]
        assert math.isclose(x[0] * y[1] - x[1] * y[0], turn)


def test_annulus_embedding_is_committed_with_the_cut_owned_by_the_face():
    doc = document(faces.annulus(2.0, 1.0))
    vertex_owners, cut_owners = doc["embedding"]["cells"][0], doc["embedding"]["cells"][1]
    assert {dart: list(owner) for dart, owner in vertex_owners.items()} == {"2": ["Edge"], "6": ["Edge"]}
    assert {dart: list(owner) for dart, owner in cut_owners.items()} == {"0": ["Face"]}


def test_annulus_on_a_plane_keeps_both_circles_in_it():
    plane = Plane(Point(0, 0, 5), Vector(0, 1, 0), Vector(0, 0, 1))
    face = faces.annulus(3, inner_radius=0.5, plane=plane)
    senses = {}
    for radius, frame in circle_edges(face):
        assert frame["origin"] == [0.0, 0.0, 5.0]
        assert math.isclose(abs(dot(frame["z_dir"], [0.0, 0.0, 1.0])), 1.0)
        senses[radius] = dot(frame["z_dir"], [0.0, 0.0, 1.0])
    assert senses == {3.0: 1.0, 0.5: -1.0}


@pytest.mark.parametrize(
    ("outer", "inner", "text"),
    [
        (1, 1, "annulus outer radius must be greater than inner radius, got outer 1 and inner 1"),
        (1, 2, "annulus outer radius must be greater than inner radius, got outer 1 and inner 2"),
        (2, -1, "failed to create face boundary edge"),
        (2, 0, "failed to create face boundary edge"),
        (math.nan, 1, "failed to create face boundary edge"),
        (2, math.inf, "failed to create face boundary edge"),
    ],
)
def test_annulus_refuses_bad_radii(outer, inner, text):
    with pytest.raises(ValueError) as raised:
        faces.annulus(outer, inner)
    assert str(raised.value) == text


@pytest.mark.parametrize(
    ("call", "name"),
    [
        (lambda: faces.annulus("2", 1), "outer_radius"),
        (lambda: faces.annulus(2, None), "inner_radius"),
        (lambda: faces.annulus(2, 1, plane=Point(0, 0, 0)), "plane"),
    ],
)
def test_annulus_names_the_argument_of_the_wrong_kind(call, name):
    with pytest.raises(TypeError, match=name):
        call()
