import json
import math

import pytest

import vorel.core as core
from vorel.core import Axis, Face, Frame, Plane, Point, Sheet, Solid, Vector, step_from_string, step_to_string
from vorel.core.measurement import face_properties, solid_properties
from vorel.core.modeling import booleans, edges, faces, profiles, revolve, solids, sweep
from vorel.core.tessellation import tessellate

from boolean_campaign import closed_mesh_volume
from campaign_volumes import integral
from modeling_support import assert_closed_and_oriented

Z = Axis(Point(0, 0, 0), Vector(0, 0, 1))
SQUARE = [(1, 0, 0), (2, 0, 0), (2, 0, 1), (1, 0, 1)]
XZ_AT_3 = Plane(Point(3, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0))


def live(model, kind):
    return [slot["value"] for slot in json.loads(model.serialize())[kind] if slot["value"] is not None]


def check_solid(solid, volume):
    assert type(solid) is Solid
    assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-9)
    back = step_from_string(step_to_string(solid), strict=True)
    assert len(back.solids) == 1
    assert solid_properties(back.solids[0]).amount == pytest.approx(volume, rel=1e-9)
    mesh = tessellate(solid)
    assert mesh.faces and sum(run.count for run in mesh.faces) == len(mesh.indices)


def test_functions_in_order_with_their_signatures():
    assert revolve.__all__ == ["edge", "profile", "face"]
    assert revolve.edge.__text_signature__ == "(edge, axis, angle)"
    assert revolve.profile.__text_signature__ == "(profile, axis, angle)"
    assert revolve.face.__text_signature__ == "(face, axis, angle)"
    assert revolve.edge.__doc__ == "Revolves an edge around an axis to make one face."
    assert revolve.profile.__doc__ == "Revolves a profile around an axis to make a sheet."
    assert revolve.face.__doc__ == "Revolves a face around an axis to make a solid."


@pytest.mark.parametrize("corners", [SQUARE, SQUARE[::-1]], ids=["square", "square wound back"])
@pytest.mark.parametrize("angle, volume", [(math.pi / 2, 3 * math.pi / 4), (2 * math.pi, 3 * math.pi)])
def test_a_square_turns_into_a_solid_of_its_swept_volume(corners, angle, volume):
    square = faces.polygon(corners)
    before = square.model.serialize()
    solid = revolve.face(square, Z, angle)
    check_solid(solid, volume)
    assert square.model.serialize() == before
    assert solid.model.solids() == [solid]
    # The copy of the square and what was made from it, nothing else.
    assert len(solid.model.faces()) == (6 if angle < 2 * math.pi else 4)


def test_an_edge_turns_into_one_face():
    line = edges.line((1, 0, 0), (2, 0, 0))
    before = line.model.serialize()
    part = revolve.edge(line, Z, math.pi / 2)
    assert type(part) is Face
    assert face_properties(part).amount == pytest.approx(3 * math.pi / 4, rel=1e-9)
    assert line.model.serialize() == before
    annulus = revolve.edge(edge=line, axis=Z, angle=2 * math.pi)
    assert face_properties(annulus).amount == pytest.approx(3 * math.pi, rel=1e-9)
    assert len(annulus.model.faces()) == 1
    # A negative angle turns by nothing: the face of zero width is kept.
    assert type(revolve.edge(line, Z, -1.0)) is Face


def test_a_whole_turn_gives_closed_faces():
    circle = edges.circle(XZ_AT_3, 1)
    torus = revolve.edge(circle, Z, 2 * math.pi)
    assert torus.loops() == []
    assert face_properties(torus).amount == pytest.approx(12 * math.pi**2, rel=1e-6)
    ring = revolve.profile(profiles.polygon(SQUARE), Z, 2 * math.pi)
    assert type(ring) is Sheet
    assert len(ring.faces()) == 4
    assert all(len(face.loops()) == 2 for face in ring.faces())


@pytest.mark.parametrize("angle", [2 * math.pi, math.pi, 1.0], ids=["whole turn", "half turn", "one radian"])
def test_a_disc_turns_into_a_torus_of_closed_mesh(angle):
    from boolean_campaign import closed_mesh_volume

    # Pappus: the angle times the centre's radius 3 times the disc's area pi.
    volume = angle * 3 * math.pi
    solid = revolve.face(faces.circle(1, XZ_AT_3), Z, angle)
    check_solid(solid, volume)
    enclosed = closed_mesh_volume(tessellate(solid))
    assert enclosed is not None and enclosed == pytest.approx(volume, rel=2e-2)


def test_a_circle_turns_partly_into_a_face_with_one_seam():
    part = revolve.edge(edges.circle(XZ_AT_3, 1), Z, math.pi / 2)
    assert face_properties(part).amount == pytest.approx(3 * math.pi**2, rel=1e-6)
    assert len(part.model.faces()) == 1 and len(part.model.edges()) == 3


def test_a_profile_turns_into_a_sheet_beside_its_copy():
    polyline = profiles.polyline([(1, 0, 0), (2, 0, 0), (2, 0, 1)])
    before = polyline.model.serialize()
    sheet = revolve.profile(polyline, Z, math.pi / 2)
    assert type(sheet) is Sheet
    assert polyline.model.serialize() == before
    assert len(sheet.faces()) == 2
    assert len(sheet.model.profiles()) >= 1 and len(sheet.model.sheets()) == 1


def test_a_profile_off_any_plane_is_refused_before_any_face_is_built():
    polyline = profiles.polyline([(0, 0, 0), (1, 0, 0), (1, 1, 0), (1, 1, 1)])
    before = polyline.model.serialize()
    with pytest.raises(ValueError, match="^The provided profile is not planar$"):
        revolve.profile(polyline, Z, 1.0)
    assert polyline.model.serialize() == before


NAN = float("nan")
INF = float("inf")


def stray_square():
    return faces.polygon(SQUARE)


REFUSALS = [
    pytest.param(lambda: edges.line((0, 0, 0), (0, 0, 1)), revolve.edge, Z, 2 * math.pi,
                 "lies on the revolution axis and sweeps no area", id="edge on the axis"),
    pytest.param(lambda: edges.line((0, 0, 0), (1, 0, 0)), revolve.edge, Z, 1.0,
                 "touches the revolution axis; apex faces are not supported yet", id="edge touching the axis"),
    pytest.param(lambda: solids.sphere(1).faces()[0], revolve.face, Z, 1.0, "has no outer loop to revolve",
                 id="sphere face"),
    pytest.param(lambda: faces.polygon([(1, 0, 0), (2, 0, 0), (2, 1, 0), (1, 1, 0)]), revolve.face, Z, 1.0,
                 "turns within its plane or folds over itself about the revolution axis", id="face square to the axis"),
    pytest.param(lambda: faces.polygon([(-1, 0, 0), (1, 0, 0), (1, 0, 1), (-1, 0, 1)]), revolve.face, Z, 2 * math.pi,
                 "turns within its plane or folds over itself about the revolution axis", id="face across the axis"),
    pytest.param(stray_square, revolve.face, Z, NAN, "revolve angle must be finite, got NaN", id="NaN"),
    pytest.param(stray_square, revolve.face, Z, -NAN, "revolve angle must be finite, got NaN", id="negative NaN"),
    pytest.param(stray_square, revolve.face, Z, INF, "revolve angle must be finite, got inf", id="inf"),
    pytest.param(lambda: edges.line((1, 0, 0), (2, 0, 0)), revolve.edge, Z, -INF,
                 "revolve angle must be finite, got -inf", id="-inf"),
    pytest.param(lambda: profiles.polyline([(1, 0, 0), (2, 0, 0)]), revolve.profile, Z, NAN,
                 "revolve angle must be finite, got NaN", id="profile by NaN"),
    pytest.param(stray_square, revolve.face, Axis(Point(0, 0, 0), Vector(0, 0, 0)), 1.0,
                 "axis direction must be non-zero and finite", id="zero axis"),
    pytest.param(lambda: edges.line((1, 0, 0), (2, 0, 0)), revolve.edge,
                 Axis(Point(0, 0, 0), Vector(NAN, 0, 1)), 1.0, "axis direction must be non-zero and finite",
                 id="NaN axis"),
    pytest.param(lambda: profiles.polyline([(1, 0, 0), (2, 0, 0)]), revolve.profile,
                 Axis(Point(0, 0, 0), Vector(0, 0, 0)), 1.0, "axis direction must be non-zero and finite",
                 id="zero axis of a profile"),
]


