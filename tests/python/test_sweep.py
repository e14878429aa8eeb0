import json
import math

import pytest

import vorel.core as core
from vorel.core import Axis, Point, Sheet, Solid, Vector, _testing, read_step, step_from_string, step_to_string
from vorel.core.measurement import edge_properties, sheet_properties, solid_properties
from vorel.core.modeling import booleans, edges, faces, profiles, solids, sweep
from vorel.core.modeling.sweep import SweepOptions, extrude_profile
from vorel.core.tessellation import tessellate

from model_fixtures import load
from modeling_support import assert_closed_and_oriented, vertex_points


def live(model, kind):
    return [slot["value"] for slot in json.loads(model.serialize())[kind] if slot["value"] is not None]


def test_function_metadata():
    assert core.modeling.sweep.__all__ == [
        "SweepOptions", "extrude_profile", "extrude_face", "face_along_edge", "face_along_profile"]
    assert extrude_profile.__text_signature__ == "(profile, direction)"
    assert extrude_profile.__doc__ == "Extrudes a profile by a displacement vector to make a sheet."
    assert sweep.extrude_face.__text_signature__ == "(face, direction)"
    assert sweep.extrude_face.__doc__ == "Extrudes a face by a displacement vector to make a solid."
    assert sweep.face_along_edge.__text_signature__ == "(face, spine, options=None)"
    assert sweep.face_along_edge.__doc__ == "Sweeps a face along one edge."
    assert sweep.face_along_profile.__text_signature__ == "(face, spine, options=None)"
    assert sweep.face_along_profile.__doc__ == "Sweeps a face along an open or closed profile."
    assert SweepOptions.__doc__ == "Frame transport, junction transition, and curved-spine resolution."
    assert SweepOptions.__text_signature__ == '(frame="parallel", axis=None, transition="smooth", samples_per_segment=8)'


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


# The section of the rounded sweep, 2 outside its spine, and the spine with
# its right angle.
OUTSIDE = [(-3, -1, 0), (-1, -1, 0), (-1, 1, 0), (-3, 1, 0)]
RIGHT_ANGLE = [(0, 0, 0), (0, 0, 5), (5, 0, 5)]


def checked_solid(solid, volume):
    """The solid's volume, its STEP round trip and its closed mesh."""
    assert type(solid) is Solid
    assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-9)
    imported = step_from_string(step_to_string(solid), strict=True)
    assert len(imported.solids) == 1 and imported.skipped == []
    assert solid_properties(imported.solids[0]).amount == pytest.approx(volume, rel=1e-9)
    mesh = tessellate(solid)
    assert_closed_and_oriented(mesh.positions, mesh.indices)


def test_sweep_options_defaults_are_the_record_used_without_options():
    square = faces.square(2)
    line = edges.line((1, 1, 0), (1, 1, 5))
    default = sweep.face_along_edge(square, line)
    given = sweep.face_along_edge(square, line, SweepOptions())
    explicit = sweep.face_along_edge(square, line, SweepOptions("parallel", None, "smooth", 8))
    assert default.model.serialize() == given.model.serialize() == explicit.model.serialize()
    assert type(SweepOptions()) is SweepOptions


OPTION_ERRORS = [
    pytest.param(dict(frame="axial"), "axial sweep frame requires an axis", id="axial without axis"),
    pytest.param(dict(frame="frenet", axis=Axis(Point(0, 0, 0), Vector(0, 0, 1))),
                 "an axis can only be supplied for the axial sweep frame", id="frenet with axis"),
    pytest.param(dict(frame="parallel", axis=Axis(Point(0, 0, 0), Vector(0, 0, 1))),
                 "an axis can only be supplied for the axial sweep frame", id="parallel with axis"),
    pytest.param(dict(frame="Parallel"), "unknown sweep frame Parallel; expected parallel, frenet, or axial",
                 id="frame in capitals"),
    pytest.param(dict(frame="spiral", axis=Axis(Point(0, 0, 0), Vector(0, 0, 1))),
                 "unknown sweep frame spiral; expected parallel, frenet, or axial", id="unknown frame with axis"),
    pytest.param(dict(frame="spiral", transition="circular"),
                 "unknown sweep frame spiral; expected parallel, frenet, or axial", id="unknown frame and transition"),
    pytest.param(dict(transition="circular"),
                 "unknown sweep transition circular; expected smooth, straight, or rounded", id="unknown transition"),
    pytest.param(dict(frame="axial", axis=Axis(Point(0, 0, 0), Vector(0, 0, 0))),
                 "axis direction must be non-zero and finite", id="zero axis"),
    pytest.param(dict(frame="axial", axis=Axis(Point(0, 0, 0), Vector(math.nan, 0, 1))),
                 "axis direction must be non-zero and finite", id="nan axis"),
]


