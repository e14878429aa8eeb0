import json
import math

import pytest

from vorel.core import Face, Model, Plane, Point, Vector
from vorel.core.measurement import face_properties
from vorel.core.modeling import faces

from model_fixtures import load
from modeling_support import same_points, vertex_points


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


def face_record(handle):
    (record,) = live(document(handle)["faces"])
    return record


def pcurve_ends(pcurve):
    line = pcurve["curve"]["Line"]
    interval = pcurve["interval"]

    def at(t):
        return tuple(o + d * line["scale"] * t for o, d in zip(line["origin"], line["direction"], strict=True))

    return at(interval["start"]), at(interval["end"])


def stored_loop_area(record, corners):
    """Signed area of the pcurves whose two ends are among `corners` (u, v)."""
    members = {(round(u, 9), round(v, 9)) for u, v in corners}
    area = 0.0
    for pcurve in record["pcurves"].values():
        (u0, v0), (u1, v1) = pcurve_ends(pcurve)
        if {(round(u0, 9), round(v0, 9)), (round(u1, 9), round(v1, 9))} <= members:
            area += 0.5 * (u0 * v1 - u1 * v0)
    return area


OUTER = [(0, 0, 0), (4, 0, 0), (4, 3, 0), (0, 3, 0)]
HOLE = [(1, 1, 0), (2, 1, 0), (2, 2, 0), (1, 2, 0)]


def test_rectangle_spans_its_sizes_from_the_origin():
    face = faces.rectangle(2, 1)
    assert isinstance(face, Face)
    assert same_points(vertex_points(face.model), [(0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0)])


def test_rectangle_and_square_follow_a_plane():
    plane = Plane(Point(0, 0, 5), Vector(0, 1, 0), Vector(0, 0, 1))
    corners = [(0, 0, 5), (0, 2, 5), (-1, 2, 5), (-1, 0, 5)]
    assert same_points(vertex_points(faces.rectangle(2, 1, plane=plane).model), corners)
    assert same_points(vertex_points(faces.square(2, plane).model), [(0, 0, 5), (0, 2, 5), (-2, 2, 5), (-2, 0, 5)])


def test_square_is_the_rectangle_of_equal_sides():
    assert document(faces.square(3)) == document(faces.rectangle(3, 3))


def test_polygon_face_runs_through_its_points():
    points = [(0, 0, 1), (3, 0, 1), (0, 2, 1)]
    face = faces.polygon(points)
    assert same_points(vertex_points(face.model), points)
    assert len(face_record(face)["boundary"]["Loops"]) == 1


def test_circle_is_a_disc_of_one_vertexless_edge():
    face = faces.circle(1.5, Plane(Point(1, 2, 3), Vector(1, 0, 0), Vector(0, 0, 1)))
    (radius, frame), = circle_edges(face)
    assert radius == 1.5
    assert frame["origin"] == [1.0, 2.0, 3.0]
    assert vertex_points(face.model) == []


@pytest.mark.parametrize(
    ("call", "text"),
    [
        (lambda: faces.rectangle(0, 1), "failed to create face profile"),
        (lambda: faces.rectangle(1, math.nan), "failed to create face profile"),
        (lambda: faces.square(-1), "failed to create face profile"),
        (lambda: faces.circle(0), "failed to create face boundary edge"),
        (lambda: faces.polygon([(0, 0, 0), (1, 0, 0)]), "polygon needs at least 3 points, got 2"),
        (lambda: faces.polygon([]), "polygon needs at least 3 points, got 0"),
        (lambda: faces.polygon([(0, 0, 0), (1, 0, 0), (1, 0, 0), (0, 1, 0)]), "failed to create face profile"),
        (lambda: faces.polygon([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 0)]), "failed to create face profile"),
        (lambda: faces.polygon_with_holes(OUTER, [[(1, 1, 0), (2, 1, 0)]]), "polygon needs at least 3 points, got 2"),
        (lambda: faces.polygon_with_holes(OUTER[:2], [HOLE[:1]]), "polygon needs at least 3 points, got 2"),
        (lambda: faces.polygon_with_holes(OUTER, [HOLE, [(1, 1, 0)]]), "polygon needs at least 3 points, got 1"),
    ],
)
def test_face_functions_refuse_with_the_builders_text(call, text):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == text