@pytest.mark.parametrize("make, function, axis, angle, text", REFUSALS)
def test_refusals_raise_the_builders_text_and_change_nothing(make, function, axis, angle, text):
    shape = make()
    before = shape.model.serialize()
    with pytest.raises(ValueError) as raised:
        function(shape, axis, angle)
    assert type(raised.value) is ValueError
    assert text in str(raised.value)
    assert shape.model.serialize() == before
    for solid in shape.model.solids():
        assert solid_properties(solid).amount > 0


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda: revolve.edge(faces.polygon(SQUARE), Z, 1.0), "edge"),
        (lambda: revolve.profile(edges.line((1, 0, 0), (2, 0, 0)), Z, 1.0), "profile"),
        (lambda: revolve.face(profiles.polygon(SQUARE), Z, 1.0), "face"),
        (lambda: revolve.face(faces.polygon(SQUARE), Vector(0, 0, 1), 1.0), "axis"),
        (lambda: revolve.face(faces.polygon(SQUARE), Z, "1"), "angle"),
    ],
)
def test_arguments_of_the_wrong_kind_are_type_errors(call, name):
    with pytest.raises(TypeError, match=f"argument '{name}'"):
        call()


def test_booleans_take_a_revolved_solid_as_operand():
    quarter = revolve.face(faces.polygon(SQUARE), Z, math.pi / 2)
    block = solids.block(6, 3, 3, Frame(Point(-3, 0.5, -1), Vector(1, 0, 0), Vector(0, 1, 0)))

    def under_half(radius):
        # The area of the disc of `radius` between y = 0 and y = 0.5, x > 0.
        return (0.5 * math.sqrt(radius**2 - 0.25) + radius**2 * math.asin(0.5 / radius)) / 2

    below = under_half(2) - under_half(1)
    for function, volume in ((booleans.cut, below), (booleans.intersect, 3 * math.pi / 4 - below),
                             (booleans.fuse, 54 + below)):
        result = function(quarter, block)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9)


def lens_area(big, small, distance):
    """The area common to discs of radii `big` and `small` whose centres lie
    `distance` apart, the smaller one crossing the bigger one's circle."""
    a = small**2 * math.acos((distance**2 + small**2 - big**2) / (2 * distance * small))
    b = big**2 * math.acos((distance**2 + big**2 - small**2) / (2 * distance * big))
    kite = math.sqrt((-distance + small + big) * (distance + small - big) * (distance - small + big) *
                     (distance + small + big))
    return a + b - kite / 2


# A drill of radius 0.4 through the ring's inner wall and over the corner
# where its circles start (the section's corner at x = 1), through one
# flat face or both: its common part is the drill's disc less the part
# inside radius 1, over the height it shares with the ring.
@pytest.mark.parametrize("x, y, z, height, shared", [
    (1.2, 0.2, -1, 3, 1.0),
    (1.2, -0.2, -1, 3, 1.0),
    (1.2, 0.0, -1, 3, 1.0),
    (1.2, 0.2, 0.5, 1, 0.5),
    (1.2, 0.2, -0.5, 1, 0.5),
    (-1.2, 0.2, -1, 3, 1.0),
], ids=["through", "through below the seam", "through on the seam", "top face", "bottom face", "half a turn on"])
def test_a_drill_over_the_corner_of_a_revolved_ring_holes_it(x, y, z, height, shared):
    ring = revolve.face(faces.polygon(SQUARE), Z, 2 * math.pi)
    drill = solids.cylinder(0.4, height, Frame(Point(x, y, z), Vector(1, 0, 0), Vector(0, 1, 0)))
    common = (0.16 * math.pi - lens_area(1, 0.4, math.hypot(x, y))) * shared
    ring_volume, drill_volume = 3 * math.pi, 0.16 * math.pi * height
    for function, volume in ((booleans.intersect, common), (booleans.cut, ring_volume - common),
                             (booleans.fuse, ring_volume + drill_volume - common)):
        result = function(ring, drill)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9)
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)


# A block that covers the gap between the ends of the ring turned three
# quarters and touches its inner wall at angle pi: the fuse's bottom face
# keeps the hole's cap above y = 0.5 as a hole of its own. The common part
# is the rectangle [-1, 1.5] x [-1.2, 0.5] in the ring by quadrant: the first
# two less the unit disc below y = 0.5, the third less a quarter disc.
def test_a_block_across_the_gap_of_a_ring_turned_three_quarters():
    ring = revolve.face(faces.polygon(SQUARE), Z, 3 * math.pi / 2)
    block = solids.block(2.5, 1.7, 0.5, Frame(Point(-1, -1.2, 0), Vector(1, 0, 0), Vector(0, 1, 0)))
    below_half = (0.5 * math.sqrt(0.75) + math.pi / 6) / 2
    common = 0.5 * ((0.75 - below_half) + (0.5 - below_half) + (1.2 - math.pi / 4))
    ring_volume = 9 * math.pi / 4
    for function, volume in ((booleans.fuse, ring_volume + 2.125 - common), (booleans.cut, ring_volume - common)):
        result = function(ring, block)
        check_solid(result, volume)
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)


# Blocks of 0.5 by 0.5 standing in the ring's material with a corner on
# its inner rim, flush with its bottom face: their edge there runs up the
# inner wall, at angle 0.9 with both sides leaving the wall at a clear
# angle, on the wall's seam and a quarter turn on with one side tangent to
# the wall along the edge. Up to the top face, through it, or from below
# through both. The block lies between radii 1 and 2, so the common part is
# the block between heights 0 and 1. Cut out, the block's notch and the
# ring's hole meet along the edge from rim to rim: the material meets
# itself there and the cut is refused as not a manifold, in a whole turn as
# in three quarters. Up to half the height the edge ends inside the wall.
@pytest.mark.parametrize("angle, at", [
    (2 * math.pi, 0.9),
    (2 * math.pi, 0.0),
    (2 * math.pi, math.pi / 2),
    (3 * math.pi / 2, 0.9),
    (3 * math.pi / 2, math.pi / 2),
], ids=["sides across the wall", "on the seam", "side tangent", "three quarters, sides across the wall",
        "three quarters, side tangent"])
@pytest.mark.parametrize("bottom, height", [(0, 1), (0, 1.5), (-0.5, 2), (0, 0.5)],
                         ids=["flush with both faces", "through the top", "through both faces", "half the height"])