@pytest.mark.parametrize("arguments, message", OPTION_ERRORS)
def test_sweep_options_refusals(arguments, message):
    with pytest.raises(ValueError) as raised:
        SweepOptions(**arguments)
    assert str(raised.value) == message


def test_sweep_options_argument_kinds():
    with pytest.raises(TypeError, match="^argument 'frame': "):
        SweepOptions(frame=None)
    with pytest.raises(TypeError, match="^argument 'transition': "):
        SweepOptions(transition=2)
    with pytest.raises(TypeError, match="^argument 'samples_per_segment': "):
        SweepOptions(samples_per_segment=2.5)
    with pytest.raises(OverflowError):
        SweepOptions(samples_per_segment=-1)
    with pytest.raises(TypeError, match="^argument 'axis': "):
        SweepOptions("axial", (0, 0, 1))
    assert type(SweepOptions(samples_per_segment=0)) is SweepOptions
    assert type(SweepOptions("axial", Axis(Point(5, 0, 0), Vector(0, 1, 0)), "rounded", 3)) is SweepOptions


def test_the_planner_refuses_too_many_samples():
    square = faces.square(2)
    spine = profiles.polyline(RIGHT_ANGLE)
    before = (square.model.serialize(), spine.model.serialize())
    with pytest.raises(ValueError) as raised:
        sweep.face_along_profile(square, spine, SweepOptions(samples_per_segment=1025))
    assert str(raised.value) == "a sweep takes at most 1024 samples per segment, got 1025"
    assert (square.model.serialize(), spine.model.serialize()) == before


def test_extrude_face_extrudes_a_copy():
    square = faces.square(2)
    before = square.model.serialize()
    solid = sweep.extrude_face(square, Vector(0, 0, 5))
    assert square.model.serialize() == before
    checked_solid(solid, 20.0)
    assert len(solid.model.faces()) == 6


EXTRUDE_ERRORS = [
    pytest.param(lambda: faces.square(2), Vector(0, 0, 0), "extrusion direction must be non-zero", id="zero"),
    pytest.param(lambda: faces.square(2), Vector(math.nan, 0, 0),
                 "extrusion direction must contain three finite coordinates", id="nan"),
    pytest.param(lambda: faces.square(2), Vector(0, math.inf, 0),
                 "extrusion direction must contain three finite coordinates", id="infinite"),
    pytest.param(lambda: solids.sphere(1).model.faces()[0], Vector(0, 0, 1), "face has no outer loop to extrude",
                 id="sphere face"),
]


@pytest.mark.parametrize("make, direction, message", EXTRUDE_ERRORS)
def test_extrude_face_refusals(make, direction, message):
    face = make()
    before = face.model.serialize()
    with pytest.raises(ValueError) as raised:
        sweep.extrude_face(face, direction)
    assert str(raised.value) == message
    assert face.model.serialize() == before


def test_face_along_edge_sweeps_the_square_into_a_box():
    square = faces.square(2)
    line = edges.line((1, 1, 0), (1, 1, 5))
    before = (square.model.serialize(), line.model.serialize())
    solid = sweep.face_along_edge(square, line)
    assert (square.model.serialize(), line.model.serialize()) == before
    checked_solid(solid, 20.0)
    # The copied face and what the sweep built from it, nothing of the spine.
    assert len(live(solid.model, "faces")) == 6 and len(live(solid.model, "edges")) == 12
    assert len(live(solid.model, "vertices")) == 8


def test_face_along_profile_rounds_the_corner():
    section = faces.polygon(OUTSIDE)
    spine = profiles.polyline(RIGHT_ANGLE)
    solid = sweep.face_along_profile(section, spine, SweepOptions(transition="rounded"))
    checked_solid(solid, 40 + 4 * math.pi)
    assert len(live(solid.model, "faces")) == 14


def test_face_along_profile_mitres_the_corner():
    section = faces.polygon(OUTSIDE)
    spine = profiles.polyline(RIGHT_ANGLE)
    solid = sweep.face_along_profile(section, spine, options=SweepOptions(transition="straight"))
    checked_solid(solid, 56.0)