@pytest.mark.parametrize(
    ("call", "name"),
    [
        (lambda: faces.polygon("abc"), "points"),
        (lambda: faces.polygon(3), "points"),
        (lambda: faces.polygon([[0, 0, 0], [1, 0, 0], [0, 1, 0]]), "points"),
        (lambda: faces.polygon_with_holes("abc", []), "outer"),
        (lambda: faces.polygon_with_holes(OUTER, "abc"), "holes"),
        (lambda: faces.polygon_with_holes(OUTER, ["abc"]), "holes"),
        (lambda: faces.rectangle("1", 1), "x_size"),
        (lambda: faces.square(1, plane=Point(0, 0, 0)), "plane"),
        (lambda: faces.from_profile(faces.circle(1)), "profile"),
    ],
)
def test_face_functions_name_the_argument_of_the_wrong_kind(call, name):
    with pytest.raises(TypeError, match=f"argument '{name}'"):
        call()


def test_polygon_with_holes_without_holes_has_one_loop():
    face = faces.polygon_with_holes(OUTER, [])
    assert face_record(face)["boundary"]["Loops"] == [{"Outer": {"seed": 0}}]


@pytest.mark.parametrize(
    ("name", "outer", "hole"),
    [
        ("hole along the outer winding", OUTER, HOLE),
        ("hole against the outer winding", OUTER, HOLE[::-1]),
        ("clockwise outer, hole along it", OUTER[::-1], HOLE[::-1]),
        ("clockwise outer, hole against it", OUTER[::-1], HOLE),
    ],
)
def test_polygon_with_holes_winds_each_hole_against_the_outer_loop(name, outer, hole):
    face = faces.polygon_with_holes(outer, [hole])
    record = face_record(face)
    loops = record["boundary"]["Loops"]
    assert [list(loop) for loop in loops] == [["Outer"], ["Inner"]], name
    outer_area = stored_loop_area(record, [p[:2] for p in outer])
    hole_area = stored_loop_area(record, [p[:2] for p in hole])
    assert abs(outer_area) == pytest.approx(12.0)
    assert abs(hole_area) == pytest.approx(1.0)
    assert outer_area * hole_area < 0


def test_polygon_with_holes_projects_points_onto_the_plane():
    lifted_outer = [(x, y, 0.5) for x, y, _ in OUTER]
    lifted_hole = [(x, y, -0.5) for x, y, _ in HOLE]
    face = faces.polygon_with_holes(lifted_outer, [lifted_hole])
    assert same_points(vertex_points(face.model), OUTER + HOLE)
    for edge in live(document(face)["edges"]):
        axis = edge["curve"]["Line"]["axis"]
        assert axis["origin"][2] == 0.0
        assert axis["direction"][2] == 0.0


def test_polygon_with_holes_origin_and_cuts_join_every_hole():
    second = [(3, 1, 0), (3.5, 1, 0), (3.5, 2, 0)]
    face = faces.polygon_with_holes(OUTER, [HOLE, second])
    doc = document(face)
    record = face_record(face)
    assert [list(loop) for loop in record["boundary"]["Loops"]] == [["Outer"], ["Inner"], ["Inner"]]
    owners = doc["embedding"]["cells"][1]
    assert sorted(owner["Face"]["idx"] for owner in owners.values()) == [1, 1]
    assert len(live(doc["profiles"])) == 3


def closed_profile_model():
    """The rectangle 2 x 1 of the world XY plane as a closed profile with no face."""
    text = json.loads(faces.rectangle(2, 1).model.serialize())
    text["faces"] = [{"value": None, "version": 0}]
    return Model.deserialize(json.dumps(text))