def test_a_block_with_an_edge_up_a_rings_inner_wall(angle, at, bottom, height):
    ring = revolve.face(faces.polygon(SQUARE), Z, angle)
    block = solids.block(0.5, 0.5, height, Frame(Point(math.cos(at), math.sin(at), bottom), Vector(1, 0, 0),
                                                 Vector(0, 1, 0)))
    ring_volume, block_volume = 1.5 * angle, 0.25 * height
    common = 0.25 * (min(bottom + height, 1) - max(bottom, 0))
    measured = {}
    for function, volume in ((booleans.intersect, common), (booleans.fuse, ring_volume + block_volume - common)):
        result = function(ring, block)
        check_solid(result, volume)
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        measured[function] = solid_properties(result).amount
    assert measured[booleans.fuse] + measured[booleans.intersect] == pytest.approx(ring_volume + block_volume,
                                                                                   rel=1e-9)
    if height < 1:
        cut = booleans.cut(ring, block)
        check_solid(cut, ring_volume - common)
        mesh = tessellate(cut)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
    else:
        with pytest.raises(ValueError, match="Boolean result failed validation"):
            booleans.cut(ring, block)


# Blocks whose side touches the inner wall of the ring turned a whole turn
# along a line, at angles off the wall's seam and off the opposite line:
# in the material up to the middle of the outer wall's reach (through both
# flat faces, or short of both), from the hole (reaching the material on
# both sides of the line, so that the common part is two slivers that meet
# only there), and in the material with an edge on the line, flush with the
# bottom face. A block from the hole leaves outside the unit circle the
# parts of its rectangle [0, 1] x [-w, w] beyond x = sqrt(1 - y^2): twice
# sliver_outside(1, w). Through the flat faces with its edge on the line,
# the cut's material meets itself along the whole line, refused as not a
# manifold.
@pytest.mark.parametrize("at", [0.3, 2.0, math.pi, 4.0], ids=["0.3 rad", "2 rad", "opposite the seam", "4 rad"])
@pytest.mark.parametrize("corner, size, common, touching", [
    ((1, -0.5, -0.5), (0.5, 1, 2), 0.5, False),
    ((1, -0.3, 0.2), (0.5, 0.9, 0.5), 0.225, False),
    ((0, -0.5, 0.2), (1, 1, 0.4), None, False),
    ((1, 0, 0), (0.5, 0.5, 0.5), 0.125, False),
    ((1, 0, -0.5), (0.5, 0.5, 2), 0.25, True),
], ids=["in the material, through", "in the material, inside", "from the hole", "edge on the line, half the height",
        "edge on the line, through"])
def test_a_block_touching_a_rings_inner_wall_along_a_line_off_its_seam(at, corner, size, common, touching):
    ring = revolve.face(faces.polygon(SQUARE), Z, 2 * math.pi)
    c, s = math.cos(at), math.sin(at)
    x, y, z = corner
    block = solids.block(*size, Frame(Point(c * x - s * y, s * x + c * y, z), Vector(c, s, 0), Vector(-s, c, 0)))
    ring_volume, block_volume = 3 * math.pi, size[0] * size[1] * size[2]
    outcomes = []
    if common is None:
        common = 2 * sliver_outside(1, size[1] / 2) * size[2]
        with pytest.raises(ValueError, match="regularized Boolean result has 2 disconnected solids"):
            booleans.intersect(ring, block)
    else:
        outcomes.append((booleans.intersect, common))
    outcomes.append((booleans.fuse, ring_volume + block_volume - common))
    if touching:
        with pytest.raises(ValueError, match="Boolean result failed validation"):
            booleans.cut(ring, block)
    else:
        outcomes.append((booleans.cut, ring_volume - common))
    for function, volume in outcomes:
        result = function(ring, block)
        check_solid(result, volume)
        # Every directed edge between points of the same bits once each way.
        assert closed_mesh_volume(tessellate(result)) == pytest.approx(volume, rel=1e-2)


def segment_in_disc(a, b, radius):
    """The signed area of the part of the triangle (origin, a, b) inside the
    disc of `radius` about the origin: the triangle's part between the
    points where ab enters and leaves the disc, sectors outside them."""
    def sector(p, q):
        return radius**2 * math.atan2(p[0] * q[1] - p[1] * q[0], p[0] * q[0] + p[1] * q[1]) / 2

    dx, dy = b[0] - a[0], b[1] - a[1]
    qa, qb, qc = dx * dx + dy * dy, 2 * (a[0] * dx + a[1] * dy), a[0] ** 2 + a[1] ** 2 - radius**2
    root = qb * qb - 4 * qa * qc
    if root <= 0:
        return sector(a, b)
    lo = max(0.0, (-qb - math.sqrt(root)) / (2 * qa))
    hi = min(1.0, (-qb + math.sqrt(root)) / (2 * qa))
    if lo >= hi:
        return sector(a, b)
    p = (a[0] + lo * dx, a[1] + lo * dy)
    q = (a[0] + hi * dx, a[1] + hi * dy)
    return sector(a, p) + (p[0] * q[1] - p[1] * q[0]) / 2 + sector(q, b)


def polygon_in_disc(corners, radius):
    """The area of the convex polygon `corners` (anticlockwise) inside the
    disc of `radius` about the origin."""
    return sum(segment_in_disc(a, b, radius) for a, b in zip(corners, corners[1:] + corners[:1]))


# Blocks with a corner on the ring's inner rim at angle `at`, turned by
# `turn` about z: under the ring, their top face flush with its bottom face
# (they share part of it and nothing else), and in it flush with the bottom
# face, up to half its height. Some sides lie a few hundredths of a radian
# off the wall's tangent, so that the common part leaves a sliver of the
# block in the hole or reaches past the outer rim by a few 1e-4. The common
# part is the block's rectangle inside radius 2 less its part inside
# radius 1, times the height the block shares with the ring. A side turned
# 1e-3 rad off the wall's tangent into the hole crosses the inner rim again
# 2e-3 on, where the rim's circle leaves the block's faces: the searches
# for those crossings settled the two as one touch. As deep as the hole is
# wide, such a block's far corner comes within 1e-6 (2.5e-5 turned 5e-3
# rad) of the rim opposite, outside it: the far side leaves a sliver of
# the material 5e-7 (1.25e-5) thick in the block there.
@pytest.mark.parametrize("at, turn, width, depth", [
    (0.0, 1.8231, 2.0, 0.5),
    (math.pi, math.pi + 0.0056, 1.0, 1.0),
    (math.pi / 2, math.pi / 2 + 0.0168, 1.0, 0.5),
    (0.525, 5.2269, 0.5, 0.5),
    (0.3, 2.5, 1.5, 1.0),
    (0.5, 0.5 + math.pi / 2 + 1e-3, 1.5, 1.0),
    (2.0, 2.0 + math.pi / 2 + 1e-3, 1.5, 1.0),
    (4.0, 4.0 + math.pi / 2 + 1e-3, 1.0, 0.5),
    (0.5, 0.5 + math.pi / 2 + 1e-3, 1.5, 2.0),
    (2.0, 2.0 + math.pi / 2 + 5e-3, 1.5, 2.0),
    (4.0, 4.0 + math.pi / 2 + 2e-2, 1.5, 2.0),
], ids=["far corner by the outer rim", "side into the hole", "side a quarter turn on", "sliver in the hole",
        "across the hole", "side 1e-3 rad into the hole at 0.5 rad", "side 1e-3 rad into the hole at 2 rad",
        "side 1e-3 rad into the hole at 4 rad", "as deep as the hole, 1e-3 rad", "as deep as the hole, 5e-3 rad",
        "as deep as the hole, 2e-2 rad"])