def test_options_of_another_kind_are_refused():
    with pytest.raises(TypeError, match="^argument 'options': "):
        sweep.face_along_edge(faces.square(2), edges.line((1, 1, 0), (1, 1, 5)), "smooth")
    with pytest.raises(TypeError, match="^argument 'spine': "):
        sweep.face_along_edge(faces.square(2), profiles.polyline(RIGHT_ANGLE))
    with pytest.raises(TypeError, match="^argument 'face': "):
        sweep.face_along_profile(edges.line((0, 0, 0), (1, 0, 0)), profiles.polyline(RIGHT_ANGLE))


def tilted_square():
    c, s = math.cos(math.pi / 6), math.sin(math.pi / 6)
    return faces.polygon([(-1, -c, -s), (1, -c, -s), (1, c, s), (-1, c, s)])


SWEEP_ERRORS = [
    pytest.param(lambda: (_testing.stale_face(faces.square(2)), edges.line((1, 1, 0), (1, 1, 5))), None,
                 r"^missing face", id="stale face"),
    pytest.param(lambda: (solids.sphere(1).model.faces()[0], edges.line((0, 0, 1), (0, 0, 5))), None,
                 "^a face with no outer loop names no section$", id="face without outer loop"),
    pytest.param(lambda: (faces.square(2), _testing.stale_edge(edges.line((1, 1, 0), (1, 1, 5)))), None,
                 r"^missing edge", id="stale spine"),
    pytest.param(lambda: (faces.square(2), profiles.polygon([(0, 0, 0), (0, 0, 5), (5, 0, 5)])), "rounded",
                 "^the spine closes, and a sweep round a closed spine has no ends to cap$", id="closed spine"),
    pytest.param(lambda: (faces.square(2), edges.circle(core.Plane.xy(), 3)), None,
                 "^the spine closes, and a sweep round a closed spine has no ends to cap$", id="circle spine"),
    pytest.param(lambda: (tilted_square(), edges.line((0, 0, 0), (0, 0, 5))), None,
                 "^the section normal is not parallel to the spine's first tangent$", id="tilted section"),
    pytest.param(lambda: (faces.polygon(OUTSIDE), profiles.polyline(RIGHT_ANGLE)), None,
                 "^the spine turns 1.5707963267948966 radians at junction 1$", id="turn under smooth"),
    pytest.param(lambda: (faces.polygon([(1, -1, 0), (3, -1, 0), (3, 1, 0), (1, 1, 0)]),
                          profiles.polyline(RIGHT_ANGLE)), "rounded",
                 r"^edge EdgeKey\(\d+v\d+\) lies inside the turn, so the rounded transition would self-intersect$",
                 id="inside the turn"),
]


@pytest.mark.parametrize("make, transition, message", SWEEP_ERRORS)
def test_sweep_refusals_leave_the_inputs_alone(make, transition, message):
    face, spine = make()
    before = (face.model.serialize(), spine.model.serialize())
    options = None if transition is None else SweepOptions(transition=transition)
    function = sweep.face_along_profile if type(spine).__name__ == "Profile" else sweep.face_along_edge
    with pytest.raises(ValueError, match=message):
        function(face, spine, options)
    assert (face.model.serialize(), spine.model.serialize()) == before


def test_collinear_segments_pass_the_smooth_transition():
    spine = profiles.polyline([(0, 0, 0), (0, 0, 5), (0, 0, 9)])
    solid = sweep.face_along_profile(faces.square(2), spine)
    checked_solid(solid, 36.0)


def split_points(result):
    return sorted(tuple(round(c, 12) for c in p) for p in vertex_points(result.model))


def test_split_boundary_edge_cuts_the_face_edge_in_place():
    square = faces.square(2)
    edge = square.model.edges()[0]
    before = square.model.serialize()
    result = faces.split_boundary_edge(square, edge, 0.25)
    assert square.model.serialize() == before
    assert result.model is not square.model
    assert result.face().model == result.model and result.face().key == square.key
    assert len(live(result.model, "edges")) == 5 and len(live(result.model, "vertices")) == 5
    # The handle's orientation plays no part: the reversed edge splits at the
    # same point.
    flipped = faces.split_boundary_edge(square, edge.reversed(), 0.25)
    assert split_points(flipped) == split_points(result)