def test_from_profile_faces_a_closed_profile_in_a_new_model():
    model = closed_profile_model()
    (profile,) = model.profiles()
    face = faces.from_profile(profile=profile)
    assert isinstance(face, Face)
    assert same_points(vertex_points(face.model), [(0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0)])
    assert len(face_record(face)["pcurves"]) == 4
    assert live(json.loads(model.serialize())["faces"]) == []


def test_from_profile_refuses_an_open_profile():
    (profile,) = load("segment_profile").profiles()
    with pytest.raises(ValueError, match=r"^profile bounding face is open at dart Dart\(\d+\)$"):
        faces.from_profile(profile)


def test_functions_are_registered_in_order():
    names = ["rectangle", "square", "polygon", "polygon_with_holes", "circle", "annulus", "from_profile",
             "split_boundary_edge"]
    assert [name for name in vars(faces) if not name.startswith("_")] == names
    assert faces.polygon_with_holes.__doc__.endswith("Builds a planar face from an outer polygon and zero or more holes.")
    assert faces.split_boundary_edge.__text_signature__ == "(face, edge, fraction)"
    assert faces.split_boundary_edge.__doc__ == "Cuts a boundary edge and updates every incident pcurve."


BOW_TIE = [(0, 0, 0), (1, 1, 0), (1, 0, 0), (0, 1, 0)]


@pytest.mark.parametrize(
    ("call", "message"),
    [
        pytest.param(lambda: faces.polygon(BOW_TIE), "the outer loop crosses or touches itself", id="bow-tie"),
        pytest.param(
            lambda: faces.polygon([(0, 0, 5), (0, 2, 5), (0, 2, 7), (0, 1, 5), (0, 0, 7)]),
            "the outer loop crosses or touches itself",
            id="touching itself off the world plane",
        ),
        pytest.param(
            lambda: faces.polygon_with_holes(OUTER, [[(3, 1, 0), (5, 1, 0), (5, 2, 0), (3, 2, 0)]]),
            "hole 0 crosses or touches the outer loop",
            id="hole across the outer loop",
        ),
        pytest.param(lambda: faces.polygon_with_holes(OUTER, [HOLE, HOLE]), "hole 1 crosses or touches hole 0",
                     id="same hole twice"),
        pytest.param(
            lambda: faces.polygon_with_holes(OUTER, [[(5, 5, 0), (6, 5, 0), (6, 6, 0)]]),
            "hole 0 lies outside the outer loop",
            id="hole outside",
        ),
        pytest.param(
            lambda: faces.polygon_with_holes(OUTER, [[(0.5, 0.5, 0), (3, 0.5, 0), (3, 2.5, 0), (0.5, 2.5, 0)], HOLE]),
            "hole 1 lies inside hole 0",
            id="hole inside a hole",
        ),
    ],
)
def test_loops_that_do_not_bound_a_region_are_refused_naming_the_loop(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message


def test_a_concave_outline_with_a_hole_keeps_the_area_it_describes():
    # The region checks refuse only what is wrong: the notch of the outline
    # comes near the hole without meeting it.
    outline = [(0, 0, 0), (4, 0, 0), (4, 3, 0), (2, 1.5, 0), (0, 3, 0)]
    face = faces.polygon_with_holes(outline, [[(0.5, 0.5, 0), (1, 0.5, 0), (1, 1, 0)]])
    assert face_properties(face).amount == pytest.approx(9 - 0.125, rel=1e-12)


def test_the_profile_of_a_face_bounds_a_new_face_and_copies_alone():
    square = faces.square(2)
    (profile,) = square.model.profiles()
    copy = profile.isolated()
    assert copy.model.faces() == []
    assert len(copy.model.edges()) == 4
    face = faces.from_profile(profile)
    assert face_properties(face).amount == pytest.approx(4.0, rel=1e-12)
    assert len(face.model.faces()) == 1