@pytest.mark.parametrize("bottom, height", [(-1, 1), (0, 0.5)], ids=["under the ring", "in the ring"])
def test_a_turned_block_with_a_corner_on_a_rings_inner_rim(at, turn, width, depth, bottom, height):
    ring = revolve.face(faces.polygon(SQUARE), Z, 2 * math.pi)
    corner = (math.cos(at), math.sin(at))
    c, s = math.cos(turn), math.sin(turn)
    block = solids.block(width, depth, height, Frame(Point(*corner, bottom), Vector(c, s, 0), Vector(-s, c, 0)))
    rectangle = [corner, (corner[0] + width * c, corner[1] + width * s),
                 (corner[0] + width * c - depth * s, corner[1] + width * s + depth * c),
                 (corner[0] - depth * s, corner[1] + depth * c)]
    shared = max(0.0, min(bottom + height, 1) - max(bottom, 0))
    common = shared * (polygon_in_disc(rectangle, 2) - polygon_in_disc(rectangle, 1))
    ring_volume, block_volume = 3 * math.pi, width * depth * height
    outcomes = [(booleans.cut, ring_volume - common), (booleans.fuse, ring_volume + block_volume - common)]
    if shared > 0:
        outcomes.append((booleans.intersect, common))
    else:
        with pytest.raises(ValueError, match="regularized Boolean result is empty"):
            booleans.intersect(ring, block)
    for function, volume in outcomes:
        result = function(ring, block)
        check_solid(result, volume)
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)


# Balls across the ring's top face and both its walls: the top face's
# section runs from its outer circle to its inner one and back. The same
# ring extruded from an annulus gives the volumes to compare with.
@pytest.mark.parametrize("x, y", [(1.5, 0.3), (0.3, 1.5), (-1.0, -1.1)])
def test_a_ball_across_a_revolved_rings_top_face_and_walls(x, y):
    ring = revolve.face(faces.polygon(SQUARE), Z, 2 * math.pi)
    tube = sweep.extrude_face(faces.annulus(2, 1), Vector(0, 0, 1))
    ball = solids.sphere(0.7, Frame(Point(x, y, 0.9), Vector(1, 0, 0), Vector(0, 1, 0)))
    ring_volume, ball_volume = 3 * math.pi, 4 / 3 * math.pi * 0.7**3
    common = solid_properties(booleans.intersect(ring, ball)).amount
    assert common == pytest.approx(solid_properties(booleans.intersect(tube, ball)).amount, rel=1e-9)
    for function, volume in ((booleans.cut, ring_volume - common), (booleans.fuse, ring_volume + ball_volume - common)):
        result = function(ring, ball)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9)
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)


# Gauss-Legendre nodes and weights on [-1, 1], eight points.
GAUSS = [(s * a, w) for a, w in ((0.9602898564975363, 0.1012285362903763), (0.7966664774136267, 0.2223810344533745),
                                 (0.5255324099163290, 0.3137066458778873), (0.1834346424956498, 0.3626837833783620))
         for s in (-1, 1)]


def gauss_integral(f, lo, hi, pieces=32):
    h = (hi - lo) / pieces
    return sum(w * f(lo + (k + 0.5 + a / 2) * h) for k in range(pieces) for a, w in GAUSS) * h / 2


def bar_in_ring(x, y, radius, length):
    """The volume of the bar about the line (x, t, z) for t from y to y +
    length (y > 0) inside the ring between radii 1 and 2 that holds its
    height: over the bar's section, the length of its line between the two
    circles, integrated with x + radius sin(s) for the section's abscissa
    (so that its chord 2 radius cos(s) is smooth), split where the line
    enters or leaves the ring's circles."""
    def inside(u):
        lo = max(y, math.sqrt(max(1 - u * u, 0.0)))
        hi = min(y + length, math.sqrt(max(4 - u * u, 0.0)))
        return max(hi - lo, 0.0)

    def across(s):
        return 2 * (radius * math.cos(s)) ** 2 * inside(x + radius * math.sin(s))

    kinks = {-math.pi / 2, math.pi / 2}
    for circle in (1, 4):
        for side in (-1, 1):
            if circle > y * y:
                kinks.add(math.asin(min(1, max(-1, (side * math.sqrt(circle - y * y) - x) / radius))))
    kinks = sorted(kinks)
    return sum(gauss_integral(across, a, b) for a, b in zip(kinks, kinks[1:]))


# A bar along y whose wall lies on the ring's bottom (or top) plane along a
# line that leaves the ring through its outer rim: the bar's section on
# the outer wall is a loop that meets that rim at one point, where the
# line on the flat face ends. The common part is integrated across the bar.
@pytest.mark.parametrize("x, y, z, radius", [
    (-1.28, 1.4, 0.44, 0.44),
    (-1.28, 1.4, 0.56, 0.44),
    (0.9, 1.2, 0.3, 0.3),
    (0.3, 1.5, 0.4, 0.4),
    # The loop on the outer wall is one closed section through the rim point.
    (1.0, 1.2, 0.7, 0.3),
    (0.3, 1.5, 0.6, 0.4),
    # The rim touches the bar where its seam lies on the top face: the
    # rim's touching point is the bar's, not 4e-8 off along the rim.
    (0.9, 1.2, 0.7, 0.3),
], ids=["on the bottom", "under the top", "on the bottom beside the hole", "on the bottom, narrower across",
        "under the top beside the hole", "under the top, narrower across", "under the top, rim on its seam"])
def test_a_bar_lying_on_a_rings_flat_face_across_its_outer_wall(x, y, z, radius):
    ring = revolve.face(faces.polygon(SQUARE), Z, 2 * math.pi)
    bar = solids.cylinder(radius, 4.0, Frame(Point(x, y, z), Vector(0, 0, 1), Vector(1, 0, 0)))
    common = bar_in_ring(x, y, radius, 4.0)
    ring_volume, bar_volume = 3 * math.pi, math.pi * radius**2 * 4.0
    for function, volume in ((booleans.intersect, common), (booleans.cut, ring_volume - common),
                             (booleans.fuse, ring_volume + bar_volume - common)):
        result = function(ring, bar)
        check_solid(result, volume)
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)


XZ = Plane(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, -1, 0))


def square_less_square():
    return faces.polygon_with_holes([(1, 0, 0), (4, 0, 0), (4, 0, 3), (1, 0, 3)],
                                    [[(2, 0, 1), (2, 0, 2), (3, 0, 2), (3, 0, 1)]], XZ)


def square_less_disc():
    disc = faces.circle(0.5, Plane(Point(2.5, 0, 1.5), Vector(1, 0, 0), Vector(0, -1, 0)))
    [section] = booleans.cut_faces(faces.polygon([(1, 0, 0), (4, 0, 0), (4, 0, 3), (1, 0, 3)]), disc).faces()
    return section


def annulus():
    return faces.annulus(1, 0.5, Plane(Point(2.5, 0, 1.5), Vector(1, 0, 0), Vector(0, -1, 0)))


# Pappus: the section's first moment about the axis, turned by the angle.
# A hole bounded by one circle has a single edge and no vertex on the cut
# that joins it to the outer loop.
@pytest.mark.parametrize("section, moment", [
    (square_less_square, 3 * 15 / 2 - 5 / 2),
    (square_less_disc, 3 * 15 / 2 - 0.25 * math.pi * 2.5),
    (annulus, 0.75 * math.pi * 2.5),
], ids=["square less a square", "square less a disc", "annulus"])
@pytest.mark.parametrize("angle", [math.pi / 2, 2 * math.pi])
def test_a_hole_sweeps_a_hole_or_a_void(section, moment, angle):
    check_solid(revolve.face(section(), Z, angle), angle * moment)


