"""Booleans of a drilled ball with a half space whose plane runs through
the ball's poles and across a hole: the ball's face, bounded by the hole's
exits alone, is cut along a great circle through both poles."""

import math

import pytest
from vorel.core import Frame, Point, Vector
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans, solids
from campaign_volumes import integral
from modeling_support import assert_exact_booleans


def _unit(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _drilled_ball(through, seam, tilt):
    """The ball of radius 10 about the origin drilled by a hole of radius 3
    along x, from x = 5 out or through. The ball's own x axis (where its
    seam lies) is turned `seam` degrees from x about its pole axis, which is
    z tilted `tilt` degrees towards -y about x."""
    t, s = math.radians(tilt), math.radians(seam)
    poles = (0.0, -math.sin(t), math.cos(t))
    across = _cross(poles, (1.0, 0.0, 0.0))
    x_axis = tuple(math.cos(s) * a + math.sin(s) * b for a, b in zip((1.0, 0.0, 0.0), across))
    y_axis = _cross(poles, x_axis)
    ball = solids.sphere(10.0, Frame(Point(0, 0, 0), Vector(*x_axis), Vector(*y_axis)))
    start, length = (-10.0, 20.0) if through else (5.0, 10.0)
    drill = solids.cylinder(3.0, length, Frame(Point(start, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)))
    return booleans.cut(ball, drill), poles


def _block_beside(normal, point, beyond):
    """The cube of side 40 beside the plane through `point` square to
    `normal`: on the side it points to when `beyond`, else on the other."""
    n = _unit(normal)
    helper = (0.0, 0.0, 1.0) if abs(n[2]) < 0.9 else (1.0, 0.0, 0.0)
    e1 = _unit(_cross(helper, n))
    e2 = _cross(n, e1)
    level = 0.0 if beyond else -40.0
    origin = tuple(point[k] - 20 * e1[k] - 20 * e2[k] + level * n[k] for k in range(3))
    return solids.block(40, 40, 40, Frame(Point(*origin), Vector(*e1), Vector(*e2)))


# The hole's volume: over its disc (radius 3 about the x axis) the chord of
# the ball, 2 sqrt(100 - r^2), or the part of it beyond x = 5; the disc's
# integral of sqrt(100 - r^2) is 2 pi (1000 - 91^1.5) / 3.
_ROOT_INTEGRAL = 2 * math.pi * (1000 - 91**1.5) / 3


def _drilled_volume(through):
    hole = 2 * _ROOT_INTEGRAL if through else _ROOT_INTEGRAL - 45 * math.pi
    return 4000 * math.pi / 3 - hole


def _blind_hole_beyond(angle):
    """The part of the blind hole (x from 5 to the sphere over the disc
    y^2 + z^2 <= 9) on the side y cos a > x sin a of the plane through the z
    axis turned by a = `angle` degrees (0 < a < 30) from x: there x < c =
    y cot a, which passes x = 5 for y > 5 tan a. Across the strip at y, of
    half width w = sqrt(9 - y^2), the chord from x = 5 ends at c where the
    sphere lies beyond c, for |z| < z0 = sqrt(100 - y^2 - c^2), and on the
    sphere beyond that: with A = 100 - y^2, the strip's integral is
    2 (c - 5) m + 2 (F(w) - F(m)) - 10 (w - m), m = min(z0, w), where
    F(z) = (z sqrt(A - z^2) + A asin(z / sqrt(A))) / 2 integrates the
    sphere's sqrt(A - z^2). What is left in y is smooth between the kinks
    where c reaches 5, where z0 reaches w (c^2 = 91) and where z0 vanishes
    (y = 10 sin a)."""
    a = math.radians(angle)

    def strip(y):
        c = y / math.tan(a)
        if c <= 5:
            return 0.0
        square = 100 - y * y
        w = math.sqrt(9 - y * y)
        m = min(w, math.sqrt(max(0.0, square - c * c)))

        def f(z):
            return 0.5 * (z * math.sqrt(square - z * z) + square * math.asin(z / math.sqrt(square)))

        return 2 * (c - 5) * m + 2 * (f(w) - f(m)) - 10 * (w - m)

    kinks = {5 * math.tan(a), math.sqrt(91) * math.tan(a), 10 * math.sin(a)}
    ends = sorted({-3.0, 3.0} | {k for k in kinks if -3 < k < 3})
    return sum(integral(strip, lo, hi, 1e-12) for lo, hi in zip(ends, ends[1:]))


# The plane through the poles contains the hole's axis where `angle` is 0:
# the mirror image in it maps the drilled ball onto itself, and each side
# holds half. The ball drilled through is symmetric about its centre, which
# swaps the two sides of any plane through it: each holds half again. The
# blind hole turned from the plane by `angle` keeps its part beyond the
# plane (`_blind_hole_beyond`) from the ball's half there. The seam turned
# away from the hole puts the great circle's other half, or the exit, on
# it; the pole axis tilted about the hole's axis keeps the plane through
# both.
@pytest.mark.parametrize("through, seam, tilt, angle, beyond", [
    (False, 0.0, 0.0, 0.0, True),
    (False, 0.0, 0.0, 0.0, False),
    (True, 0.0, 0.0, 0.0, True),
    (True, 0.0, 0.0, 0.0, False),
    (False, 90.0, 0.0, 0.0, True),
    (False, 180.0, 0.0, 0.0, True),
    (True, 180.0, 0.0, 0.0, False),
    (False, 37.0, 0.0, 0.0, False),
    (False, 0.0, 30.0, 0.0, True),
    (True, 0.0, -50.0, 0.0, True),
    (False, 0.0, 0.0, 10.0, True),
    (False, 0.0, 0.0, 10.0, False),
    (True, 0.0, 0.0, 10.0, True),
    (False, 120.0, 20.0, 10.0, True),
], ids=["blind", "blind_other_side", "through", "through_other_side", "blind_seam_90", "blind_seam_opposite",
        "through_seam_opposite_other_side", "blind_seam_37_other_side", "blind_poles_tilted_30",
        "through_poles_tilted_-50", "blind_plane_turned_10", "blind_plane_turned_10_other_side",
        "through_plane_turned_10", "blind_plane_turned_10_seam_120_tilted_20"])
def test_a_plane_through_the_poles_across_a_hole(through, seam, tilt, angle, beyond):
    holed, poles = _drilled_ball(through, seam, tilt)
    volume = _drilled_volume(through)
    assert solid_properties(holed).amount == pytest.approx(volume, rel=1e-9)
    a = math.radians(angle)
    # The plane holds the pole axis and the direction turned by `angle`
    # from the hole's axis about it.
    along = tuple(math.cos(a) * x + math.sin(a) * y
                  for x, y in zip((1.0, 0.0, 0.0), _cross(poles, (1.0, 0.0, 0.0))))
    normal = _cross(poles, along)
    half = volume / 2 if through or angle == 0.0 else 2000 * math.pi / 3 - _blind_hole_beyond(angle)
    common = half if beyond else volume - half
    block = _block_beside(normal, (0.0, 0.0, 0.0), beyond)
    assert_exact_booleans(holed, block, {"fuse": volume + 64000 - common, "cut": volume - common,
                                         "intersect": common})


# Balls of radius 10 about the origin, poles on z unless turned, with holes
# parallel to z: a slice at height z cuts the ball in the disc of radius
# rho(z) = sqrt(100 - z^2) about the axis and each hole in a disc, so every
# volume below is an integral over z of areas of discs and their lenses.


def _rho(z):
    return math.sqrt(max(0.0, 100.0 - z * z))


def _lens(rho, r, d):
    """The area common to the disc of radius `rho` about the origin and the
    disc of radius `r` about a point `d` away from it."""
    if rho + r <= d:
        return 0.0
    if d + r <= rho:
        return math.pi * r * r
    if d + rho <= r:
        return math.pi * rho * rho
    a = math.acos((d * d + rho * rho - r * r) / (2.0 * d * rho))
    b = math.acos((d * d + r * r - rho * rho) / (2.0 * d * r))
    return rho * rho * (a - math.sin(2.0 * a) / 2.0) + r * r * (b - math.sin(2.0 * b) / 2.0)


def _piecewise_integral(f, ends):
    """The integral of f between the sorted `ends`, taken piece by piece so
    that its kinks fall at the ends of the pieces."""
    ends = sorted(ends)
    return sum(integral(f, lo, hi, 1e-13) for lo, hi in zip(ends, ends[1:]))


def _kinks(lo, hi, r, d):
    """lo, hi and the heights between them where the ball's slice meets the
    rim of the hole's disc of radius `r` about a point `d` off the axis from
    within or without (rho = d - r, d + r)."""
    heights = {side * _rho(x) for x in (d - r, d + r) if 0.0 <= x < 10.0 for side in (1.0, -1.0)}
    return [lo, hi] + [z for z in heights if lo < z < hi]


def _hole_volume(lo, hi, r, d):
    """The part between heights lo and hi of the ball that the hole of
    radius `r` parallel to z, `d` off the axis, takes."""
    return _piecewise_integral(lambda z: _lens(_rho(z), r, d), _kinks(lo, hi, r, d))


def _ball(x_dir=(1.0, 0.0, 0.0), y_dir=(0.0, 1.0, 0.0)):
    return solids.sphere(10.0, Frame(Point(0, 0, 0), Vector(*x_dir), Vector(*y_dir)))


def _along_z(radius, x, y, bottom, length):
    return solids.cylinder(radius, length, Frame(Point(x, y, bottom), Vector(1, 0, 0), Vector(0, 1, 0)))


# The blind hole of radius 3 from the centre down through the south pole
# leaves the ball's face with one loop round that pole, which bounds the face
# on one side only: the face is all of the sphere from that loop up to the
# north pole. A cylinder of radius a along x through the ball about y = y0,
# z = z0 (its caps outside) misses the hole and meets only that part; the
# ball's slice across x at height z holds the cylinder's chord from y0 - w
# to y0 + w, w = sqrt(a^2 - (z - z0)^2), across which the ball is 2 sqrt(A -
# y^2) long, A = 100 - z^2, whose integral over y is F(y) = y sqrt(A - y^2)
# + A asin(y / sqrt(A)).
@pytest.mark.parametrize("y0, z0, a", [(0.0, 4.0, 2.0), (6.0, -2.0, 2.0), (-1.0, 6.5, 1.0)],
                         ids=["above", "beside_below_the_equator", "high"])
def test_a_cylinder_across_a_ball_holed_round_a_pole(y0, z0, a):
    holed = booleans.cut(_ball(), _along_z(3.0, 0.0, 0.0, -15.0, 15.0))
    volume = 4000 * math.pi / 3 - _hole_volume(-10.0, 0.0, 3.0, 0.0)

    def strip(z):
        square = 100.0 - z * z
        w = math.sqrt(max(0.0, a * a - (z - z0) ** 2))

        def f(y):
            return y * math.sqrt(square - y * y) + square * math.asin(y / math.sqrt(square))

        return f(y0 + w) - f(y0 - w)

    common = integral(strip, z0 - a, z0 + a, 1e-13)
    tool = solids.cylinder(a, 30.0, Frame(Point(-15, y0, z0), Vector(0, 1, 0), Vector(0, 0, 1)))
    tool_volume = math.pi * a * a * 30.0
    assert solid_properties(holed).amount == pytest.approx(volume, rel=1e-9)
    assert_exact_booleans(holed, tool, {"fuse": volume + tool_volume - common, "cut": volume - common,
                                        "intersect": common})


def _twice_holed_ball(seam):
    """The ball with its seam turned `seam` degrees about z, a hole of radius
    3 about (0, 1) from z = 0 down, round the south pole, and a hole of
    radius 2 about (5, 0) from z = 0 up, whose exit misses the north pole:
    the second one is cut out of the face that the first leaves bounded by
    a loop round one pole. Its volume."""
    s = math.radians(seam)
    ball = _ball((math.cos(s), math.sin(s), 0.0), (-math.sin(s), math.cos(s), 0.0))
    holed = booleans.cut(booleans.cut(ball, _along_z(3.0, 0.0, 1.0, -20.0, 20.0)), _along_z(2.0, 5.0, 0.0, 0.0, 20.0))
    volume = 4000 * math.pi / 3 - _hole_volume(-10.0, 0.0, 3.0, 1.0) - _hole_volume(0.0, 10.0, 2.0, 5.0)
    return holed, volume


# The plane z = h crosses the exit of the upper hole (z from sqrt(51) to
# sqrt(91)) and cuts the face in a chord from that exit back to it once
# round the north pole: the chord's side towards the pole is a cap, its other
# side the band between it and the loop round the south pole. Above the
# plane lies the cap of the ball, pi (10 - h)^2 (20 + h) / 3, less the upper
# hole's part there.
@pytest.mark.parametrize("h, seam, beyond", [
    (8.5, 0.0, True),
    (8.5, 0.0, False),
    (7.5, 0.0, True),
    (9.2, 0.0, False),
    (8.5, 90.0, True),
    (8.0, 200.0, False),
], ids=["middle", "middle_other_side", "low", "high_other_side", "seam_90", "seam_200_other_side"])
def test_a_plane_round_a_pole_across_the_exit_of_a_ball_holed_round_the_other(h, seam, beyond):
    holed, volume = _twice_holed_ball(seam)
    assert solid_properties(holed).amount == pytest.approx(volume, rel=1e-9)
    above = math.pi * (10 - h) ** 2 * (20 + h) / 3 - _hole_volume(h, 10.0, 2.0, 5.0)
    common = above if beyond else volume - above
    block = _block_beside((0.0, 0.0, 1.0), (0.0, 0.0, h), beyond)
    assert_exact_booleans(holed, block, {"fuse": volume + 64000 - common, "cut": volume - common,
                                         "intersect": common})


# The same chord once round the pole from a plane tilted about y by `tilt`
# degrees through (0, 0, h), the sections now off the rows of constant
# latitude: each answer reads back from STEP and meshes closed, and together
# they keep vol(cut) + vol(intersect) = vol(a) and vol(fuse) +
# vol(intersect) = vol(a) + vol(b) for the volumes known above.
@pytest.mark.parametrize("h, tilt", [(8.5, 10.0), (8.5, 25.0), (8.2, -15.0)])
def test_a_tilted_plane_round_a_pole_across_the_exit_of_a_ball_holed_round_the_other(h, tilt):
    from boolean_campaign import MESH_VOLUME, closed_mesh_volume
    from modeling_support import assert_closed_and_oriented
    from vorel.core import step_from_string, step_to_string
    from vorel.core.tessellation import tessellate

    holed, volume = _twice_holed_ball(0.0)
    t = math.radians(tilt)
    block = _block_beside((math.sin(t), 0.0, math.cos(t)), (0.0, 0.0, h), True)
    amounts = {}
    for name in ("fuse", "cut", "intersect"):
        result = getattr(booleans, name)(holed, block)
        amounts[name] = solid_properties(result).amount
        [back] = step_from_string(step_to_string(result), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(amounts[name], rel=1e-9), name
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(amounts[name], rel=MESH_VOLUME), name
    assert amounts["cut"] + amounts["intersect"] == pytest.approx(volume, rel=1e-9)
    assert amounts["fuse"] + amounts["intersect"] == pytest.approx(volume + 64000, rel=1e-9)
    assert 0.0 < amounts["intersect"] < math.pi * (10 - h + 10 * math.sin(abs(t))) ** 2 * 30


# A tube (radii 3 and 6, along z from z = -1 up through the ball) cuts the
# face of a ball with a hole of radius 1.5 about (6, 0), blind from z = 0 up
# or through, in two nested loops round z: the outer one (at z = 8) runs
# across the hole's upper exit, a chord from it back to it, and the inner one
# (at z = sqrt(91)) misses it, an island on the chord's side towards z. The
# ball's poles lie off z, so that neither loop goes round a pole. Common to
# both is the ball's slice within the annulus, less the hole's disc there,
# which lies between radii 4.5 and 7.5 so that only the tube's outer radius
# clips it.
@pytest.mark.parametrize("through", [False, True], ids=["blind", "through"])
@pytest.mark.parametrize("x_dir, y_dir", [
    ((0.0, 1.0, 0.0), (0.0, 0.0, 1.0)),
    ((0.0, 0.0, 1.0), (1.0, 0.0, 0.0)),
    ((0.6, 0.8, 0.0), (0.0, 0.0, 1.0)),
    ((0.0, 0.6, 0.8), (0.0, -0.8, 0.6)),
], ids=["poles_on_x", "poles_on_y", "poles_turned_in_xy", "poles_tilted_from_z"])
def test_a_tube_across_the_exit_of_a_holed_ball_leaves_an_island_beside_the_chord(x_dir, y_dir, through):
    bottom = -20.0 if through else 0.0
    holed = booleans.cut(_ball(x_dir, y_dir), _along_z(1.5, 6.0, 0.0, bottom, 20.0 - bottom))
    volume = 4000 * math.pi / 3 - _hole_volume(max(bottom, -10.0), 10.0, 1.5, 6.0)
    tube = booleans.cut(_along_z(6.0, 0.0, 0.0, -1.0, 20.0), _along_z(3.0, 0.0, 0.0, -2.0, 22.0))
    tube_volume = math.pi * (36 - 9) * 20
    annulus = _piecewise_integral(lambda z: math.pi * (min(_rho(z), 6.0) ** 2 - min(_rho(z), 3.0) ** 2),
                      [-1.0, 8.0, math.sqrt(91), 10.0])
    in_hole = _piecewise_integral(lambda z: _lens(min(_rho(z), 6.0), 1.5, 6.0), [max(bottom, -1.0), _rho(4.5), 8.0, 10.0])
    common = annulus - in_hole
    assert solid_properties(holed).amount == pytest.approx(volume, rel=1e-9)
    assert_exact_booleans(holed, tube, {"fuse": volume + tube_volume - common, "cut": volume - common,
                                        "intersect": common})


# The plane y = c, a little off the pole axis, crosses both exits of the
# twice holed ball: the loop round the south pole and the upper hole. Its
# section runs from the first to the second, on past the north pole (a
# hair beside it) and back to the first: the hole is joined to the loop
# round the pole, and the section's other part is then a chord of the
# joined loop. The slice at y is the ball's disc of radius sqrt(B), B = 100
# - y^2, in the xz plane less the holes' strips: the lower hole's x from -w1
# to w1, w1 = sqrt(9 - (y - 1)^2), below z = 0, the upper hole's x from 5 -
# w2 to 5 + w2, w2 = sqrt(4 - y^2), above it; across each the ball's half
# chord sqrt(B - x^2) integrates to F(x) = (x sqrt(B - x^2) + B asin(x /
# sqrt(B))) / 2.
@pytest.mark.parametrize("c, seam, beyond", [
    (0.5, 0.0, True),
    (-0.5, 0.0, False),
    (1.2, 0.0, True),
    (0.5, 90.0, False),
    (0.3, 200.0, True),
], ids=["beside_the_pole", "other_side_other_way", "farther", "seam_90_other_side", "seam_200"])
def test_a_plane_beside_a_pole_across_both_exits_of_a_ball_holed_round_the_other(c, seam, beyond):
    holed, volume = _twice_holed_ball(seam)

    def slice_area(y):
        square = 100.0 - y * y

        def f(x):
            return (x * math.sqrt(square - x * x) + square * math.asin(x / math.sqrt(square))) / 2.0

        w1 = math.sqrt(max(0.0, 9.0 - (y - 1.0) ** 2))
        w2 = math.sqrt(max(0.0, 4.0 - y * y))
        lower = f(w1) - f(-w1) if w1 > 0.0 else 0.0
        upper = f(5.0 + w2) - f(5.0 - w2) if w2 > 0.0 else 0.0
        return math.pi * square - lower - upper

    above = _piecewise_integral(slice_area, [c, 10.0] + [k for k in (-2.0, 2.0, 4.0) if c < k])
    common = above if beyond else volume - above
    block = _block_beside((0.0, 1.0, 0.0), (0.0, c, 0.0), beyond)
    assert_exact_booleans(holed, block, {"fuse": volume + 64000 - common, "cut": volume - common,
                                         "intersect": common})


# A blind hole of radius r about (d, 0) from the centre up, its exit beside
# the north pole, and the plane x = c across that exit between the pole and
# the hole's axis: the ball's edge round the exit is cut where the exit runs
# close to the pole, whose chart's u runs fast there. The slice at x is the
# ball's disc of radius sqrt(B), B = 100 - x^2, in the yz plane less the
# hole's strip |y| <= w = sqrt(r^2 - (x - d)^2) above z = 0, whose area is
# F(w) - F(-w) with F(y) = (y sqrt(B - y^2) + B asin(y / sqrt(B))) / 2.
@pytest.mark.parametrize("d, r, c, beyond", [
    (4.0, 3.0, 1.5, True),
    (4.0, 3.0, 1.5, False),
    (3.2, 3.0, 0.5, True),
    (4.5, 4.0, 1.0, False),
], ids=["beside_the_pole", "beside_the_pole_other_side", "closer", "wider_other_side"])
def test_a_plane_across_a_hole_exit_beside_a_pole(d, r, c, beyond):
    holed = booleans.cut(_ball(), _along_z(r, d, 0.0, 0.0, 20.0))
    volume = 4000 * math.pi / 3 - _hole_volume(0.0, 10.0, r, d)

    def slice_area(x):
        square = 100.0 - x * x
        w = math.sqrt(max(0.0, r * r - (x - d) ** 2))

        def f(y):
            return (y * math.sqrt(square - y * y) + square * math.asin(y / math.sqrt(square))) / 2.0

        return math.pi * square - (f(w) - f(-w) if w > 0.0 else 0.0)

    beyond_c = _piecewise_integral(slice_area, [c, 10.0] + [k for k in (d - r, d + r) if c < k < 10.0])
    common = beyond_c if beyond else volume - beyond_c
    block = _block_beside((1.0, 0.0, 0.0), (c, 0.0, 0.0), beyond)
    assert solid_properties(holed).amount == pytest.approx(volume, rel=1e-9)
    assert_exact_booleans(holed, block, {"fuse": volume + 64000 - common, "cut": volume - common,
                                         "intersect": common})