def test_split_boundary_edge_needs_one_model():
    square = faces.square(2)
    twin = faces.square(2)
    assert twin.model.serialize() == square.model.serialize()
    with pytest.raises(ValueError, match="^edge and face must belong to the same model$"):
        faces.split_boundary_edge(square, twin.model.edges()[0], 0.5)
    with pytest.raises(ValueError, match="^missing face for key"):
        faces.split_boundary_edge(_testing.stale_face(square), square.model.edges()[0], 0.5)


# The edge split's own refusal is not shown. A point off the edge is off
# each face's pcurve too, which the face split tests first.
OFF_PCURVE = r"^split point does not lie on face FaceKey\(\d+v\d+\) pcurve at dart Dart\(\d+\)$"
SPLIT_FRACTIONS = [
    pytest.param(0.0, "^failed to split boundary edge$", id="start"),
    pytest.param(1.0, "^failed to split boundary edge$", id="end"),
    pytest.param(math.nan, OFF_PCURVE, id="nan"),
    pytest.param(2.0, OFF_PCURVE, id="beyond"),
]


@pytest.mark.parametrize("fraction, message", SPLIT_FRACTIONS)
def test_split_boundary_edge_refusals(fraction, message):
    square = faces.square(2)
    before = square.model.serialize()
    with pytest.raises(ValueError, match=message):
        faces.split_boundary_edge(square, square.model.edges()[0], fraction)
    assert square.model.serialize() == before


def test_booleans_take_a_mitred_sweep_as_operand():
    swept = sweep.face_along_profile(faces.polygon(OUTSIDE), profiles.polyline(RIGHT_ANGLE),
                                     SweepOptions(transition="straight"))
    frame = core.Frame(Point(-2.5, -0.5, 1), Vector(1, 0, 0), Vector(0, 1, 0))
    block = solids.block(2, 1, 3, frame)
    fused = solid_properties(booleans.fuse(swept, block)).amount
    common = solid_properties(booleans.intersect(swept, block)).amount
    cut = solid_properties(booleans.cut(swept, block)).amount
    # The block reaches 1.5 into the first run's x range [-3, -1].
    assert common == pytest.approx(1.5 * 1 * 3, rel=1e-9)
    assert fused + common == pytest.approx(56.0 + 6.0, rel=1e-9)
    assert cut == pytest.approx(56.0 - common, rel=1e-9)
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


def _pipe(spine):
    disc = faces.circle(1, core.Plane(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1)))
    return sweep.face_along_edge(disc, spine)


# A disc swept along a line or a quarter arc: the wall closes round the
# section on the seam edge where its parameter u = 0 meets u = 1, and the
# wall never wraps, so the seam's point has its image at u = 1 on one of the
# wall's two pcurves of it and at u = 0 on the other.
PIPES = [
    pytest.param(lambda: edges.line((0, 0, 0), (0, 0, 5)), 5 * math.pi, id="straight"),
    pytest.param(lambda: edges.arc(core.Plane(Point(5, 0, 0), Vector(-1, 0, 0), Vector(0, 1, 0)), 5, 0, math.pi / 2),
                 2.5 * math.pi ** 2, id="quarter arc"),
]


@pytest.mark.parametrize("spine, volume", PIPES)
@pytest.mark.parametrize("fraction", [0.2, 0.8])
def test_split_boundary_edge_cuts_the_seam_of_a_swept_wall(spine, volume, fraction):
    solid = _pipe(spine())
    wall = next(face for face, attr in zip(solid.model.faces(), live(solid.model, "faces"))
                if list(attr["surface"]) == ["Nurbs"])
    # The seam is the only edge that is not a cap's unit circle.
    seams = [edge for edge in solid.model.edges() if not math.isclose(edge_properties(edge).amount, 2 * math.pi)]
    assert len(seams) == 1
    result = faces.split_boundary_edge(wall, seams[0], fraction)
    split = result.model.solids()[0]
    assert len(live(result.model, "edges")) == 4 and len(live(result.model, "vertices")) == 3
    # The arc's wall is skinned through sampled sections: its volume holds
    # to about 7e-6 of the torus section's.
    assert solid_properties(split).amount == pytest.approx(volume, rel=1e-5)
    assert solid_properties(split).amount == pytest.approx(solid_properties(solid).amount, rel=1e-12)
    mesh = tessellate(split)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