def sliver_outside(radius, y):
    """The area of {x <= radius, 0 <= y' <= y} outside the circle of
    `radius` about the origin."""
    return radius * y - (y * math.sqrt(radius**2 - y**2) + radius**2 * math.asin(y / radius)) / 2


# A block whose side is tangent to the hole's inner wall (radius 2) along
# the hole's edge on the start or end face, or in the middle of the wall
# after half a turn, from inside the hole or from the solid's side. Inside,
# the common part is two slabs above and below the hole (refused as
# disconnected), and the fused block meets the solid's material along the
# line of tangency from the far side of the hole's wall: one solid pinched
# there, refused as not manifold. Outside, the block stands in the solid but
# for a sliver that reaches into the hole.
@pytest.mark.parametrize("angle", [math.pi / 2, math.pi, 3 * math.pi / 2])
@pytest.mark.parametrize("corner, common", [
    ((2, -0.3, -0.5), None),
    ((1.4, -0.3, -0.5), 0.54 - sliver_outside(2, 0.3)),
    ((-0.3, 2, -0.5), None),
], ids=["in the hole at the start", "beside the hole at the start", "in the hole a quarter turn on"])
def test_a_block_tangent_to_a_revolved_holes_wall(angle, corner, common):
    solid = revolve.face(square_less_square(), Z, angle)
    block = solids.block(0.6, 0.6, 4, Frame(Point(*corner), Vector(1, 0, 0), Vector(0, 1, 0)))
    if common is None:
        # Two slabs, each 1 high, of the block's part on the turned side.
        common = 2 * 0.6 * (0.3 if angle < math.pi or corner[0] > 0 else 0.6) * 1
        with pytest.raises(ValueError, match="regularized Boolean result has 2 disconnected solids"):
            booleans.intersect(solid, block)
        if corner[0] < 0 and angle > math.pi / 2:
            # Along the middle of the wall, where no edge runs, the pinched
            # solid is still answered.
            check_solid(booleans.fuse(solid, block), 20 * angle + 1.44 - common)
        else:
            with pytest.raises(ValueError, match="Boolean result failed validation"):
                booleans.fuse(solid, block)
    else:
        check_solid(booleans.intersect(solid, block), common)
        check_solid(booleans.fuse(solid, block), 20 * angle + 1.44 - common)
    cut = booleans.cut(solid, block)
    check_solid(cut, 20 * angle - common)
    assert closed_mesh_volume(tessellate(cut)) == pytest.approx(20 * angle - common, rel=1e-2)


# A whole turn, with a block in the tunnel tangent to its inner wall (on
# the seam, or a quarter turn on) and through the material above and below:
# the common part is the two cubes cut out of it. The cut leaves the
# ceiling's notch touching the inner rim at one point, which the Boolean
# places a rounding off the rim's circle.
@pytest.mark.parametrize("corner", [(2, -0.3, -0.5), (-0.3, 2, -0.5)], ids=["on the seam", "a quarter turn on"])
def test_a_block_in_the_tunnel_of_a_whole_turn_tangent_to_its_wall(corner):
    solid = revolve.face(square_less_square(), Z, 2 * math.pi)
    block = solids.block(0.6, 0.6, 4, Frame(Point(*corner), Vector(1, 0, 0), Vector(0, 1, 0)))
    with pytest.raises(ValueError, match="regularized Boolean result has 2 disconnected solids"):
        booleans.intersect(solid, block)
    common, volume = 2 * 0.36, 40 * math.pi
    for result, expected in ((booleans.cut(solid, block), volume - common),
                             (booleans.fuse(solid, block), volume + 1.44 - common)):
        check_solid(result, expected)
        # Every directed edge between points of the same bits once each way.
        assert closed_mesh_volume(tessellate(result)) == pytest.approx(expected, rel=1e-2)


# A round hole turned into a torus-shaped tunnel or cavity, against a half
# space through the axis (flush with the start face, holding the whole
# solid up to half a turn; its side holds the sections with their holes as
# islands) and one through the tube's centre circle, whose common parts
# Pappus gives, and a block across the tube a quarter turn on. The hole's
# circle is halved, so the tube is two faces between two different
# circles.
HOLE_MOMENT = 3 * 15 / 2 - 0.25 * math.pi * 2.5
UPPER_MOMENT = 4.5 * 2.5 - math.pi / 8 * 2.5


def outcome(function, solid, tool, volume):
    if volume > 1e-9:
        result = function(solid, tool)
        check_solid(result, volume)
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
    else:
        with pytest.raises(ValueError, match="regularized Boolean result is empty"):
            function(solid, tool)


@pytest.mark.parametrize("angle", [math.pi / 2, math.pi, 3 * math.pi / 2, 2 * math.pi])
@pytest.mark.parametrize("corner, size, common", [
    ((-5, 0, -1), (10, 5, 5), lambda angle: min(angle, math.pi) * HOLE_MOMENT),
    ((-5, -5, 1.5), (10, 10, 2.5), lambda angle: angle * UPPER_MOMENT),
    ((0.5, 1.8, -0.5), (1, 1, 4), None),
], ids=["half space y > 0", "half space above the tube's centre", "block across the tube"])
def test_booleans_across_a_revolved_round_hole(angle, corner, size, common):
    solid = revolve.face(square_less_disc(), Z, angle)
    tool = solids.block(*size, Frame(Point(*corner), Vector(1, 0, 0), Vector(0, 1, 0)))
    volume, tool_volume = angle * HOLE_MOMENT, size[0] * size[1] * size[2]
    if common is None:
        shared = solid_properties(booleans.intersect(solid, tool)).amount
        assert 0 < shared < tool_volume
    else:
        shared = common(angle)
        outcome(booleans.intersect, solid, tool, shared)
    outcome(booleans.cut, solid, tool, volume - shared)
    outcome(booleans.fuse, solid, tool, volume + tool_volume - shared)


def block_turned(corner, size, angle):
    """A block with its x edge along the direction at `angle` (rad) about z."""
    c, s = math.cos(angle), math.sin(angle)
    return solids.block(*size, Frame(Point(*corner), Vector(c, s, 0), Vector(-s, c, 0)))


def upright_frame(x, y, z):
    return Frame(Point(x, y, z), Vector(1, 0, 0), Vector(0, 1, 0))


# The round hole's tube (centre circle radius 2.5 at height 1.5, radius
# 0.5) is a surface of revolution of a circle, met as the torus it traces,
# by tools that touch it without crossing it: blocks whose face lies along
# an arc of the tube's top or bottom circle (in the material, or through
# the solid's top or bottom face), a block in the material between the axis
# and the tube whose side touches the tube's inner equator at angle pi/4,
# balls of radius 0.3 touching the top circle at angle pi/4 from the
# material and from inside the tube, and cylinders about the axis whose
# walls touch the inner or outer equator. A tool in the material shares
# its own volume; the ball in the tube only touches the solid; the block on
# the inner equator crosses the tube about the touching point, so its part
# in the hole is left out; a cylinder shares the part of the turned section
# inside its radius, the whole tube for the outer one. (The same contacts
# on a torus: see test_curved_booleans.py.)
_TUBE_TOUCH = 2.5 * math.sqrt(0.5)
_BALL = 4 / 3 * math.pi * 0.3**3


