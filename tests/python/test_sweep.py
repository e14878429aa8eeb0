import json
import math

import pytest

import vorel.core as core
from vorel.core import Sheet, Vector, _testing
from vorel.core.measurement import sheet_properties
from vorel.core.modeling import profiles
from vorel.core.modeling.sweep import extrude_profile

from model_fixtures import load


def live(model, kind):
    return [slot["value"] for slot in json.loads(model.serialize())[kind] if slot["value"] is not None]


def test_function_metadata():
    assert core.modeling.sweep.__all__[0] == "extrude_profile"
    assert extrude_profile.__text_signature__ == "(profile, direction)"
    assert extrude_profile.__doc__ == "Extrudes a profile by a displacement vector to make a sheet."


# The open segment from (0, 0, 0) to (1, 0.5, 0) swept by vectors out of its
# line: the area is |edge x vector|.
SHEETS = [
    pytest.param("segment_profile", 0, Vector(0, 0, 2), 2 * math.sqrt(1.25), id="open segment"),
    pytest.param("segment_profile", 0, Vector(0, 3, 4), math.sqrt(29), id="slanted vector"),
]


@pytest.mark.parametrize("name, index, vector, area", SHEETS)
def test_a_profile_sweeps_a_sheet_on_a_model_of_its_own(name, index, vector, area):
    model = load(name)
    before = model.serialize()
    profile = model.profiles()[index]
    sheet = extrude_profile(profile=profile, direction=vector)
    assert type(sheet) is Sheet
    assert sheet.model is not model and model.serialize() == before
    assert sheet_properties(sheet).amount == pytest.approx(area, rel=1e-10)
    # The copied profile stays beside the sheet as a wire of its own.
    assert len(sheet.model.profiles()) == 2 and len(sheet.model.sheets()) == 1
    faces = live(sheet.model, "faces")
    assert [list(face["surface"]) for face in faces] == [["Plane"]]
    # The copy's edge and two vertices, and the face's own four of each.
    assert len(live(sheet.model, "edges")) == 5 and len(live(sheet.model, "vertices")) == 6


def test_a_closed_loop_sweeps_a_ring():
    model = load("registered_block")
    before = model.serialize()
    profile = model.profiles()[0]
    sheet = extrude_profile(profile, Vector(0, 0, 1))
    assert model.serialize() == before
    # The copy's four edges and corners; four laterals sharing their four
    # side edges: 4 bottom, 4 top and 4 side edges on 8 corners.
    assert len(sheet.model.sheets()) == 1
    assert len(live(sheet.model, "edges")) == 16 and len(live(sheet.model, "vertices")) == 12


# Each edge sweeps a face with four edges of its own; neighbours share the
# side edge between them, so a ring has one side edge per face and an open
# chain of n faces n + 1. The copied profile adds its own edges and corners.
CHAINS = [
    pytest.param(lambda: profiles.rectangle(2, 1), 4, 4 + 4 + 4 + 4, 4 + 8, 6, id="closed rectangle"),
    pytest.param(lambda: profiles.polyline([(0, 0, 0), (1, 0, 0), (1, 1, 0), (2, 1, 0)]), 3, 3 + 3 + 3 + 4,
                 4 + 8, 3, id="open chain of three"),
]


@pytest.mark.parametrize("make, faces, edges, vertices, area", CHAINS)
def test_neighbouring_faces_share_their_side_edges(make, faces, edges, vertices, area):
    profile = make()
    before = profile.model.serialize()
    sheet = extrude_profile(profile, Vector(0, 0, 1))
    assert profile.model.serialize() == before
    assert [list(face["surface"]) for face in live(sheet.model, "faces")] == [["Plane"]] * faces
    assert len(live(sheet.model, "edges")) == edges and len(live(sheet.model, "vertices")) == vertices
    assert sheet_properties(sheet).amount == pytest.approx(area, rel=1e-10)


DIRECTION_ERRORS = [
    pytest.param(Vector(0, 0, 0), "extrusion direction must be non-zero", id="zero"),
    pytest.param(Vector(float("nan"), 0, 1), "extrusion direction must contain three finite coordinates", id="nan"),
    pytest.param(Vector(0, float("inf"), 0), "extrusion direction must contain three finite coordinates", id="inf"),
    pytest.param(Vector(2, 1, 0), r"sweep at dart Dart\(0\) is degenerate", id="along the edge"),
]


@pytest.mark.parametrize("vector, message", DIRECTION_ERRORS)
def test_a_direction_that_sweeps_nothing_is_refused(vector, message):
    model = load("segment_profile")
    before = model.serialize()
    with pytest.raises(ValueError, match=f"^{message}$"):
        extrude_profile(model.profiles()[0], vector)
    assert model.serialize() == before


def test_arguments_of_the_wrong_class_are_named():
    model = load("segment_profile")
    with pytest.raises(TypeError, match="^argument 'direction': 'tuple' object cannot be converted to 'Vector'$"):
        extrude_profile(model.profiles()[0], (0, 0, 1))
    with pytest.raises(TypeError, match="^argument 'profile': 'Edge' object cannot be converted to 'Profile'$"):
        extrude_profile(model.edges()[0], Vector(0, 0, 1))


def test_a_profile_that_no_longer_validates_is_refused():
    model = load("segment_profile")
    with pytest.raises(ValueError, match=r"^missing profile"):
        extrude_profile(_testing.stale_profile(model.profiles()[0]), Vector(0, 0, 1))


def test_a_huge_finite_displacement_sweeps_without_a_panic():
    # The side face spans (0, 0, 0), (1, 0.5, 0) and the points 1e300 above:
    # its plane comes from unit directions, not from products of coordinates.
    profile = load("segment_profile").profiles()[0]
    sheet = extrude_profile(profile, Vector(0, 0, 1e300))
    expected = [(0.0, 0.0, 0.0), (1.0, 0.5, 0.0), (0.0, 0.0, 1e300), (1.0, 0.5, 1e300)]

    def near(a, b):
        return all(math.isclose(x, y, rel_tol=1e-12, abs_tol=1e-12) for x, y in zip(a, b, strict=True))

    points = [vertex.point.as_tuple() for vertex in sheet.model.vertices()]
    assert all(any(near(p, q) for q in expected) for p in points)
    assert all(any(near(p, q) for p in points) for q in expected)
    # Along the plane of the segment the far corners round onto one point:
    # a refusal, not the internal failure.
    try:
        extrude_profile(profile, Vector(1e300, 1e300, 0))
    except ValueError as error:
        assert str(error)