def block_part_in_the_tube():
    """The volume of the block {1.2 <= x <= 2, |y| <= 0.3, 1 <= z <= 2}
    inside the tube: over the radii rho in (2, sqrt(4.09)) the tube's height
    at rho times the arc of radius rho inside the block, with rho = 2 + s^2
    to smooth the square roots at both ends."""
    def integrand(s):
        rho = 2 + s * s
        height = 2 * math.sqrt(max(0.0, (rho - 2) * (3 - rho)))
        arc = 2 * rho * (math.asin(0.3 / rho) - math.acos(min(1.0, 2 / rho)))
        return height * arc * 2 * s
    return gauss_integral(integrand, 0.0, math.sqrt(math.sqrt(4.09) - 2))


def answered(function, solid, tool, volume, rel):
    result = function(solid, tool)
    assert solid_properties(result).amount == pytest.approx(volume, rel=rel), function.__name__
    [back] = step_from_string(step_to_string(result), strict=True).solids
    assert solid_properties(back).amount == pytest.approx(volume, rel=rel), function.__name__
    mesh = tessellate(result)
    assert_closed_and_oriented(mesh.positions, mesh.indices)


# The block's side meets the tube along fitted loops, the others along
# exact circles or at a point. The hole's circle is halved at the inner
# and outer equators, so after a part turn the tube's two faces meet along
# the very arcs that the cylinders touch, and the cylinder's wall is cut
# there along two lines from rim to rim and the arc between their middles.
# The fuses answer. The cut of the inner cylinder and the common part with
# the outer one keep the material on both sides of the tube's touch: two
# cusps of it meet along the arc, a solid pinched there, refused as not a
# manifold (see below for the hole halved elsewhere).
@pytest.mark.parametrize("angle", [math.pi / 2, math.pi, 3 * math.pi / 2, 2 * math.pi])
@pytest.mark.parametrize("tool, tool_volume, common, rel, refused_on_an_edge", [
    (lambda: block_turned((1.5, 0.5, 2), (1.5, 1, 0.5), 0), 0.75, lambda angle: 0.75, 1e-9, ()),
    (lambda: block_turned((1.5, 0.5, 2), (1.5, 1, 2), 0), 3.0, lambda angle: 1.5, 1e-9, ()),
    (lambda: block_turned((1.5, 0.5, -1), (1.5, 1, 2), 0), 3.0, lambda angle: 1.5, 1e-9, ()),
    (lambda: block_turned((1.5 * math.sqrt(0.5), 0.9 * math.sqrt(0.5), 1), (0.8, 0.6, 1), math.pi / 4), 0.48,
     lambda angle: 0.48 - block_part_in_the_tube(), 1e-8, ()),
    (lambda: solids.sphere(0.3, upright_frame(_TUBE_TOUCH, _TUBE_TOUCH, 2.3)), _BALL, lambda angle: _BALL, 1e-9,
     ()),
    (lambda: solids.sphere(0.3, upright_frame(_TUBE_TOUCH, _TUBE_TOUCH, 1.7)), _BALL, lambda angle: 0.0, 1e-9,
     ()),
    (lambda: solids.cylinder(2.0, 2.0, upright_frame(0, 0, 0.5)), 8 * math.pi, lambda angle: 3 * angle, 1e-9,
     ("cut",)),
    (lambda: solids.cylinder(3.0, 2.0, upright_frame(0, 0, 0.5)), 18 * math.pi,
     lambda angle: angle * (8 - math.pi / 4 * 2.5), 1e-9, ("intersect",)),
], ids=["block in the material on the top circle", "block through the top face onto the top circle",
        "block through the bottom face onto the bottom circle", "block side on the inner equator",
        "ball in the material on the top circle", "ball inside the tube on the top circle",
        "cylinder about the axis on the inner equator", "cylinder about the axis on the outer equator"])
def test_tools_touching_a_revolved_round_holes_tube(angle, tool, tool_volume, common, rel, refused_on_an_edge):
    solid = revolve.face(square_less_disc(), Z, angle)
    touching = tool()
    assert solid_properties(touching).amount == pytest.approx(tool_volume, rel=1e-12)
    volume, shared = angle * HOLE_MOMENT, common(angle)
    for function, expected in ((booleans.intersect, shared), (booleans.cut, volume - shared),
                               (booleans.fuse, volume + tool_volume - shared)):
        if function.__name__ in refused_on_an_edge and angle < 2 * math.pi:
            with pytest.raises(ValueError, match="Boolean result failed validation"):
                function(solid, touching)
        elif shared == 0.0 and function is booleans.intersect:
            with pytest.raises(ValueError, match="regularized Boolean result is empty"):
                function(solid, touching)
        elif shared == 0.0 and function is booleans.fuse:
            with pytest.raises(ValueError, match="regularized Boolean result has 2 disconnected solids"):
                function(solid, touching)
        else:
            answered(function, solid, touching, expected, rel)
    assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-9)
    assert solid_properties(touching).amount == pytest.approx(tool_volume, rel=1e-12)


def square_less_disc_halved_at(x, z):
    """The square less the disc, the disc's circle starting at its x
    direction (x, 0, z) and halved there and across."""
    disc = faces.circle(0.5, Plane(Point(2.5, 0, 1.5), Vector(x, 0, z), Vector(0, -1, 0)))
    [section] = booleans.cut_faces(faces.polygon([(1, 0, 0), (4, 0, 0), (4, 0, 3), (1, 0, 3)]), disc).faces()
    return section


# With the hole's circle halved off the equators (at the top and bottom,
# or slanted), the cylinders about the axis that touch the inner or outer
# equator answer after any turn: the common part is the turned section
# inside the cylinder's radius, less the whole tube for the outer one.
@pytest.mark.parametrize("angle", [math.pi / 2, math.pi, 3 * math.pi / 2, 2 * math.pi])
@pytest.mark.parametrize("halved", [(0, 1), (1, 1)], ids=["at the top", "slanted"])
@pytest.mark.parametrize("radius, common", [
    (2.0, lambda angle: 3 * angle),
    (3.0, lambda angle: angle * (8 - math.pi / 4 * 2.5)),
], ids=["on the inner equator", "on the outer equator"])
def test_a_cylinder_about_the_axis_touching_a_revolved_round_holes_tube(angle, halved, radius, common):
    solid = revolve.face(square_less_disc_halved_at(*halved), Z, angle)
    drum = solids.cylinder(radius, 2.0, upright_frame(0, 0, 0.5))
    volume, drum_volume, shared = angle * HOLE_MOMENT, 2 * math.pi * radius**2, common(angle)
    for function, expected in ((booleans.intersect, shared), (booleans.cut, volume - shared),
                               (booleans.fuse, volume + drum_volume - shared)):
        answered(function, solid, drum, expected, 1e-9)


# With the hole's circle halved at the top and bottom, blocks whose face
# lies along the tube's top or bottom circle across the start face: the
# start face's section is a line that touches the hole at the vertex where
# its circle is halved, and the tube's two faces meet along the arc that
# the block's face touches. The part turn holds the block's half on the
# turned side of the start plane, all of it material over the height it
# shares with the solid.
@pytest.mark.parametrize("angle", [math.pi / 2, math.pi])
@pytest.mark.parametrize("corner, size, shared", [
    ((1.5, -0.5, 2), (1.5, 1, 0.5), 0.5),
    ((1.5, -0.5, 2), (1.5, 1, 2), 1.0),
    ((1.5, -0.5, -1), (1.5, 1, 2), 1.0),
], ids=["in the material on the top circle", "through the top face onto the top circle",
        "through the bottom face onto the bottom circle"])
def test_a_block_across_the_start_face_touching_a_revolved_round_holes_tube(angle, corner, size, shared):
    solid = revolve.face(square_less_disc_halved_at(0, 1), Z, angle)
    block = solids.block(*size, upright_frame(*corner))
    volume, block_volume, common = angle * HOLE_MOMENT, size[0] * size[1] * size[2], 1.5 * 0.5 * shared
    for function, expected in ((booleans.intersect, common), (booleans.cut, volume - common),
                               (booleans.fuse, volume + block_volume - common)):
        answered(function, solid, block, expected, 1e-9)


# An annulus (radii 1 and 0.5 about (2.5, 0, 1.5)) turned into a ring
# whose outer wall and hole are both revolved whole circles, each one face
# with its circle's ends on the outer equator. Tools that touch the outer
# wall from outside (cylinders about the axis on its inner and outer
# equators, a ball on its top), touch the hole's wall from inside the hole,
# or sit in the material touching the outer wall from inside: the outer
# cylinder holds the whole ring, the ball in the material shares itself,
# the others only touch it.
@pytest.mark.parametrize("angle", [math.pi / 2, 2 * math.pi])
@pytest.mark.parametrize("tool, tool_volume, holds", [
    (lambda: solids.cylinder(1.5, 2.0, upright_frame(0, 0, 0.5)), 4.5 * math.pi, False),
    (lambda: solids.cylinder(3.5, 2.0, upright_frame(0, 0, 0.5)), 24.5 * math.pi, True),
    (lambda: solids.sphere(0.3, upright_frame(_TUBE_TOUCH, _TUBE_TOUCH, 2.8)), _BALL, False),
    (lambda: solids.sphere(0.2, upright_frame(_TUBE_TOUCH, _TUBE_TOUCH, 1.8)), 4 / 3 * math.pi * 0.2**3, False),
    (lambda: solids.sphere(0.2, upright_frame(_TUBE_TOUCH, _TUBE_TOUCH, 2.3)), 4 / 3 * math.pi * 0.2**3, None),
], ids=["cylinder on the outer wall's inner equator", "cylinder on the outer wall's outer equator",
        "ball on the outer wall's top", "ball in the hole under its top", "ball in the material under the top"])
def test_tools_touching_the_walls_of_a_revolved_annulus(angle, tool, tool_volume, holds):
    solid, touching = revolve.face(annulus(), Z, angle), tool()
    assert solid_properties(touching).amount == pytest.approx(tool_volume, rel=1e-12)
    volume = angle * 0.75 * math.pi * 2.5
    shared = {False: 0.0, True: volume, None: tool_volume}[holds]
    for function, expected in ((booleans.intersect, shared), (booleans.cut, volume - shared),
                               (booleans.fuse, volume + tool_volume - shared)):
        if expected < 1e-9:
            with pytest.raises(ValueError, match="regularized Boolean result is empty"):
                function(solid, touching)
        elif shared == 0.0 and function is booleans.fuse:
            with pytest.raises(ValueError, match="regularized Boolean result has 2 disconnected solids"):
                function(solid, touching)
        else:
            answered(function, solid, touching, expected, 1e-9)


# A ball across the round hole's edge on the start face, centred on the
# hole's centre: the tube is symmetric about the start plane, so the part
# of the ball a part turn holds is half the part a whole turn holds. With
# its pole axis along z, the ball's seam and poles lie in the start plane,
# and the kept half of its sphere is bounded by the two meridians from
# pole to pole, with the tube's exit as a hole; along x only its poles lie
# there, square to the plane neither.
@pytest.mark.parametrize("x_axis, y_axis", [
    ((1, 0, 0), (0, 1, 0)),
    ((0, 1, 0), (0, 0, 1)),
    ((0, 0, 1), (1, 0, 0)),
    ((1, 0, 0), (0, 0, 1)),
], ids=["seam and poles in the start plane", "poles in the start plane", "seam in the start plane, poles off it",
        "pole axis square to the start plane"])
@pytest.mark.parametrize("angle", [math.pi / 2, math.pi, 3 * math.pi / 2])
def test_a_ball_across_a_revolved_round_holes_edge_on_its_start_face(x_axis, y_axis, angle):
    ball = solids.sphere(0.8, Frame(Point(2.5, 0, 1.5), Vector(*x_axis), Vector(*y_axis)))
    ball_volume = 4 / 3 * math.pi * 0.8**3
    common = solid_properties(booleans.intersect(revolve.face(square_less_disc(), Z, 2 * math.pi), ball)).amount / 2
    assert 0 < common < ball_volume / 2
    solid = revolve.face(square_less_disc(), Z, angle)
    volume = angle * HOLE_MOMENT
    for function, expected in ((booleans.intersect, common), (booleans.cut, volume - common),
                               (booleans.fuse, volume + ball_volume - common)):
        result = function(solid, ball)
        check_solid(result, expected)
        # Every directed edge between points of the same bits once each way.
        assert closed_mesh_volume(tessellate(result)) == pytest.approx(expected, rel=1e-2)


# Balls centred in the start plane of a part turn, off the hole's centre,
# a pole in the start face: the ball's face that holds that pole is bounded
# by the meridians in the start plane and the tube's section, which passes
# close by the pole. Meshed in the ball's chart, the section's points next
# to the pole reach the pole's row at points apart, and the triangles
# between them fold onto each other on the pole. The solid lies on one
# side of the start plane, so it holds less than half the ball. Volumes are
# held to a billionth of the solid's: the small common part reads back
# from STEP 1e-8 of its own volume off.
def _assert_ball_answers(solid, ball, volume, ball_volume, common):
    """The three Booleans of a part turn of the round hole and a ball keep
    `common` and the identities, read back from STEP and mesh closed."""
    for function, expected in ((booleans.intersect, common), (booleans.cut, volume - common),
                               (booleans.fuse, volume + ball_volume - common)):
        result = function(solid, ball)
        assert solid_properties(result).amount == pytest.approx(expected, abs=1e-9 * volume)
        back = step_from_string(step_to_string(result), strict=True)
        assert len(back.solids) == 1
        assert solid_properties(back.solids[0]).amount == pytest.approx(expected, abs=1e-9 * volume)
        # Every directed edge between points of the same bits once each way.
        assert closed_mesh_volume(tessellate(result)) == pytest.approx(expected, rel=1e-2)


@pytest.mark.parametrize("angle, radius, centre, x_axis, y_axis", [
    pytest.param(math.pi, 0.78, (3.16, 0, 2.02), (0, 1, 0), (0, 0, 1), id="half a turn, poles along x"),
    pytest.param(math.pi / 2, 0.36, (2.99, 0, 1.29), (1, 0, 0), (0, 1, 0), id="a quarter turn, poles along z"),
])
def test_a_ball_centred_in_the_start_plane_of_a_part_turn_of_a_round_hole(angle, radius, centre, x_axis, y_axis):
    solid = revolve.face(square_less_disc(), Z, angle)
    ball = solids.sphere(radius, Frame(Point(*centre), Vector(*x_axis), Vector(*y_axis)))
    volume, ball_volume = angle * HOLE_MOMENT, 4 / 3 * math.pi * radius**3
    common = solid_properties(booleans.intersect(solid, ball)).amount
    assert 0 < common < ball_volume / 2
    _assert_ball_answers(solid, ball, volume, ball_volume, common)


def disc_within(radius, distance, disc_radius):
    """The area of the disc of `disc_radius` whose centre lies `distance`
    from the origin inside the circle of `radius` about the origin."""
    if radius <= 0 or radius + disc_radius <= distance:
        return 0.0
    if distance + disc_radius <= radius:
        return math.pi * disc_radius**2
    return lens_area(max(radius, disc_radius), min(radius, disc_radius), distance)


def ball_in_a_part_turn_of_the_round_hole(radius, x, z):
    """The volume that a ball of `radius` centred at (x, 0, z) shares with
    the square less the disc turned about z from the start plane y = 0 (by
    any angle past the ball's reach, a quarter turn or more here). A circle
    of radius r about the axis at height h meets the ball over the angles
    |phi| <= a(r, h), of which [0, a] lies in the solid, so the slice at h
    holds the integral of a r dr over the section's radii there: half the
    area of the ball's slice disc between the circles that bound them."""
    def slice_area(h):
        disc = math.sqrt(max(0.0, radius**2 - (h - z) ** 2))
        area = disc_within(4, x, disc) - disc_within(1, x, disc)
        if abs(h - 1.5) < 0.5:
            half = math.sqrt(0.25 - (h - 1.5) ** 2)
            area -= disc_within(2.5 + half, x, disc) - disc_within(2.5 - half, x, disc)
        return area / 2

    lo, hi = max(0.0, z - radius), min(3.0, z + radius)
    cuts = [lo] + [h for h in (1.0, 2.0) if lo < h < hi] + [hi]
    return sum(integral(slice_area, a, b, 1e-14) for a, b in zip(cuts, cuts[1:]))


# Balls centred in the start plane with their poles in it a few hundredths
# of a radian off x or z: the start plane's circle on the ball starts (and
# ends) that far from a pole, closer than the next of the samples its
# pcurve is traced from, and is still cut into meridians at both poles.
# With the poles 0.09 or 0.12 rad off z, a section on the ball ends a few
# tolerances past another event, and the piece of it between the two
# vanishes when the network is noded. The common
# part against the slice integral, the cut and the fuse against it by the
# identities, each read back from STEP and meshed closed.
@pytest.mark.parametrize("angle, radius, centre, tilt, poles_across", [
    pytest.param(math.pi, 0.27, (2.85, 1.05), 0.0330, False, id="half a turn, 0.033 rad off x"),
    pytest.param(math.pi, 0.39, (2.97, 1.68), 0.0271, True, id="half a turn, 0.027 rad off x, seam across"),
    pytest.param(math.pi / 2, 0.43, (3.13, 2.17), 0.0568, True, id="a quarter turn, 0.057 rad off x"),
    pytest.param(math.pi / 2, 0.76, (2.94, 2.06), 3.1358, True, id="a quarter turn, 0.006 rad off -x"),
    pytest.param(3 * math.pi / 2, 0.44, (2.63, 1.01), 3.1069, False, id="three quarters, 0.035 rad off -x"),
    pytest.param(math.pi, 0.68, (3.26, 1.94), 1.6576, False, id="half a turn, 0.087 rad off z"),
    pytest.param(math.pi / 2, 0.83, (2.36, 1.03), 1.6928, False, id="a quarter turn, 0.12 rad off z"),
])
def test_a_ball_with_its_poles_just_off_an_axis_in_the_start_plane_of_a_part_turn(angle, radius, centre, tilt,
                                                                                   poles_across):
    solid = revolve.face(square_less_disc(), Z, angle)
    pole = (math.cos(tilt), 0.0, math.sin(tilt))
    meridian, across = Vector(pole[2], 0, -pole[0]), Vector(0, 1, 0)
    x_axis, y_axis = (across, meridian) if poles_across else (meridian, across)
    ball = solids.sphere(radius, Frame(Point(centre[0], 0, centre[1]), x_axis, y_axis))
    volume, ball_volume = angle * HOLE_MOMENT, 4 / 3 * math.pi * radius**3
    common = ball_in_a_part_turn_of_the_round_hole(radius, *centre)
    _assert_ball_answers(solid, ball, volume, ball_volume, common)


@pytest.mark.parametrize("radius, offset, height, angle, start, length", [
    pytest.param(0.27, 1.95, 1.09, 1.4, -4.83, 7.85, id="steep"),
    pytest.param(0.31, 1.26, 1.24, 0.0, -4.85, 5.79, id="along x"),
    pytest.param(0.41, 1.1, 1.14, 1.4, -4.03, 5.16, id="steep, thick"),
    pytest.param(0.34, 1.4, 1.98, 1.4, 0.46, 4.65, id="steep, high"),
    pytest.param(0.4, 1.3, 1.27, 1.4, -1.95, 8.37, id="steep, thick, long"),
    pytest.param(0.18, 1.03, 1.08, 0.3, -2.57, 4.41, id="slanted, thin"),
    pytest.param(0.44, 1.01, 2.11, 0.0, -3.28, 5.42, id="along x, thick, high"),
    # Fused, the section on the rod's wall where it leaves the tunnel
    # reaches round 0.94 of the wall's turn.
    pytest.param(0.11, 1.92, 1.68, 0.9, -1.44, 4.24, id="thin, round most of the wall"),
    # Cut, two such sections, one nearer the wall's rim than a tenth of its
    # height.
    pytest.param(0.18, 1.72, 1.83, 1.4, -2.65, 8.1, id="thin, steep, near the rim"),
])
def test_a_rod_across_the_tunnel_of_a_whole_turn_cut_from_it_or_fused_reads_back_from_step(
        radius, offset, height, angle, start, length):
    # A rod square to z, `offset` from the axis, crosses the tunnel's wall:
    # on the wall of the hole it drills, a section where it leaves the
    # tunnel is a hole of one closed edge that the wall's seam runs
    # across, or the seam meets a rim away from its corner. The seam passes
    # beside the hole, and runs back a turn on.
    solid = revolve.face(square_less_disc(), Z, 2 * math.pi)
    along = (math.cos(angle), math.sin(angle), 0.0)
    across = (-along[1], along[0], 0.0)
    origin = Point(start * along[0] + offset * across[0], start * along[1] + offset * across[1], height)
    rod = solids.cylinder(radius, length, Frame(origin, Vector(*across), Vector(0, 0, 1)))
    cut = booleans.cut(solid, rod)
    volume = solid_properties(cut).amount
    fused = booleans.fuse(solid, rod)
    fused_volume = solid_properties(fused).amount
    assert fused_volume - volume == pytest.approx(math.pi * radius**2 * length, rel=1e-9)
    check_solid(cut, volume)
    check_solid(fused, fused_volume)
    # Every directed edge between points of the same bits once each way.
    for result, expected in ((cut, volume), (fused, fused_volume)):
        assert closed_mesh_volume(tessellate(result)) == pytest.approx(expected, rel=1e-2)


# A rod along x through the ring's walls, its wall tangent to the ring's
# bottom plane: on the rod's wall the cut runs across a hole whose side lies
# on the cut's line, and the rim it ends on has an edge along that line
# too, so the way from the hole to the rim leaves the cut's line slanted.
@pytest.mark.parametrize("angle", [2 * math.pi, math.pi], ids=["whole turn", "half turn"])
def test_a_rod_through_a_rings_walls_fused_with_it_reads_back_from_step(angle):
    ring = revolve.face(faces.polygon(SQUARE), Z, angle)
    rod = solids.cylinder(0.57, 4, Frame(Point(-0.82, 0.29, 0.57), Vector(0, 1, 0), Vector(0, 0, 1)))
    fused = booleans.fuse(ring, rod)
    volume = solid_properties(fused).amount
    cut = solid_properties(booleans.cut(ring, rod)).amount
    assert volume - cut == pytest.approx(math.pi * 0.57**2 * 4, rel=1e-9)
    assert closed_mesh_volume(tessellate(fused)) is not None
    check_solid(fused, volume)
