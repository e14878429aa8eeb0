"""Solid Booleans of the block [0, 2]^3 with tilted spheres (and other curved
solids) placed where the sections pass near a pole or wrap round the seam:
each Boolean succeeds and its volume matches the exact one."""
import itertools
import math

import pytest

from vorel.core import Axis, Frame, Point, Rigid, Torus, Vector, step_from_string, step_to_string
from vorel.core.measurement import face_properties, solid_properties
from vorel.core.modeling import blend, booleans, faces, revolve, solids, transform
from vorel.core.tessellation import tessellate

from boolean_campaign import MESH_VOLUME, closed_mesh_volume
from campaign_volumes import (coaxial_tori_common, disc_in_rectangle, double_exponential_integral, integral,
                              lens_area, moved_tori_common, moved_torus_common, sign_changes, state_changes)
from modeling_support import assert_boolean_answers, assert_closed_and_oriented, assert_exact_booleans

BLOCK_VOLUME = 8.0


def _half_chord_integral(x, r):
    """The integral of sqrt(r^2 - s^2) for s from 0 to x, x clamped to [-r, r]."""
    x = max(-r, min(r, x))
    return 0.5 * (x * math.sqrt(max(0.0, r * r - x * x)) + r * r * math.asin(x / r))


def _disc_below(x_top, y_top, r):
    """The area of the disc of radius r about the origin with x <= x_top and y <= y_top."""
    if r <= 0.0 or y_top <= -r:
        return 0.0
    x_top = max(-r, min(r, x_top))

    def over(lo, hi, height):
        lo, hi = max(lo, -r), min(hi, x_top)
        return height(lo, hi) if hi > lo else 0.0

    def full(lo, hi):
        return 2.0 * (_half_chord_integral(hi, r) - _half_chord_integral(lo, r))

    def cut(lo, hi):
        return y_top * (hi - lo) + _half_chord_integral(hi, r) - _half_chord_integral(lo, r)

    if y_top >= r:
        return over(-r, r, full)
    w = math.sqrt(r * r - y_top * y_top)
    if y_top >= 0.0:
        return over(-r, -w, full) + over(-w, w, cut) + over(w, r, full)
    return over(-w, w, cut)


def _disc_in_square(cx, cy, r):
    """The area of the disc about (cx, cy) inside the square [0, 2]^2."""
    def below(x, y):
        return _disc_below(x - cx, y - cy, r)

    return below(2, 2) - below(0, 2) - below(2, 0) + below(0, 0)


_NODES = [-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
          0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363]
_WEIGHTS = [0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
            0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763]


def _integral(f, lo, hi, pieces=64):
    """Gauss-Legendre on even pieces: f is smooth between the breaks the caller gives."""
    total = 0.0
    h = (hi - lo) / pieces
    for k in range(pieces):
        mid = lo + (k + 0.5) * h
        total += 0.5 * h * sum(w * f(mid + 0.5 * h * x) for x, w in zip(_NODES, _WEIGHTS))
    return total


def ball_in_block(c, r):
    """The volume of the ball about c of radius r inside [0, 2]^3: the disc
    areas of its z slices integrated between the heights where a slice
    starts or stops meeting a side or a vertical edge of the block."""
    lo, hi = max(0.0, c[2] - r), min(2.0, c[2] + r)
    if hi <= lo:
        return 0.0
    breaks = {lo, hi}
    reaches = [c[0] ** 2, (c[0] - 2) ** 2, c[1] ** 2, (c[1] - 2) ** 2]
    reaches += [(c[0] - x) ** 2 + (c[1] - y) ** 2 for x in (0, 2) for y in (0, 2)]
    for d2 in reaches:
        if d2 < r * r:
            h = math.sqrt(r * r - d2)
            breaks.update(z for z in (c[2] - h, c[2] + h) if lo < z < hi)
    z = sorted(breaks)

    def area(height):
        return _disc_in_square(c[0], c[1], math.sqrt(max(0.0, r * r - (height - c[2]) ** 2)))

    return sum(_integral(area, z[k], z[k + 1]) for k in range(len(z) - 1))


def test_the_reference_volume_of_a_ball_in_the_block():
    # Whole, halved by a side, a quarter at an edge, an eighth at a corner.
    ball = 4.0 / 3.0 * math.pi * 0.125
    for c, share in [((1, 1, 1), 1.0), ((1, 1, 0), 0.5), ((1, 0, 0), 0.25), ((2, 2, 2), 0.125)]:
        assert ball_in_block(c, 0.5) == pytest.approx(share * ball, rel=1e-12)


# Tilted spheres from seeded random scenes: (origin, x direction, y
# direction, radius). Their sections by the block's sides pass close to a
# pole of the sphere, where u turns by up to half a turn over a short
# stretch, both round the pole and past it, or run round its axis.
SPHERES = [
    pytest.param((-0.09690726766279634, 2.042301210811698, 1.791323856929842),
                 (0.038024300448945836, 0.961740563390953, -0.2713102307393153),
                 (0.19915937079629373, -0.27335327054226066, -0.9410704195265484), 0.4165993971306134,
                 id="section 0.08 from a pole"),
    pytest.param((-0.43553088420227337, 2.0127339269877185, 1.1693629679573003),
                 (-0.41531372019885626, -0.49263989911505723, 0.7647355383493645),
                 (0.8862160279325497, -0.02941680360234228, 0.4623373265282346), 1.0461974184283127,
                 id="large sphere over an edge"),
    pytest.param((-0.446406437516614, -0.06061477880196198, 1.6565064182853693),
                 (0.14782361590957244, 0.7776337957297321, -0.6110923484371149),
                 (-0.6062222585349657, -0.4169541258582496, -0.6772324786855308), 0.8485064180992563,
                 id="section 0.005 from a pole"),
    pytest.param((2.0414042974786453, 2.1805007365648033, 0.40842798901754884),
                 (0.036664428070717896, 0.9027630792767809, -0.4285726804276631),
                 (-0.47810285732867375, -0.3607490010213061, -0.8007982368089278), 1.0626489777797095,
                 id="two sections near poles"),
    pytest.param((2.368102815667748, 2.343482461178048, -0.33034589681957394),
                 (0.522895679101371, -0.008084393553743501, -0.8523583467990352),
                 (0.5930314880211308, 0.7217287242893596, 0.35696120622708705), 0.6306696402912686,
                 id="closed section past a pole"),
    # A loop of arcs runs round the sphere's axis while another section
    # closes beside it: the loop cuts the sphere into caps, the section an
    # island in one of them.
    pytest.param((0.624109061504921, 0.8168848901336894, 1.0252794647499455),
                 (0.02520579707676224, -0.9913618405627094, -0.12871040699897668),
                 (-0.3630126336461423, 0.11088590352926674, -0.9251627663345461), 1.1820766375385343,
                 id="loop of arcs round the axis and an island"),
    pytest.param((1.0210804478369795, 0.7935746602927982, 1.6609337564324154),
                 (-0.9555512263591792, 0.294575844481449, -0.012121289185146532),
                 (0.2916732742943193, 0.9505321841350599, 0.10684225749142334), 0.8157979413062568,
                 id="section round the axis and an island"),
    # Chains of arcs round the axis that run back past their own ends: the
    # caps they bound must not overlap.
    pytest.param((1.3704683583925155, 1.337357394348177, 0.8744404002991732),
                 (0.5693394133540843, 0.44057855764954434, -0.6940772053173005),
                 (-0.8027211659027591, 0.4801685175028637, -0.3536621616893967), 1.041744832274096,
                 id="chain past its ends and an island"),
    pytest.param((1.0772583074380848, 1.1815310830794967, 0.20837022134518624),
                 (0.17241675112947993, 0.9845754127780851, 0.02972743653290859),
                 (-0.14063078827099423, -0.005265710039394411, 0.9900481067544443), 1.0315244897918123,
                 id="chain past its ends"),
]


@pytest.mark.parametrize("origin, x, y, radius", SPHERES)
def test_block_and_tilted_sphere_volumes(origin, x, y, radius):
    sphere = solids.sphere(radius, Frame(Point(*origin), Vector(*x), Vector(*y)))
    common = ball_in_block(origin, radius)
    expected = {
        booleans.fuse: BLOCK_VOLUME + 4.0 / 3.0 * math.pi * radius**3 - common,
        booleans.cut: BLOCK_VOLUME - common,
        booleans.intersect: common,
    }
    for function, volume in expected.items():
        result = function(solids.block(2, 2, 2), sphere)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-6, abs=1e-7), function.__name__


def _cones_over_ball(mesh, centre, radius):
    """The signed volume of the cones from `centre` over the triangles of
    the mesh's faces that lie on the sphere about it (every point on it,
    some off the section plane y = 0), and the most any of those triangles
    sinks below the sphere: the sag at its circumcentre, or at its longest
    side's middle where the triangle is not acute."""
    positions, indices = mesh.positions, mesh.indices
    points = [tuple(positions[k + i] - centre[i] for i in range(3)) for k in range(0, len(positions), 3)]

    def on_sphere(p):
        return abs(math.hypot(*p) - radius) <= 1e-7 * radius

    volume, sag = 0.0, 0.0
    for face in mesh.faces:
        corners = [points[indices[k]] for k in range(face.start, face.start + face.count)]
        if not all(on_sphere(p) for p in corners) or all(abs(p[1]) <= 1e-3 * radius for p in corners):
            continue
        for t in range(0, len(corners), 3):
            a, b, c = corners[t:t + 3]
            volume += _dot(a, _cross(b, c)) / 6.0
            sides = sorted(math.dist(p, q) for p, q in ((a, b), (b, c), (c, a)))
            double_area = math.hypot(*_cross(_minus(b, a), _minus(c, a)))
            acute = sides[0]**2 + sides[1]**2 > sides[2]**2
            reach = sides[0] * sides[1] * sides[2] / (2.0 * double_area) if acute else sides[2] / 2.0
            sag = max(sag, radius - math.sqrt(max(0.0, radius * radius - reach * reach)))
    return volume, sag


def _minus(p, q):
    return tuple(a - b for a, b in zip(p, q))


# Balls centred on the face y = 0 of a block: a unit block and one 3e-5 on
# a side (radii the same shares of it), poles along the face's normal and
# in the face. Every point near a pole of a ball 1e-5 across lies within
# 1e-9 of its neighbours on the grid's rows there.
_SMALL = 3e-5
SMALL_BALLS_ON_A_FACE = [
    pytest.param(side, radius, x, y, id=f"block {side:g}, r {radius:g}, poles {poles}")
    for side, radii in ((1.0, (1e-6, 2.5e-6, 7.5e-6, 1e-4)), (_SMALL, (1e-6, 2.5e-6, 7.5e-6, 1e-5)))
    for radius in radii
    for poles, x, y in (("along the normal", (0, 0, 1), (1, 0, 0)), ("along x", (0, 1, 0), (0, 0, 1)),
                        ("along z", (1, 0, 0), (0, 1, 0)))
]


@pytest.mark.parametrize("side, radius, x, y", SMALL_BALLS_ON_A_FACE)
def test_small_balls_on_a_face_mesh_closed_at_the_scale_of_the_ball(side, radius, x, y):
    centre = (side / 2, 0.0, side / 2)
    half_ball = 2.0 * math.pi * radius**3 / 3.0
    # Rounded to a millionth of the radius, far below the mesh's shortest
    # sides (over 1e-4 of it) and far above the rounding of the points.
    digits = 6 - math.floor(math.log10(radius))
    for function, sign in ((booleans.fuse, 1.0), (booleans.cut, -1.0), (booleans.intersect, 1.0)):
        ball = solids.sphere(radius, Frame(Point(*centre), Vector(*x), Vector(*y)))
        result = function(solids.block(side, side, side), ball)
        answers = [(result, function.__name__)]
        if function is booleans.intersect:
            back = step_from_string(step_to_string(result), strict=True)
            assert len(back.solids) == 1
            answers.append((back.solids[0], "intersect read back"))
        for solid, what in answers:
            mesh = tessellate(solid)
            assert_closed_and_oriented(mesh.positions, mesh.indices, digits)
            assert closed_mesh_volume(mesh) is not None, what
            volume, sag = _cones_over_ball(mesh, centre, radius)
            # The chords of the section lie in the plane through the centre,
            # so the cones fill the half ball less at most the sag over its
            # sphere.
            shortfall = half_ball - sign * volume
            assert -1e-9 * half_ball <= shortfall <= 2.0 * math.pi * radius**2 * sag + 1e-9 * half_ball, what


def ball_on_edge_inside(r, h, d):
    """The volume of a ball of radius r inside two orthogonal planes each d
    off its centre (the centre inside both) and a third plane across their
    line h beyond the centre: the quarter ball less its cap beyond the
    third plane (height r - h when h < r), plus d times the two half great
    discs less the halves of their segments beyond that plane, plus d^2
    times the length r + min(h, r) of the planes' line inside the ball (the
    d^3 term is below 1e-24 for the offsets taken here)."""
    cap_height = max(r - h, 0.0)
    cap = math.pi * cap_height**2 * (3 * r - cap_height) / 3
    segment = r * r * math.acos(h / r) - h * math.sqrt(r * r - h * h) if h < r else 0.0
    return (4 * math.pi * r**3 / 3 - cap) / 4 + (math.pi * r * r - segment) * d + (r + min(h, r)) * d * d


def _turned_about_y(angle, v):
    c, s = math.cos(angle), math.sin(angle)
    return (c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2])


# Balls centred d inside both sides at an edge x = 0 of the block [0, 2]^3
# (the edge along y), d a little over the linear tolerance (3.5e-9) and
# under 1e-9 of a turn of the sides' section circles: (radius, centre, x
# direction, y direction, h the distance from the centre to the side y = 2).
# Each side cuts the ball along a circle that starts at its point nearest
# the other side, d from where it crosses the edge; that crossing lies
# within the step tolerance of the start, so the section runs from the
# start, and its pcurve, a circle in the side's chart, must be carried the
# d along itself to the edge.
_TURN = 0.1
BALLS_ON_AN_EDGE = [
    pytest.param(0.766, lambda d: (d, 1.0, 2 - d), (0, 1, 0), (0, 0, 1), 1.0, 4.4e-9, id="r 0.766, poles along x"),
    pytest.param(0.766, lambda d: (d, 1.0, 2 - d), (0, 1, 0), (0, 0, 1), 1.0, 4.7e-9, id="r 0.766, poles along x, 4.7e-9"),
    pytest.param(1.0, lambda d: (d, 1.1, d), (0, 0, 1), (1, 0, 0), 0.9, 5.5e-9, id="poles along y"),
    pytest.param(1.0, lambda d: (d, 1.1, d), (0, 0, 1), (1, 0, 0), 0.9, 5e-9, id="poles along y, 5e-9"),
    pytest.param(1.0, lambda d: (d, 1.1, d), (0, 0, 1), (1, 0, 0), 0.9, 6.2e-9, id="poles along y, 6.2e-9"),
    pytest.param(1.0, lambda d: (d, 1.1, 2 - d), _turned_about_y(_TURN, (1, 0, 0)), (0, 1, 0), 0.9, 5.7e-9,
                 id="poles turned about the edge"),
    pytest.param(1.0, lambda d: (d, 1.1, 2 - d), _turned_about_y(_TURN, (1, 0, 0)), (0, 1, 0), 0.9, 5e-9,
                 id="poles turned about the edge, 5e-9"),
]


@pytest.mark.parametrize("radius, centre_at, x, y, h, d", BALLS_ON_AN_EDGE)
def test_balls_just_inside_an_edge_give_exact_volumes(radius, centre_at, x, y, h, d):
    ball = 4.0 / 3.0 * math.pi * radius**3
    inside = ball_on_edge_inside(radius, h, d)
    sphere = solids.sphere(radius, Frame(Point(*centre_at(d)), Vector(*x), Vector(*y)))
    results, volumes, common = assert_boolean_answers(solids.block(2, 2, 2), sphere, BLOCK_VOLUME, ball, False, 1e-9)
    expected = {"fuse": BLOCK_VOLUME + ball - inside, "cut": BLOCK_VOLUME - inside, "intersect": inside}
    for name, volume in expected.items():
        assert volumes[name] == pytest.approx(volume, rel=1e-9), name
        back = step_from_string(step_to_string(results[name]), strict=True)
        assert len(back.solids) == 1, name
        assert solid_properties(back.solids[0]).amount == pytest.approx(volume, rel=1e-9), name


def _adaptive_integral(f, lo, hi, depth=0):
    """Gauss-Legendre halved until the halves agree: f may have a square-root end or a kink."""
    whole = _integral(f, lo, hi, pieces=1)
    mid = 0.5 * (lo + hi)
    left, right = _integral(f, lo, mid, pieces=1), _integral(f, mid, hi, pieces=1)
    if abs(left + right - whole) < 1e-14 or depth > 40:
        return left + right
    return _adaptive_integral(f, lo, mid, depth + 1) + _adaptive_integral(f, mid, hi, depth + 1)


def ball_in_off_centre_cylinder(offset, radius):
    """The volume of the unit ball about the origin inside the cylinder of
    `radius` whose axis is the z axis moved by `offset` along x: by angle
    about the z axis, the shells of the ball between the rays' entry into
    the cylinder and their exit from it or from the ball."""
    def shell(angle):
        along = offset * math.cos(angle)
        half = along * along - offset * offset + radius * radius
        if half <= 0.0:
            return 0.0
        enter = min(1.0, max(0.0, along - math.sqrt(half)))
        leave = min(1.0, along + math.sqrt(half))
        return 2.0 / 3.0 * ((1.0 - enter * enter) ** 1.5 - (1.0 - leave * leave) ** 1.5)

    widest = math.pi if offset < radius else math.asin(radius / offset)
    return _adaptive_integral(shell, -widest, widest)


@pytest.mark.parametrize("offset, radius", [
    pytest.param(0.3, 0.5, id="round both poles"),
    # The sections pass (0.5, 0, +-sqrt(0.75)), on the seams of both the
    # ball and the cylinder, where the march may start.
    pytest.param(0.2, 0.3, id="round both poles through both seams"),
    # One loop out of the ball and back, which the search seeds twice, the
    # second seed just before where the first seed's branch closes.
    pytest.param(0.7, 0.5, id="one loop seeded twice"),
])
def test_ball_and_off_centre_cylinder_volumes(offset, radius):
    # A cylinder that holds the ball's axis has sections once round the ball
    # near each pole: two chains, cutting the ball's face into two caps and a
    # band.
    ball = 4.0 / 3.0 * math.pi
    cylinder = math.pi * radius**2 * 4.0
    common = ball_in_off_centre_cylinder(offset, radius)
    expected = {
        booleans.fuse: ball + cylinder - common,
        booleans.cut: ball - common,
        booleans.intersect: common,
    }
    for function, volume in expected.items():
        tool = solids.cylinder(radius, 4.0, Frame(Point(offset, 0, -2), Vector(1, 0, 0), Vector(0, 1, 0)))
        result = function(solids.sphere(1.0), tool)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-6), function.__name__


def ball_in_rod(offset, radius):
    """The volume of the ball of `radius` whose centre lies `offset` off the
    axis of the cylinder of radius 1 (the ball within the cylinder's
    height): by slices across the axis, the common area of the unit disc
    and the ball's disc of radius r cos t at height r sin t, integrated over
    t, split where the discs' circles start or stop meeting."""
    def slice_area(t):
        return lens_area(1.0, radius * math.cos(t), offset) * radius * math.cos(t)

    ends = [-math.pi / 2, math.pi / 2]
    for kink in (abs(1.0 - offset), 1.0 + offset):
        if kink < radius:
            ends += [-math.acos(kink / radius), math.acos(kink / radius)]
    ends.sort()
    return sum(integral(slice_area, lo, hi, 1e-15) for lo, hi in zip(ends, ends[1:]))


@pytest.mark.parametrize("centre, radius, x_dir, y_dir", [
    # Centred on the wall with its poles along the axis: both poles lie on
    # the section, which the ball's pcurves run into and out of.
    pytest.param((1, 0, 2), 0.5, (1, 0, 0), (0, 1, 0), id="on the wall, poles on the section"),
    pytest.param((1, 0, 2), 0.5, (0.6, 0.8, 0), (-0.8, 0.6, 0), id="on the wall, poles on the section, seam turned"),
    pytest.param((1, 0, 2), 1.5, (0, 1, 0), (-1, 0, 0), id="on the wall, poles on the section, wide"),
    pytest.param((0.6, 0.8, 2), 0.9, (0.8, -0.6, 0), (-0.6, -0.8, 0), id="on the wall, poles on the section, upside down"),
    # One pole on the wall, the centre inside or outside the cylinder.
    pytest.param((0.6, 0, 2), 0.5, (0, 1, 0), (-0.6, 0, 0.8), id="inside, one pole on the wall"),
    pytest.param((1.4, 0, 2), 0.5, (0, 1, 0), (0.6, 0, -0.8), id="outside, one pole on the wall"),
])
def test_balls_with_poles_on_a_cylinder_wall_give_exact_volumes(centre, radius, x_dir, y_dir):
    # The cylinder of radius 1 and height 4 about z and a ball with a pole
    # (or both) on its wall, hence on the section: each Boolean holds the
    # volume of the slice integral to 1e-9 of the cylinder's.
    rod = 4.0 * math.pi
    ball = 4.0 / 3.0 * math.pi * radius**3
    common = ball_in_rod(math.hypot(centre[0], centre[1]), radius)
    expected = {booleans.fuse: rod + ball - common, booleans.cut: rod - common, booleans.intersect: common}
    for function, volume in expected.items():
        tool = solids.sphere(radius, Frame(Point(*centre), Vector(*x_dir), Vector(*y_dir)))
        result = function(solids.cylinder(1.0, 4.0), tool)
        assert solid_properties(result).amount == pytest.approx(volume, rel=0, abs=1e-9 * rod), function.__name__


TORUS_MAJOR, TORUS_MINOR = 2.0, 0.5
TORUS_VOLUME = 2.0 * math.pi**2 * TORUS_MAJOR * TORUS_MINOR**2


def torus_beyond_plane(c):
    """The volume of the torus about the z axis with x > c (0 <= c < major -
    minor): per height z, the part beyond x = c of the outer disc of the
    section's annulus less that of its inner disc."""
    def beyond(rho):
        return rho * rho * math.acos(c / rho) - c * math.sqrt(rho * rho - c * c) if rho > c else 0.0

    def slice_area(z):
        s = math.sqrt(max(0.0, TORUS_MINOR**2 - z * z))
        return beyond(TORUS_MAJOR + s) - beyond(TORUS_MAJOR - s)

    return _adaptive_integral(slice_area, -TORUS_MINOR, TORUS_MINOR)


def torus_in_slab(h):
    """The volume of the torus with |z| < h <= minor: annuli of area
    4 pi R sqrt(r^2 - z^2)."""
    return 4.0 * math.pi * TORUS_MAJOR * 2.0 * _half_chord_integral(h, TORUS_MINOR)


@pytest.mark.parametrize("origin, size, common", [
    # Planes across the tube cut the torus along circles once round its
    # axis (two chains around u) or once round its tube (two chains around
    # v): the torus's face opens into a band and falls into bands.
    pytest.param((-3, -3, 0), (6, 6, 1), TORUS_VOLUME / 2, id="upper half"),
    pytest.param((-3, -3, -2), (6, 6, 2), TORUS_VOLUME / 2, id="lower half"),
    pytest.param((0, -3, -1), (3, 6, 2), TORUS_VOLUME / 2, id="half beyond x = 0"),
    pytest.param((0, 0, -1), (3, 3, 2), TORUS_VOLUME / 4, id="quarter"),
    pytest.param((-3, 0, 0), (3, 3, 1), TORUS_VOLUME / 8, id="eighth"),
    # The plane x = 1 meets the torus in two loops round the tube that sway
    # along u.
    pytest.param((1, -3, -1), (3, 6, 2), torus_beyond_plane(1.0), id="beyond x = 1"),
    # The slab's block face holds the two circles of each plane, one inside
    # the other.
    pytest.param((-3, -3, -0.25), (6, 6, 0.5), torus_in_slab(0.25), id="slab"),
])
def test_torus_and_block_volumes(origin, size, common):
    block_volume = size[0] * size[1] * size[2]
    expected = {
        booleans.fuse: TORUS_VOLUME + block_volume - common,
        booleans.cut: TORUS_VOLUME - common,
        booleans.intersect: common,
    }
    for function, volume in expected.items():
        block = solids.block(*size, Frame(Point(*origin), Vector(1, 0, 0), Vector(0, 1, 0)))
        if function is booleans.cut and size[2] == 0.5:
            # The slab takes the torus's middle: what is left is two rings.
            with pytest.raises(ValueError, match="2 disconnected solids"):
                function(solids.torus(TORUS_MAJOR, TORUS_MINOR), block)
            continue
        result = function(solids.torus(TORUS_MAJOR, TORUS_MINOR), block)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-8), function.__name__


# A cylinder (radius 6.514, height 2.404) whose two caps both cut a turned
# torus (R 7.212, r 2.508) round its tube: the torus's face falls into the
# band inside the cylinder and the rest, each bounded by two closed section
# edges that start where the tube's seam crosses them. Turning the torus
# about its own axis moves that seam along the sections.
CAP_CUT_CYLINDER = (6.5139704662912665, 2.4040258589717807,
                    (-0.03413628208149655, 0.9963961996971069, -0.07764874419342183),
                    (0.13376062616620654, 0.08154996590649399, 0.9876526200786762))
CAP_CUT_TORUS = (7.211757406693207, 2.5084985325343974, (1.965250000635482, 3.628150479355103, -3.9700264261546643),
                 (0.937253456977963, 0.3483085407233613, 0.015398631173583602),
                 (0.24867800970002957, -0.6988114452358347, 0.6706875662326208))


def _orthonormal(x, y):
    x = _unit(x)
    y = _unit(tuple(b - _dot(x, y) * a for a, b in zip(x, y)))
    return x, y, _cross(x, y)


def _torus_band_between_planes(centre, axes, major, minor, planes, towards, slices=2048):
    """The area of the torus's band between two planes that each cut it once
    round its tube, on the side facing `towards`: per v, the major angles of
    the two sections, solved from n . P(u, v) = d, span the band's width, of
    area element r (R + r cos v) du dv. The integrand is periodic in v, so
    equally spaced slices converge geometrically."""
    x, y, z = axes
    lean = tuple(t - c for t, c in zip(towards, centre))
    guess = math.atan2(_dot(lean, y), _dot(lean, x))

    def section_u(normal, offset, v):
        rho = major + minor * math.cos(v)
        a, b = rho * _dot(normal, x), rho * _dot(normal, y)
        rest = offset - _dot(normal, centre) - minor * math.sin(v) * _dot(normal, z)
        phase, opening = math.atan2(b, a), math.acos(rest / math.hypot(a, b))
        return min((phase + opening, phase - opening), key=lambda u: abs(math.remainder(u - guess, 2 * math.pi)))

    total = 0.0
    for k in range(slices):
        v = 2.0 * math.pi * k / slices
        (n0, d0), (n1, d1) = planes
        width = abs(math.remainder(section_u(n0, d0, v) - section_u(n1, d1, v), 2 * math.pi))
        total += minor * (major + minor * math.cos(v)) * width
    return total * 2.0 * math.pi / slices


@pytest.mark.parametrize("turn", [0.0, 0.3, 1.0, 3.0])
def test_a_cylinder_cutting_a_turned_torus_with_both_caps(turn):
    radius, height, cx, cy = CAP_CUT_CYLINDER
    major, minor, centre, tx, ty = CAP_CUT_TORUS
    c, s = math.cos(turn), math.sin(turn)
    tx, ty = (tuple(c * a + s * b for a, b in zip(tx, ty)), tuple(c * b - s * a for a, b in zip(tx, ty)))
    cylinder = solids.cylinder(radius, height, Frame(Point(0, 0, 0), Vector(*cx), Vector(*cy)))
    torus = solids.torus(major, minor, Frame(Point(*centre), Vector(*tx), Vector(*ty)))
    a = math.pi * radius**2 * height
    b = 2.0 * math.pi**2 * major * minor**2
    volume = {name: solid_properties(function(*operands)).amount for name, function, operands in (
        ("fuse", booleans.fuse, (cylinder, torus)), ("common", booleans.intersect, (cylinder, torus)),
        ("cylinder less torus", booleans.cut, (cylinder, torus)),
        ("torus less cylinder", booleans.cut, (torus, cylinder)))}
    assert volume["fuse"] + volume["common"] == pytest.approx(a + b, rel=1e-12)
    assert volume["cylinder less torus"] + volume["common"] == pytest.approx(a, rel=1e-12)
    assert volume["torus less cylinder"] + volume["common"] == pytest.approx(b, rel=1e-12)

    def torus_area(solid):
        return sum(face_properties(face).amount for face in solid.faces() if isinstance(face.surface, Torus))

    inside = torus_area(booleans.intersect(cylinder, torus))
    outside = torus_area(booleans.cut(torus, cylinder))
    assert inside + outside == pytest.approx(4.0 * math.pi**2 * major * minor, rel=1e-11)
    axis = _orthonormal(cx, cy)[2]
    band = _torus_band_between_planes(centre, _orthonormal(tx, ty), major, minor, ((axis, 0.0), (axis, height)),
                                      tuple(height / 2.0 * w for w in axis))
    assert inside == pytest.approx(band, rel=1e-11)


# A block whose side x = R - r touches the torus's inner equator: the side
# is tangent to the torus there but crosses the tube about that point, in
# two loops round the tube that cross there. The part of the torus beyond
# the side answers; the part on the axis side is pinched at that point (two
# wedges meet there), a boundary that is no manifold, and is refused.
@pytest.mark.parametrize("beyond", [True, False], ids=["block beyond the side", "block on the axis side"])
@pytest.mark.parametrize("turn", [0.0, 2.2], ids=["along x", "turned"])
def test_a_block_touching_a_torus_inner_equator(beyond, turn):
    c, s = math.cos(turn), math.sin(turn)
    inner = TORUS_MAJOR - TORUS_MINOR
    near = inner if beyond else inner - 6
    block = solids.block(6, 8, 2, Frame(Point(near * c + 4 * s, near * s - 4 * c, -1), Vector(c, s, 0), Vector(-s, c, 0)))
    cap = torus_beyond_plane(inner)
    torus = solids.torus(TORUS_MAJOR, TORUS_MINOR)
    kept = booleans.intersect if beyond else booleans.cut
    pinched = booleans.cut if beyond else booleans.intersect
    result = kept(torus, block)
    assert solid_properties(result).amount == pytest.approx(cap, rel=1e-8)
    mesh = tessellate(result)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    back = step_from_string(step_to_string(result), strict=True)
    assert solid_properties(back.solids[0]).amount == pytest.approx(cap, rel=1e-8)
    fused = booleans.fuse(torus, block)
    assert solid_properties(fused).amount == pytest.approx(TORUS_VOLUME + 96 - (cap if beyond else TORUS_VOLUME - cap),
                                                           rel=1e-8)
    with pytest.raises(ValueError, match="Boolean result failed validation"):
        pinched(torus, block)


def upright(x, y, z):
    return Frame(Point(x, y, z), Vector(1, 0, 0), Vector(0, 1, 0))


_DIAGONAL = math.sqrt(0.5)
_BALL = 4.0 / 3.0 * math.pi * 0.3**3
_INNER, _OUTER = TORUS_MAJOR - TORUS_MINOR, TORUS_MAJOR + TORUS_MINOR


# Tools that touch the torus (R 2, r 0.5) without crossing it: balls of
# radius 0.3 whose centre lies 0.3 from the tube, inside it or outside
# (they touch at the tube's point nearest the centre), cylinders about the
# axis whose wall touches the inner or outer equator all round, and blocks
# whose face lies along the tube's top or bottom circle. A tool inside the
# tube, or holding it, shares its own part of the torus; one outside only
# touches it. The part of the torus above z = -1/4 is half of it and half
# the slab |z| < 1/4.
@pytest.mark.parametrize("tool, tool_volume, common", [
    pytest.param(lambda: solids.sphere(0.3, upright(2 * _DIAGONAL, 2 * _DIAGONAL, 0.2)), _BALL, _BALL,
                 id="ball in the tube under its top circle"),
    pytest.param(lambda: solids.sphere(0.3, upright(_OUTER - 0.3, 0, 0)), _BALL, _BALL,
                 id="ball in the tube at its outer equator"),
    pytest.param(lambda: solids.sphere(0.3, upright((_INNER + 0.3) * math.cos(1), (_INNER + 0.3) * math.sin(1), 0)),
                 _BALL, _BALL, id="ball in the tube at its inner equator"),
    pytest.param(lambda: solids.sphere(0.3, upright(2 + 0.2 * _DIAGONAL, 0, 0.2 * _DIAGONAL)), _BALL, _BALL,
                 id="ball in the tube at its shoulder"),
    pytest.param(lambda: solids.sphere(0.3, upright(2 * _DIAGONAL, 2 * _DIAGONAL, 0.8)), _BALL, 0.0,
                 id="ball over its top circle"),
    pytest.param(lambda: solids.sphere(0.3, upright(_INNER - 0.3, 0, 0)), _BALL, 0.0,
                 id="ball in the hole at its inner equator"),
    pytest.param(lambda: solids.sphere(0.3, upright(2 + 0.8 * _DIAGONAL, 0, 0.8 * _DIAGONAL)), _BALL, 0.0,
                 id="ball over its shoulder"),
    pytest.param(lambda: solids.cylinder(_INNER, 2, upright(0, 0, -1)), 2 * math.pi * _INNER**2, 0.0,
                 id="cylinder in the hole on its inner equator"),
    pytest.param(lambda: solids.cylinder(_INNER, 1.25, upright(0, 0, -0.25)), 1.25 * math.pi * _INNER**2, 0.0,
                 id="cylinder ending in the hole on its inner equator"),
    pytest.param(lambda: solids.cylinder(_OUTER, 2, upright(0, 0, -1)), 2 * math.pi * _OUTER**2, TORUS_VOLUME,
                 id="cylinder round it on its outer equator"),
    pytest.param(lambda: solids.cylinder(_OUTER, 1.25, upright(0, 0, -0.25)), 1.25 * math.pi * _OUTER**2,
                 (TORUS_VOLUME + torus_in_slab(0.25)) / 2, id="cylinder round its upper part on its outer equator"),
    pytest.param(lambda: solids.block(3, 6, 1.5, upright(0, -3, -1)), 27.0, TORUS_VOLUME / 2,
                 id="block under half its top circle"),
    pytest.param(lambda: solids.block(6, 6, 1.5, upright(-3, -3, -1)), 54.0, TORUS_VOLUME,
                 id="block under its whole top circle"),
    pytest.param(lambda: solids.block(3, 6, 1.5, upright(0, -3, -0.5)), 27.0, TORUS_VOLUME / 2,
                 id="block over half its bottom circle"),
    pytest.param(lambda: solids.block(3, 6, 1, upright(0, -3, 0.5)), 18.0, 0.0, id="block on half its top circle"),
])
def test_tools_touching_a_torus_without_crossing_it(tool, tool_volume, common):
    torus, touching = solids.torus(TORUS_MAJOR, TORUS_MINOR), tool()
    assert solid_properties(touching).amount == pytest.approx(tool_volume, rel=1e-12)
    if common == 0.0:
        check_touching_only(torus, touching, TORUS_VOLUME)
        return
    for function, volume in ((booleans.intersect, common), (booleans.cut, TORUS_VOLUME - common),
                             (booleans.fuse, TORUS_VOLUME + tool_volume - common)):
        if volume < 1e-9:
            with pytest.raises(ValueError, match="regularized Boolean result is empty"):
                function(torus, touching)
            continue
        result = function(torus, touching)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        [back] = step_from_string(step_to_string(result), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(volume, rel=1e-9), function.__name__


def turned_frame(axis, angle):
    """The frame at the origin turned by `angle` (rad) about `axis`."""
    n = math.sqrt(sum(c * c for c in axis))
    x, y, z = (c / n for c in axis)
    c, s = math.cos(angle), math.sin(angle)
    t = 1.0 - c
    return Frame(Point(0, 0, 0), Vector(t * x * x + c, t * x * y + s * z, t * x * z - s * y),
                 Vector(t * x * y - s * z, t * y * y + c, t * y * z + s * x))



def turned_point(axis, angle, p):
    """`p` carried by the turn of `turned_frame(axis, angle)`."""
    frame = turned_frame(axis, angle)
    x, y = frame.x_dir, frame.y_dir
    z = (x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x)
    return tuple(p[0] * a + p[1] * b + p[2] * c for a, b, c in zip((x.x, x.y, x.z), (y.x, y.y, y.z), z))


_GROOVE_BALL = 4.0 / 3.0 * math.pi * TORUS_MINOR**3


# A ball of the tube's radius about a point of the tube's centre circle
# rests in its groove: it lies inside the tube and touches the torus all
# round the tube's section through its centre. The torus holds it, so the
# common part is the ball and the fuse the torus.
@pytest.mark.parametrize("angle", [0.0, 2.2], ids=["on the x axis", "at an angle"])
@pytest.mark.parametrize("axis, turn", [((0, 0, 1), 0.0), ((0.3, -0.5, 0.8), 0.9)], ids=["upright", "turned"])
@pytest.mark.parametrize("ball_first", [False, True], ids=["torus first", "ball first"])
def test_a_ball_in_the_torus_groove_gives_exact_volumes(angle, axis, turn, ball_first):
    centre = turned_point(axis, turn, (TORUS_MAJOR * math.cos(angle), TORUS_MAJOR * math.sin(angle), 0.0))
    frame = turned_frame(axis, turn)
    torus = solids.torus(TORUS_MAJOR, TORUS_MINOR, frame)
    ball = solids.sphere(TORUS_MINOR, Frame(Point(*centre), frame.x_dir, frame.y_dir))
    if ball_first:
        assert_exact_booleans(ball, torus, {"fuse": TORUS_VOLUME, "cut": "regularized Boolean result is empty",
                                            "intersect": _GROOVE_BALL})
    else:
        assert_exact_booleans(torus, ball, {"fuse": TORUS_VOLUME, "cut": TORUS_VOLUME - _GROOVE_BALL,
                                            "intersect": _GROOVE_BALL})

_TWICE_VILLARCEAU = 2.0 * math.asin(TORUS_MINOR / TORUS_MAJOR)
_TWICE_VILLARCEAU_OF_1_5 = 2.0 * math.asin(0.5 / 1.5)


@pytest.mark.parametrize("axis, angle, major", [
    ((0.3, -0.5, 0.8), 1e-4, TORUS_MAJOR),
    ((1, 1, 1), 1e-3, TORUS_MAJOR),
    ((0.3, -0.5, 0.8), 1e-2, TORUS_MAJOR),
    # The torus (1.5, 0.5) turned just short of twice the Villarceau angle:
    # the two curves of the cut by the plane nearer the equator plane pass
    # within a few hundredths of a radian of each other where the tube's
    # centre circle comes nearest that plane, and both are fitted in pieces.
    ((1, 0, 0), _TWICE_VILLARCEAU_OF_1_5 - 1e-4, 1.5),
    ((1, 0, 0), _TWICE_VILLARCEAU_OF_1_5 - 5e-5, 1.5),
    ((0.6, 0.8, 0), _TWICE_VILLARCEAU_OF_1_5 - 4e-5, 1.5),
    ((1, 0, 0), _TWICE_VILLARCEAU_OF_1_5 - 3e-5, 1.5),
    ((0.6, 0.8, 0), _TWICE_VILLARCEAU_OF_1_5 - 2.5e-5, 1.5),
    ((1, 0, 0), _TWICE_VILLARCEAU_OF_1_5 - 2e-5, 1.5),
    ((1, 0, 0), _TWICE_VILLARCEAU_OF_1_5 - 1e-5, 1.5),
])
def test_a_torus_with_a_copy_turned_about_its_centre_gives_the_fuse_and_the_common(axis, angle, major):
    # The copy touches the torus at four points of the plane that mirrors
    # one onto the other; the cut is two slivers. The fuse and the common
    # part take the volumes of the slice integrals, mesh closed and read
    # back from STEP with them.
    minor = TORUS_MINOR
    volume = 2.0 * math.pi**2 * major * minor**2
    copy = solids.torus(major, minor, turned_frame(axis, angle))
    common = turned_tori_common(major, minor, axis, angle)
    expected = {booleans.fuse: 2.0 * volume - common, booleans.intersect: common}
    for function, exact in expected.items():
        result = function(solids.torus(major, minor), copy)
        assert solid_properties(result).amount == pytest.approx(exact, rel=0, abs=1e-9 * volume), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        [back] = step_from_string(step_to_string(result)).solids
        assert solid_properties(back).amount == pytest.approx(exact, rel=0, abs=1e-9 * volume), function.__name__
    with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
        booleans.cut(solids.torus(major, minor), copy)


def copy_turned_about_an_end_disc(axis, angle):
    """The copy of the cylinder of radius 1 and length 2 turned by `angle`
    about `axis` through the centre of its lower end disc, and the volume
    it leaves out of the cylinder (the small-turn formula below)."""
    across = math.hypot(axis[0], axis[1]) / math.sqrt(sum(c * c for c in axis))
    left_out = angle * across * (4.0 + 4.0 / 3.0) - math.pi * (across * angle) ** 2
    return solids.cylinder(1.0, 2.0, turned_frame(axis, angle)), left_out


def _assert_fuse_and_common_of_a_copy_turned_about_an_end_disc(axis, angle):
    """The fuse and the common part of the cylinder and its copy turned by
    `angle` about `axis` take the small-turn volumes, mesh closed and read
    back from STEP with their volumes; returns the copy."""
    volume = 2.0 * math.pi
    copy, left_out = copy_turned_about_an_end_disc(axis, angle)
    expected = {booleans.fuse: volume + left_out, booleans.intersect: volume - left_out}
    for function, exact in expected.items():
        result = function(solids.cylinder(1.0, 2.0), copy)
        assert solid_properties(result).amount == pytest.approx(exact, abs=1e-9 * volume), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        read = step_from_string(step_to_string(result)).solids
        assert len(read) == 1
        assert solid_properties(read[0]).amount == pytest.approx(exact, abs=1e-9 * volume), function.__name__
    return copy


@pytest.mark.parametrize("axis, angle", [
    ((1, 0, 0), 1e-4),
    ((1, 0, 0), 3e-4),
    ((0.3, -0.5, 0.8), 1e-4),
    ((0.3, -0.5, 0.8), 3e-4),
    ((1, 1, 1), 1e-4),
    ((1, 1, 1), 3e-4),
])
def test_a_cylinder_with_a_copy_turned_about_the_centre_of_an_end_disc(axis, angle):
    # Radius 1, length 2, the copy turned by t about an axis through the
    # centre of the lower end disc: each lower rim lies within the linear
    # tolerance of the other wall along half of it. The turn moves each
    # point of the surface by t u x p, so the copy leaves out of the
    # cylinder half the integral of |t u x p . n| over its surface, w t
    # (r L^2 + 4 r^3 / 3), less pi w^2 t^2 (w the part of u across the
    # axis), within 2e-11 of the volume at these angles. The fuse and the
    # common part mesh closed and read back from STEP; the cut is a sliver along the wall and a
    # wedge under the far end disc.
    copy = _assert_fuse_and_common_of_a_copy_turned_about_an_end_disc(axis, angle)
    with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
        booleans.cut(solids.cylinder(1.0, 2.0), copy)


@pytest.mark.parametrize("axis, angle", [
    ((1, 0, 0), 3e-5),
    ((1, 0, 0), 1e-5),
    ((1, 0, 0), 1e-6),
    ((1, 0, 0), 5e-7),
    ((1, 0, 0), 3.5e-7),
    ((1, 0, 0), 3e-7),
    ((1, 0, 0), 2e-7),
    ((1, 0, 0), 1e-7),
    ((1, 0, 0), 5e-8),
    ((1, 0, 0), 3e-8),
    ((0.3, -0.5, 0.8), 1e-5),
    ((0.3, -0.5, 0.8), 3e-6),
    ((0.3, -0.5, 0.8), 1e-6),
    ((0.3, -0.5, 0.8), 6e-7),
    ((0.3, -0.5, 0.8), 3.4e-7),
    ((0.3, -0.5, 0.8), 3e-7),
    ((0.3, -0.5, 0.8), 2.5e-7),
    ((0.3, -0.5, 0.8), 2e-7),
    ((0.3, -0.5, 0.8), 1.5e-7),
    ((0.3, -0.5, 0.8), 1e-7),
    ((0.3, -0.5, 0.8), 7e-8),
    ((0.3, -0.5, 0.8), 5e-8),
    ((0.3, -0.5, 0.8), 3e-8),
    ((1, 1, 1), 1e-5),
    ((1, 1, 1), 1e-6),
    ((1, 1, 1), 4.3e-7),
    ((1, 1, 1), 3e-7),
    ((1, 1, 1), 2e-7),
    ((1, 1, 1), 1e-7),
    ((1, 1, 1), 7e-8),
    ((1, 1, 1), 5e-8),
    ((1, 1, 1), 3e-8),
])
def test_a_cylinder_with_a_copy_turned_by_microradians_about_the_centre_of_an_end_disc(axis, angle):
    # As above, turned so little that each lower rim and the stretch of the
    # other rim lying in its wall bound a strip w t r wide, outside the copy
    # while the wall beside it is inside (at 1e-6 rad about the slanted axis
    # and 5e-7 about the square one, narrower than twice the probes'
    # clearance of 100 linear tolerances, 3.5e-7, but wider than it; at
    # 3.5e-7 about x and 4.3e-7 about the diagonal within 2 % of it, and
    # from 3e-7 down narrower, so the strip takes its side from the end
    # disc across its rim, which lies that far past the other wall's rim).
    # On each wall the sections along the strip and under the far end disc
    # run from a rim back to it, in pieces where they pass the other
    # cylinder's seam vertex or where their fits were split: the wall is cut
    # along them and the sections between the rims, never as a ring. From
    # 5e-8 rad down a wall's piece between the walls' crossings lies within
    # the tolerance of the other wall near its probe, and its side is read
    # where it stands farther off that wall.
    # The walls cross in two ellipses of major radius 1 / sin(w t / 2), over
    # 5e6 from 6e-7 rad down, whose angle next to a crossing of the top rims
    # places a point no finer than a linear tolerance or several. There the
    # walls cross at about w t, so a point on both within the tolerance may
    # lie across the ellipse by the tolerance over that: by 7e-8 rad about
    # (0.3, -0.5, 0.8) the top rims cross 7.6e-9 (2.2 tolerances) from the
    # ellipse's point nearest them, most of that across it, and the section
    # must end at that crossing, not at a point of its own joined to it
    # along a rim. The fuse
    # and the common part take the small-turn volumes (the second-order
    # term is under 1e-12 of the volume here), mesh closed (the fuse's caps
    # keep crescents t r wide, far narrower than the sag of their rims'
    # chords) and read back from STEP with their volumes.
    _assert_fuse_and_common_of_a_copy_turned_about_an_end_disc(axis, angle)


def parallel_cylinders_common(radius, height, apart):
    """The common part of two cylinders of one radius and height whose
    parallel axes lie `apart` and whose end discs lie in the same planes:
    the lens of the two discs, from its two circular segments, times the
    height."""
    half_angle = math.acos(apart / (2.0 * radius))
    return height * (2.0 * radius * radius * half_angle - apart / 2.0 * math.sqrt(4.0 * radius * radius - apart * apart))


@pytest.mark.parametrize("pivot, angle", [
    (0.5, 1e-6),
    (0.5, 3e-6),
    (0.5, 1e-5),
    (0.5, 2e-5),
    (0.5, 3e-5),
    (0.5, 1e-4),
    (0.9, 1e-6),
    (0.9, 3e-6),
    (0.9, 1e-5),
    (0.9, 3e-5),
    (0.9, 1e-4),
    (0.9, 2.5e-4),
])
def test_a_cylinder_with_a_copy_turned_about_a_parallel_axis(pivot, angle):
    # Radius 1, length 3, the copy turned by t about the z axis through
    # (pivot, 0, 0): its axis moves 2 pivot sin(t / 2), 5e-7 to 9e-5, and its
    # seam turns t off the cylinder's. The walls cross along two lines next
    # to the seams, and the rims of each pair of end discs cross there at an
    # angle of about the move: over 4e-5 to 8e-3 rad of each rim the other
    # lies within the linear tolerance, so their crossing, found anywhere
    # there, may lie past the seam's vertex, and the rim's piece from the
    # vertex to it lies on the other disc's boundary; it takes the side of
    # the rest of the rim up to the other crossing. Each end disc less the
    # other is a crescent as wide as the move at most, bounded by its own
    # rim and by the other's, which its chart holds as a rational NURBS: from
    # 1e-6 rad about (0.5, 0, 0) the crescent's middle lies over half the
    # probe clearance (100 linear tolerances, 4.1e-7 here) from both rims,
    # though the rims' polylines stray from them by 2e-4. The cut is one
    # crescent whose tips thin out at those lines; by 1e-4 rad (2.8e-4 about
    # the axis 0.9 away) the copy's seam lies within the tolerance of the
    # cylinder's wall, inside a tip, and both walls keep its vertices, which
    # must not read as a line where the crescent touches itself. Each Boolean
    # takes the lens volumes to 1e-12 of the cylinder's, meshes closed and
    # reads back from STEP.
    volume = 3.0 * math.pi
    c, s = math.cos(angle), math.sin(angle)
    copy = solids.cylinder(1.0, 3.0, Frame(Point(pivot - pivot * c, -pivot * s, 0), Vector(c, s, 0), Vector(-s, c, 0)))
    common = parallel_cylinders_common(1.0, 3.0, 2.0 * pivot * math.sin(angle / 2.0))
    expected = {booleans.fuse: 2.0 * volume - common, booleans.intersect: common, booleans.cut: volume - common}
    amounts = {}
    for function, exact in expected.items():
        result = function(solids.cylinder(1.0, 3.0), copy)
        amounts[function] = solid_properties(result).amount
        assert amounts[function] == pytest.approx(exact, rel=0, abs=1e-12 * volume), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        # The crescent is far thinner than the sag of the rims' chords, so
        # its mesh holds its volume only within the sag of the cylinder's.
        assert closed_mesh_volume(mesh) == pytest.approx(amounts[function], rel=0, abs=MESH_VOLUME * volume), \
            function.__name__
        [back] = step_from_string(step_to_string(result)).solids
        assert solid_properties(back).amount == pytest.approx(exact, rel=0, abs=1e-12 * volume), function.__name__
    assert amounts[booleans.fuse] + amounts[booleans.intersect] == pytest.approx(2.0 * volume, rel=0, abs=1e-12 * volume)
    assert amounts[booleans.cut] == pytest.approx(volume - amounts[booleans.intersect], rel=0, abs=1e-12 * volume)


@pytest.mark.parametrize("radius, height, apart, direction", [
    pytest.param(1.0, 3.0, 5e-7, 0.3, id="radius 1, 5e-7"),
    pytest.param(1.0, 3.0, 1e-6, 1.9, id="radius 1, 1e-6"),
    pytest.param(1.0, 3.0, 1e-5, 4.0, id="radius 1, 1e-5"),
    pytest.param(2.5, 1.0, 1e-6, 0.3, id="radius 2.5, 1e-6"),
    pytest.param(2.5, 1.0, 3e-6, 4.0, id="radius 2.5, 3e-6"),
])
def test_a_cylinder_with_a_copy_moved_aside_by_a_hair(radius, height, apart, direction):
    # The copy moved `apart` square to its axis, towards `direction` (rad):
    # each end disc less the other is a crescent that wide at most, bounded
    # by its own rim and by the other's, a rational NURBS in its chart whose
    # polyline strays from it by 1e-4 of the chart's diagonal. A crescent
    # wider than the probe clearance (100 linear tolerances: 4.1e-7 and
    # 7.1e-7 here) has a probe at least half its width from both rims, even
    # where it is not twice as wide. All three Booleans take the lens volumes to 1e-12 of
    # the cylinder's (the cut, a crescent, carries the rounding of the whole
    # discs), read back from STEP with them and mesh closed; the fuse and the
    # common part mesh near their volumes, while the crescent's mesh, whose
    # rims' chords sag far more than it is wide, says nothing of its own.
    volume = math.pi * radius * radius * height
    copy = solids.cylinder(radius, height, Frame(Point(apart * math.cos(direction), apart * math.sin(direction), 0),
                                                 Vector(1, 0, 0), Vector(0, 1, 0)))
    common = parallel_cylinders_common(radius, height, apart)
    exact = {booleans.fuse: 2.0 * volume - common, booleans.cut: volume - common, booleans.intersect: common}
    for function, answer in exact.items():
        result = function(solids.cylinder(radius, height), copy)
        amount = solid_properties(result).amount
        assert amount == pytest.approx(answer, rel=0, abs=1e-12 * volume), function.__name__
        [back] = step_from_string(step_to_string(result)).solids
        assert solid_properties(back).amount == pytest.approx(answer, rel=0, abs=1e-12 * volume), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        if function is not booleans.cut:
            assert closed_mesh_volume(mesh) == pytest.approx(amount, rel=MESH_VOLUME), function.__name__


def test_the_reference_common_volume_of_parallel_cylinders():
    # Apart by the radius, the lens is two segments of 120 degrees; apart
    # by the diameter, nothing; together, the whole cylinder.
    segment = math.pi / 3.0 - math.sqrt(3.0) / 4.0
    assert parallel_cylinders_common(1.0, 3.0, 1.0) == pytest.approx(3.0 * 2.0 * segment, rel=1e-14)
    assert parallel_cylinders_common(1.0, 3.0, 2.0) == pytest.approx(0.0, abs=1e-15)
    assert parallel_cylinders_common(1.0, 3.0, 0.0) == pytest.approx(3.0 * math.pi, rel=1e-14)


@pytest.mark.parametrize("axis, angle, shift", [
    ((0.3, -0.5, 0.8), 1.0, None),
    ((1, 1, 1), 1.2, None),
    ((1, 0, 0), math.pi / 2, None),
    (None, 0.0, (1.2, 1.6, 0)),
    # Just past twice the Villarceau angle, two curves of each cut pass each
    # other in hairpin turns a few hundredths and thousandths of a radian
    # apart; the faces on either side of the gap between their tips bridge
    # it by the same chord.
    ((1, 0, 0), _TWICE_VILLARCEAU + 3e-5, None),
    ((0.6, 0.8, 0), _TWICE_VILLARCEAU + 1e-6, None),
    # Within 1e-8 rad past it, the plane of the turn lies within the
    # tolerance of one through two Villarceau circles, but the tips of the
    # curves still lie 1.4e-4 to 6e-5 rad apart: the tori do not touch there.
    ((1, 0, 0), _TWICE_VILLARCEAU + 5e-9, None),
    ((0.6, 0.8, 0), _TWICE_VILLARCEAU + 2e-9, None),
    ((1, 0, 0), _TWICE_VILLARCEAU + 1e-9, None),
])
def test_a_torus_with_a_copy_turned_or_moved_far_crosses_it_in_two_lenses(axis, angle, shift):
    # Turned past twice the Villarceau angle, or moved in its plane past
    # twice the tube's radius, every section goes round the tube: the copy
    # crosses the torus in two lenses, so the common part and the cut are
    # two solids each, and the fuse is one solid with the volume of the
    # slice integrals that meshes closed and reads back from STEP with it.
    if angle:
        frame = turned_frame(axis, angle)
        common = turned_tori_common(TORUS_MAJOR, TORUS_MINOR, axis, angle)
    else:
        frame = Frame(Point(*shift), Vector(1, 0, 0), Vector(0, 1, 0))
        common = in_plane_tori_common(TORUS_MAJOR, TORUS_MINOR, math.hypot(*shift))
    copy = solids.torus(TORUS_MAJOR, TORUS_MINOR, frame)
    for function in (booleans.cut, booleans.intersect):
        with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
            function(solids.torus(TORUS_MAJOR, TORUS_MINOR), copy)
    fused = booleans.fuse(solids.torus(TORUS_MAJOR, TORUS_MINOR), copy)
    volume = solid_properties(fused).amount
    assert volume == pytest.approx(2.0 * TORUS_VOLUME - common, rel=0, abs=1e-9 * TORUS_VOLUME)
    mesh = tessellate(fused)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    read = step_from_string(step_to_string(fused)).solids
    assert len(read) == 1
    assert solid_properties(read[0]).amount == pytest.approx(volume, rel=1e-9)


def in_plane_tori_common(major, minor, d):
    """The common volume of the ring torus (major, minor) and its copy moved
    by d in its equator plane: at height z each is an annulus of radii
    major -+ w (w = sqrt(minor^2 - z^2)), and two annuli d apart share
    L(o, o) - 2 L(o, i) + L(i, i) of lenses of their outer and inner discs,
    in closed form; integrated over z in pieces split where a lens starts
    or ends (2 (major - w) = d, 2 w = d)."""
    breaks = {0.0, minor} | {w for w in (major - 0.5 * d, 0.5 * d) if 0.0 < w < minor}
    heights = sorted({math.sqrt(minor * minor - w * w) for w in breaks})

    def area(z):
        w = math.sqrt(max(0.0, minor * minor - z * z))
        outer, inner = major + w, major - w
        return lens_area(outer, outer, d) - 2.0 * lens_area(outer, inner, d) + lens_area(inner, inner, d)

    return 2.0 * sum(double_exponential_integral(area, lo, hi) for lo, hi in zip(heights, heights[1:]))


def turned_tori_common(major, minor, axis, angle):
    """The common volume of the ring torus (major, minor) about the z axis
    and its copy turned by `angle` about `axis` through the centre. The
    difference of the two tori's equations is the product of the distances
    from the two planes through the centre that bisect their axes, and the
    mirror in either plane swaps the tori, so the common part is twice the
    torus inside the double wedge between the planes where its equation is
    the larger. In the half plane through the axis at u, each plane is a
    ray from the centre, and the part of the tube's disc on one side of a
    ray is a circular segment whose first moment about the axis is closed
    form; integrated over u in pieces split where a ray touches the disc,
    where it is steepest and where the two rays meet."""
    n = math.sqrt(sum(c * c for c in axis))
    ax, ay, az = (c / n for c in axis)
    c, s = math.cos(angle), math.sin(angle)
    # The copy's axis, z turned about the axis.
    zb = (ax * az * (1 - c) + ay * s, ay * az * (1 - c) - ax * s, c + az * az * (1 - c))
    normals = []
    for sign in (1.0, -1.0):
        p = (zb[0], zb[1], zb[2] + sign)
        length = math.sqrt(sum(q * q for q in p))
        normals.append(tuple(q / length for q in p))
    disc = math.pi * minor * minor * major

    def ray(normal, u):
        # The angle from the equator of the plane's ray in the half plane at
        # u, with the plane's normal there (across, up).
        across = normal[0] * math.cos(u) + normal[1] * math.sin(u)
        up = normal[2]
        angle = math.atan2(-across, up) if up >= 0.0 else math.atan2(across, -up)
        return angle, across, up

    def below(beta):
        # The moment of the disc's part under the ray at angle beta.
        d = -major * math.sin(beta)
        if d >= minor:
            return 0.0
        if d <= -minor:
            return disc
        w = math.sqrt(minor * minor - d * d)
        return (minor * minor * math.acos(d / minor) - d * w) * major + math.sin(beta) * 2.0 / 3.0 * w**3

    def inside(p, z_axis):
        h = sum(p[i] * z_axis[i] for i in range(3))
        rho = math.sqrt(max(0.0, sum(q * q for q in p) - h * h))
        return (rho - major) ** 2 + h * h - minor * minor

    # Which double wedge holds the points where the torus's equation is the
    # larger, from the point of the tube's centre circle farthest off both
    # planes.
    def sides(p):
        return math.prod(sum(p[i] * m[i] for i in range(3)) for m in normals)

    circle = [(major * math.cos(k * math.pi / 180), major * math.sin(k * math.pi / 180), 0.0) for k in range(360)]
    probe = max(circle, key=lambda p: abs(sides(p)))
    same_sides = (sides(probe) > 0.0) == (inside(probe, (0.0, 0.0, 1.0)) > inside(probe, zb))

    def moment(u):
        (a1, s1, z1), (a2, s2, z2) = ray(normals[0], u), ray(normals[1], u)
        lo, hi = min(a1, a2), max(a1, a2)
        mid = 0.5 * (lo + hi)
        between = below(hi) - below(lo)
        same = (s1 * math.cos(mid) + z1 * math.sin(mid)) * (s2 * math.cos(mid) + z2 * math.sin(mid)) >= 0.0
        return between if same == same_sides else disc - between

    breaks = {0.0, 2.0 * math.pi}
    meet = math.atan2(zb[0], -zb[1])
    breaks |= {(meet + k * math.pi) % (2.0 * math.pi) for k in range(2)}
    for normal in normals:
        psi = math.atan2(normal[1], normal[0])
        quarters = [psi + k * 0.5 * math.pi for k in range(5)]

        def off(u):
            return major * abs(math.sin(ray(normal, u)[0])) - minor

        for lo, hi in zip(quarters, quarters[1:]):
            breaks.add(lo % (2.0 * math.pi))
            if (off(lo) < 0.0) == (off(hi) < 0.0):
                continue
            outside_at_lo = off(lo) >= 0.0
            for _ in range(100):
                mid = 0.5 * (lo + hi)
                lo, hi = (mid, hi) if (off(mid) >= 0.0) == outside_at_lo else (lo, mid)
            breaks.add((0.5 * (lo + hi)) % (2.0 * math.pi))
    points = sorted(breaks)
    return 2.0 * sum(double_exponential_integral(moment, lo, hi) for lo, hi in zip(points, points[1:]) if hi > lo)


def test_the_reference_common_volume_of_tori_turned_about_their_centre():
    # Turned by a half turn about a diameter, the copy is the torus; turned
    # by pi - t, it is the copy turned by -t, the mirror image of the one
    # turned by t; about any diameter it is the same as about x.
    major, minor = 1.5, 0.5
    volume = 2.0 * math.pi**2 * major * minor**2
    assert turned_tori_common(major, minor, (1, 0, 0), math.pi) == pytest.approx(volume, rel=1e-13)
    assert turned_tori_common(major, minor, (1, 0, 0), 1e-12) == pytest.approx(volume, rel=1e-10)
    for angle in (0.3, 2.0 * math.asin(minor / major) + 3e-5, 1.2):
        common = turned_tori_common(major, minor, (1, 0, 0), angle)
        assert 0.0 < common < volume
        assert turned_tori_common(major, minor, (1, 0, 0), math.pi - angle) == pytest.approx(common, rel=1e-12)
        assert turned_tori_common(major, minor, (0.6, 0.8, 0), angle) == pytest.approx(common, rel=1e-12)


def test_the_reference_common_volume_of_tori_moved_in_their_plane():
    # Unmoved, the common part is the torus; moved by twice R + r or more,
    # nothing; moved by less than r, the slice integral of
    # `moved_torus_common`, found another way, agrees.
    major, minor = 1.5, 0.5
    volume = 2.0 * math.pi**2 * major * minor**2
    assert in_plane_tori_common(major, minor, 0.0) == pytest.approx(volume, rel=1e-13)
    assert in_plane_tori_common(major, minor, 2.0 * (major + minor)) == 0.0
    for d in (0.01, 0.3, 0.45):
        assert in_plane_tori_common(major, minor, d) == pytest.approx(
            moved_torus_common(major, minor, (d, 0.0, 0.0)), rel=0, abs=1e-7 * volume)



@pytest.mark.parametrize("shift", [(0.01, 0.02, 0.03), (0.001, 0.0, 0.002), (-0.03, 0.04, -0.02), (0.1, 0.1, 0.1)])
def test_the_reference_common_volume_of_tori_moved_out_of_their_plane(shift):
    # Moved in the plane, the annuli's slice integral is the closed form of
    # `in_plane_tori_common`; moved a fair share out of it, it agrees with
    # the half planes' moments of `moved_torus_common`, found another way.
    major, minor = 1.5, 0.5
    volume = 2.0 * math.pi**2 * major * minor**2
    d = math.hypot(shift[0], shift[1])
    assert moved_tori_common(major, minor, (shift[0], shift[1], 0.0)) == pytest.approx(
        in_plane_tori_common(major, minor, d), rel=0, abs=1e-13 * volume)
    assert moved_tori_common(major, minor, shift) == pytest.approx(
        moved_torus_common(major, minor, shift), rel=0, abs=1e-13 * volume)
    assert moved_tori_common(major, minor, (0.0, 0.0, 2.0 * minor)) == 0.0


@pytest.mark.parametrize("d, direction, common_in_two", [
    # Just past twice r, two curves of the sphere's cut pass each other
    # within a few hundredths of a radian at the outer and inner equators;
    # the tubes cross in two lenses.
    pytest.param(1.00001, (1.0, 0.0), True, id="1e-5 past twice r"),
    pytest.param(1.0002, (0.6, 0.8), True, id="2e-4 past twice r"),
    # Closer, the faces on either side of the gap between the curves' tips
    # bridge it by the same chord.
    pytest.param(1.000001, (1.0, 0.0), True, id="1e-6 past twice r"),
    pytest.param(1.0000002, (0.6, 0.8), True, id="2e-7 past twice r"),
    pytest.param(1.00000005, (0.6, 0.8), True, id="5e-8 past twice r"),
    pytest.param(1.00000002, (1.0, 0.0), True, id="2e-8 past twice r"),
    pytest.param(1.00000001, (1.0, 0.0), True, id="1e-8 past twice r"),
    # Just short of twice r, the sphere's curves pass as close to each other
    # at the equators; the common part is one solid.
    pytest.param(0.9999999, (1.0, 0.0), False, id="1e-7 short of twice r"),
    pytest.param(0.99999998, (0.6, 0.8), False, id="2e-8 short of twice r"),
    # Short by the tolerance, the curves are taken through the points where
    # the equators would touch.
    pytest.param(0.999999995, (0.6, 0.8), False, id="5e-9 short of twice r"),
    # Just short of twice R, near the middle the curves of a cut pass within
    # 0.006 to 0.04 rad of each other (closer still nearer to it); the
    # common part is one solid.
    pytest.param(2.9995, (0.6, 0.8), False, id="5e-4 short of twice R"),
    pytest.param(2.99997, (1.0, 0.0), False, id="3e-5 short of twice R"),
    pytest.param(2.999999, (0.6, 0.8), False, id="1e-6 short of twice R"),
    pytest.param(2.9999997, (1.0, 0.0), False, id="3e-7 short of twice R"),
    # Closer, the common part's neck is two faces a thousandth wide round
    # the tube, each narrower than a step of the torus's grid: meshed in
    # slabs, a crossing of a slab line stayed on the chord of a curve whose
    # points beside it lie a rounding off it, and the neck's mesh parted
    # from the lens's there; meshed as strips, they keep the curves'
    # points.
    pytest.param(2.9999998, (1.0, 0.0), False, id="2e-7 short of twice R"),
    pytest.param(2.9999999, (0.6, 0.8), False, id="1e-7 short of twice R"),
    pytest.param(2.99999999, (1.0, 0.0), False, id="1e-8 short of twice R"),
])
def test_a_torus_and_its_copy_moved_in_the_plane_near_a_change_of_the_section(d, direction, common_in_two):
    # The torus (1.5, 0.5) and its copy moved by d in its plane, next to a
    # move where the section changes shape: the fuse (and the common part,
    # where it is one solid) gives the volume of the slice integral, a mesh
    # that closes with its points matched exactly and a STEP text that reads
    # back with that volume; the cut, and the
    # common part of two lenses, are refused as two solids.
    major, minor = 1.5, 0.5
    volume = 2.0 * math.pi**2 * major * minor**2
    common = in_plane_tori_common(major, minor, d)
    moved = Frame(Point(d * direction[0], d * direction[1], 0.0), Vector(1, 0, 0), Vector(0, 1, 0))
    expected = {booleans.fuse: 2.0 * volume - common}
    refused = [booleans.cut]
    if common_in_two:
        refused.append(booleans.intersect)
    else:
        expected[booleans.intersect] = common
    for function, amount in expected.items():
        result = function(solids.torus(major, minor), solids.torus(major, minor, moved))
        assert solid_properties(result).amount == pytest.approx(amount, rel=0, abs=1e-9 * volume), function.__name__
        mesh_volume = closed_mesh_volume(tessellate(result))
        assert mesh_volume is not None, function.__name__
        assert mesh_volume == pytest.approx(amount, rel=0, abs=2e-2 * volume), function.__name__
        [back] = step_from_string(step_to_string(result)).solids
        assert solid_properties(back).amount == pytest.approx(amount, rel=0, abs=1e-9 * volume), function.__name__
    for function in refused:
        with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
            function(solids.torus(major, minor), solids.torus(major, minor, moved))


@pytest.mark.parametrize("d, direction", [
    pytest.param(3.000000001, (1.0, 0.0), id="1e-9 past twice R"),
    pytest.param(3.00000001, (0.6, 0.8), id="1e-8 past twice R"),
    pytest.param(3.0000001, (1.0, 0.0), id="1e-7 past twice R"),
    pytest.param(3.000001, (0.6, 0.8), id="1e-6 past twice R"),
    pytest.param(3.0001, (1.0, 0.0), id="1e-4 past twice R"),
])
def test_a_torus_and_its_copy_moved_in_the_plane_just_past_twice_the_major_radius(d, direction):
    # The torus (1.5, 0.5) and its copy moved by d just past twice R: the
    # centre circles no longer meet, and the tori cross along one loop in
    # the plane that bisects the move, lying within d - 2R of each other
    # along the meridian through the middle and crossing at angles of about
    # (d - 2R) / r at its top and bottom. The common part is one lens: each
    # Boolean gives the volume of the slice integral, a closed mesh and a
    # STEP text that reads back with that volume.
    major, minor = 1.5, 0.5
    volume = 2.0 * math.pi**2 * major * minor**2
    common = in_plane_tori_common(major, minor, d)
    moved = Frame(Point(d * direction[0], d * direction[1], 0.0), Vector(1, 0, 0), Vector(0, 1, 0))
    expected = {booleans.fuse: 2.0 * volume - common, booleans.cut: volume - common, booleans.intersect: common}
    for function, amount in expected.items():
        result = function(solids.torus(major, minor), solids.torus(major, minor, moved))
        assert solid_properties(result).amount == pytest.approx(amount, rel=0, abs=1e-9 * volume), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(amount, rel=0, abs=2e-2 * volume), function.__name__
        [back] = step_from_string(step_to_string(result)).solids
        assert solid_properties(back).amount == pytest.approx(amount, rel=0, abs=1e-9 * volume), function.__name__


@pytest.mark.parametrize("shift, major_b, minor_b", [
    pytest.param((0.01, 0.02, 0.03), TORUS_MAJOR, TORUS_MINOR, id="(0.01, 0.02, 0.03)"),
    pytest.param((0.001, 0.0, 0.002), TORUS_MAJOR, TORUS_MINOR, id="(0.001, 0, 0.002)"),
    pytest.param((1e-4, 0.0, 1e-4), TORUS_MAJOR, TORUS_MINOR, id="(1e-4, 0, 1e-4)"),
    pytest.param((-0.03, 0.04, -0.02), TORUS_MAJOR, TORUS_MINOR, id="(-0.03, 0.04, -0.02)"),
    pytest.param((0.1, 0.1, 0.1), TORUS_MAJOR, TORUS_MINOR, id="(0.1, 0.1, 0.1)"),
    pytest.param((2e-5, 1e-5, 1e-7), TORUS_MAJOR, TORUS_MINOR, id="(2e-5, 1e-5, 1e-7), mostly in the plane"),
    # Tori of other radii about a parallel axis: nearly the torus, crossing
    # it, and inside its tube.
    pytest.param((0.01, 0.0, 0.02), TORUS_MAJOR * 1.0005, TORUS_MINOR, id="major +5e-4"),
    pytest.param((0.02, 0.01, 0.05), 1.9, 0.45, id="smaller"),
    pytest.param((0.01, 0.02, 0.03), TORUS_MAJOR, 0.3, id="inside the tube"),
])
def test_a_torus_and_a_torus_moved_by_a_little(shift, major_b, minor_b):
    # Moved out of its plane by up to a tenth of its size, a copy crosses
    # the torus along two loops round the axis (a thinner torus inside the
    # tube meets it nowhere): each Boolean gives the volume of the slice
    # integral, a closed mesh and a STEP text that reads back as a solid of
    # that volume.
    moved = Frame(Point(*shift), Vector(1, 0, 0), Vector(0, 1, 0))
    va = TORUS_VOLUME
    vb = 2.0 * math.pi**2 * major_b * minor_b**2
    common = moved_torus_common(TORUS_MAJOR, TORUS_MINOR, shift, major_b, minor_b)
    expected = {booleans.fuse: va + vb - common, booleans.cut: va - common, booleans.intersect: common}
    for function, volume in expected.items():
        result = function(solids.torus(TORUS_MAJOR, TORUS_MINOR), solids.torus(major_b, minor_b, moved))
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9, abs=1e-9 * va), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        read = step_from_string(step_to_string(result)).solids
        assert len(read) == 1
        assert solid_properties(read[0]).amount == pytest.approx(volume, rel=1e-9, abs=1e-9 * va), function.__name__


def _assert_moved_copy_answers(shift, common):
    """The three Booleans of the torus (1.5, 0.5) and its copy moved by
    `shift` give the volumes of the exact `common` volume, closed meshes
    within the chords' sag of the torus's own mesh (1 % of its volume) and
    STEP texts that read back with those volumes."""
    major, minor = 1.5, 0.5
    volume = 2.0 * math.pi**2 * major * minor**2
    expected = {booleans.fuse: 2.0 * volume - common, booleans.cut: volume - common, booleans.intersect: common}
    moved = Frame(Point(*shift), Vector(1, 0, 0), Vector(0, 1, 0))
    for function, amount in expected.items():
        result = function(solids.torus(major, minor), solids.torus(major, minor, moved))
        assert solid_properties(result).amount == pytest.approx(amount, rel=1e-9, abs=1e-9 * volume), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(amount, rel=0, abs=1e-2 * volume), function.__name__
        [back] = step_from_string(step_to_string(result)).solids
        assert solid_properties(back).amount == pytest.approx(amount, rel=1e-9, abs=1e-9 * volume), function.__name__


@pytest.mark.parametrize("shift", [
    pytest.param((0.1, 0.0, 5e-5), id="(0.1, 0, 5e-5)"),
    pytest.param((0.3, 0.0, 1.5e-4), id="(0.3, 0, 1.5e-4)"),
    pytest.param((0.4, 0.0, 4e-5), id="(0.4, 0, 4e-5), 1e-4 of it out of the plane"),
    # Each touch of the tori moved in the plane opens into two turns of the
    # section about sqrt(0.5 dz) apart, which the march's steps reached
    # across onto the other turn.
    pytest.param((0.01, 0.0, 1e-6), id="(0.01, 0, 1e-6)"),
    pytest.param((0.1, 0.0, 1e-5), id="(0.1, 0, 1e-5)"),
    pytest.param((0.2, 0.0, 2e-7), id="(0.2, 0, 2e-7), 1e-6 of it out of the plane"),
    pytest.param((0.3, 0.0, 3e-5), id="(0.3, 0, 3e-5)"),
    pytest.param((0.5, 0.0, 5e-8), id="(0.5, 0, 5e-8), 1e-7 of it out of the plane"),
    pytest.param((0.3, 3e-4, 3e-8), id="(0.3, 3e-4, 3e-8)"),
    # Beside the turns the tori meet at about 1e-3 rad, where a trace point
    # within the fit tolerance of both lies far farther off the section:
    # settling it there was refused, and a loop fitted through the points
    # as traced strayed to the side of the same loop from another seed and
    # was kept twice.
    pytest.param((0.1, 0.0, 1e-6), id="(0.1, 0, 1e-6)"),
    pytest.param((0.3, 0.0, 3e-6), id="(0.3, 0, 3e-6)"),
    pytest.param((0.001, 0.0, 1e-8), id="(0.001, 0, 1e-8)"),
    pytest.param((0.05, 5e-5, 5e-7), id="(0.05, 5e-5, 5e-7)"),
    pytest.param((0.1, 1e-4, 1e-8), id="(0.1, 1e-4, 1e-8)"),
    pytest.param((0.2, 2e-4, 2e-8), id="(0.2, 2e-4, 2e-8)"),
    # Lifted by the square of the move over twice r, a loop grazes the top
    # circle of the torus (where its patches meet) within 1e-12 of it over
    # some 3e-3 rad, where that edge's polynomial stays within its error
    # bound: its root search ran past its budget and left no seed at all.
    pytest.param((0.001, 0.0, 1e-6), id="(0.001, 0, 1e-6), grazing a patch edge"),
    pytest.param((0.002, 1e-6, 4e-6), id="(0.002, 1e-6, 4e-6), grazing a patch edge"),
    pytest.param((0.0006, 0.0008, 1e-6), id="(0.0006, 0.0008, 1e-6), grazing a patch edge"),
    # Moved a little across as well, the faces' charts are bands whose
    # bridges slant as the grid's diagonal, through its corners: the slab
    # lines along v passed the points where the lines along u cross a bridge
    # too closely, so the bridge's two copies were cut at points about 1e-9
    # apart (the fuse's and the cut's meshes open along it), or a slab's cut
    # failed (their meshes refused).
    pytest.param((0.001, 1e-6, 1e-6), id="(0.001, 1e-6, 1e-6), bridges along the grid's diagonal"),
    pytest.param((0.001, 2e-6, 1e-6), id="(0.001, 2e-6, 1e-6), bridges along the grid's diagonal"),
    pytest.param((0.0005, 1e-6, 2.5e-7), id="(0.0005, 1e-6, 2.5e-7), bridges along the grid's diagonal"),
    pytest.param((0.0007, 2e-6, 4.9e-7), id="(0.0007, 2e-6, 4.9e-7), bridges along the grid's diagonal"),
    pytest.param((0.001, 1e-6, 1.001e-6), id="(0.001, 1e-6, 1.001e-6), bridges along the grid's diagonal"),
    pytest.param((0.0015, 2e-6, 2.25e-6), id="(0.0015, 2e-6, 2.25e-6), bridges along the grid's diagonal"),
    pytest.param((0.002, 2e-6, 4.004e-6), id="(0.002, 2e-6, 4.004e-6), bridges along the grid's diagonal"),
])
def test_a_torus_and_its_copy_moved_mostly_in_its_plane(shift):
    # Moved by a hundredth of its size or more, 1e-7 to 5e-4 of it out of the
    # plane, a copy of the torus (1.5, 0.5) crosses it along loops that pass
    # close to each other at the top and bottom of the tube over the plane
    # that bisects the move (moved in the plane, the tori touch there). Each
    # Boolean gives the volume of the annuli's slice integral, a closed mesh
    # and a STEP text that reads back with that volume. (The half planes'
    # moments of `moved_torus_common` hold these only to about 4e-9 of the
    # torus: their sum over the turn has not settled by 4096 half planes.)
    _assert_moved_copy_answers(shift, moved_tori_common(1.5, 0.5, shift))


@pytest.mark.parametrize("shift", [
    pytest.param((1e-6, 0.0, 2e-6), id="(1e-6, 0, 2e-6)"),
    # Its sections near the inner silhouette used to come out of tracing as
    # fits that run within 1e-7 of each other round the tube, whose
    # crossings the imprint searched for seconds.
    pytest.param((1e-6, 0.0, 1e-6), id="(1e-6, 0, 1e-6)"),
    pytest.param((2e-6, 0.0, 2e-6), id="(2e-6, 0, 2e-6)"),
    pytest.param((-3e-6, 2e-6, 1e-6), id="(-3e-6, 2e-6, 1e-6)"),
    pytest.param((1e-6, 1e-6, 1e-7), id="(1e-6, 1e-6, 1e-7), mostly in the plane"),
    pytest.param((1e-6, 0.0, 2e-8), id="(1e-6, 0, 2e-8), 2e-2 of it out of the plane"),
    pytest.param((1e-5, 1e-5, 3e-8), id="(1e-5, 1e-5, 3e-8), 2e-3 of it out of the plane"),
    pytest.param((1e-7, 0.0, 1e-7), id="(1e-7, 0, 1e-7)"),
    pytest.param((0.0, 0.0, 2e-6), id="2e-6 up"),
    pytest.param((0.0, 0.0, 3.5e-6), id="3.5e-6 up"),
])
def test_a_torus_and_its_copy_moved_by_about_1e_6(shift):
    # Moved by about 1e-6 of its size, a copy of the torus (1.5, 0.5)
    # crosses it along two loops round the axis a few micrometres (or a few
    # tenths of one) from the other torus all round the tube, at angles of
    # about 1e-6 rad; moved mostly in the plane, the loops turn sharply
    # where they cross the meridians square to the move. Each Boolean gives the volume of the slice integral,
    # a closed mesh and a STEP text that reads back with that volume. The
    # cut, a shell a few micrometres thick, is far thinner than the chords'
    # sag, so its mesh is held to the sag bound of the torus's own mesh (1 %
    # of its volume), not to its own volume.
    _assert_moved_copy_answers(shift, moved_torus_common(1.5, 0.5, shift))


def _torus_copy_moved_by_a_few_tolerances(move, amount):
    """The frame of the copy of the torus (2, 0.5) moved `amount` (mm)
    along a direction in its plane ("along", direction) or up its axis
    ("up", None), or turned `amount` (rad) about a vertical axis through
    (pivot, 0, 0) ("turn", pivot); and the exact common volume. The copy is
    a surface of revolution, so turned about a parallel axis it is the copy
    moved in the plane by the chord its centre runs along, 2 pivot
    sin(amount / 2): there the annuli's slice integral holds it. Moved up,
    each half plane through the axis holds two tube discs `amount` apart
    whose lens lies symmetric about the tube circle, so the common part is
    that lens turned about the axis, 2 pi R times its area."""
    kind, where = move
    if kind == "up":
        frame = Frame(Point(0, 0, amount), Vector(1, 0, 0), Vector(0, 1, 0))
        return frame, 2.0 * math.pi * TORUS_MAJOR * lens_area(TORUS_MINOR, TORUS_MINOR, amount)
    if kind == "along":
        frame = Frame(Point(amount * where[0], amount * where[1], 0), Vector(1, 0, 0), Vector(0, 1, 0))
        return frame, in_plane_tori_common(TORUS_MAJOR, TORUS_MINOR, amount)
    c, s = math.cos(amount), math.sin(amount)
    frame = Frame(Point(where * (1.0 - c), -where * s, 0), Vector(c, s, 0), Vector(-s, c, 0))
    return frame, in_plane_tori_common(TORUS_MAJOR, TORUS_MINOR, 2.0 * where * math.sin(0.5 * amount))


_ALONG_X, _ALONG_Y, _UP = ("along", (1.0, 0.0)), ("along", (0.6, 0.8)), ("up", None)
_TURN_ABOUT_TUBE, _TURN_ABOUT_OUTER = ("turn", TORUS_MAJOR), ("turn", TORUS_MAJOR + TORUS_MINOR)


@pytest.mark.parametrize("move, amount", [
    pytest.param(_ALONG_X, 1e-8, id="1e-8 along x"),
    pytest.param(_ALONG_X, 3e-8, id="3e-8 along x"),
    pytest.param(_ALONG_X, 1e-7, id="1e-7 along x"),
    pytest.param(_ALONG_X, 2e-7, id="2e-7 along x"),
    pytest.param(_ALONG_X, 3e-7, id="3e-7 along x"),
    pytest.param(_ALONG_X, 5e-7, id="5e-7 along x"),
    pytest.param(_ALONG_Y, 2e-7, id="2e-7 along (0.6, 0.8)"),
    pytest.param(_UP, 1e-8, id="1e-8 up"),
    pytest.param(_UP, 3e-8, id="3e-8 up"),
    pytest.param(_UP, 1e-7, id="1e-7 up"),
    pytest.param(_UP, 2e-7, id="2e-7 up"),
    pytest.param(_UP, 3e-7, id="3e-7 up"),
    pytest.param(_UP, 5e-7, id="5e-7 up"),
    pytest.param(_TURN_ABOUT_TUBE, 1.5e-8, id="1.5e-8 rad about the tube's centre"),
    pytest.param(_TURN_ABOUT_TUBE, 1e-7, id="1e-7 rad about the tube's centre"),
    pytest.param(_TURN_ABOUT_TUBE, 2.5e-7, id="2.5e-7 rad about the tube's centre"),
    pytest.param(_TURN_ABOUT_OUTER, 1e-7, id="1e-7 rad about the outer equator"),
])
def test_a_torus_and_its_copy_moved_by_a_few_tolerances(move, amount):
    # The torus (2, 0.5) and its copy moved by d = 1e-8 to 5e-7 (about 1.4
    # to 70 linear tolerances, 7.1e-9 mm at this size): the surfaces part
    # by up to d over most of the tube, so they are two surfaces, not one,
    # and the fuse exceeds the torus by about 8 R r d moved in the plane and
    # 4 pi R r d moved up, far past the volumes' bound of 1e-9 of the torus.
    # The fuse and the common part give the exact volumes and mesh closed.
    # Moved up, the cut is the crescent under the copy, one solid; moved in
    # the plane, it is the outer half of the tube behind the move and the
    # inner half ahead of it, which meet only at the four points where both
    # thin out: two solids.
    copy, common = _torus_copy_moved_by_a_few_tolerances(move, amount)
    expected = {booleans.fuse: 2.0 * TORUS_VOLUME - common, booleans.intersect: common}
    if move == _UP:
        expected[booleans.cut] = TORUS_VOLUME - common
    else:
        with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
            booleans.cut(solids.torus(TORUS_MAJOR, TORUS_MINOR), solids.torus(TORUS_MAJOR, TORUS_MINOR, copy))
    for function, volume in expected.items():
        result = function(solids.torus(TORUS_MAJOR, TORUS_MINOR), solids.torus(TORUS_MAJOR, TORUS_MINOR, copy))
        exact = pytest.approx(volume, rel=0, abs=1e-9 * TORUS_VOLUME)
        assert solid_properties(result).amount == exact, function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=0, abs=1e-2 * TORUS_VOLUME), function.__name__


@pytest.mark.parametrize("move, amount", [
    pytest.param(_ALONG_X, 3e-9, id="3e-9 along x"),
    pytest.param(_UP, 3e-9, id="3e-9 up"),
    pytest.param(_TURN_ABOUT_TUBE, 1e-9, id="1e-9 rad about the tube's centre"),
])
def test_a_torus_and_its_copy_moved_within_the_tolerance_are_one_solid(move, amount):
    # Every point of the copy lies within the linear tolerance (7.1e-9 mm
    # here) of the torus: the fuse and the common part are the torus, the
    # cut is empty.
    copy, _ = _torus_copy_moved_by_a_few_tolerances(move, amount)
    for function in (booleans.fuse, booleans.intersect):
        result = function(solids.torus(TORUS_MAJOR, TORUS_MINOR), solids.torus(TORUS_MAJOR, TORUS_MINOR, copy))
        assert solid_properties(result).amount == pytest.approx(TORUS_VOLUME, rel=1e-12), function.__name__
    with pytest.raises(ValueError, match="^regularized Boolean result is empty$"):
        booleans.cut(solids.torus(TORUS_MAJOR, TORUS_MINOR), solids.torus(TORUS_MAJOR, TORUS_MINOR, copy))


@pytest.mark.parametrize("major, minor, x_dir, y_dir, shift", [
    # Seed 6, case 1901 of the campaign: moved by 1.2e-4 of the tube's
    # radius, 0.63 of it out of the plane, the pair turned at random. Traced,
    # the section's shallow crossings held the three volumes only to 1.2e-9
    # of the torus's.
    pytest.param(0.19161727611548324, 0.11245069461656296,
                 (-0.4968802124922629, -0.208968859230308, -0.8422838418880109),
                 (-0.751782548865165, 0.5884930007772653, 0.2974877934604469),
                 (-1.3355438925389382e-05, -1.9377655061003763e-06, 3.380639862417543e-06),
                 id="1.2e-4 of r, turned"),
    # Moved by 1.8e-4 and 2.4e-4 of r, turned about (1, 2, 3) by about 0.7 rad.
    pytest.param(2.0, 0.5, (0.7816, 0.5501, -0.294), (-0.4829, 0.832, 0.273), (4e-5, -5e-5, 6e-5),
                 id="1.8e-4 of r, turned"),
    pytest.param(1.2, 0.6, (0.7816, 0.5501, -0.294), (-0.4829, 0.832, 0.273), (-1e-4, 2e-5, -1e-4),
                 id="2.4e-4 of r, turned"),
])
def test_a_turned_torus_and_its_copy_moved_by_about_1e_4_of_its_tube(major, minor, x_dir, y_dir, shift):
    # A torus placed by the frame (x_dir, y_dir) at the origin and its copy
    # moved by `shift` (in the world, out of the torus's plane by a fair
    # share of it): each Boolean gives the volume of the slice integral
    # (taken in the torus's own frame) within 1e-9 of the torus's, a closed
    # mesh and a STEP text that reads back with that volume.
    def unit(v):
        n = math.sqrt(sum(c * c for c in v))
        return tuple(c / n for c in v)

    def cross(a, b):
        return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])

    x = unit(x_dir)
    z = unit(cross(x, y_dir))
    y = cross(z, x)
    local = tuple(sum(a * b for a, b in zip(shift, axis)) for axis in (x, y, z))
    volume = 2.0 * math.pi**2 * major * minor**2
    common = moved_torus_common(major, minor, local)
    expected = {booleans.fuse: 2.0 * volume - common, booleans.cut: volume - common, booleans.intersect: common}
    torus = solids.torus(major, minor, Frame(Point(0, 0, 0), Vector(*x), Vector(*y)))
    moved = solids.torus(major, minor, Frame(Point(*shift), Vector(*x), Vector(*y)))
    for function, amount in expected.items():
        result = function(torus, moved)
        assert solid_properties(result).amount == pytest.approx(amount, rel=0, abs=1e-9 * volume), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(amount, rel=0, abs=1e-2 * volume), function.__name__
        [back] = step_from_string(step_to_string(result)).solids
        assert solid_properties(back).amount == pytest.approx(amount, rel=0, abs=1e-9 * volume), function.__name__

def _ball(radius, centre):
    return solids.sphere(radius, Frame(Point(*centre), Vector(1, 0, 0), Vector(0, 1, 0))), 4.0 / 3.0 * math.pi * radius**3


def _bar(radius, origin):
    # Length 4 along y, from `origin`.
    return solids.cylinder(radius, 4.0, Frame(Point(*origin), Vector(0, 0, 1), Vector(1, 0, 0))), math.pi * radius**2 * 4.0


@pytest.mark.parametrize("tool", [
    # A bar lying along y whose lower wall sinks into the tube's top.
    pytest.param(lambda: _bar(0.44, (-1.28, 1.4, 0.44)), id="bar over the tube"),
    # Balls across the tube off its centre circle, below its middle plane.
    pytest.param(lambda: _ball(0.68, (-1.45, 1.11, -0.3)), id="ball across the tube"),
    pytest.param(lambda: _ball(0.9, (1.71, -0.8, -0.58)), id="ball under the tube"),
])
def test_a_torus_with_a_cylinder_or_a_sphere_keeps_the_volume_identities(tool):
    # The torus's volume is 2 pi^2 R r^2; the common volume has no closed
    # form, so the three Booleans are held to vol(fuse) + vol(common) =
    # va + vb and vol(cut) + vol(common) = va, each with a closed mesh.
    va = 2.0 * math.pi**2 * 1.5 * 0.5**2
    volumes = {}
    for function in (booleans.intersect, booleans.fuse, booleans.cut):
        other, vb = tool()
        result = function(solids.torus(1.5, 0.5), other)
        volumes[function] = solid_properties(result).amount
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
    common = volumes[booleans.intersect]
    assert 0.0 < common < min(va, vb)
    assert volumes[booleans.fuse] + common == pytest.approx(va + vb, rel=1e-9)
    assert volumes[booleans.cut] + common == pytest.approx(va, rel=1e-9)


def tube_between_parallel_planes(major, minor, normal, low, high):
    """The volume of one of the two pieces that the slab low <= normal . p <=
    high cuts from the torus about the z axis (normal a unit vector not
    along z, the slab crossing the tube twice): per point (rho, z) of the
    tube's half-plane, the angle round the axis over which the circle of
    radius rho at height z lies in the slab is two arcs mirrored about the
    normal's direction, one in each piece, each of measure acos(lo) -
    acos(hi) for the bounds lo, hi of cos(angle) (clamped to [-1, 1])."""
    across = math.hypot(normal[0], normal[1])

    def bound(height, rho, z):
        return max(-1.0, min(1.0, (height - normal[2] * z) / (rho * across)))

    def over_rho(z):
        w = math.sqrt(max(0.0, minor * minor - z * z))

        def arc(s):
            rho = major + s
            return rho * (math.acos(bound(low, rho, z)) - math.acos(bound(high, rho, z)))

        # The arc's length kinks where a bound reaches -1 or 1.
        kinks = (abs(h - normal[2] * z) / across - major for h in (low, high))
        cuts = sorted({-w, w} | {k for k in kinks if -w < k < w})
        return sum(integral(arc, a, b, 1e-13) for a, b in zip(cuts, cuts[1:]))

    return integral(over_rho, -minor, minor, 1e-11)


@pytest.mark.parametrize("major, minor, radius, height, origin, axis, x", [
    # The end faces cross the tube in loops round it, off the torus's seam
    # by a few millionths of a degree; the wall clears the piece of tube
    # between them and the slab's other piece. The fitted sections close
    # only to their fit: the faces on both sides of them and the two
    # copies of the tube's seam between them must still share their points.
    pytest.param(6.1, 2.03, 5.13, 2.92, (0.62, 4.94, -0.43), (-0.949, 0.196, 0.247), (0.08, 0.91, -0.41),
                 id="end faces across the tube"),
])
def test_a_cylinder_whose_end_faces_cut_a_piece_of_the_tube(major, minor, radius, height, origin, axis, x):
    length = math.sqrt(sum(c * c for c in axis))
    axis = tuple(c / length for c in axis)
    along = sum(a * b for a, b in zip(x, axis))
    x = tuple(a - along * b for a, b in zip(x, axis))
    y = (axis[1] * x[2] - axis[2] * x[1], axis[2] * x[0] - axis[0] * x[2], axis[0] * x[1] - axis[1] * x[0])
    cylinder = solids.cylinder(radius, height, Frame(Point(*origin), Vector(*x), Vector(*y)))
    torus = solids.torus(major, minor)
    results, _, common = assert_boolean_answers(torus, cylinder, 2.0 * math.pi**2 * major * minor**2,
                                                math.pi * radius**2 * height, False, 1e-9)
    assert sorted(type(face.surface).__name__ for face in results["intersect"].faces()) == ["Plane", "Plane", "Torus"]
    low = sum(a * b for a, b in zip(axis, origin))
    assert common == pytest.approx(tube_between_parallel_planes(major, minor, axis, low, low + height), rel=1e-9)


# A torus (R 1, r 0.444) turned by phi about its axis and a slab
# low <= n.p <= high thinner than its tube, tilted 0.464 rad off the axis:
# each of the slab's planes cuts a cap off the tube, so the common part's
# torus face is the torus less two holes each over half a turn across both
# ways of the chart. No straight seam clears them, and for these turns the
# holes as laid out in the chart leave no corner from which the mesh's
# period reaches through both: the face's mesh must still close on its
# neighbours. The cut is the two pieces of the ring beyond the planes.
@pytest.mark.parametrize("phi, low, high", [
    (math.pi / 2, -0.19, 0.233),
    (math.pi / 2, -0.1, 0.32),
    (5 * math.pi / 4, -0.233, 0.19),
    (3 * math.pi / 8, -0.1, 0.32),
])
def test_a_tilted_slab_cutting_a_cap_off_each_side_of_the_tube(phi, low, high):
    tilt = 0.464
    n = (math.sin(tilt), 0.0, math.cos(tilt))
    x = (math.cos(tilt), 0.0, -math.sin(tilt))
    corner = tuple(low * n[k] - 4.0 * x[k] - 4.0 * (0.0, 1.0, 0.0)[k] for k in range(3))
    slab = solids.block(8.0, 8.0, high - low, Frame(Point(*corner), Vector(*x), Vector(0, 1, 0)))
    torus = solids.torus(1.0, 0.444, Frame(Point(0, 0, 0), Vector(math.cos(phi), math.sin(phi), 0),
                                           Vector(-math.sin(phi), math.cos(phi), 0)))
    # The slab crosses the tube all round: both of the formula's arcs.
    common = 2.0 * tube_between_parallel_planes(1.0, 0.444, n, low, high)
    slab_volume = 64.0 * (high - low)
    assert_exact_booleans(torus, slab, {"fuse": 2.0 * math.pi**2 * 0.444**2 + slab_volume - common,
                                        "intersect": common, "cut": _TWO_SOLIDS})


# A torus about z crossed by a slab thinner than its tube (a block or a
# short cylinder, written in the torus's frame: sizes, corner or base
# centre, x and y) whose side also crosses the ring: the side cuts the
# lens of its section out of the torus's face, and the slab's two sections
# round the tube, at one place of the ring, must still part what is left.
# The common part is two pieces, one where the slab crosses the tube at
# each place.
@pytest.mark.parametrize("major, minor, kind, sizes, corner, x, y", [
    pytest.param(2.3514255954344256, 0.7152875933331762, "block",
                 (9.58879191279439, 1.1343721388319354, 1.5716272252067343),
                 (-0.7714490866614323, 2.5586626468897276, -1.4676089051516088),
                 (0.5470749043162197, -0.7726456047939654, 0.3220680338996187),
                 (-0.6525920526899482, -0.1527094637508228, 0.7421613250815863), id="block across a thick tube"),
    pytest.param(0.908911185070157, 0.25423068537972504, "block",
                 (7.733518633787693, 5.363870508434998, 0.22480007087416537),
                 (1.880413540025014, -0.6585107219897112, 4.887867024704655),
                 (0.20135682594071547, -0.8364232625863756, -0.509756367739966),
                 (-0.4375974547084303, 0.3887805807318714, -0.810776250070568), id="thin plate"),
    pytest.param(1.0064352408686525, 0.4291008991329676, "block",
                 (4.640240395723961, 4.8548188347646395, 1.4647134267274178),
                 (3.457819304595134, -3.3822397254110426, -2.0421430522861725),
                 (-0.7756107021368156, 0.27298074044019605, -0.5691305246422457),
                 (-0.36482483937260757, 0.5419235226998292, 0.757114081312294), id="block by a small torus"),
    pytest.param(2.6426390489415783, 1.115724881011313, "cylinder", (6.513328646782265, 0.7249535891819145),
                 (1.3218494905554456, 2.606427031684436, -2.8019457477916307),
                 (0.08917549272143213, -0.18621091005383164, -0.9784545101714304),
                 (0.4506582419509866, 0.8836039814362855, -0.127087186417792), id="wide disc"),
    pytest.param(1.3537597359541673, 0.339605208232879, "cylinder", (4.60680153244731, 0.280630544259015),
                 (-0.42424965818423716, 1.9044400093943639, -3.0044932348165476),
                 (0.3500149486907384, -0.14673744118355814, -0.9251797982273074),
                 (0.39260499053795817, -0.873744253485398, 0.2871102591443467), id="disc by a thin tube"),
    pytest.param(1.8579112551562476, 0.5124170011482845, "cylinder", (3.3022250381283844, 0.17197595706014426),
                 (-0.46474832596716165, 1.452086134793552, 0.495958304244709),
                 (0.8171857778857439, 0.2820098746523967, -0.502670702368669),
                 (0.12887925753694415, -0.9394477317487262, -0.3175344017408175), id="thin disc"),
])
def test_a_slab_with_a_side_across_the_ring_cuts_the_torus_in_two_places(major, minor, kind, sizes, corner, x, y):
    torus = solids.torus(major, minor)
    tool = getattr(solids, kind)(*sizes, Frame(Point(*corner), Vector(*x), Vector(*y)))
    tool_volume = sizes[0] * sizes[1] * sizes[2] if kind == "block" else math.pi * sizes[0] ** 2 * sizes[1]
    torus_volume = 2.0 * math.pi**2 * major * minor**2
    results, _, common = assert_boolean_answers(torus, tool, torus_volume, tool_volume, True, 1e-9)
    assert 0.0 < common < min(torus_volume, tool_volume)
    for name, solid in results.items():
        read = step_from_string(step_to_string(solid), strict=True).solids
        assert len(read) == 1, name
        assert solid_properties(read[0]).amount == pytest.approx(solid_properties(solid).amount, rel=1e-9), name


# Cylinders that touch the torus (R 2, r 0.5) at one point of its tube,
# where the two walls share their tangent plane and marching finds no
# direction: the tube's centre circle comes within exactly the sum of the
# radii of the cylinder's axis there and stays farther everywhere else.
_SHOULDER = 0.9 * math.sqrt(0.5)


@pytest.mark.parametrize("frame, radius", [
    # Along x, 0.9 from the circle's point (0, -2, 0) along (0, -0.6, 0.8).
    pytest.param(Frame(Point(-3, -2.54, 0.72), Vector(0, 1, 0), Vector(0, 0, 1)), 0.4, id="bar across the tube"),
    # Upright, 0.5 + 0.6 beyond the outer equator.
    pytest.param(Frame(Point(3.1, 0, -3), Vector(1, 0, 0), Vector(0, 1, 0)), 0.6, id="post at the outer equator"),
    # Along y, parallel to the circle's tangent at (2, 0, 0), over the tube
    # at 45 degrees.
    pytest.param(Frame(Point(2 + _SHOULDER, -3, _SHOULDER), Vector(0, 0, 1), Vector(1, 0, 0)), 0.4,
                 id="bar over the shoulder"),
])
def test_a_cylinder_touching_the_tube_at_a_point_leaves_the_torus_whole(frame, radius):
    check_touching_only(solids.torus(TORUS_MAJOR, TORUS_MINOR), solids.cylinder(radius, 6.0, frame), TORUS_VOLUME)


def check_touching_only(solid, tool, volume):
    """The tool only touches the solid: no common part, a fuse of two
    solids, and a cut that is the solid, closed and read back from STEP."""
    with pytest.raises(ValueError, match="result is empty"):
        booleans.intersect(solid, tool)
    with pytest.raises(ValueError, match="2 disconnected solids"):
        booleans.fuse(solid, tool)
    cut = booleans.cut(solid, tool)
    assert solid_properties(cut).amount == pytest.approx(volume, rel=1e-12)
    mesh = tessellate(cut)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    read = step_from_string(step_to_string(cut), strict=True).solids
    assert len(read) == 1
    assert solid_properties(read[0]).amount == pytest.approx(volume, rel=1e-9)


def rounded_drum():
    """A cylinder of radius 1 and height 2 with both rims rounded by 0.2,
    and its volume: each rim loses the corner square less a quarter disc,
    turned about the axis at its centroid (Pappus)."""
    drum = solids.cylinder(1.0, 2.0)
    target = blend.BlendTarget()
    for edge in drum.edges():
        if type(edge.curve).__name__ == "Circle":
            target.add_edge(edge)
    r = 0.2
    area = r * r * (1 - math.pi / 4)
    # The centroid's depth from the wall: the square's less the quarter
    # disc's, whose centroid lies 4r/(3 pi) from its centre at depth r.
    depth = (r * r * r / 2 - math.pi * r * r / 4 * (r - 4 * r / (3 * math.pi))) / area
    return blend.filleted_solid(drum, target, r), 2 * math.pi - 2 * 2 * math.pi * (1 - depth) * area


def rounded_drum_radius(z, r=0.2):
    """The radius of rounded_drum's section at height z."""
    edge = max(r - z, z - (2.0 - r), 0.0)
    return 1.0 - r + math.sqrt(max(r * r - edge * edge, 0.0))


def bar_under_the_top(x, y, radius, length, top=2.0):
    """The volume of the bar about the line (x - t, y, top - radius), 0 <= t
    <= length, inside rounded_drum: over each height, the bar's chord across
    y and, along it, the length of the line inside the drum's section, split
    where the chord's ends or the bar's ends cross the section's circle."""
    def across(z):
        rho = rounded_drum_radius(z)
        half = math.sqrt(max(radius * radius - (z - top + radius) ** 2, 0.0))
        lo, hi = max(y - half, -rho), min(y + half, rho)
        if hi <= lo:
            return 0.0

        def inside(v):
            s = math.sqrt(max(rho * rho - v * v, 0.0))
            return max(min(x, s) - max(x - length, -s), 0.0)

        cuts = {lo, hi}
        for end in (x, x - length):
            if abs(end) < rho:
                cuts.update(v for v in (-math.sqrt(rho * rho - end * end), math.sqrt(rho * rho - end * end))
                            if lo < v < hi)
        cuts = sorted(cuts)
        return sum(double_exponential_integral(inside, a, b) for a, b in zip(cuts, cuts[1:]))

    bottom = top - 2.0 * radius
    upper = min(top, 2.0)
    heights = {bottom, min(max(1.8, bottom), upper), upper}

    # The heights where a side of the chord reaches the section's circle,
    # where `across` has a kink: by bisection between samples.
    def sides_out(z):
        rho = rounded_drum_radius(z)
        half = math.sqrt(max(radius * radius - (z - top + radius) ** 2, 0.0))
        return y + half > rho, y - half < -rho

    heights.update(state_changes(sides_out, bottom, upper, samples=2000, halvings=80))
    heights = sorted(heights)
    return sum(double_exponential_integral(across, a, b) for a, b in zip(heights, heights[1:]) if b > a)


def _assert_exact_closed_and_read_back(result, volume, scale, what):
    """`result` measures `volume` within 1e-9 of `scale`, meshes closed and
    reads back strictly from its STEP text as one solid of its volume."""
    amount = solid_properties(result).amount
    assert amount == pytest.approx(volume, rel=0, abs=1e-9 * scale), what
    mesh = tessellate(result)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    read = step_from_string(step_to_string(result), strict=True).solids
    assert len(read) == 1
    assert solid_properties(read[0]).amount == pytest.approx(amount, rel=0, abs=1e-9 * scale)


# Bars along x lying under the top face of the rounded drum, touching it
# along a line that runs out across the rim's round: the bar's wall touches
# the round's torus where that line meets it, and their section there is
# two curves crossing (one where the bar is narrower than the round and
# its section on the round is a loop that starts and ends at that point).
# The bar turned by `turn` about the drum's axis has the common part of the
# bar along -x from its start turned back.
@pytest.mark.parametrize("x, y, radius, turn", [
    pytest.param(-0.5, 0.0, 0.3, 0.0, id="across the rim through the axis"),
    pytest.param(-0.5, 0.2, 0.3, 0.0, id="across the rim off the axis"),
    pytest.param(0.0, 0.3, 0.5, 0.0, id="wide, from the axis across the rim"),
    pytest.param(1.5, 0.0, 0.3, 0.0, id="in from outside across the rim"),
    pytest.param(-0.5, 0.5, 0.1, 0.0, id="narrower than the round"),
    pytest.param(-0.5, 0.0, 0.21, math.pi, id="out across the rim from the middle, wider than the round"),
    pytest.param(0.2, 0.1, 0.3, 0.7 + math.pi, id="turned"),
    pytest.param(-0.3, -0.4, 0.25, 2.5 + math.pi, id="turned, through both rims' rounds"),
    # The line on the end face meets the round's top circle twice: the curve
    # traced from one touch along the line ends at the other.
    pytest.param(1.5, 0.667, 0.43, 0.0, id="in from outside through two touches"),
    pytest.param(1.5043362493481216, 0.6665710636227171, 0.4285853262795599, 3.255566056457229,
                 id="turned, in from outside through two touches"),
])
def test_a_bar_lying_under_the_end_face_across_a_rounded_rim(x, y, radius, turn):
    drum, drum_volume = rounded_drum()
    c, s = math.cos(turn), math.sin(turn)
    start = (c * x - s * y, s * x + c * y, 2.0 - radius)
    bar = solids.cylinder(radius, 2.0, Frame(Point(*start), Vector(0, 0, 1), Vector(-s, c, 0)))
    common = bar_under_the_top(x, y, radius, 2.0)
    bar_volume = math.pi * radius**2 * 2.0
    for function, volume in ((booleans.intersect, common), (booleans.cut, drum_volume - common),
                             (booleans.fuse, drum_volume + bar_volume - common)):
        _assert_exact_closed_and_read_back(function(drum, bar), volume, drum_volume, function.__name__)


# The same bars with their top line moved off the end face, down under it
# or up through it: the bar's wall and the round's torus then miss touching
# by the move, and their section passes there in two curves that do not
# cross (one curve turning under the touch when moved down, two from where
# the top circle crosses the wall when moved up). Moved up, the fuse has a
# cap of the move's height on the bar's end disc; a move of 1e-7 is about 40
# linear tolerances.
@pytest.mark.parametrize("x, y, radius, off, turn", [
    pytest.param(-0.5, 0.0, 0.3, -1e-6, 0.0, id="through the axis, 1e-6 down"),
    pytest.param(-0.5, 0.0, 0.3, -1e-7, 0.0, id="through the axis, 1e-7 down"),
    pytest.param(-0.5, 0.0, 0.3, -1e-8, 0.0, id="through the axis, 1e-8 down"),
    pytest.param(-0.5, 0.0, 0.3, 1e-6, 0.0, id="through the axis, 1e-6 up"),
    pytest.param(-0.5, 0.0, 0.3, 1e-7, 0.0, id="through the axis, 1e-7 up"),
    pytest.param(-0.5, 0.0, 0.3, 1e-8, 0.0, id="through the axis, 1e-8 up"),
    pytest.param(-0.5, 0.2, 0.3, -1e-7, 0.0, id="off the axis, 1e-7 down"),
    pytest.param(-0.5, 0.2, 0.3, 1e-6, 0.0, id="off the axis, 1e-6 up"),
    pytest.param(0.0, 0.3, 0.5, -1e-6, 0.0, id="wide, 1e-6 down"),
    pytest.param(0.0, 0.3, 0.5, 1e-6, 0.0, id="wide, 1e-6 up"),
    # Radius 0.5: the bar's lowest line, at height 1 + off, also passes the
    # drum wall's circle at half its height, where the search halves the wall.
    pytest.param(0.0, 0.3, 0.5, 1e-8, 0.0, id="wide, 1e-8 up"),
    pytest.param(0.0, 0.3, 0.5, 3e-8, 0.0, id="wide, 3e-8 up"),
    pytest.param(0.0, 0.3, 0.5, 1e-7, 0.0, id="wide, 1e-7 up"),
    # Just past the linear tolerance, the bar's end rim crosses the end face
    # twice 1.4e-4 apart (its top 1e-8 of its radius over it), where the two
    # lines the wall cuts there end.
    pytest.param(0.0, 0.3, 0.5, 4.6e-9, 0.0, id="wide, 4.6e-9 up"),
    pytest.param(0.0, 0.3, 0.5, 5e-9, 0.0, id="wide, 5e-9 up"),
    pytest.param(1.5, 0.0, 0.3, -1e-7, 0.0, id="in from outside, 1e-7 down"),
    pytest.param(1.5, 0.0, 0.3, 1e-7, 0.0, id="in from outside, 1e-7 up"),
    # Narrower than the round, the section on it a loop about the bar that
    # passes the near touch: moved down, one closed curve beside the other
    # loop (off the round, inside its top circle); moved up, one curve from
    # where the top circle crosses the wall round the bar to the other.
    pytest.param(-0.5, 0.5, 0.08, -1e-8, 0.0, id="narrower, a loop 1e-8 down"),
    pytest.param(-0.5, 0.5, 0.08, -1e-6, 0.0, id="narrower, a loop 1e-6 down"),
    pytest.param(-0.5, 0.0, 0.06, -3e-8, 0.0, id="narrower, through the axis, a loop 3e-8 down"),
    pytest.param(-0.5, 0.0, 0.06, 1e-7, 0.0, id="narrower, through the axis, 1e-7 up"),
    pytest.param(-0.5, 0.5, 0.08, 1e-6, 0.0, id="narrower, 1e-6 up"),
    pytest.param(-0.5, -0.3, 0.09, -1e-8, 2.0, id="turned, narrower, a loop 1e-8 down"),
    pytest.param(-0.5, -0.3, 0.09, 3e-8, 2.0, id="turned, narrower, 3e-8 up"),
    # Narrower, moved up by under 100 linear tolerances: the two lines the
    # wall cuts in the end face lie about 1e-4 apart, closer than the contact
    # tolerance, each with its own ends on the top circle and the bar's end
    # disc; radius 0.1, the loop's curve is fitted in two halves that meet at
    # its vertex 2e-5 inside the top circle, beside where it crosses it.
    pytest.param(-0.5, 0.0, 0.06, 1e-8, 0.0, id="narrower, through the axis, 1e-8 up"),
    pytest.param(-0.5, 0.0, 0.06, 3e-8, 0.0, id="narrower, through the axis, 3e-8 up"),
    pytest.param(-0.5, 0.5, 0.08, 1e-8, 0.0, id="narrower, 1e-8 up"),
    pytest.param(-0.5, 0.5, 0.08, 2e-8, 0.0, id="narrower, 2e-8 up"),
    pytest.param(-0.5, 0.5, 0.1, 1e-8, 0.0, id="narrower, fitted in halves, 1e-8 up"),
    pytest.param(-0.5, -0.3, 0.09, 1e-8, 2.0, id="turned, narrower, 1e-8 up"),
    pytest.param(-0.3, -0.4, 0.12, 2e-8, 2.5, id="turned, narrower, off the axis, 2e-8 up"),
    # Narrower, moved by under the linear tolerance (4.5e-9 here) either
    # way: the bar touches the end face along its line, and the section on
    # the round is the loop traced from the touch, which comes back past it
    # at a vertex some 1e-5 off it (turned there, not passing through it).
    # It is closed to the touch from where it still runs along the half it
    # comes back by: closed from the vertex, its fit swung round that corner
    # across the other curve from the touch, beside the touch.
    pytest.param(-0.5, 0.0, 0.06, 5e-10, 0.0, id="narrower, through the axis, 5e-10 up"),
    pytest.param(-0.5, 0.0, 0.06, 3e-9, 0.0, id="narrower, through the axis, 3e-9 up"),
    pytest.param(-0.5, 0.0, 0.06, -5e-10, 0.0, id="narrower, through the axis, 5e-10 down"),
    pytest.param(-0.5, 0.5, 0.08, 1e-9, 0.0, id="narrower, 1e-9 up"),
    pytest.param(-0.5, 0.5, 0.08, -1e-9, 0.0, id="narrower, 1e-9 down"),
    pytest.param(-0.5, 0.5, 0.1, 2e-9, 0.0, id="narrower, fitted in halves, 2e-9 up"),
    pytest.param(-0.5, 0.5, 0.1, -3e-9, 0.0, id="narrower, fitted in halves, 3e-9 down"),
    pytest.param(-0.5, -0.3, 0.09, 3e-9, 2.0, id="turned, narrower, 3e-9 up"),
    pytest.param(-0.5, -0.3, 0.09, -3e-9, 2.0, id="turned, narrower, 3e-9 down"),
    pytest.param(-0.5, 0.0, 0.06, -1e-9, 0.0, id="narrower, through the axis, 1e-9 down"),
    pytest.param(-0.5, 0.0, 0.06, -3e-9, 0.0, id="narrower, through the axis, 3e-9 down"),
    pytest.param(-0.5, 0.0, 0.06, -1e-9, 4.0, id="turned, narrower, through the axis, 1e-9 down"),
    pytest.param(-0.5, 0.5, 0.08, -3e-9, 0.0, id="narrower, 3e-9 down"),
    pytest.param(-0.5, 0.5, 0.08, -5e-10, 1.0, id="turned, narrower, 5e-10 down"),
    # Moved up by just over the linear tolerance: the strip of the end face
    # inside the bar lies under its wall by more than the tolerance only
    # near its middle (a third of the way from there to a side it lies
    # 0.89 off under it), and the wall's face over it, which runs on over
    # the round, lies off the drum. The strip must be judged inside the bar
    # by its middle, or the fuse keeps both.
    pytest.param(-0.5, 0.0, 0.06, 4.6e-9, 0.0, id="narrower, through the axis, 4.6e-9 up"),
    pytest.param(-0.5, 0.0, 0.06, 5e-9, 0.0, id="narrower, through the axis, 5e-9 up"),
    pytest.param(-0.5, 0.5, 0.08, 5e-9, 0.0, id="narrower, 5e-9 up"),
    pytest.param(-0.5, 0.5, 0.1, 4.8e-9, 0.0, id="narrower, fitted in halves, 4.8e-9 up"),
    pytest.param(-0.5, 0.0, 0.3, 5e-9, 0.0, id="through the axis, 5e-9 up"),
    pytest.param(-0.5, 0.3, 0.2, 5e-9, 1.5707963267948966, id="turned a quarter, 5e-9 up"),
    # The line on the end face meets the round's top circle twice: moved
    # down, each curve passes both near touches, and the marches from the
    # two touches' vertices along the line meet between them.
    pytest.param(1.5, 0.667, 0.43, -1e-8, 0.0, id="in from outside past two touches, 1e-8 down"),
    pytest.param(1.5, 0.667, 0.43, -1e-7, 0.0, id="in from outside past two touches, 1e-7 down"),
    pytest.param(1.5, 0.667, 0.43, -1e-6, 0.0, id="in from outside past two touches, 1e-6 down"),
    pytest.param(1.5043362493481216, 0.6665710636227171, 0.4285853262795599, -3e-7, 3.255566056457229,
                 id="turned, in from outside past two touches, 3e-7 down"),
    # Placed at random: wider than the round, out over the side.
    pytest.param(0.18681694312943475, 0.6289086673387365, 0.5664564927114252, 1.2547390881529294e-07,
                 2.5402546305674725, id="turned, wide, 1.25e-7 up"),
    pytest.param(0.35602141932096176, -0.5507171464238375, 0.4834052523791963, 7.663704992906836e-08,
                 0.9377361559803031, id="turned, wide, 7.7e-8 up"),
])
def test_a_bar_just_off_the_end_face_across_a_rounded_rim(x, y, radius, off, turn):
    drum, drum_volume = rounded_drum()
    top = 2.0 + off
    c, s = math.cos(turn), math.sin(turn)
    start = (c * x - s * y, s * x + c * y, top - radius)
    bar = solids.cylinder(radius, 2.0, Frame(Point(*start), Vector(0, 0, 1), Vector(-s, c, 0)))
    common = bar_under_the_top(x, y, radius, 2.0, top)
    bar_volume = math.pi * radius**2 * 2.0
    for function, volume in ((booleans.intersect, common), (booleans.cut, drum_volume - common),
                             (booleans.fuse, drum_volume + bar_volume - common)):
        _assert_exact_closed_and_read_back(function(drum, bar), volume, drum_volume, function.__name__)


# The bar of radius 0.43 in from outside whose line on the end face meets the
# round's top circle twice, moved up through the end face: it cuts a groove
# through the face all along its line, and beyond the line, between the two
# touches (|x| < 0.441), the round's top stays over the bar's wall, so the
# drum's material there (about 0.0034 mm^3) lies apart from the rest. The cut
# is two solids and is refused so; the fuse and the common part answer.
@pytest.mark.parametrize("off", [1e-8, 1e-7, 1e-6])
def test_a_bar_through_the_end_face_past_two_touches_cuts_off_a_sliver(off):
    drum, drum_volume = rounded_drum()
    x, y, radius, top = 1.5, 0.667, 0.43, 2.0 + off
    bar = solids.cylinder(radius, 2.0, Frame(Point(x, y, top - radius), Vector(0, 0, 1), Vector(0, 1, 0)))
    common = bar_under_the_top(x, y, radius, 2.0, top)
    with pytest.raises(ValueError, match="2 disconnected solids"):
        booleans.cut(drum, bar)
    _assert_exact_closed_and_read_back(booleans.intersect(drum, bar), common, drum_volume, "intersect")
    _assert_exact_closed_and_read_back(booleans.fuse(drum, bar), drum_volume + 2 * math.pi * radius**2 - common,
                                       drum_volume, "fuse")


# Upright cylinders from half the rounded drum's height up to its end face,
# moved up through it or down under it by `off`: inside the end face's flat
# disc (radius 0.8), touching that disc's rim from inside at one point (the
# boss's top rim then touches the round's top circle, where the plane of the
# face touches the round), and as wide as the disc, their wall through the
# circle where the face meets the round. Below the end face every such
# cylinder lies inside the drum.
@pytest.mark.parametrize("x, radius, turn", [
    pytest.param(0.0, 0.3, 0.0, id="inside the flat disc"),
    pytest.param(0.1, 0.7, 0.0, id="touching the disc's rim"),
    pytest.param(0.1, 0.7, 2.0, id="touching the disc's rim, turned"),
    pytest.param(0.0, 0.8, 0.0, id="as wide as the disc"),
])
@pytest.mark.parametrize("off", [0.0, 1e-9, -1e-9, 1e-7, 1e-5, -1e-5])
def test_an_upright_cylinder_up_to_the_end_face_beside_a_rounded_rim(x, radius, turn, off):
    drum, drum_volume = rounded_drum()
    centre = Point(x * math.cos(turn), x * math.sin(turn), 1.0)
    boss = solids.cylinder(radius, 1.0 + off, Frame(centre, Vector(1, 0, 0), Vector(0, 1, 0)))
    disc = math.pi * radius**2
    common = disc * min(1.0 + off, 1.0)
    for function, volume in ((booleans.intersect, common), (booleans.cut, drum_volume - common),
                             (booleans.fuse, drum_volume + disc * max(off, 0.0))):
        _assert_exact_closed_and_read_back(function(drum, boss), volume, drum_volume, function.__name__)


def block_on_rounded_drum_floor(corner, size, bottom, top):
    """The volume of the upright block over the rectangle from `corner`
    (x, y) of `size` (x, y), between heights `bottom` and `top`, inside
    rounded_drum: over each height, the section's disc within the rectangle,
    split where the disc's circle reaches a corner or a side of the
    rectangle (the round's radius runs from 0.8 at the floor to 1 at 0.2)."""
    lo = corner
    hi = (corner[0] + size[0], corner[1] + size[1])

    def area(z):
        return disc_in_rectangle((0.0, 0.0), rounded_drum_radius(z), lo, hi)

    def height_of(rho):
        return 0.2 - math.sqrt(max(0.04 - (rho - 0.8) ** 2, 0.0))

    reaches = [math.hypot(x, y) for x in (lo[0], hi[0]) for y in (lo[1], hi[1])]
    reaches += [abs(v) for v in (*lo, *hi)]
    cuts = {bottom, top} | {h for h in [0.2] + [height_of(rho) for rho in reaches if 0.8 < rho < 1.0]
                            if bottom < h < top}
    cuts = sorted(cuts)
    return sum(double_exponential_integral(area, a, b) for a, b in zip(cuts, cuts[1:]))


# Blocks standing on the rounded drum's floor across its rounded rim,
# raised by `off` (or sunk): their sides cut the round down to its bottom
# circle, where the floor's plane touches it. Raised within the tolerance,
# the block's bottom edges pass the round 1e-9 over that circle, crossing
# it twice about 4e-5 apart: one touch, as the floor's plane is.
@pytest.mark.parametrize("corner, size", [
    pytest.param((0.5, -0.25), (1.0, 0.5), id="across the rim"),
    pytest.param((0.5, 0.3), (1.0, 0.5), id="across the rim off the axis"),
    pytest.param((0.3, 0.7), (0.9, 0.6), id="over the rim's corner"),
])
@pytest.mark.parametrize("turn", [0.0, 2.3])
@pytest.mark.parametrize("off", [0.0, 1e-9, 5e-10, 2e-10, -1e-9, 1e-7, 1e-5])
def test_a_block_on_the_floor_across_a_rounded_rim(corner, size, turn, off):
    drum, drum_volume = rounded_drum()
    c, s = math.cos(turn), math.sin(turn)
    origin = Point(c * corner[0] - s * corner[1], s * corner[0] + c * corner[1], off)
    block = solids.block(size[0], size[1], 0.5, Frame(origin, Vector(c, s, 0), Vector(-s, c, 0)))
    common = block_on_rounded_drum_floor(corner, size, max(off, 0.0), 0.5 + off)
    for function, volume in ((booleans.intersect, common), (booleans.cut, drum_volume - common),
                             (booleans.fuse, drum_volume + size[0] * size[1] * 0.5 - common)):
        _assert_exact_closed_and_read_back(function(drum, block), volume, drum_volume, function.__name__)


def ball_in_rounded_drum(centre, radius):
    """The volume of the ball inside rounded_drum: over each height, the
    overlap of the ball's disc and the drum's, split at the rims' rounds and
    where the two circles start or stop crossing (found by bisection)."""
    cx, cy, cz = centre
    d = math.hypot(cx, cy)

    def ball_radius(z):
        return math.sqrt(max(radius * radius - (z - cz) ** 2, 0.0))

    def area(z):
        return lens_area(ball_radius(z), rounded_drum_radius(z), d)

    def form(z):
        rb, rd = ball_radius(z), rounded_drum_radius(z)
        return d >= rb + rd, d <= abs(rb - rd)

    lo, hi = max(0.0, cz - radius), min(2.0, cz + radius)
    cuts = {lo, hi} | {h for h in (0.2, 1.8) if lo < h < hi}
    cuts.update(state_changes(form, lo, hi, samples=4000, halvings=80))
    cuts = sorted(cuts)
    return sum(double_exponential_integral(area, a, b) for a, b in zip(cuts, cuts[1:]) if b > a)


# Balls across the rounded drum's wall near its bottom rim, over the round
# and through the bottom face: the ball of radius 0.548 centred 0.0018 inside
# the wall, whose section on the wall passes 0.0018 from its pole, and the
# same ball centred on the wall and 0.0018 outside it.
@pytest.mark.parametrize("centre, radius", [
    pytest.param((-0.829, -0.556, 0.19), 0.548, id="centred 0.0018 inside the wall"),
    pytest.param((-0.829 / math.hypot(0.829, 0.556), -0.556 / math.hypot(0.829, 0.556), 0.19), 0.548,
                 id="centred on the wall"),
    pytest.param((-0.829 * 1.0018 / math.hypot(0.829, 0.556), -0.556 * 1.0018 / math.hypot(0.829, 0.556), 0.19),
                 0.548, id="centred 0.0018 outside"),
])
def test_a_ball_across_the_wall_near_a_rounded_rim(centre, radius):
    drum, drum_volume = rounded_drum()
    common = ball_in_rounded_drum(centre, radius)
    ball_volume = 4 / 3 * math.pi * radius**3
    for function, volume in ((booleans.intersect, common), (booleans.cut, drum_volume - common),
                             (booleans.fuse, drum_volume + ball_volume - common)):
        ball = solids.sphere(radius, Frame(Point(*centre), Vector(1, 0, 0), Vector(0, 1, 0)))
        _assert_exact_closed_and_read_back(function(drum, ball), volume, drum_volume, function.__name__)


def rounded_hole():
    """The block [-2, 2]^2 x [0, 2] less the hole of radius 1 about z, both
    rims of the hole rounded by 0.2, and its volume: each rim gains the
    corner square less a quarter disc, turned about the axis at its
    centroid's radius (Pappus)."""
    block = solids.block(4, 4, 2, Frame(Point(-2, -2, 0), Vector(1, 0, 0), Vector(0, 1, 0)))
    part = booleans.cut(block, solids.cylinder(1.0, 4.0, Frame(Point(0, 0, -1), Vector(1, 0, 0), Vector(0, 1, 0))))
    target = blend.BlendTarget()
    for edge in part.edges():
        if type(edge.curve).__name__ == "Circle":
            target.add_edge(edge)
    r = 0.2
    area = r * r * (1 - math.pi / 4)
    depth = (r * r * r / 2 - math.pi * r * r / 4 * (r - 4 * r / (3 * math.pi))) / area
    return blend.filleted_solid(part, target, r), 32 - 2 * math.pi - 2 * 2 * math.pi * (1 + depth) * area


def hole_material_in_block(bottom, top):
    """The part's volume inside [-1, -0.5] x [-0.3, 0.3] x [bottom, top]:
    at each height the two slivers between the side x = -1 and the hole's
    circle, whose radius grows over the rounds to sqrt(1.09) at the block's
    corners."""
    def hole_radius(z):
        edge = max(0.2 - z, z - 1.8, 0.0)
        return 1.2 - math.sqrt(max(0.04 - edge * edge, 0.0))

    def slivers(z):
        rho = hole_radius(z)
        start = math.sqrt(rho * rho - 1) if rho > 1 else 0.0
        return 2 * double_exponential_integral(lambda y: 1 - math.sqrt(max(rho * rho - y * y, 0.0)), start, 0.3)

    reach = math.sqrt(0.04 - (1.2 - math.sqrt(1.09)) ** 2)
    heights = sorted({min(max(h, bottom), top) for h in (0.2 - reach, 0.2, 1.8, 1.8 + reach)})
    return sum(double_exponential_integral(slivers, a, b) for a, b in zip(heights, heights[1:]) if b > a)


# Blocks in a drilled hole with rounded rims whose side x = -1 touches the
# hole's wall along a line and runs on over the round, whose torus it
# touches at its inner equator where the round meets the wall. The block's
# corners lie in the material: the common part is two slivers that meet
# along the line (refused as disconnected).
@pytest.mark.parametrize("bottom, top", [
    pytest.param(0.5, 2.5, id="out over the top rim"),
    pytest.param(1.0, 1.9, id="up onto the top round"),
    pytest.param(-0.5, 2.5, id="through both rims"),
])
def test_a_block_touching_a_rounded_holes_wall_at_the_rounds_inner_equator(bottom, top):
    part, part_volume = rounded_hole()
    assert solid_properties(part).amount == pytest.approx(part_volume, rel=1e-12)
    common = hole_material_in_block(bottom, top)
    block = solids.block(0.5, 0.6, top - bottom, Frame(Point(-1, -0.3, bottom), Vector(1, 0, 0), Vector(0, 1, 0)))
    with pytest.raises(ValueError, match="2 disconnected solids"):
        booleans.intersect(part, block)
    for function, volume in ((booleans.cut, part_volume - common),
                             (booleans.fuse, part_volume + 0.3 * (top - bottom) - common)):
        _assert_exact_closed_and_read_back(function(part, block), volume, part_volume, function.__name__)


# Blocks whose side lies along a torus's axis and touches its outer equator
# at one point, on the torus (R 2, r 0.5) and along the wall of a cylinder
# with rounded rims, whose rounds it touches at the ends of the wall's line.
@pytest.mark.parametrize("solid, corner", [
    pytest.param(lambda: (solids.torus(TORUS_MAJOR, TORUS_MINOR), TORUS_VOLUME), (2.5, -0.5, -1), id="torus"),
    pytest.param(rounded_drum, (1.0, -0.5, -0.5), id="rounded drum"),
])
def test_a_block_touching_an_outer_equator_leaves_the_solid_whole(solid, corner):
    shape, volume = solid()
    assert solid_properties(shape).amount == pytest.approx(volume, rel=1e-12)
    block = solids.block(1, 1, 3, Frame(Point(*corner), Vector(1, 0, 0), Vector(0, 1, 0)))
    check_touching_only(shape, block, volume)


# A tilted frame for the common axis, so that no section lies on the
# coordinate planes.
COAXIAL_FRAME_X, COAXIAL_FRAME_Y, COAXIAL_FRAME_Z = (0.6, 0.8, 0.0), (-0.48, 0.36, 0.8), (0.64, -0.48, 0.6)


@pytest.mark.parametrize("major_b, minor_b, height", [
    # The issue's cases: major radius larger by 1e-3 and 1e-2 of it, and the
    # copy moved along the axis by 1e-3 and 1e-2 of the torus's width.
    pytest.param(TORUS_MAJOR * (1 + 1e-3), TORUS_MINOR, 0.0, id="major +1e-3"),
    pytest.param(TORUS_MAJOR * (1 + 1e-2), TORUS_MINOR, 0.0, id="major +1e-2"),
    pytest.param(TORUS_MAJOR * (1 - 1e-3), TORUS_MINOR, 0.0, id="major -1e-3"),
    pytest.param(TORUS_MAJOR, TORUS_MINOR, 5e-3, id="moved 1e-3 along the axis"),
    pytest.param(TORUS_MAJOR, TORUS_MINOR, 5e-2, id="moved 1e-2 along the axis"),
    # Slivers a few hundred linear tolerances wide.
    pytest.param(TORUS_MAJOR + 1e-6, TORUS_MINOR, 0.0, id="major +1e-6"),
    pytest.param(TORUS_MAJOR, TORUS_MINOR, 2e-6, id="moved 2e-6 along the axis"),
    # Ordinary overlaps: the tube circles meet well apart.
    pytest.param(2.4, TORUS_MINOR, 0.0, id="major 2.4"),
    pytest.param(2.2, 0.3, 0.35, id="thinner tube above the outer wall"),
    pytest.param(TORUS_MAJOR + 0.35, 0.3, 0.0, id="thinner tube through the outer wall"),
    pytest.param(TORUS_MAJOR + 0.1, 0.3, 0.05, id="thinner tube inside"),
])
def test_coaxial_tori_volumes_by_pappus(major_b, minor_b, height):
    # Coaxial tori meet in circles about their axis, one through each point
    # where their tube circles meet in a half plane through the axis.
    frame = Frame(Point(0.1, 0.2, 0.3), Vector(*COAXIAL_FRAME_X), Vector(*COAXIAL_FRAME_Y))
    z = COAXIAL_FRAME_Z
    moved = Frame(Point(0.1 + height * z[0], 0.2 + height * z[1], 0.3 + height * z[2]), Vector(*COAXIAL_FRAME_X),
                  Vector(*COAXIAL_FRAME_Y))
    va = TORUS_VOLUME
    vb = 2.0 * math.pi**2 * major_b * minor_b**2
    common = coaxial_tori_common(TORUS_MAJOR, TORUS_MINOR, major_b, minor_b, height)
    expected = {booleans.fuse: va + vb - common, booleans.cut: va - common, booleans.intersect: common}
    for function, volume in expected.items():
        result = function(solids.torus(TORUS_MAJOR, TORUS_MINOR, frame), solids.torus(major_b, minor_b, moved))
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9, abs=1e-9 * va), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)


@pytest.mark.parametrize("major_b, height", [(2.3, 0.0), (TORUS_MAJOR, 0.2), (TORUS_MAJOR * (1 + 1e-3), 0.0)])
def test_half_a_torus_and_a_coaxial_torus(major_b, height):
    # The half beyond x = 0 is a trimmed torus face: the circles of the
    # closed form are kept where they run on it, and by symmetry the common
    # part is half that of the whole tori.
    half = booleans.intersect(solids.torus(TORUS_MAJOR, TORUS_MINOR),
                              solids.block(3, 6, 2, Frame(Point(0, -3, -1), Vector(1, 0, 0), Vector(0, 1, 0))))
    va = TORUS_VOLUME / 2
    vb = 2.0 * math.pi**2 * major_b * TORUS_MINOR**2
    common = coaxial_tori_common(TORUS_MAJOR, TORUS_MINOR, major_b, TORUS_MINOR, height) / 2
    expected = {booleans.fuse: va + vb - common, booleans.cut: va - common, booleans.intersect: common}
    for function, volume in expected.items():
        tool = solids.torus(major_b, TORUS_MINOR, Frame(Point(0, 0, height), Vector(1, 0, 0), Vector(0, 1, 0)))
        result = function(half, tool)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9, abs=1e-9 * va), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)


def test_ball_and_tilted_cylinder_passing_near_a_pole():
    # Radius 0.5 about the line through (0.3, 0.1, -2) along (0, -0.6, 0.8):
    # the wall passes 0.1 from the pole (0, 0, -1), where the ball's patches
    # have no normal cone. The ball is symmetric about its centre, so the
    # common volume is that of a cylinder whose axis lies as far from the
    # centre, sqrt(|o|^2 - (o . z)^2) = sqrt(1.3444); the length 4 covers the
    # ball along the axis.
    ball = 4.0 / 3.0 * math.pi
    cylinder = math.pi * 0.25 * 4.0
    common = ball_in_off_centre_cylinder(math.sqrt(1.3444), 0.5)
    expected = {
        booleans.fuse: ball + cylinder - common,
        booleans.cut: ball - common,
        booleans.intersect: common,
    }
    for function, volume in expected.items():
        tool = solids.cylinder(0.5, 4.0, Frame(Point(0.3, 0.1, -2), Vector(1, 0, 0), Vector(0, 0.8, 0.6)))
        result = function(solids.sphere(1.0), tool)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-6), function.__name__


@pytest.mark.parametrize("gap", [3e-4, -3e-4, 2e-3, 1e-5])
@pytest.mark.parametrize("turn", [0.3, 1.1, 2.0])
def test_a_plane_passing_a_ball_pole_closely_cuts_an_exact_cap(gap, turn):
    # The unit ball's poles lie along the axis 0.5 rad off z, turned `turn`
    # about z; a block's bottom face in the plane z = cos(0.5 + gap) cuts it
    # along a circle passing `gap` (rad) from the upper pole: round it when
    # positive (u on the ball gains a turn along the circle), past it when
    # negative; the turn sets where along the circle that happens. The
    # common part is the cap above the plane.
    tilt = 0.5
    height = math.cos(tilt + gap)
    c, s = math.cos(turn), math.sin(turn)
    x = (math.cos(tilt) * c, math.cos(tilt) * s, -math.sin(tilt))
    ball = solids.sphere(1.0, Frame(Point(0, 0, 0), Vector(*x), Vector(-s, c, 0)))
    block = solids.block(4, 4, 2, Frame(Point(-2, -2, height), Vector(1, 0, 0), Vector(0, 1, 0)))
    cap_height = 1.0 - height
    cap = math.pi * cap_height ** 2 * (3.0 - cap_height) / 3.0
    ball_volume = 4.0 / 3.0 * math.pi
    expected = {booleans.fuse: ball_volume + 32.0 - cap, booleans.cut: ball_volume - cap, booleans.intersect: cap}
    for function, volume in expected.items():
        result = function(ball, block)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)


def test_cylinder_flush_with_both_faces_of_a_slab():
    # The cylinder's caps lie on the slab's top and bottom faces, so the
    # fuse gives the slab back: healing takes the two discs out of the faces
    # they were cut from, each disc's circle being the whole of a hole.
    slab_volume = 2.0 * 2.0 * 1.0
    disc_volume = math.pi * 0.25
    expected = {
        booleans.fuse: slab_volume,
        booleans.cut: slab_volume - disc_volume,
        booleans.intersect: disc_volume,
    }
    for function, volume in expected.items():
        slab = solids.block(2, 2, 1)
        tool = solids.cylinder(0.5, 1, Frame(Point(1, 1, 0), Vector(1, 0, 0), Vector(0, 1, 0)))
        result = function(slab, tool)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9), function.__name__
    fused = booleans.fuse(solids.block(2, 2, 1),
                          solids.cylinder(0.5, 1, Frame(Point(1, 1, 0), Vector(1, 0, 0), Vector(0, 1, 0))))
    assert (len(fused.faces()), len(fused.edges()), len(fused.vertices())) == (6, 12, 8)


@pytest.mark.parametrize("scale", [1e-3, 1.0, 1e4, 1e6])
def test_a_block_corner_in_a_sphere_at_every_scale(scale):
    # The eighth of the ball about the corner (2, 2, 2) * scale; its poles
    # are tilted off the block's planes. At 1e6 the planes' parameters round
    # by more than a fixed parameter budget, and the sections were lost.
    side, radius = 2.0 * scale, 1.0 * scale
    frame = Frame(Point(side, side, side), Vector(0.6, 0.8, 0.0), Vector(-0.48, 0.36, 0.8))
    ball = 4.0 / 3.0 * math.pi * radius**3
    expected = {booleans.fuse: side**3 + 7.0 / 8.0 * ball, booleans.cut: side**3 - ball / 8.0,
                booleans.intersect: ball / 8.0}
    for function, volume in expected.items():
        result = function(solids.block(side, side, side), solids.sphere(radius, frame))
        assert solid_properties(result).amount == pytest.approx(volume, rel=0, abs=1e-9 * side**3), function.__name__
    # The eighth: three quarter discs and an eighth of the sphere bound it,
    # its centroid lies 3/8 of the radius in from the corner on each axis.
    eighth = booleans.intersect(solids.block(side, side, side), solids.sphere(radius, frame))
    area = sum(face_properties(face).amount for face in eighth.faces())
    assert area == pytest.approx(1.25 * math.pi * radius**2, rel=1e-9)
    centroid = solid_properties(eighth).centroid
    for got in (centroid.x, centroid.y, centroid.z):
        assert got == pytest.approx(side - 3.0 / 8.0 * radius, rel=0, abs=1e-9 * side)


@pytest.mark.parametrize("scale, may_refuse", [(1e-3, False), (1.0, False), (1e2, False), (1e4, False), (1e6, True)])
def test_a_slab_through_a_torus_is_right_or_refused(scale, may_refuse):
    # The slab |z| <= 0.2 through the torus (2, 0.5): the common part is the
    # torus's tube strip revolved, by Pappus 2 pi R times the strip's area.
    major, minor, half, span = 2.0 * scale, 0.5 * scale, 0.2 * scale, 4.0 * scale
    strip = 2.0 * (half * math.sqrt(minor**2 - half**2) + minor**2 * math.asin(half / minor))
    common = 2.0 * math.pi * major * strip
    slab = (2.0 * span) ** 2 * 2.0 * half
    torus_volume = 2.0 * math.pi**2 * major * minor**2
    expected = {booleans.fuse: slab + torus_volume - common, booleans.intersect: common}
    for function, volume in expected.items():
        block = solids.block(2 * span, 2 * span, 2 * half, Frame(Point(-span, -span, -half), Vector(1, 0, 0),
                                                                  Vector(0, 1, 0)))
        try:
            result = function(block, solids.torus(major, minor))
        except ValueError as error:
            # Far from the sizes of ordinary parts a clean refusal is allowed,
            # never another volume.
            assert may_refuse, f"{function.__name__}: {error}"
            continue
        assert solid_properties(result).amount == pytest.approx(volume, rel=0, abs=1e-6 * slab), function.__name__


def _frustum_volume(r0, r1, h):
    """The volume of a cone's frustum of height h between radii r0 and r1."""
    return math.pi * h * (r0 * r0 + r0 * r1 + r1 * r1) / 3.0


@pytest.mark.parametrize("r0, r1", [(2.0, 1.0), (1.0, 2.0)], ids=["narrowing", "widening"])
def test_a_plane_across_a_cones_axis_halves_a_frustum(r0, r1):
    # A ring frustum (bore of 0.2) from z = 0 to 2, revolved from its
    # section; the block's bottom face at z = 1 cuts the cone in the circle
    # of the middle radius.
    section = faces.polygon([(0.2, 0, 0), (r0, 0, 0), (r1, 0, 2), (0.2, 0, 2)])
    frustum = revolve.face(section, Axis(Point(0, 0, 0), Vector(0, 0, 1)), 2 * math.pi)
    block = solids.block(6, 6, 2, Frame(Point(-3, -3, 1), Vector(1, 0, 0), Vector(0, 1, 0)))
    bore = math.pi * 0.04
    middle = (r0 + r1) / 2
    lower = _frustum_volume(r0, middle, 1) - bore
    upper = _frustum_volume(middle, r1, 1) - bore
    for op, volume in ((booleans.cut, lower), (booleans.intersect, upper), (booleans.fuse, 72.0 + lower)):
        assert solid_properties(op(frustum, block)).amount == pytest.approx(volume, rel=1e-9)


# Two ring tori of other radii placed across each other at random (seeded):
# the section is one loop that, on one torus or both, winds round the tube
# and back, or reaches round it and round the axis to within a gap narrower
# than a grid step, so no window of one period holds the hole it leaves; or
# two loops that each wind once round the tube and once round the axis, so
# a face is a band between rims that end a period on both ways (the second
# loop cut into the band the first opens half a lap along from it); or loops
# a step apart, both faces bridging the gap between them by the same chord.
@pytest.mark.parametrize("major, minor, centre, x, y", [
    pytest.param(1.072, 0.585, (-1.495, 0.819, -0.415), (0.7455822301104285, 0.17851826461127102, 0.6420579158796659),
                 (0.15778252959457245, -0.9833467914812384, 0.09018736628980172), id="seed 8"),
    pytest.param(1.111, 0.474, (0.736, 1.397, -0.314), (-0.785399517983429, 0.16999588641529828, 0.5951882019607535),
                 (0.0209809611724439, -0.9536849285772084, 0.3000747511420536), id="seed 13"),
    pytest.param(1.541, 0.556, (-0.174, 0.846, 0.437), (-0.19212813845214205, 0.9813314591484691, -0.00868019011608967),
                 (-0.9465429793822476, -0.1829672246417453, 0.2656678055186126), id="seed 53"),
    pytest.param(1.305, 0.426, (0.233, 0.355, 0.301), (0.13868718061372443, -0.977470748676479, -0.1591125432367297),
                 (0.8296777136054047, 0.20240507116197026, -0.5202567430744423), id="seed 92"),
    pytest.param(0.957, 0.526, (1.522, -0.46, -0.223), (-0.45571380554019014, 0.4735956770208556, 0.7536790179826128),
                 (-0.10571558789688087, -0.8695137251508118, 0.4824625335194184), id="seed 108"),
    pytest.param(0.837, 0.547, (0.888, -1.929, 0.05), (0.7120897265505262, 0.3844505148833424, -0.5874742742853764),
                 (0.4638770360461261, -0.8857295362877011, -0.01735753371403484), id="seed 113"),
    pytest.param(1.786, 0.44, (0.889, -1.965, 0.146), (0.39783605374317976, 0.9027445545287429, -0.163642120527557),
                 (0.9171965326951368, -0.3955915889422792, 0.047516472618894495), id="seed 116"),
    pytest.param(1.745, 0.564, (0.346, -0.742, -0.258), (0.7906783797343526, 0.23139024344901, -0.5668211843758725),
                 (0.11782320647277146, -0.9660314605282974, -0.2300019767002868), id="seed 170"),
    pytest.param(1.38, 0.498, (-1.428, 0.199, 0.46), (-0.06114584173682669, 0.49898192125261304, 0.8644525598905622),
                 (0.3235219651086288, -0.8094085803936513, 0.4900931422468439), id="seed 189"),
    pytest.param(1.198, 0.491, (0.152, -0.527, -0.078), (0.9758273544867604, 0.19353236520590758, -0.10151944568986576),
                 (0.19258722748205595, -0.9810934879989124, -0.019124006298454482), id="seed 695"),
    pytest.param(1.259, 0.205, (-1.714, 1.106, 0.263), (0.9393730501373875, 0.2884846679492225, 0.1853506650481951),
                 (-0.33698409797606715, 0.8766311242982054, 0.34345245613173425), id="seed 641"),
    pytest.param(0.803, 0.276, (-1.246, -1.237, -0.163), (-0.3977151097334608, 0.5134560006963244, -0.7603851832056152),
                 (0.3358686830779223, -0.6897502548927714, -0.6414334054310383), id="seed 737"),
    pytest.param(1.555, 0.457, (0.697, -0.122, -0.041), (0.47887426578392045, 0.8724542969928164, -0.0974830099488189),
                 (-0.8541213533596526, 0.4373699812826477, -0.28139689623002595), id="seed 677"),
])
def test_crossed_tori_of_other_radii_mesh_closed(major, minor, centre, x, y):
    from boolean_campaign import MESH_VOLUME, closed_mesh_volume
    first = solids.torus(1.5, 0.5)
    second = solids.torus(major, minor, Frame(Point(*centre), Vector(*x), Vector(*y)))
    volumes = [2.0 * math.pi**2 * 1.5 * 0.5**2, 2.0 * math.pi**2 * major * minor**2]
    # The chords of each operand's mesh miss at most its own volume less its
    # mesh's; a result's faces are parts of the operands' faces.
    sag = sum(v - closed_mesh_volume(tessellate(s)) for v, s in zip(volumes, (first, second)))
    assert sag > 0.0
    measured = {}
    for function in (booleans.intersect, booleans.fuse, booleans.cut):
        try:
            result = function(first, second)
        except ValueError as error:
            # A cut or common part in several pieces is refused as such.
            assert "disconnected" in str(error), function.__name__
            continue
        measured[function] = solid_properties(result).amount
        enclosed = closed_mesh_volume(tessellate(result))
        assert enclosed is not None, function.__name__
        assert enclosed == pytest.approx(measured[function], abs=sag), function.__name__
    assert booleans.fuse in measured
    common = measured.get(booleans.intersect)
    if common is not None:
        assert measured[booleans.fuse] + common == pytest.approx(sum(volumes), rel=1e-9)


# Rods through the tube of the torus (1.5, 0.5): the fuse keeps on the rod's
# wall a hole of one closed edge (where the rod leaves the tube) that the
# wall's seam runs across; the written wall's seam passes beside it.
@pytest.mark.parametrize("radius, origin, x, y", [
    pytest.param(0.61, (-0.71, -1.05, -1.05), (0, 0, 1), (1, 0, 0), id="along y"),
    pytest.param(0.57, (-0.82, 0.29, 0.57), (0, 1, 0), (0, 0, 1), id="along x"),
    # The torus cuts the rod's start disc: the section on the rod's wall
    # overhangs the rim vertex the wall's cut ends at.
    pytest.param(0.27, (-0.78, 1.64, 0.65), (0.6, 0.8, 0), (0, 0, 1), id="slanted, start disc in the tube"),
])
def test_a_rod_through_the_tube_fused_with_the_torus_reads_back_from_step(radius, origin, x, y):
    from boolean_campaign import MESH_VOLUME, closed_mesh_volume
    torus = solids.torus(1.5, 0.5)
    rod = solids.cylinder(radius, 4.0, Frame(Point(*origin), Vector(*x), Vector(*y)))
    fused = booleans.fuse(torus, rod)
    volume = solid_properties(fused).amount
    rod_volume = math.pi * radius**2 * 4.0
    assert volume - solid_properties(booleans.cut(torus, rod)).amount == pytest.approx(rod_volume, rel=1e-9)
    assert closed_mesh_volume(tessellate(fused)) is not None
    back = step_from_string(step_to_string(fused), strict=True)
    assert len(back.solids) == 1
    assert solid_properties(back.solids[0]).amount == pytest.approx(volume, rel=1e-9)


def cylinder_in_block(direction, distance, radius, length):
    """The volume inside the block [0, 2]^3 of the cylinder whose horizontal
    axis runs along `direction` (dx > 0 > dy, unit) at `distance` from the
    block's edge x = y = 0, on the block's side, with its middle nearest that
    edge: by slices square to the axis, each the band of its disc between the
    bounds that the four vertical faces set on the disc's horizontal
    coordinate (the axis's height lies inside the block)."""
    dx, dy = direction
    nx, ny = -dy, dx

    def bounds(t):
        # x = (distance + s) nx + t dx and y = (distance + s) ny + t dy.
        low = max(-distance - t * dx / nx, -distance - t * dy / ny)
        high = min((2.0 - t * dx) / nx - distance, (2.0 - t * dy) / ny - distance)
        return low, high

    def area(t):
        low, high = bounds(t)
        return 2.0 * max(0.0, _half_chord_integral(high, radius) - _half_chord_integral(low, radius))

    breaks = {-0.5 * length, 0.5 * length}
    for scale, shift in ((-dx / nx, -distance), (-dy / ny, -distance), (-dx / nx, 2.0 / nx - distance),
                         (-dy / ny, 2.0 / ny - distance)):
        for edge in (-radius, radius):
            t = (edge - shift) / scale
            if -0.5 * length < t < 0.5 * length:
                breaks.add(t)
    # The slices through the corners of the block's square, where a bound
    # changes face or the band closes: the halving would miss a kink whose
    # sliver lies beyond the last nodes of an interval, all of them reading 0.
    for x in (0.0, 2.0):
        for y in (0.0, 2.0):
            t = (x - distance * nx) * dx + (y - distance * ny) * dy
            if -0.5 * length < t < 0.5 * length:
                breaks.add(t)
    t = sorted(breaks)
    return sum(_adaptive_integral(area, t[k], t[k + 1]) for k in range(len(t) - 1))


# The cylinder square to the block's edge x = y = 0 whose wall passes
# `offset` off it (into the block when negative) at the height 1.56.
EDGE_TOOL_RADIUS, EDGE_TOOL_LENGTH, EDGE_TOOL_HEIGHT = 0.33, 4.0, 1.56


def _cylinder_at_the_block_edge(direction, offset):
    """The start of the cylinder along `direction` (in the xy plane) whose
    axis passes its radius and `offset` from the block's edge, that unit
    direction, the cylinder's volume and each Boolean's exact volume with
    block(2, 2, 2)."""
    radius, length = EDGE_TOOL_RADIUS, EDGE_TOOL_LENGTH
    norm = math.hypot(*direction)
    dx, dy = direction[0] / norm, direction[1] / norm
    distance = radius + offset
    start = Point(-dy * distance - 0.5 * length * dx, dx * distance - 0.5 * length * dy, EDGE_TOOL_HEIGHT)
    common = cylinder_in_block((dx, dy), distance, radius, length)
    tool_volume = math.pi * radius**2 * length
    expected = {booleans.fuse: BLOCK_VOLUME + tool_volume - common, booleans.cut: BLOCK_VOLUME - common,
                booleans.intersect: common}
    return start, (dx, dy), tool_volume, expected


def _assert_edge_cylinder_answers(direction, offset):
    """Checks each Boolean of block(2, 2, 2) and the cylinder at its edge
    against the exact volume, its mesh closed and its STEP text read back;
    returns the volumes by operation and the cylinder's volume."""
    start, (dx, dy), tool_volume, expected = _cylinder_at_the_block_edge(direction, offset)
    amounts = {}
    for function, volume in expected.items():
        tool = solids.cylinder(EDGE_TOOL_RADIUS, EDGE_TOOL_LENGTH, Frame(start, Vector(0, 0, 1), Vector(dy, -dx, 0)))
        result = function(solids.block(2, 2, 2), tool)
        amounts[function] = solid_properties(result).amount
        assert amounts[function] == pytest.approx(volume, rel=1e-9, abs=1e-10), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        # The chords of the sections cut off about 2e-3 of the smallest part.
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=1e-2), function.__name__
        read = step_from_string(step_to_string(result), strict=True).solids
        assert len(read) == 1
        assert solid_properties(read[0]).amount == pytest.approx(volume, rel=1e-9, abs=1e-10), function.__name__
    return amounts, tool_volume


@pytest.mark.parametrize("direction", [(1.0, -1.0), (0.8, -0.6), (1.0, -0.6), (1.0, -0.3)],
                         ids=["equal", "0.8,-0.6", "1,-0.6", "1,-0.3"])
@pytest.mark.parametrize("offset", [0.0, 5e-9, 7e-9, 1e-8, 3e-8, -6e-9, -1e-8, -3e-8, 1e-7, -1e-7, 1e-3, -1e-3])
def test_a_cylinder_whose_wall_touches_a_block_edge_at_one_point(direction, offset):
    # The cylinder's axis is square to the block's edge x = y = 0 and passes
    # its radius (and the offset) from it, across the corner: on the faces
    # x = 0 and y = 0 its sections are ellipses tangent to that edge at
    # (0, 0, 1.56), both ends of each meeting there on the wall. A few 1e-9
    # off the edge the wall between the sections is a band whose neck, where
    # they pass each other, is a few 1e-9 wide (twice the offset along the
    # axis at the square angle).
    _assert_edge_cylinder_answers(direction, offset)


# The common part starts at the slice square to the axis through the
# block's corner (0, 2), 0.08 from the cylinder's end, where the faces x = 0
# and y = 2 close the slice's band: it opens linearly from there. At these
# slopes a slice integral that does not break there reads only slices
# short of the corner near it and misses 2e-8 to 5e-8 of the volume.
@pytest.mark.parametrize("direction, offset", [((0.2953, -1.0), -1e-6), ((0.2955, -1.0), -1e-6),
                                               ((0.2958, -1.0), 1e-3), ((0.296, -1.0), 1e-3)])
def test_a_cylinder_across_the_block_edge_keeps_the_sliver_at_the_far_corner(direction, offset):
    amounts, tool_volume = _assert_edge_cylinder_answers(direction, offset)
    assert amounts[booleans.fuse] + amounts[booleans.intersect] == pytest.approx(BLOCK_VOLUME + tool_volume, rel=1e-9)
    assert amounts[booleans.cut] + amounts[booleans.intersect] == pytest.approx(BLOCK_VOLUME, rel=1e-9)


# Within the Boolean's length tolerance of the block's edge (1e-9 of the
# operands' size, about 5.2e-9 here) the volume lies within the tolerance
# times the result's area of the placement's own, and the fuse and the common
# part add up to the operands. Off the edge the two sections pass each other
# that close and the answer is the touching one, both sections ending at the
# touch on the edge. Into the block the edge dips into the wall and crosses
# it twice, 5e-5 to 1.2e-4 apart; a side leaving the edge at the slope c to the
# wall's normal has its section pass the edge by the dip over c, so a slanted
# side's section passes it farther off than the tolerance while the edge
# lies within it, and the sections and the edge then all cross at the edge's
# two crossings; where every section stays within the tolerance the answer
# is the touching one.
@pytest.mark.parametrize("direction, offset", [
    ((1.0, -1.0), 1e-9), ((1.0, -1.0), 3e-9), ((0.8, -0.6), 2e-9), ((1.0, -0.3), 1e-9), ((1.0, -0.3), 3e-9),
    ((1.0, -1.0), -1e-9), ((1.0, -1.0), -2e-9), ((1.0, -1.0), -3e-9), ((1.0, -1.0), -5e-9), ((0.8, -0.6), -2e-9),
    ((0.8, -0.6), -3e-9), ((1.0, -0.3), -1e-9), ((1.0, -0.3), -3e-9), ((1.0, -0.3), -1.6e-9), ((1.0, -1.0), -4.2e-9),
    ((1.0, -0.307), -4.7e-9), ((1.0, -0.886), -3.8e-9), ((1.0, -0.472), -5.1e-9)])
def test_a_cylinder_within_the_tolerance_of_a_block_edge_answers(direction, offset):
    radius, length = EDGE_TOOL_RADIUS, EDGE_TOOL_LENGTH
    start, (dx, dy), tool_volume, expected = _cylinder_at_the_block_edge(direction, offset)
    # The operands' size is at least the diagonal of the box of the block and
    # the cylinder's end discs.
    ends = [(start.x + t * dx + s * radius * dy, start.y + t * dy - s * radius * dx)
            for t in (0.0, length) for s in (-1.0, 1.0)]
    xs = [0.0, 2.0] + [x for x, _ in ends]
    ys = [0.0, 2.0] + [y for _, y in ends]
    tolerance = 1e-9 * math.hypot(max(xs) - min(xs), max(ys) - min(ys), 2.0)
    amounts = {}
    for function, volume in expected.items():
        tool = solids.cylinder(radius, length, Frame(start, Vector(0, 0, 1), Vector(dy, -dx, 0)))
        result = function(solids.block(2, 2, 2), tool)
        amounts[function] = solid_properties(result).amount
        area = sum(face_properties(face).amount for face in result.faces())
        assert abs(amounts[function] - volume) <= tolerance * area, function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=1e-2), function.__name__
        read = step_from_string(step_to_string(result), strict=True).solids
        assert len(read) == 1
        # Read back, the sections' pcurves are taken from their curves again.
        assert abs(solid_properties(read[0]).amount - volume) <= tolerance * area, function.__name__
    total = amounts[booleans.fuse] + amounts[booleans.intersect]
    assert total == pytest.approx(BLOCK_VOLUME + tool_volume, rel=1e-9)


def _dot(u, v):
    return sum(a * b for a, b in zip(u, v))


def _cross(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def _unit(v):
    norm = math.sqrt(_dot(v, v))
    return tuple(x / norm for x in v)


def _disc_in_triangle(p, q, radius):
    """The signed area of the disc of `radius` about the origin inside the
    triangle (origin, p, q): triangles on the stretches of pq inside the
    circle, sectors on those outside it."""
    d = (q[0] - p[0], q[1] - p[1])
    a, b = _dot(d, d), _dot(p, d)
    c = _dot(p, p) - radius * radius
    cuts = [0.0, 1.0]
    if a > 0.0 and b * b - a * c > 0.0:
        root = math.sqrt(b * b - a * c)
        cuts[1:1] = sorted(s for s in ((-b - root) / a, (-b + root) / a) if 0.0 < s < 1.0)
    total = 0.0
    for s0, s1 in zip(cuts, cuts[1:]):
        u = (p[0] + s0 * d[0], p[1] + s0 * d[1])
        v = (p[0] + s1 * d[0], p[1] + s1 * d[1])
        cross = u[0] * v[1] - u[1] * v[0]
        mid = (0.5 * (u[0] + v[0]), 0.5 * (u[1] + v[1]))
        if _dot(mid, mid) <= radius * radius:
            total += 0.5 * cross
        else:
            total += 0.5 * radius * radius * math.atan2(cross, _dot(u, v))
    return total


_BLOCK_EDGES = ([((x, y, 0.0), (x, y, 2.0)) for x in (0.0, 2.0) for y in (0.0, 2.0)]
                + [((x, 0.0, z), (x, 2.0, z)) for x in (0.0, 2.0) for z in (0.0, 2.0)]
                + [((0.0, y, z), (2.0, y, z)) for y in (0.0, 2.0) for z in (0.0, 2.0)])


def tilted_cylinder_in_block(origin, axis, across, radius, length):
    """The volume inside [0, 2]^3 of the cylinder from `origin` along the unit
    `axis` (`across` is a unit vector square to it): by slices square to the
    axis, each the area of its disc inside the block's section (a convex
    polygon whose corners are the block's edges' crossings with the slice),
    split wherever the area has a kink: at the block's corners, where an
    edge crosses the wall and where a face's ellipse on the wall reaches
    farthest along the axis (a side of the section touches the circle)."""
    other = _cross(axis, across)

    def area(t):
        centre = [o + t * a for o, a in zip(origin, axis)]
        corners = []
        for p, q in _BLOCK_EDGES:
            hp = _dot([x - c for x, c in zip(p, centre)], axis)
            hq = _dot([x - c for x, c in zip(q, centre)], axis)
            if hp != hq and min(hp, hq) <= 0.0 <= max(hp, hq):
                s = hp / (hp - hq)
                point = [x + s * (y - x) - c for x, y, c in zip(p, q, centre)]
                corners.append((_dot(point, across), _dot(point, other)))
        if len(corners) < 3:
            return 0.0
        mx = sum(c[0] for c in corners) / len(corners)
        my = sum(c[1] for c in corners) / len(corners)
        corners.sort(key=lambda c: math.atan2(c[1] - my, c[0] - mx))
        return sum(_disc_in_triangle(corners[k - 1], corners[k], radius) for k in range(len(corners)))

    breaks = {0.0, length}
    for corner in ((x, y, z) for x in (0.0, 2.0) for y in (0.0, 2.0) for z in (0.0, 2.0)):
        breaks.add(_dot([c - o for c, o in zip(corner, origin)], axis))
    for p, q in _BLOCK_EDGES:
        step = [b - a for a, b in zip(p, q)]
        start = [a - o for a, o in zip(p, origin)]
        along, at = _dot(step, axis), _dot(start, axis)
        w = [s - along * a for s, a in zip(step, axis)]
        v = [s - at * a for s, a in zip(start, axis)]
        a, b, c = _dot(w, w), _dot(v, w), _dot(v, v) - radius * radius
        if a > 0.0 and b * b - a * c > 0.0:
            root = math.sqrt(b * b - a * c)
            breaks.update(at + s * along for s in ((-b - root) / a, (-b + root) / a) if 0.0 <= s <= 1.0)
    for k in range(3):
        if axis[k] != 0.0:
            reach = radius * math.hypot(across[k], other[k])
            breaks.update((level - origin[k] + sign * reach) / axis[k] for level in (0.0, 2.0) for sign in (-1.0, 1.0))
    t = sorted(b for b in breaks if 0.0 <= b <= length)
    return sum(_adaptive_integral(area, t[k], t[k + 1]) for k in range(len(t) - 1))


CORNER_TOOL_LENGTH = 4.0


def _cylinder_past_the_block_corner(direction, towards, offset):
    """The cylinder of radius 1 along `direction` whose axis passes 1 - offset
    from the block's corner (2, 2, 2) (the corner inside it when the offset is
    positive), on the side of `towards` square to the axis, with its middle
    nearest the corner; its volume inside the block; and whether the corner
    lies outside it as a tip of the block cut off by the wall alone (the
    wall's normal at the corner points into the block along every axis)."""
    axis = _unit(direction)
    across = _unit([w - _dot(towards, axis) * a for w, a in zip(towards, axis)])
    foot = [2.0 + (1.0 - offset) * a for a in across]
    origin = [f - 0.5 * CORNER_TOOL_LENGTH * a for f, a in zip(foot, axis)]
    tool = solids.cylinder(1.0, CORNER_TOOL_LENGTH, Frame(Point(*origin), Vector(*across), Vector(*_cross(axis, across))))
    common = tilted_cylinder_in_block(origin, axis, across, 1.0, CORNER_TOOL_LENGTH)
    tip = offset < 0.0 and all(a < 0.0 for a in across)
    return tool, common, tip


# Axes off every coordinate axis, and the side of the corner the axis passes
# on: towards the block's inside, where the three faces at the corner cut a
# small triangle out of the wall (or, for (1, 0.7, 0.4), the wall runs along
# one edge at the corner and crosses the other two near it), or away from it.
CORNER_TOOL_PLACEMENTS = [
    pytest.param((1.0, -0.7, 0.4), (-1.0, -1.0, -1.0), id="(1,-0.7,0.4) through the block"),
    pytest.param((0.3, -0.5, 0.8), (-1.0, -1.0, -1.0), id="(0.3,-0.5,0.8) through the block"),
    pytest.param((1.0, 1.0, -1.3), (-1.0, -1.0, -1.0), id="(1,1,-1.3) through the block"),
    pytest.param((1.0, 0.7, 0.4), (-1.0, -1.0, -1.0), id="(1,0.7,0.4) through the block"),
    pytest.param((1.0, 0.7, 0.4), (1.0, 1.0, 1.0), id="(1,0.7,0.4) outside the corner"),
]


@pytest.mark.parametrize("direction, towards", CORNER_TOOL_PLACEMENTS)
@pytest.mark.parametrize("offset", [1e-4, 3e-5, 1e-5, 3e-6, 1.2e-6, 1e-6, 7e-7, 3e-7, 1e-7, 3e-8, -3e-8, -1e-7, -3e-7,
                                    -7e-7, -1e-6, -1.2e-6, -3e-6, -1e-5, -3e-5, -1e-4])
def test_a_tilted_cylinder_whose_wall_passes_near_a_block_corner(direction, towards, offset):
    # The wall passes the corner 3e-8 to 1e-4 off, inside or outside: the
    # faces at the corner meet the wall in sections as short, whose ends lie
    # as close together. Under 100 linear tolerances off (about 7.8e-7 here)
    # the triangles they cut from the wall and the faces at the corner are
    # too thin for a probe; each turns off the other operand's face across
    # a section.
    tool_volume = math.pi * CORNER_TOOL_LENGTH
    _, common, tip = _cylinder_past_the_block_corner(direction, towards, offset)
    expected = {booleans.intersect: common, booleans.fuse: BLOCK_VOLUME + tool_volume - common,
                booleans.cut: BLOCK_VOLUME - common}
    for function, volume in expected.items():
        tool, _, _ = _cylinder_past_the_block_corner(direction, towards, offset)
        if function is booleans.cut and tip:
            with pytest.raises(ValueError, match="2 disconnected solids"):
                function(solids.block(2, 2, 2), tool)
            continue
        result = function(solids.block(2, 2, 2), tool)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9), function.__name__
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=1e-2), function.__name__
        read = step_from_string(step_to_string(result), strict=True).solids
        assert len(read) == 1
        assert solid_properties(read[0]).amount == pytest.approx(volume, rel=1e-9), function.__name__


def _segment_area(r, h):
    """The area of the disc of radius r cut off by a chord at depth h, as
    r^2 (t - sin t) / 2 for the chord's angle t; t - sin t summed as its
    series, since the closed form's difference of near-equal terms loses
    a percent of a chord 1e-8 deep."""
    t = 4 * math.asin(math.sqrt(h / (2 * r)))
    term, total, k = t**3 / 6, 0.0, 0
    while term:
        total += term
        term *= -t * t / ((2 * k + 4) * (2 * k + 5))
        k += 1
    return r * r * total / 2


_FACE_DIAGONAL = (math.sqrt(0.5), math.sqrt(0.5), 0.0)


def _cylinder_on_the_top(direction, sink):
    """A cylinder of radius 0.5 and length 1 along `direction`, centred over
    the top face of block(2, 2, 2) and sunk `sink` into it."""
    dx, dy, _ = direction
    origin = Point(1 - 0.5 * dx, 1 - 0.5 * dy, 2.5 - sink)
    return solids.cylinder(0.5, 1, Frame(origin, Vector(-dy, dx, 0), Vector(0, 0, 1)))


# The common part is the circular segment of depth `sink` times the length,
# all of it over the face; lying on the face, the two only touch. The
# shallowest sliver's volume comes out within 1e-8 of itself.
@pytest.mark.parametrize("direction", [(1.0, 0.0, 0.0), _FACE_DIAGONAL], ids=["along_x", "diagonal"])
@pytest.mark.parametrize("sink", [0.0, 1e-8, 1e-7, 1e-6, 1e-5], ids=["touching", "1e-8", "1e-7", "1e-6", "1e-5"])
def test_a_cylinder_lying_on_a_blocks_top_sunk_by_a_hair(direction, sink):
    length = 1.0
    common = _segment_area(0.5, sink) * length
    rod = math.pi * 0.5**2
    answers = {
        "fuse": 8 + rod - common if sink else "regularized Boolean result has 2 disconnected solids",
        "cut": 8 - common,
        "intersect": common if sink else "regularized Boolean result is empty",
    }
    assert_exact_booleans(solids.block(2, 2, 2), _cylinder_on_the_top(direction, sink), answers, rel=2e-8)


def holed_ball_beyond(a):
    """The part beyond the plane x = `a` (0 <= a <= sqrt(91)) of a ball of radius
    10 about the origin with a hole of radius 3 drilled along x from x = 5 out:
    the ball's cap less the hole's part beyond the plane, the integral over
    the hole's disc of the chord from max(a, 5) to the sphere."""
    cap = math.pi * (10 - a) ** 2 * (20 + a) / 3
    hole = 2 * math.pi * ((1000 - 91 ** 1.5) / 3 - 4.5 * max(a, 5.0))
    return cap - hole


# A ball with a radial hole: the ball's face is bounded by the hole's exit
# alone, so its box is the ball's, not the hole's. A block beside the hole
# that cuts the ball must find the face and take its share of it; the
# plane x = 7 crosses the hole.
@pytest.mark.parametrize("start, beyond", [(-30.0, False), (0.0, True), (4.0, True), (7.0, True)],
                         ids=["x<0", "x>0", "x>4", "x>7"])
def test_a_ball_with_a_radial_hole_and_a_block_beside_the_hole(start, beyond):
    holed = booleans.cut(solids.sphere(10.0), solids.cylinder(3.0, 10.0, Frame(Point(5, 0, 0), Vector(0, 1, 0),
                                                                                  Vector(0, 0, 1))))
    block = solids.block(30.0, 30.0, 30.0, Frame(Point(start, -15, -15), Vector(1, 0, 0), Vector(0, 1, 0)))
    volume = holed_ball_beyond(0.0) + 2000 * math.pi / 3
    common = holed_ball_beyond(start) if beyond else 2000 * math.pi / 3
    assert_exact_booleans(holed, block, {"fuse": volume + 27000 - common, "cut": volume - common, "intersect": common})


def _holed_ball():
    return booleans.cut(solids.sphere(10.0), solids.cylinder(3.0, 10.0, Frame(Point(5, 0, 0), Vector(0, 1, 0),
                                                                               Vector(0, 0, 1))))


def _ball_drilled_aslant():
    """A ball of radius 10 drilled through its centre along (1, 0, 1) by a
    hole of radius 3: its exits lie in 4.62 < |z| < 8.87, one above z = 0
    and one below."""
    s = 1 / math.sqrt(2)
    return booleans.cut(solids.sphere(10.0), solids.cylinder(3.0, 30.0, Frame(Point(-15 * s, 0, -15 * s),
                                                                              Vector(s, 0, -s), Vector(0, 1, 0))))


def _ball_drilled_aslant_beyond(c):
    """The part z > c of `_ball_drilled_aslant` for a plane that misses both
    exits, |c| <= (sqrt(91) - 3) / sqrt(2): the ball's cap less the hole's
    part. Over the hole's disc, at p across the axis (along (1, 0, -1) /
    sqrt(2)) and q along y, the line along the axis lies in the ball for
    |t| <= L = sqrt(100 - p^2 - q^2) and beyond the plane for t > sqrt(2) c
    + p, which stays inside (-L, L): the integral of L - sqrt(2) c - p over
    the disc, 2 pi (1000 - 91^1.5) / 3 - 9 sqrt(2) pi c."""
    cap = math.pi * (10 - c) ** 2 * (20 + c) / 3
    return cap - 2 * math.pi * (1000 - 91**1.5) / 3 + 9 * math.sqrt(2) * math.pi * c


def _ball_cap(c):
    """The part z > c of the ball of radius 10 about the origin."""
    return math.pi * (10 - c) ** 2 * (20 + c) / 3


def _holed_torus(through):
    """A torus of radii 10 and 3 about z drilled at x = 10, y = 0 with a hole
    of radius 1 along z: through the tube, or blind from above down to the
    tube's middle plane z = 0."""
    start, length = (-10.0, 20.0) if through else (0.0, 10.0)
    return booleans.cut(solids.torus(10.0, 3.0), solids.cylinder(1.0, length, Frame(Point(10, 0, start),
                                                                                      Vector(1, 0, 0),
                                                                                      Vector(0, 1, 0))))


def _tube_top(x, y):
    """The height of the top of the torus of radii 10 and 3 about z over (x, y)."""
    off = math.hypot(x, y) - 10
    return math.sqrt(max(0.0, 9 - off * off))


def _holed_torus_volume(through):
    """The torus, 2 pi^2 R r^2, less the hole: over the hole's disc, the height
    of the tube's top above z = 0, twice for the hole through."""
    def strip(x):
        half = math.sqrt(max(0.0, 1 - (x - 10) ** 2))
        return integral(lambda y: _tube_top(x, y), -half, half, 1e-13)

    return 180 * math.pi**2 - (2 if through else 1) * integral(strip, 9, 11, 1e-12)


def _torus_beyond_y(c):
    """The part y > c (0 <= c < 7) of the torus of radii 10 and 3 about z: over
    the tube's section, its height 2 sqrt(9 - (rho - 10)^2) times the arc of
    the circle of radius rho beyond the plane."""
    def slice_volume(rho):
        return 2 * math.sqrt(max(0.0, 9 - (rho - 10) ** 2)) * rho * (math.pi - 2 * math.asin(c / rho))

    return integral(slice_volume, 7, 13, 1e-12)


_TWO_SOLIDS = "regularized Boolean result has 2 disconnected solids"


# A ball with a radial hole, a ball drilled through aslant and a torus
# with a hole through the tube or a blind one: each has a face bounded by
# the holes' exits alone. A plane that misses the holes cuts that face
# along curves once around it, a circle of latitude of the ball into two
# caps, the tube's two sections of the torus into two bands, and each hole
# goes with the piece that holds it (the radial hole with the ball's cap
# below z = 5, above z = -5). The radial hole lies in |z| <= 3 on the ball,
# in |y| <= 1 and x > 0 on the torus. The slab 4 < z < 6 cuts the ball's
# face along two latitudes, the one beside the hole first, so that the cap
# with the hole is cut no further; the cut leaves two solids. The slab
# -6 < z < 5 holds the radial hole between its latitudes: the second cuts
# the cap with the hole into a band that keeps it and a cap. The planes
# z = 0 and z = 2 pass between the aslant ball's exits and part them
# between the caps; the slab -3 < z < 1 leaves each exit on a cap beyond
# it, the slab -3 < z < 9.5 the upper exit on the band. (Planes that
# cross the hole are in the table after this one.)
@pytest.mark.parametrize("solid, origin, size, common, refusals", [
    ("ball", (-20, -20, 5), (40, 40, 20), 625 * math.pi / 3, {}),
    ("ball", (-20, -20, -25), (40, 40, 20), 625 * math.pi / 3, {}),
    ("ball", (-20, -20, 4), (40, 40, 2), 448 * math.pi / 3, {"cut": _TWO_SOLIDS}),
    ("ball", (-20, -20, -6), (40, 40, 11), _ball_cap(-6) - _ball_cap(5) - (_ball_cap(0) - holed_ball_beyond(0.0)),
     {"cut": _TWO_SOLIDS}),
    ("aslant", (-20, -20, 0), (40, 40, 20), _ball_drilled_aslant_beyond(0.0), {}),
    ("aslant", (-20, -20, 2), (40, 40, 20), _ball_drilled_aslant_beyond(2.0), {}),
    ("aslant", (-20, -20, -3), (40, 40, 4), _ball_drilled_aslant_beyond(-3.0) - _ball_drilled_aslant_beyond(1.0),
     {"cut": _TWO_SOLIDS}),
    ("aslant", (-20, -20, -3), (40, 40, 12.5), _ball_drilled_aslant_beyond(-3.0) - _ball_cap(9.5),
     {"cut": _TWO_SOLIDS}),
    ("blind", (-20, -20, -20), (20, 40, 40), 90 * math.pi**2, {}),
    ("blind", (-20, 2, -20), (40, 20, 40), _torus_beyond_y(2.0), {}),
    ("through", (-20, -20, -20), (20, 40, 40), 90 * math.pi**2, {}),
    ("through", (-20, 2, -20), (40, 20, 40), _torus_beyond_y(2.0), {}),
], ids=["ball_z>5", "ball_z<-5", "ball_4<z<6", "ball_-6<z<5_round_the_hole",
        "aslant_ball_z>0_between_the_exits", "aslant_ball_z>2", "aslant_ball_-3<z<1", "aslant_ball_-3<z<9.5",
        "blind_torus_x<0", "blind_torus_y>2", "through_torus_x<0", "through_torus_y>2"])
def test_a_face_bounded_by_holes_alone_cut_by_a_plane(solid, origin, size, common, refusals):
    if solid == "ball":
        holed, volume = _holed_ball(), holed_ball_beyond(0.0) + 2000 * math.pi / 3
    elif solid == "aslant":
        holed, volume = _ball_drilled_aslant(), 4 * math.pi * 91**1.5 / 3
    else:
        holed, volume = _holed_torus(solid == "through"), _holed_torus_volume(solid == "through")
    block = solids.block(*size, Frame(Point(*origin), Vector(1, 0, 0), Vector(0, 1, 0)))
    answers = {}
    if common is not None:
        box = size[0] * size[1] * size[2]
        answers = {"fuse": volume + box - common, "cut": volume - common, "intersect": common}
    assert_exact_booleans(holed, block, answers | refusals)


def _hole_beyond_level(c, through):
    """The part beyond the level c (-3 <= c <= 3) across the axis of the
    hole of radius 3 drilled along x in the ball of radius 10 about the
    origin, from x = 5 out (or through): over the hole's disc, at height
    h = 3 sin t across the axis, the strip of half width w = 3 cos t, each
    of whose lines holds the chord from x = 5 (or from the sphere's other
    side) to the sphere. Along the strip sqrt(100 - h^2 - s^2) integrates in
    closed form to w sqrt(91) + (100 - h^2) atan(w / sqrt(91)), since
    100 - h^2 - w^2 = 91 on the disc's rim; what is left in t is smooth, and
    the quadrature halves until its halves agree within 1e-12, far below the
    1e-9 the volumes are held to."""
    def strip(t):
        h, w = 3 * math.sin(t), 3 * math.cos(t)
        sphere = w * math.sqrt(91) + (100 - h * h) * math.atan(w / math.sqrt(91))
        length = 2 * sphere if through else sphere - 10 * w
        return length * 3 * math.cos(t)

    return integral(strip, math.asin(max(-1.0, min(1.0, c / 3))), math.pi / 2, 1e-12)


# A ball of radius 10 with a hole of radius 3 along x, blind from x = 5 out
# or through, and a block beyond the plane z = c or y = c (or short of it)
# that crosses the hole: the ball's face is bounded by the exits alone, and
# the plane's circle runs on it from an exit back to that exit, or from one
# exit to the other on both sides of the hole. Cut along those arcs, the
# face falls into the two caps beyond and short of the plane (each bounded
# by the arcs and the exits' pieces on its side), or, on the ball drilled
# through, for the plane y = c along the hole, into the piece beyond it and
# the piece round the poles. The ball and the hole are symmetric about x, so the
# planes z = c and y = c take the same share: the ball's cap
# pi (10 - c)^2 (20 + c) / 3 less the hole's part beyond the plane.
@pytest.mark.parametrize("through, normal, c, beyond", [
    (False, "z", 1.0, True),
    (False, "z", 0.0, True),
    (False, "z", -2.0, True),
    (False, "z", 2.9, True),
    (False, "z", 1.0, False),
    (True, "z", 1.0, True),
    (True, "z", 0.0, True),
    (True, "z", -2.5, False),
    (True, "y", 2.0, True),
    (True, "y", -1.0, True),
], ids=["blind_z>1", "blind_z>0_through_the_axis", "blind_z>-2", "blind_z>2.9_by_the_rim", "blind_z<1",
        "through_z>1", "through_z>0_through_the_axis", "through_z<-2.5", "through_y>2", "through_y>-1"])
def test_a_plane_across_the_hole_of_a_drilled_ball(through, normal, c, beyond):
    start, length = (-10.0, 20.0) if through else (5.0, 10.0)
    holed = booleans.cut(solids.sphere(10.0), solids.cylinder(3.0, length, Frame(Point(start, 0, 0), Vector(0, 1, 0),
                                                                                   Vector(0, 0, 1))))
    volume = 4000 * math.pi / 3 - _hole_beyond_level(-3.0, through)
    level = c if beyond else c - 20
    origin, size = ((-20, -20, level), (40, 40, 20)) if normal == "z" else ((-20, level, -20), (40, 20, 40))
    block = solids.block(*size, Frame(Point(*origin), Vector(1, 0, 0), Vector(0, 1, 0)))
    past = math.pi * (10 - c) ** 2 * (20 + c) / 3 - _hole_beyond_level(c, through)
    common = past if beyond else volume - past
    assert_exact_booleans(holed, block, {"fuse": volume + 32000 - common, "cut": volume - common, "intersect": common})


def _hole_beyond_slant(c):
    """The part of the hole of `_hole_beyond_level` beyond the plane
    x + z = c (8 <= c, so that the plane meets the hole beyond x = 5, where
    the blind and the through hole are alike): over the hole's disc the
    chord from x = c - z to the sphere, where that is positive. At height z
    it is positive for |y| < sqrt(100 - z^2 - (c - z)^2), so over the strip
    (of half width w = sqrt(9 - z^2)) up to the smaller m of the two the
    sphere's half chords integrate in closed form to
    m sqrt(100 - z^2 - m^2) + (100 - z^2) atan(m / sqrt(100 - z^2 - m^2)),
    less 2 m (c - z). What is left in z is smooth between the heights where
    the two half widths meet (z = c - sqrt(91)) or the chord vanishes (where
    the plane leaves the sphere), with square-root ends that the quadrature
    halves down to 1e-12."""
    def strip(z):
        squared = 100 - z * z
        m = min(math.sqrt(max(0.0, 9 - z * z)), math.sqrt(max(0.0, squared - (c - z) ** 2)))
        root = math.sqrt(squared - m * m)
        return m * root + squared * math.atan2(m, root) - 2 * m * (c - z)

    ends = {z for z in (c - math.sqrt(91), (c - math.sqrt(max(0.0, 200 - c * c))) / 2) if -3 < z < 3}
    heights = sorted({-3.0, 3.0} | ends)
    return sum(integral(strip, low, high, 1e-12) for low, high in zip(heights, heights[1:]))


# The ball of the table above and a block beyond the plane x + z = c (or
# short of it), at the distance p = c / sqrt(2) from the centre, that
# crosses the hole near its exit at x = sqrt(91) only: on the ball drilled
# through, the other exit lies wholly short of the plane, and goes with the
# cap there. For c = 8 and 9.5 the plane's circle goes round the poles, and
# the face falls into two caps; for c = 11.5 it does not, and the piece
# beyond the plane is bounded by one loop. The ball's cap beyond the plane
# is pi (10 - p)^2 (20 + p) / 3.
@pytest.mark.parametrize("through, c, beyond", [
    (False, 8.0, True),
    (False, 9.5, False),
    (True, 8.0, True),
    (True, 8.0, False),
    (True, 9.5, True),
    (True, 11.5, True),
], ids=["blind_x+z>8", "blind_x+z<9.5", "through_x+z>8", "through_x+z<8", "through_x+z>9.5", "through_x+z>11.5"])
def test_a_slanted_plane_across_one_exit_of_a_drilled_ball(through, c, beyond):
    start, length = (-10.0, 20.0) if through else (5.0, 10.0)
    holed = booleans.cut(solids.sphere(10.0), solids.cylinder(3.0, length, Frame(Point(start, 0, 0), Vector(0, 1, 0),
                                                                                   Vector(0, 0, 1))))
    volume = 4000 * math.pi / 3 - _hole_beyond_level(-3.0, through)
    p, half = c / math.sqrt(2), math.sqrt(0.5)
    normal, along = (half, 0.0, half), (half, 0.0, -half)
    level = p if beyond else p - 20
    origin = [level * normal[k] - 20 * along[k] - 20 * (k == 1) for k in range(3)]
    block = solids.block(40, 40, 20, Frame(Point(*origin), Vector(*along), Vector(0, 1, 0)))
    past = math.pi * (10 - p) ** 2 * (20 + p) / 3 - _hole_beyond_slant(c)
    common = past if beyond else volume - past
    assert_exact_booleans(holed, block, {"fuse": volume + 32000 - common, "cut": volume - common, "intersect": common})


def _in_frame(v, frame):
    """`v`, given along the orthonormal axes `frame` (x, y, z), in world terms."""
    return tuple(sum(frame[k][i] * v[k] for k in range(3)) for i in range(3))


_SQUARE = ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))
_TILTED_X, _TILTED_Y = _unit((2, 1, 2)), _unit((-1, 2, 0))
_TILTED = (_TILTED_X, _TILTED_Y, _cross(_TILTED_X, _TILTED_Y))


def _holed_ball_in(frame):
    """`_holed_ball` with its axes along `frame`."""
    x, y, z = frame
    ball = solids.sphere(10.0, Frame(Point(0, 0, 0), Vector(*x), Vector(*y)))
    drill = solids.cylinder(3.0, 10.0, Frame(Point(*_in_frame((5, 0, 0), frame)), Vector(*y), Vector(*z)))
    return booleans.cut(ball, drill)


def _half_space_in(frame, normal, offset):
    """The cube of side 40 on the side normal.p >= offset of its plane, centred
    on the plane's point nearest the origin; `normal` (a unit vector in the
    xz plane) and the cube given along the axes `frame`."""
    across = (0.0, 1.0, 0.0)
    up = (-normal[2], 0.0, normal[0])
    corner = tuple(offset * n - 20 * a - 20 * u for n, a, u in zip(normal, across, up))
    return solids.block(40, 40, 40, Frame(Point(*_in_frame(corner, frame)), Vector(*_in_frame(across, frame)),
                                          Vector(*_in_frame(up, frame))))


def _blind_ball_beyond(tilt, chord):
    """The part of `_holed_ball` on the side n.p >= c of the plane of normal
    n = (cos t, 0, sin t) through (5, 0, chord), which crosses the hole's
    bottom along z = chord and its wall short of the sphere (x <= sqrt(91)
    across the hole): the ball's cap of height 10 - c less, per height z
    across the hole, the stretch of the hole's section from the bottom or
    the plane, whichever is further out, to the sphere. The integrand is
    smooth between the square-root ends at z = -3, 3 and the kink at the
    chord, where the quadrature is split."""
    cos_t, sin_t = math.cos(tilt), math.sin(tilt)
    c = 5 * cos_t + chord * sin_t
    cap = math.pi * (10 - c) ** 2 * (20 + c) / 3

    def section(z):
        half = math.sqrt(max(0.0, 9 - z * z))
        start = max(5.0, (c - z * sin_t) / cos_t)
        return 2 * _half_chord_integral(half, math.sqrt(100 - z * z)) - 2 * half * start

    return cap - integral(section, -3, chord, 1e-12) - integral(section, chord, 3, 1e-12)


def _blind_torus_beyond(tilt, chord):
    """The part of `_holed_torus(False)` on the side n.p >= c of the plane of
    normal n = (sin t, 0, cos t) through (10 + chord, 0, 0), which crosses
    the hole's bottom along x = 10 + chord and its wall below the tube's
    top: per height z, the part of the section's annulus beyond the plane's
    line x = (c - z cos t) / sin t (the discs' segments beyond it), less
    over the hole's disc the stretch of each line along z from the bottom
    or the plane, whichever is higher, to the tube's top."""
    sin_t, cos_t = math.sin(tilt), math.cos(tilt)
    c = (10 + chord) * sin_t

    def segment(radius, x):
        if x >= radius:
            return 0.0
        return radius * radius * math.acos(max(-1.0, x / radius)) - x * math.sqrt(max(0.0, radius * radius - x * x))

    def slice_area(z):
        s = math.sqrt(max(0.0, 9 - z * z))
        x = (c - z * cos_t) / sin_t
        return segment(10 + s, x) - segment(10 - s, x)

    def strip(x):
        half = math.sqrt(max(0.0, 1 - (x - 10) ** 2))
        floor = max(0.0, (c - x * sin_t) / cos_t)
        return integral(lambda y: _tube_top(x, y) - floor, -half, half, 1e-13)

    hole = integral(strip, 9, 10 + chord, 1e-12) + integral(strip, 10 + chord, 11, 1e-12)
    return integral(slice_area, -3, 3, 1e-11) - hole


# A ball and a torus with a blind hole, and a half space whose plane crosses
# the hole's flat bottom along a chord and its wall inside the part, tilted
# off the hole's axis by t towards the chord. On the plane's face the part
# leaves a curve once round it and, inside that curve, the loop of the chord
# and the two arcs along the wall: the curve is cut first, as an island,
# and the loop must then be cut out of that island, not out of the face
# outside it. Chords through the bottom's centre, off it either way, and
# 0.01 from its rim; the ball also turned off the axes.
@pytest.mark.parametrize("part, tilt, chord, frame", [
    ("ball", 45, 0.0, _SQUARE),
    ("ball", 45, 1.0, _SQUARE),
    ("ball", 60, -1.0, _SQUARE),
    ("ball", 30, 2.5, _SQUARE),
    ("ball", 45, -2.99, _SQUARE),
    ("ball", 20, 2.99, _SQUARE),
    ("ball", 45, 1.0, _TILTED),
    ("ball", 20, 2.99, _TILTED),
    ("torus", 45, 0.0, _SQUARE),
    ("torus", 30, 0.5, _SQUARE),
    ("torus", 60, -0.5, _SQUARE),
], ids=["ball_45_centre", "ball_45_off", "ball_60_off_below", "ball_30_near_the_rim", "ball_45_by_the_rim",
        "ball_20_by_the_rim", "turned_ball_45_off", "turned_ball_20_by_the_rim", "torus_45_centre", "torus_30_off",
        "torus_60_off_inwards"])
def test_a_plane_across_the_bottom_of_a_blind_hole(part, tilt, chord, frame):
    t = math.radians(tilt)
    if part == "ball":
        holed, volume = _holed_ball_in(frame), holed_ball_beyond(0.0) + 2000 * math.pi / 3
        normal, offset = (math.cos(t), 0.0, math.sin(t)), 5 * math.cos(t) + chord * math.sin(t)
        common = _blind_ball_beyond(t, chord)
    else:
        holed, volume = _holed_torus(False), _holed_torus_volume(False)
        normal, offset = (math.sin(t), 0.0, math.cos(t)), (10 + chord) * math.sin(t)
        common = _blind_torus_beyond(t, chord)
    block = _half_space_in(frame, normal, offset)
    assert_exact_booleans(holed, block, {"fuse": volume + 64000 - common, "cut": volume - common,
                                         "intersect": common})


def _pole_hole_below_sphere(centre):
    """Over the disc of radius 3 about `centre` (x, y), the integral of the
    height of the sphere of radius 10 about the origin above z = 0: the
    volume of a hole of radius 3 drilled up along z from z = 0 out through
    the north pole."""
    cx, cy = centre

    def strip(x):
        half = math.sqrt(max(0.0, 9 - (x - cx) ** 2))
        return integral(lambda y: math.sqrt(100 - x * x - y * y), cy - half, cy + half, 1e-13)

    return integral(strip, cx - 3, cx + 3, 1e-12)


_CENTRED_POLE_HOLE = 2 * math.pi * (1000 - 91**1.5) / 3


def _cap_faced_solid(name):
    """A solid whose curved face is a cap of the ball of radius 10 about the
    origin (one loop once around the pole axis, and holes beside it), and its
    volume: the half z > 0; the part z < 5; the ball drilled (radius 3) up
    along z from z = 0 through the north pole, the hole centred on the
    axis or about (1, 1); and the first drilled besides from x = 5 out
    along x, a hole of the same shape as the part of the first beyond z = 5."""
    def frame(origin):
        return Frame(Point(*origin), Vector(1, 0, 0), Vector(0, 1, 0))

    ball, whole = solids.sphere(10.0), 4000 * math.pi / 3
    if name == "upper_half":
        return booleans.intersect(ball, solids.block(40, 40, 20, frame((-20, -20, 0)))), whole / 2
    if name == "below_z=5":
        return booleans.intersect(ball, solids.block(40, 40, 20, frame((-20, -20, -15)))), whole - _ball_cap(5)
    centre = (1.0, 1.0) if name == "pole_hole_aside" else (0.0, 0.0)
    drilled = booleans.cut(ball, solids.cylinder(3.0, 20.0, frame((*centre, 0))))
    hole = _CENTRED_POLE_HOLE if centre == (0.0, 0.0) else _pole_hole_below_sphere(centre)
    if name != "pole_and_radial_holes":
        return drilled, whole - hole
    radial = solids.cylinder(3.0, 10.0, Frame(Point(5, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)))
    return booleans.cut(drilled, radial), whole - hole - (hole - 45 * math.pi)


# A face of a ball bounded by one loop once around the pole axis, holes
# beside it or none, cut by planes across that axis that miss the holes:
# each plane cuts the cap into a band that keeps its loop and a cap, and
# each hole goes with the piece on its side (the radial hole, in |z| <= 3,
# with the cap below z = 5, with the band above z = -5). Volumes: the
# ball's caps less the holes' parts beyond the planes (the pole hole above
# z = c in 0 <= c <= 5 is the hole less 9 pi c).
@pytest.mark.parametrize("solid, bottom, top, common, refusals", [
    ("upper_half", 5, 25, _ball_cap(5), {}),
    ("upper_half", 2, 6, _ball_cap(2) - _ball_cap(6), {"cut": _TWO_SOLIDS}),
    ("below_z=5", -2, 18, _ball_cap(-2) - _ball_cap(5), {}),
    ("pole_hole", 5, 25, _ball_cap(5) - (_CENTRED_POLE_HOLE - 45 * math.pi), {}),
    ("pole_hole", -5, 15, _ball_cap(-5) - _CENTRED_POLE_HOLE, {}),
    ("pole_hole_aside", 5, 25, _ball_cap(5) - (_pole_hole_below_sphere((1.0, 1.0)) - 45 * math.pi), {}),
    ("pole_hole_aside", -6, 5, _ball_cap(-6) - _ball_cap(5) - 45 * math.pi, {"cut": _TWO_SOLIDS}),
    ("pole_and_radial_holes", 5, 25, _ball_cap(5) - (_CENTRED_POLE_HOLE - 45 * math.pi), {}),
    ("pole_and_radial_holes", -5, 15, _ball_cap(-5) - 2 * _CENTRED_POLE_HOLE + 45 * math.pi, {}),
    ("pole_and_radial_holes", -6, 5, _ball_cap(-6) - _ball_cap(5) - 45 * math.pi - (_CENTRED_POLE_HOLE - 45 * math.pi),
     {"cut": _TWO_SOLIDS}),
], ids=["half_z>5", "half_2<z<6", "below_5_z>-2", "pole_hole_z>5", "pole_hole_z>-5", "pole_hole_aside_z>5",
        "pole_hole_aside_-6<z<5", "pole_and_radial_z>5", "pole_and_radial_z>-5", "pole_and_radial_-6<z<5"])
def test_a_cap_of_a_ball_cut_by_planes_across_its_axis(solid, bottom, top, common, refusals):
    capped, volume = _cap_faced_solid(solid)
    block = solids.block(40, 40, top - bottom, Frame(Point(-20, -20, bottom), Vector(1, 0, 0), Vector(0, 1, 0)))
    box = 1600 * (top - bottom)
    answers = {"fuse": volume + box - common, "cut": volume - common, "intersect": common}
    assert_exact_booleans(capped, block, answers | refusals)


def _rod_in_torus(major, minor, centre, radius, beyond=None):
    """The part of the torus of radii `major` and `minor` about z inside the
    rod of radius `radius` along x through (y, z) = `centre`, all of it or
    beyond the plane `beyond` = (axis, c): x > c, y > c or z > c. Over the
    rod's section, the line along x at (y, z) lies in the tube for |x|
    between sqrt((major - w)^2 - y^2) and sqrt((major + w)^2 - y^2),
    w = sqrt(minor^2 - z^2) the tube's half width at height z, the first 0
    where |y| > major - w (the line's nearest point to the axis then lies in
    the tube). The lengths have kinks where |y| passes major - w and, cut at
    x = c, where either root passes c: the strips are integrated between
    them, and the strips' integrals between the heights where a kink comes
    into or leaves the strip."""
    axis, c = beyond if beyond is not None else ("x", -math.inf)
    y0, z0 = centre

    def length(y, z):
        w = math.sqrt(max(0.0, minor * minor - z * z))
        outer = math.sqrt(max(0.0, (major + w) ** 2 - y * y))
        inner = math.sqrt(max(0.0, (major - w) ** 2 - y * y))
        low = c if axis == "x" else -math.inf
        return sum(max(0.0, b - max(a, low)) for a, b in ((inner, outer), (-outer, -inner)))

    def cuts(z):
        """The strip's ends at height z and which of the kinks lie between."""
        half = math.sqrt(max(0.0, radius * radius - (z - z0) ** 2))
        lo, hi = max(y0 - half, c) if axis == "y" else y0 - half, y0 + half
        w = math.sqrt(max(0.0, minor * minor - z * z))
        inner = major - w
        kinks = [inner, -inner]
        for rim in (inner, major + w):
            if axis == "x" and 0.0 < c < rim:
                kinks += [math.sqrt(rim * rim - c * c), -math.sqrt(rim * rim - c * c)]
        return lo, hi, kinks, tuple(lo < k < hi for k in kinks)

    def strip(z):
        lo, hi, kinks, between = cuts(z)
        if not lo < hi:
            return 0.0
        ends = sorted({lo, hi} | {k for k, inside in zip(kinks, between) if inside})
        return sum(integral(lambda y: length(y, z), a, b, 1e-13) for a, b in zip(ends, ends[1:]))

    # Over the height z = z0 + radius sin(a), whose strips close smoothly at
    # the rod's top and bottom.
    def height(a):
        return z0 + radius * math.sin(a)

    bottom = math.asin(max(-1.0, min(1.0, (c - z0) / radius))) if axis == "z" else -math.pi / 2
    changes = state_changes(lambda a: (cuts(height(a))[0] < cuts(height(a))[1], cuts(height(a))[3]), bottom,
                            math.pi / 2)
    ends = [bottom, *changes, math.pi / 2]
    return sum(integral(lambda a: strip(height(a)) * radius * math.cos(a), lo, hi, 1e-12)
               for lo, hi in zip(ends, ends[1:]))


# A torus (R 10, r 5.6 or 6) drilled along x below its middle plane, through
# both sides of the tube and across the middle, and the half space x >= c
# just past the inner equator (R - r = 4.4 or 4). The plane's section runs
# round neither way: it cuts a region off the tube's face round the hole
# where the rod comes out of the inner side, and that region holds the
# hole of the rod's way out through the outer side, on whose vertex the
# face's other holes and the surface's seams may hang. The region's holes
# leave with it, the subtrees hung on them hanging on the region's loop
# instead, and the seams stay with the rest.
@pytest.mark.parametrize("minor, radius, y, z, c", [
    (5.6, 1.7, 0.0, -1.7, 4.5),
    (5.6, 1.7, -0.5, -1.7, 4.45),
    (5.6, 1.7, -0.5, -1.5, 4.5),
    (6.0, 1.5, 0.0, -1.5, 4.3),
    (6.0, 1.5, 0.0, -1.5, 4.5),
])
def test_a_drilled_torus_and_a_half_space_past_the_inner_equator(minor, radius, y, z, c):
    rod = solids.cylinder(radius, 40.0, Frame(Point(-20, y, z), Vector(0, 1, 0), Vector(0, 0, 1)))
    drilled = booleans.cut(solids.torus(10.0, minor), rod)
    volume = 20 * math.pi**2 * minor**2 - _rod_in_torus(10.0, minor, (y, z), radius)
    assert solid_properties(drilled).amount == pytest.approx(volume, rel=1e-9)
    half_space = solids.block(40.0, 40.0, 40.0, Frame(Point(c, -20, -20), Vector(1, 0, 0), Vector(0, 1, 0)))
    inside = _torus_beyond(10.0, minor, (1.0, 0.0, 0.0), c) - _rod_in_torus(10.0, minor, (y, z), radius, ("x", c))
    assert_exact_booleans(drilled, half_space, {"fuse": volume + 64000 - inside, "cut": volume - inside,
                                                "intersect": inside}, snapped=1e-9 * volume)


# A torus (R 10, r 5.6) drilled along x by two rods (radius, y, z), and the
# half space x >= 4.7 just past the inner equator (4.4). The first rod
# comes out of the inner side of the tube across the plane, whose section
# runs round neither way: it cuts a region off the tube's face round the
# outer equator, the surface's seam, that holds the first rod's other
# holes on its side and the second rod's, on the far side of the seam from
# the first rod, so that their pcurves lie a period away from the region's
# loop as it is laid from the first rod's hole. The second rod's way out of
# the inner side lies close to the section where it turns (x = 4.7 meets
# the inner side lowest there), closer than the section's chords pass. The
# rods' parts beyond the plane come from `_rod_in_torus`.
@pytest.mark.parametrize("first, second", [
    ((1.0, 0.0, 1.7), (1.0, 0.0, -3.5)),
    ((1.0, 1.0, 1.7), (1.0, -1.0, -3.5)),
    ((1.0, 0.0, 1.7), (0.8, 12.0, -1.0)),
    ((1.0, 0.0, -1.7), (0.8, 12.0, 1.0)),
])
def test_a_torus_drilled_twice_and_a_half_space_cutting_a_region_across_the_seam(first, second):
    drilled = solids.torus(10.0, 5.6)
    volume = 20 * math.pi**2 * 5.6**2
    inside = _torus_beyond(10.0, 5.6, (1.0, 0.0, 0.0), 4.7)
    for radius, y, z in (first, second):
        rod = solids.cylinder(radius, 40.0, Frame(Point(-20, y, z), Vector(0, 1, 0), Vector(0, 0, 1)))
        drilled = booleans.cut(drilled, rod)
        volume -= _rod_in_torus(10.0, 5.6, (y, z), radius)
        inside -= _rod_in_torus(10.0, 5.6, (y, z), radius, ("x", 4.7))
    assert solid_properties(drilled).amount == pytest.approx(volume, rel=1e-9)
    half_space = solids.block(40.0, 40.0, 40.0, Frame(Point(4.7, -20, -20), Vector(1, 0, 0), Vector(0, 1, 0)))
    assert_exact_booleans(drilled, half_space, {"fuse": volume + 64000 - inside, "cut": volume - inside,
                                                "intersect": inside}, snapped=1e-9 * volume)


# A torus (R 4.93, r 1.71) drilled along x by a rod (radius 0.39) through
# the tube beside the y axis, in and out through its outer side, and the
# half space x >= 4.66, whose plane crosses the rod's way out. The rod's
# wall between its way in and the plane is a band round the rod: its rim
# by the plane closes at a vertex that the plane's arc and the fitted
# section chart apart by a few 1e-9 along the wall, 25 mm up it. Its two
# bridges must still be laid as images a turn apart, else the slab lines
# cut them at points farther apart on the wall than the weld joins and
# the mesh opens between them.
def test_a_half_space_across_the_way_out_of_a_rod_through_a_small_torus():
    major, minor = 4.929419855165628, 1.7135938402818562
    radius, centre, c = 0.39177085793446714, (4.915520181698405, -0.1773439422688749), 4.657748463288133
    rod = solids.cylinder(radius, 40.0, Frame(Point(-20, *centre), Vector(0, 1, 0), Vector(0, 0, 1)))
    drilled = booleans.cut(solids.torus(major, minor), rod)
    volume = 2 * math.pi**2 * major * minor**2 - _rod_in_torus(major, minor, centre, radius)
    assert solid_properties(drilled).amount == pytest.approx(volume, rel=1e-9)
    half_space = solids.block(40.0, 40.0, 40.0, Frame(Point(c, -20, -20), Vector(1, 0, 0), Vector(0, 1, 0)))
    inside = (_torus_beyond(major, minor, (1.0, 0.0, 0.0), c) -
              _rod_in_torus(major, minor, centre, radius, ("x", c)))
    assert_exact_booleans(drilled, half_space, {"fuse": volume + 64000 - inside, "cut": volume - inside,
                                                "intersect": inside}, snapped=1e-9 * volume)


# A torus (R 10, r 6) drilled along x by a rod of radius 1.1 through
# (y, z) = (-3.4, -1.2), which runs through the torus's hole but dips into
# the inner side of the tube across the middle (4.5 from the axis where the
# inner equator at that height lies 4.12 from it): the rod's way in through
# the inner side and its way out are one loop on its wall, round the part
# of the wall that lies in the hole, and that loop reaches more than half a
# turn round the rod from where it starts and ends. A plane across the rod
# cuts the loop, far from its start or near it as the rod's frame is turned
# about its axis by `turn` degrees, which moves the seam of its wall. The
# parts beyond x = c, y = c or z = c of the torus come from its slices, and
# those of the rod from `_rod_in_torus`.
@pytest.mark.parametrize("turn", [0.0, 90.0, 200.0])
@pytest.mark.parametrize("axis, c", [("x", 0.5), ("x", 2.0), ("y", -3.6), ("y", -3.0), ("z", -1.5), ("z", -1.0)])
def test_a_half_space_across_a_rod_through_a_torus_hole_that_dips_into_the_tube(axis, c, turn):
    t = math.radians(turn)
    rod = solids.cylinder(1.1, 40.0, Frame(Point(-20, -3.4, -1.2), Vector(0, math.cos(t), math.sin(t)),
                                           Vector(0, -math.sin(t), math.cos(t))))
    drilled = booleans.cut(solids.torus(10.0, 6.0), rod)
    volume = 720 * math.pi**2 - _rod_in_torus(10.0, 6.0, (-3.4, -1.2), 1.1)
    assert solid_properties(drilled).amount == pytest.approx(volume, rel=1e-9)
    k = "xyz".index(axis)
    if axis == "z":
        torus_beyond = integral(lambda z: 40 * math.pi * math.sqrt(max(0.0, 36 - z * z)), c, 6.0, 1e-12)
    else:
        torus_beyond = _torus_beyond(10.0, 6.0, tuple(float(i == k) for i in range(3)), c)
    inside = torus_beyond - _rod_in_torus(10.0, 6.0, (-3.4, -1.2), 1.1, (axis, c))
    corner = [-20.0, -20.0, -20.0]
    corner[k] = c
    half_space = solids.block(40.0, 40.0, 40.0, Frame(Point(*corner), Vector(1, 0, 0), Vector(0, 1, 0)))
    assert_exact_booleans(drilled, half_space, {"fuse": volume + 64000 - inside, "cut": volume - inside,
                                                "intersect": inside}, snapped=1e-9 * volume)


# A turned torus (R 1.397, r 0.414) drilled blind by a thin rod (radius
# 0.057) and a half space whose plane crosses the ring: the part of the
# torus's face beyond the plane is a band round the tube between the two
# sections, and the chart lays its bridges slanting by over a quarter turn
# along the tube, so that the rod's hole comes out within the band's span
# along the tube but wholly beyond a bridge. Its mesh must take the hole's
# image inside the band and close on the rod's wall. The drilled torus's
# volume is measured: the identities and the closed meshes judge.
def test_a_blind_hole_beyond_the_bridge_of_a_band_cut_from_a_turned_torus():
    major, minor, radius = 1.3969502587345293, 0.41395515924726595, 0.05748261401669381
    torus = solids.torus(major, minor,
                         Frame(Point(0, 0, 0), Vector(-0.8018364005048977, -0.06178041696202691, 0.594341288238793),
                               Vector(0.396520667183883, -0.7991048956723341, 0.45188795758302386)))
    rod = solids.cylinder(radius, 7.243621671927181,
                          Frame(Point(1.351554278406936, -0.10440146164392014, -0.7251364199029748),
                                Vector(0.9084666476787262, 0.0889146602748088, -0.40839017280487183),
                                Vector(-0.3817198761239872, 0.5744750869415751, -0.7240637476461296)))
    drilled = booleans.cut(torus, rod)
    side = 14.487243343854361
    half_space = solids.block(side, side, side,
                              Frame(Point(-9.300152420154898, 6.164941611243243, 3.1360652975489893),
                                    Vector(0.42888304041097597, -0.21897147693339417, -0.8764193231196159),
                                    Vector(0.6796098437311142, -0.5609476302084241, 0.4727242499251799)))
    drilled_volume = solid_properties(drilled).amount
    # Less than the whole torus, by at most the rod's section times the
    # diameter of the ball round the torus.
    torus_volume = 2.0 * math.pi**2 * major * minor**2
    assert torus_volume - 2.0 * (major + minor) * math.pi * radius**2 < drilled_volume < torus_volume
    results, volumes, _ = assert_boolean_answers(drilled, half_space, drilled_volume, side**3, False, 1e-9)
    for name, result in results.items():
        [back] = step_from_string(step_to_string(result), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(volumes[name], rel=1e-9), name


def _tube_half_height(rho):
    """Half the height of the section of the tube (radii 10 and 3) at the
    distance rho from the axis: 0 off the tube."""
    return math.sqrt(max(0.0, 9 - (rho - 10) ** 2))


def _vertical_hole_beyond_y(c, through):
    """The torus's part of the hole at x = 10, y = 0 (radius 1, along z) with
    y > c: over the hole's disc, the tube's height above z = 0, twice for the
    hole through."""
    def strip(x):
        half = math.sqrt(max(0.0, 1 - (x - 10) ** 2))
        low = max(-half, c)
        return integral(lambda y: _tube_half_height(math.hypot(x, y)), low, half, 1e-13) if half > low else 0.0

    return (2 if through else 1) * integral(strip, 9, 11, 1e-12)


def _torus_beyond_any_y(c):
    """The part y > c of the torus of radii 10 and 3 (|c| < 7): the part
    y < c is by symmetry the part y > -c."""
    return _torus_beyond_y(c) if c >= 0 else 180 * math.pi**2 - _torus_beyond_y(-c)


def _rod_above(c):
    """The torus's part z > c of the rod of radius 1 along y through x = 10,
    z = 0: over the rod's section, the line along y at (x, z) lies in the
    tube for |y| up to sqrt((10 + w)^2 - x^2), w = sqrt(9 - z^2) the tube's
    half width at height z, as the line's nearest point to the axis (y = 0,
    within 1 of the tube's core circle) lies in the tube."""
    def strip(z):
        half = math.sqrt(max(0.0, 1 - z * z))
        outer = 10 + math.sqrt(9 - z * z)
        return integral(lambda x: 2 * math.sqrt(outer * outer - x * x), 10 - half, 10 + half, 1e-13)

    return integral(strip, max(c, -1.0), 1.0, 1e-12)


def _torus_above(c):
    """The part z > c of the torus of radii 10 and 3: its section at height t
    is the annulus of radii 10 -+ w, w = sqrt(9 - t^2), of area 40 pi w."""
    return integral(lambda t: 40 * math.pi * math.sqrt(max(0.0, 9 - t * t)), c, 3, 1e-12)


def _torus_beyond_x(c):
    """The part x > c of the torus of radii 10 and 3 (7 <= c < 13): over
    each strip x = const, the tube's full height along y."""
    def strip(x):
        reach = math.sqrt(max(0.0, 169 - x * x))
        return integral(lambda y: 2 * _tube_half_height(math.hypot(x, y)), -reach, reach, 1e-13)

    return integral(strip, c, 13, 1e-12)


def _vertical_hole_beyond_x(c):
    """The torus's part x > c of the hole through the tube at x = 10, y = 0
    (radius 1, along z): over the hole's disc, the tube's full height."""
    def strip(x):
        half = math.sqrt(max(0.0, 1 - (x - 10) ** 2))
        return integral(lambda y: 2 * _tube_half_height(math.hypot(x, y)), -half, half, 1e-13)

    return integral(strip, max(c, 9.0), 11, 1e-12)


def _rod_drilled_torus():
    return booleans.cut(solids.torus(10.0, 3.0), solids.cylinder(1.0, 40.0, Frame(Point(10, -20, 0), Vector(0, 0, 1),
                                                                                    Vector(1, 0, 0))))


# A torus drilled through its tube, cut by a plane through the holes: the
# torus's face, bounded by the holes alone, is cut along the plane's two
# sections, one through the holes and one that meets none and runs once
# around (round the tube for the planes y = c, round the axis for z = c).
# The clean section opens the face into a band that holds the holes; the
# other then runs from hole to hole, or from the blind hole back to it,
# once round the band, and parts it into two bands. The vertical hole of
# `_holed_torus` lies in |y| <= 1 at x = 10; the rod of `_rod_drilled_torus`
# runs along y through x = 10, z = 0, in through the outer side of the tube
# and out through it again. The plane x = 10, whose section through both
# vertical holes runs round neither way, cuts the face from hole to hole
# and back.
@pytest.mark.parametrize("solid, origin, size, common, refusals", [
    ("through", (-20, 0, -10), (40, 20, 20), lambda: _torus_beyond_y(0) - _vertical_hole_beyond_y(0, True), {}),
    ("through", (-20, 0.5, -10), (40, 20, 20), lambda: _torus_beyond_y(0.5) - _vertical_hole_beyond_y(0.5, True), {}),
    ("through", (-20, -0.3, -10), (40, 20, 20),
     lambda: _torus_beyond_any_y(-0.3) - _vertical_hole_beyond_y(-0.3, True), {}),
    ("blind", (-20, 0, -10), (40, 20, 20), lambda: _torus_beyond_y(0) - _vertical_hole_beyond_y(0, False), {}),
    ("blind", (-20, -0.3, -10), (40, 20, 20),
     lambda: _torus_beyond_any_y(-0.3) - _vertical_hole_beyond_y(-0.3, False), {}),
    ("rod", (-20, -20, 0), (40, 40, 20), lambda: _torus_above(0) - _rod_above(0), {}),
    ("rod", (-20, -20, 0.4), (40, 40, 20), lambda: _torus_above(0.4) - _rod_above(0.4), {}),
    ("rod", (-20, -20, -0.7), (40, 40, 20), lambda: _torus_above(-0.7) - _rod_above(-0.7), {}),
    ("through", (10, -20, -10), (20, 40, 20), lambda: _torus_beyond_x(10) - _vertical_hole_beyond_x(10), {}),
], ids=["through_y>0", "through_y>0.5", "through_y>-0.3", "blind_y>0", "blind_y>-0.3", "rod_z>0", "rod_z>0.4",
        "rod_z>-0.7", "through_x>10_round_neither_way"])
def test_a_drilled_torus_cut_by_a_plane_through_its_holes(solid, origin, size, common, refusals):
    if solid == "rod":
        holed, volume = _rod_drilled_torus(), 180 * math.pi**2 - _rod_above(-1.0)
    else:
        holed, volume = _holed_torus(solid == "through"), _holed_torus_volume(solid == "through")
    block = solids.block(*size, Frame(Point(*origin), Vector(1, 0, 0), Vector(0, 1, 0)))
    answers = {}
    if common is not None:
        inside, box = common(), size[0] * size[1] * size[2]
        answers = {"fuse": volume + box - inside, "cut": volume - inside, "intersect": inside}
    assert_exact_booleans(holed, block, answers | refusals)


def _vertical_hole_above(x0, r, c):
    """The part z > c (0 <= c < 3) of the torus of radii 10 and 3 in the
    hole of radius r along z through (x0, 0): over the hole's disc, within
    the annulus of radii 10 -+ sqrt(9 - c^2) where the tube's top rises above
    c, the height of the top above c. The strips are integrated between the
    places where their ends change form: the hole's edge meeting the
    annulus's circles, and x passing their radii."""
    w = math.sqrt(9 - c * c)
    inner, outer = 10 - w, 10 + w

    def strip(x):
        half = math.sqrt(max(0.0, r * r - (x - x0) ** 2))
        low = math.sqrt(max(0.0, inner * inner - x * x))
        high = min(half, math.sqrt(max(0.0, outer * outer - x * x)))
        return 2 * integral(lambda y: _tube_top(x, y) - c, low, high, 1e-14) if high > low else 0.0

    meets = [(q * q - r * r + x0 * x0) / (2 * x0) for q in (inner, outer)]
    ends = sorted({x0 - r, x0 + r} | {x for x in (inner, outer, *meets) if x0 - r < x < x0 + r})
    return sum(integral(strip, a, b, 1e-13) for a, b in zip(ends, ends[1:]))


# A torus of radii 10 and 3 about z drilled through its tube along z (a
# hole of radius 0.5 at the distance rho from the axis, at the angle
# `turn` round it) and a half space whose plane z = +-c lies near the
# tube's top or bottom: of the plane's two circles on the torus, one
# crosses the hole's exit there and the other meets no hole. The clean
# circle opens the torus's face, bounded by the holes alone, into a band
# whose near rim holds both the cut to its far rim and the holes' cut;
# the other circle then runs from the hole once round the band back to
# it, and the part it cuts off takes the near rim, whose cuts both lead
# out of that part. The torus is symmetric in z = 0, so the part beyond
# z = -c is the part beyond z = c.
@pytest.mark.parametrize("rho, turn, c, below", [
    (8.2, 0.0, 2.5, False),
    (8.6, 90.0, 2.5, False),
    (12.1, 0.0, 2.0, True),
    (12.3, 180.0, 1.8, True),
], ids=["inner_circle_above", "inner_circle_above_turned_quarter", "outer_circle_below",
        "outer_circle_below_turned_half"])
def test_a_torus_drilled_through_and_a_plane_across_one_exit(rho, turn, c, below):
    r = 0.5
    angle = math.radians(turn)
    drill = solids.cylinder(r, 20.0, Frame(Point(rho * math.cos(angle), rho * math.sin(angle), -10), Vector(1, 0, 0),
                                           Vector(0, 1, 0)))
    drilled = booleans.cut(solids.torus(10.0, 3.0), drill)
    volume = 180 * math.pi**2 - 2 * _vertical_hole_above(rho, r, 0.0)
    assert solid_properties(drilled).amount == pytest.approx(volume, rel=1e-9)
    block = solids.block(40.0, 40.0, 20.0, Frame(Point(-20, -20, -c - 20 if below else c), Vector(1, 0, 0),
                                                 Vector(0, 1, 0)))
    inside, box = _torus_above(c) - _vertical_hole_above(rho, r, c), 40.0 * 40.0 * 20.0
    # The part beyond the plane is as good as the fitted exits of the holes
    # through the tube, a hair beside the torus.
    assert_exact_booleans(drilled, block, {"fuse": volume + box - inside, "cut": volume - inside,
                                           "intersect": inside}, snapped=1e-9 * volume)


def _holed_tube(holes):
    """The torus of radii 10 and 3 about z drilled by `holes`: ("z", x0, r)
    a hole of radius r along z through (x0, 0), ("x", z0, r) a rod along x
    at y = 0, z = z0, ("y", x0, r) a rod along y at x = x0, z = 0."""
    solid = solids.torus(10.0, 3.0)
    for axis, at, r in holes:
        if axis == "z":
            frame = Frame(Point(at, 0, -10), Vector(1, 0, 0), Vector(0, 1, 0))
        elif axis == "x":
            frame = Frame(Point(-20, 0, at), Vector(0, 1, 0), Vector(0, 0, 1))
        else:
            frame = Frame(Point(at, -20, 0), Vector(0, 0, 1), Vector(1, 0, 0))
        solid = booleans.cut(solid, solids.cylinder(r, 40.0 if axis != "z" else 20.0, frame))
    return solid


def _holes_beyond(holes, c=None):
    """The torus's part inside `holes` (as in `_holed_tube`), beyond the
    plane z = c (0 <= c < 3) for the holes along z and the rods along y, or
    y = c for the rods along x; all of it where `c` is None. The torus is
    symmetric about the line x = y, so a rod along y at x = x0 is the rod
    along x at y = x0."""
    total = 0.0
    for axis, at, r in holes:
        if axis == "z":
            total += 2 * _vertical_hole_above(abs(at), r, 0.0) if c is None else _vertical_hole_above(abs(at), r, c)
        else:
            centre = (0.0, at) if axis == "x" else (at, 0.0)
            total += _rod_in_torus(10.0, 3.0, centre, r, None if c is None else ("y" if axis == "x" else "z", c))
    return total


# A torus of radii 10 and 3 drilled through its tube, whose face is bounded
# by the holes' exits alone, and a half space whose plane's two sections
# of the torus both cross holes: no section meets no hole and runs round
# the face to open it into a band. A section from a hole round the face
# back to that hole parts nothing there; it opens the face into the band
# between its two sides, closed by the hole's arcs, and the other section
# then cuts that band. The holes along z at x = 10 (radius 1 or 1.5) cross
# both circles of the planes z = +-2.9 (radii 10 -+ 0.768) or z = +-2.65
# (10 -+ 1.406) by the tube's top or bottom; a second hole along z at
# x = -10 of radius 0.3 lies between them and goes with the cap of the
# tube, one of radius 1.5 crosses them too and parts the cap in two. The rod along x at z = 1 comes
# in and out through the tube on both sides, and the planes y = 0 and
# y = -0.3 cross each section round the tube at two of its holes. The rod
# along y at x = -7.3 cuts through the tube's inner side across y = 0 (one
# hole there) and out through its outer side at both ends: the planes
# z = +-0.2 and z = 0.5 cross the inner hole with the inner circle and the
# outer holes with the outer one. The torus is symmetric in z = 0, so the
# part below z = -c is the part above z = c.
@pytest.mark.parametrize("holes, plane, c, below, refusals", [
    ([("z", 10.0, 1.0)], "z", 2.9, False, {}),
    ([("z", 10.0, 1.0)], "z", 2.9, True, {}),
    ([("z", 10.0, 1.5)], "z", 2.65, False, {}),
    ([("z", 10.0, 1.5), ("z", -10.0, 0.3)], "z", 2.65, False, {}),
    ([("z", 10.0, 1.5), ("z", -10.0, 1.5)], "z", 2.65, True, {"intersect": _TWO_SOLIDS}),
    ([("x", 1.0, 0.5)], "y", 0.0, False, {}),
    ([("x", 1.0, 0.5)], "y", -0.3, False, {}),
    ([("y", -7.3, 1.0)], "z", 0.2, False, {}),
    ([("y", -7.3, 1.0)], "z", 0.2, True, {}),
    ([("y", -7.3, 1.0)], "z", 0.5, False, {}),
], ids=["hole_z>2.9", "hole_z<-2.9", "hole_z>2.65", "two_holes_one_aside_z>2.65", "two_holes_both_crossed_z<-2.65",
        "rod_y>0", "rod_y>-0.3", "rod_through_the_inner_side_z>0.2", "rod_through_the_inner_side_z<-0.2",
        "rod_through_the_inner_side_z>0.5"])
def test_a_drilled_torus_and_a_plane_whose_sections_both_cross_holes(holes, plane, c, below, refusals):
    drilled = _holed_tube(holes)
    volume = 180 * math.pi**2 - _holes_beyond(holes)
    assert solid_properties(drilled).amount == pytest.approx(volume, rel=1e-9)
    if plane == "z":
        origin = (-20, -20, -c - 20 if below else c)
        inside = _torus_above(c) - _holes_beyond(holes, c)
    else:
        origin = (-20, c, -10)
        inside = _torus_beyond_any_y(c) - _holes_beyond(holes, c)
    block = solids.block(40.0, 40.0, 20.0, Frame(Point(*origin), Vector(1, 0, 0), Vector(0, 1, 0)))
    box = 40.0 * 40.0 * 20.0
    answers = {"fuse": volume + box - inside, "cut": volume - inside, "intersect": inside}
    if c > 2.8:
        # The cap of the tube beyond z = 2.9 is 0.1 thick: its mesh sags
        # by more than the mesh check allows of the cap (2 % for the cap of
        # the whole torus too), a hair beside the operands. Its volume, STEP
        # text and closed mesh are checked here.
        common = booleans.intersect(drilled, block)
        assert solid_properties(common).amount == pytest.approx(inside, rel=1e-9, abs=1e-9 * volume)
        [back] = step_from_string(step_to_string(common), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(inside, rel=1e-9, abs=1e-9 * volume)
        mesh = tessellate(common)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(inside, abs=MESH_VOLUME * volume)
        del answers["intersect"]
    # The fitted exits of the holes lie a hair beside the torus.
    assert_exact_booleans(drilled, block, answers | refusals, snapped=1e-9 * volume)


# A ball of radius 7.47 drilled blind along x from inside (the hole's axis
# off the centre in y and z) and the half space z >= c, whose plane crosses
# the hole: the cap above the plane has the hole's exit on it, whose
# pcurves close a turn and 2.4e-10 apart at the exit's top, where the cap's
# loop is closed by the bridge up to the pole.
DRILLED_BALL_RADIUS = 7.474995081811102
DRILL_RADIUS = 3.146905201271626
DRILL_START = (-1.3301822764020037, 0.0074613372162547, 0.5981651009523327)


def _off_axis_hole_above(level):
    """The part above z = `level` of the hole of radius r along x from
    (x0, y0, z0) to the ball's surface: over the hole's disc, at height
    z = z0 + r sin t, the strip from y0 - w to y0 + w (w = r cos t), each of
    whose lines holds the chord from x0 to the sphere,
    sqrt(R^2 - z^2 - y^2) - x0, which integrates along the strip in closed
    form."""
    x0, y0, z0 = DRILL_START
    big, r = DRILLED_BALL_RADIUS, DRILL_RADIUS

    def strip(t):
        z, w = z0 + r * math.sin(t), r * math.cos(t)
        across = math.sqrt(big * big - z * z)
        along = _half_chord_integral(y0 + w, across) - _half_chord_integral(y0 - w, across) - 2 * w * x0
        return along * r * math.cos(t)

    return integral(strip, math.asin(max(-1.0, min(1.0, (level - z0) / r))), math.pi / 2, 1e-12)


@pytest.mark.parametrize("c", [-1.1655948035753934, 0.5981651009523327, 3.0],
                         ids=["below_the_axis", "through_the_axis", "by_the_top"])
def test_a_plane_across_an_off_axis_blind_hole_of_a_ball(c):
    big = DRILLED_BALL_RADIUS
    drill = solids.cylinder(DRILL_RADIUS, 29.899980327244407, Frame(Point(*DRILL_START), Vector(0, 1, 0),
                                                                   Vector(0, 0, 1)))
    drilled = booleans.cut(solids.sphere(big), drill)
    volume = 4 * math.pi * big**3 / 3 - _off_axis_hole_above(-big)
    side = 59.799960654488814
    block = solids.block(side, side, side, Frame(Point(-26.573808678431767, -31.160028922553753, c),
                                                 Vector(1, 0, 0), Vector(0, 1, 0)))
    _, volumes, common = assert_boolean_answers(drilled, block, volume, side**3, False, 1e-9)
    past = math.pi * (big - c) ** 2 * (2 * big + c) / 3 - _off_axis_hole_above(c)
    assert common == pytest.approx(past, rel=1e-9)
    assert volumes["cut"] == pytest.approx(volume - past, rel=1e-9)


# A torus (R 1.8, r 0.93) drilled through its tube by a rod of radius 0.24
# tilted off its plane, and the half space n.p >= 1.93 whose plane crosses
# the hole where the rod goes in. That hole is joined to the face's
# boundary and the rod's other hole to it, both at the corner where the
# plane's chord leaves it, on the side of the small region the chord cuts
# off: both joins must move to the corner that stays with the hole.
DRILLED_MAJOR, DRILLED_MINOR = 1.8, 0.93
ROD_POINT, ROD_RADIUS = (0.5, -1.67, -0.42), 0.24
ROD_AXIS = _unit((0.96, 0.26, 0.1))
PLANE_NORMAL, PLANE_OFFSET = _unit((0.42, -0.88, -0.23)), 1.93


def _rod_in_drilled_torus(beyond_plane):
    """The volume of the rod inside the torus (and beyond the plane when
    `beyond_plane`): over the rod's section, in polar coordinates about its
    axis, the length of each line along the axis that lies in the torus,
    between the changes of sign of the torus's equation along the line,
    clipped at the plane."""
    across = _unit(_cross((0.0, 0.0, 1.0), ROD_AXIS))
    up = _cross(ROD_AXIS, across)
    outer = DRILLED_MAJOR + DRILLED_MINOR
    # The rod rises through the plane: the part of a line beyond it is the
    # part after the point where it crosses.
    rising = _dot(PLANE_NORMAL, ROD_AXIS)

    def torus_equation(q, s):
        p = [q[k] + s * ROD_AXIS[k] for k in range(3)]
        w = _dot(p, p) + DRILLED_MAJOR**2 - DRILLED_MINOR**2
        return w * w - 4.0 * DRILLED_MAJOR**2 * (p[0] ** 2 + p[1] ** 2)

    def length(rho, angle):
        q = [ROD_POINT[k] + rho * (math.cos(angle) * across[k] + math.sin(angle) * up[k]) for k in range(3)]
        middle = -_dot(q, ROD_AXIS)
        half = math.sqrt(outer**2 - (_dot(q, q) - middle**2))
        # Outside the torus at both ends of the chord of its bounding ball.
        ends = sign_changes(lambda s: torus_equation(q, s), middle - half, middle + half, samples=200)
        plane = (PLANE_OFFSET - _dot(PLANE_NORMAL, q)) / rising if beyond_plane else -math.inf
        return sum(max(0.0, ends[k + 1] - max(ends[k], plane)) for k in range(0, len(ends), 2))

    def ring(rho, turns=64):
        return rho * 2.0 * math.pi / turns * sum(length(rho, 2.0 * math.pi * j / turns) for j in range(turns))

    return _integral(ring, 0.0, ROD_RADIUS, pieces=2)


def _torus_beyond(major, minor, normal, offset):
    """The volume of the solid torus of radii `major` and `minor` about the z
    axis with normal.p >= offset (a unit normal off the z axis): per height
    z, the part of the section's annulus beyond the line where the plane
    meets it."""
    flat = math.hypot(normal[0], normal[1])

    def beyond(rho, c):
        if c >= rho:
            return 0.0
        if c <= -rho:
            return math.pi * rho * rho
        return rho * rho * math.acos(c / rho) - c * math.sqrt(rho * rho - c * c)

    def slice_area(z):
        s = math.sqrt(max(0.0, minor**2 - z * z))
        c = (offset - normal[2] * z) / flat
        return beyond(major + s, c) - beyond(major - s, c)

    return integral(slice_area, -minor, minor, 1e-12)


def _torus_beyond_tilted_plane():
    """The volume of the drilled torus's solid torus with n.p >= offset."""
    return _torus_beyond(DRILLED_MAJOR, DRILLED_MINOR, PLANE_NORMAL, PLANE_OFFSET)


def test_a_drilled_torus_and_a_half_space_across_the_rod_hole():
    torus = solids.torus(DRILLED_MAJOR, DRILLED_MINOR)
    length = 10.0
    across = _unit(_cross((0.0, 0.0, 1.0), ROD_AXIS))
    start = [ROD_POINT[k] - 0.5 * length * ROD_AXIS[k] for k in range(3)]
    rod = solids.cylinder(ROD_RADIUS, length, Frame(Point(*start), Vector(*across),
                                                    Vector(*_cross(ROD_AXIS, across))))
    drilled = booleans.cut(torus, rod)
    # The rod runs through the tube from side to side: the lines along it
    # meet the torus smoothly, and the quadrature is as good as the
    # modeler's.
    drilled_volume = 2.0 * math.pi**2 * DRILLED_MAJOR * DRILLED_MINOR**2 - _rod_in_drilled_torus(False)
    assert solid_properties(drilled).amount == pytest.approx(drilled_volume, rel=1e-9)

    side = 8.0
    foot = [PLANE_OFFSET * c for c in PLANE_NORMAL]
    along = _unit(_cross(PLANE_NORMAL, (0.0, 0.0, 1.0)))
    over = _cross(PLANE_NORMAL, along)
    corner = [foot[k] - 0.5 * side * (along[k] + over[k]) for k in range(3)]
    half_space = solids.block(side, side, side, Frame(Point(*corner), Vector(*along), Vector(*over)))
    results, volumes, common = assert_boolean_answers(drilled, half_space, drilled_volume, side**3, False, 1e-9)
    # Where the plane meets the tube within the rod, the lines' lengths
    # have a kink: the quadrature there is good to about 1e-5 (finer grids
    # close on the modeler's common part to 1e-7).
    assert common == pytest.approx(_torus_beyond_tilted_plane() - _rod_in_drilled_torus(True), abs=2e-5)
    for name, result in results.items():
        [back] = step_from_string(step_to_string(result), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(volumes[name], rel=1e-9), name


def drilled_ball_beyond(a, radius=10.0, hole=3.0):
    """The part of a ball drilled through its centre, beyond the plane across
    the hole at height a along it (|a| <= h, h = sqrt(radius^2 - hole^2) the
    hole's half length): its slices are annuli of area
    pi (radius^2 - t^2 - hole^2)."""
    h = math.sqrt(radius**2 - hole**2)
    return math.pi * ((radius**2 - hole**2) * (h - a) - (h**3 - a**3) / 3)


_AXES = ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))


def _frame_along(axis, origin):
    """The frame at `origin` whose z axis is the world axis `axis` (0, 1, 2)."""
    return Frame(Point(*origin), Vector(*_AXES[(axis + 1) % 3]), Vector(*_AXES[(axis + 2) % 3]))


# A ball of radius 10 drilled through its centre by a hole of radius 3 along
# a world axis, cut by a plane across the hole: the plane's circle parts
# the ball's face, bounded by the two exits alone, into a cap that holds one
# exit and a piece that holds the other. Along x and y the plane at -4 cuts
# off a cap that holds the face's first loop, which must leave with it while
# the other exit stays with the piece (at +4 the cap holds the other exit);
# along z the exits ring the poles.
@pytest.mark.parametrize("axis, height, above", [
    (0, -4.0, True), (0, -4.0, False), (1, -4.0, True), (1, 4.0, False), (2, -4.0, True),
], ids=["x>-4", "x<-4", "y>-4", "y<4", "z>-4"])
def test_a_ball_drilled_through_and_cut_across_the_hole(axis, height, above):
    start = tuple(-20.0 * c for c in _AXES[axis])
    drilled = booleans.cut(solids.sphere(10.0), solids.cylinder(3.0, 40.0, _frame_along(axis, start)))
    corner = [-20.0 if k != axis else (height if above else height - 40.0) for k in range(3)]
    block = solids.block(40.0, 40.0, 40.0, _frame_along(axis, corner))
    volume = drilled_ball_beyond(-math.sqrt(91.0))
    common = drilled_ball_beyond(height) if above else volume - drilled_ball_beyond(height)
    assert_exact_booleans(drilled, block, {"fuse": volume + 40.0**3 - common, "cut": volume - common,
                                           "intersect": common})


def _blind_hole_in_torus(major, minor, start, axis, radius):
    """The volume inside the torus of radii `major` and `minor` about the z
    axis of a blind hole of `radius` along the unit `axis` (off z), from its
    end disc about `start` inside the tube out through the tube once: over
    the disc, in polar coordinates about `start`, the length of each line
    along the axis from the disc to where it leaves the tube, inside at the
    disc and outside two tube radii along, the tube's equation's root there
    settled by halving. The lines leave the tube across it, so the lengths
    are smooth over the disc, and the halved quadratures agree to 1e-12."""
    across = _unit(_cross(axis, (0.0, 0.0, 1.0)))
    up = _cross(axis, across)

    def length(rho, angle):
        q = [start[k] + rho * (math.cos(angle) * across[k] + math.sin(angle) * up[k]) for k in range(3)]
        low, high = 0.0, 2.0 * minor
        for _ in range(60):
            s = 0.5 * (low + high)
            p = [q[k] + s * axis[k] for k in range(3)]
            if (math.hypot(p[0], p[1]) - major) ** 2 + p[2] ** 2 > minor**2:
                high = s
            else:
                low = s
        return 0.5 * (low + high)

    def ring(rho):
        return rho * integral(lambda angle: length(rho, angle), 0.0, 2.0 * math.pi, 1e-13)

    return integral(ring, 0.0, radius, 1e-12)


# A torus of radii 10 and 3 about z with a blind hole along a radius turned
# `turn` about z from x, raised by `elevation` out of the plane z = height,
# and a half space n.p >= offset (n and the hole's seam given along that
# radius, across it and along z) that the hole does not cross. Inwards at
# z = -0.3, the plane cuts the torus's face (bounded by the hole's exit
# alone) round a cap that runs more than half a turn round the tube, the
# exit at its far end. Outwards from the tube's centre, the plane runs along
# the hole a hair off its wall: it meets the tube in two rings slanted
# across the tube where they pass the exit, which must stay on its side of
# the nearer ring; raised, in one loop round a cap that holds the exit,
# passing it closer than the loop's samples are apart.
_RAISED = 0.5
_TILT = 1.3


@pytest.mark.parametrize("outwards, height, elevation, radius, turn, seam, normal, offset, hole_beyond", [
    (False, -0.3, 0.0, 0.25, 1.0, (0.0, 0.0, 1.0), (0.645, 0.0, 1.0), 3.59, True),
    (True, 0.0, 0.0, 1.0, 0.7, (0.0, -1.0, 0.0), (0.0, math.cos(0.95), math.sin(0.95)), 1.001, False),
    (True, 0.0, 0.0, 1.0, 0.7, (0.0, -1.0, 0.0), (0.0, math.cos(1.1), math.sin(1.1)), 1.001, False),
    (True, 0.0, _RAISED, 1.0, 0.7, (0.0, -1.0, 0.0),
     (-math.sin(_TILT) * math.sin(_RAISED), math.cos(_TILT), math.sin(_TILT) * math.cos(_RAISED)),
     1.001 - 10.0 * math.sin(_TILT) * math.sin(_RAISED), False),
], ids=["cap_over_half_a_turn", "rings_slanted_0.95", "rings_slanted_1.1", "raised_hole_in_a_cap"])
def test_a_torus_with_a_radial_hole_and_a_half_space_beside_it(outwards, height, elevation, radius, turn, seam,
                                                               normal, offset, hole_beyond):
    major, minor = 10.0, 3.0
    out = (math.cos(turn), math.sin(turn), 0.0)
    across = (-math.sin(turn), math.cos(turn), 0.0)

    def world(v):
        return tuple(v[0] * out[k] + v[1] * across[k] + v[2] * (k == 2) for k in range(3))

    axis = world((math.cos(elevation), 0.0, math.sin(elevation)))
    axis = axis if outwards else tuple(-c for c in axis)
    start = (major * out[0], major * out[1], height)
    drill = solids.cylinder(radius, 10.0, Frame(Point(*start), Vector(*world(seam)),
                                                Vector(*_cross(axis, world(seam)))))
    drilled = booleans.cut(solids.torus(major, minor), drill)

    length = math.sqrt(_dot(normal, normal))
    unit_normal = tuple(c / length for c in world(normal))
    side = 60.0
    foot = [offset / length * c for c in unit_normal]
    along = _unit(_cross(unit_normal, (0.0, 0.0, 1.0)))
    over = _cross(unit_normal, along)
    corner = [foot[k] - 0.5 * side * (along[k] + over[k]) for k in range(3)]
    half_space = solids.block(side, side, side, Frame(Point(*corner), Vector(*along), Vector(*over)))

    hole = _blind_hole_in_torus(major, minor, start, axis, radius)
    volume = 2.0 * math.pi**2 * major * minor**2 - hole
    common = _torus_beyond(major, minor, unit_normal, offset / length) - (hole if hole_beyond else 0.0)
    assert_exact_booleans(drilled, half_space, {"fuse": volume + side**3 - common, "cut": volume - common,
                                                "intersect": common})


def _upright(radius, height, base, down=False, turn=0.0):
    """A cylinder about the z axis from `base` up (or down) `height`, the
    seam of its wall turned by `turn` about the axis."""
    x = Vector(math.cos(turn), math.sin(turn), 0)
    y = Vector(-math.sin(turn), math.cos(turn), 0)
    return solids.cylinder(radius, height, Frame(Point(0, 0, base), x, Vector(-y.x, -y.y, 0) if down else y))


def _ring(inner, outer, z0, z1):
    section = faces.polygon([(inner, 0, z0), (outer, 0, z0), (outer, 0, z1), (inner, 0, z1)])
    return revolve.face(section, Axis(Point(0, 0, 0), Vector(0, 0, 1)), 2 * math.pi)


def _drilled_from_the_left():
    """block(4, 4, 4) with a hole of radius 0.5 along x from its side x = 0
    to x = 2."""
    hole = solids.cylinder(0.5, 3, Frame(Point(-1, 2, 2), Vector(0, 1, 0), Vector(0, 0, 1)))
    return booleans.cut(solids.block(4, 4, 4), hole)


EMPTY = "regularized Boolean result is empty"
RING = 75 * math.pi * 2  # the ring of radii 5 and 10, 2 high


# Walls on one cylinder that meet only along a circle at an end of each: a
# plane across the axis there parts the two faces, so they share no area and
# the circle is found as an edge.
@pytest.mark.parametrize("target, tool, exact", [
    pytest.param(lambda: _upright(1, 1, 0), lambda: _upright(1, 1, 1),
                 {"fuse": 2 * math.pi, "cut": math.pi, "intersect": EMPTY}, id="cylinder stacked on its copy"),
    pytest.param(lambda: _upright(1, 1, 0), lambda: _upright(1, 1, 1, turn=1.0),
                 {"fuse": 2 * math.pi, "cut": math.pi, "intersect": EMPTY}, id="stacked with its seam turned"),
    pytest.param(lambda: _upright(1, 2, 0), lambda: _upright(1, 1.5, 0, down=True),
                 {"fuse": 3.5 * math.pi, "cut": 2 * math.pi, "intersect": EMPTY}, id="below, the axis reversed"),
    pytest.param(lambda: _upright(2, 1, 0), lambda: _upright(2, 1, 1.5),
                 {"fuse": "regularized Boolean result has 2 disconnected solids", "cut": 4 * math.pi,
                  "intersect": EMPTY}, id="apart along the axis"),
    pytest.param(lambda: _ring(5, 10, 0, 2), lambda: _ring(5, 10, 2, 4),
                 {"fuse": 2 * RING, "cut": RING, "intersect": EMPTY}, id="washer on a washer"),
    pytest.param(lambda: _ring(5, 10, 0, 2), lambda: _ring(5, 9, 2, 4),
                 {"fuse": RING + 56 * math.pi * 2, "cut": RING, "intersect": EMPTY}, id="narrower washer, one bore"),
    pytest.param(lambda: _upright(10, 2, 0), lambda: _ring(5, 10, 2, 4),
                 {"fuse": 200 * math.pi + RING, "cut": 200 * math.pi, "intersect": EMPTY}, id="washer on a disc"),
    pytest.param(lambda: _ring(5, 10, 0, 2), lambda: _upright(10, 3, 2),
                 {"fuse": RING + 300 * math.pi, "cut": RING, "intersect": EMPTY}, id="disc on a washer"),
    # The second hole meets the first at x = 2: the holes' walls and end
    # discs lie on one cylinder and one plane.
    pytest.param(_drilled_from_the_left,
                 lambda: solids.cylinder(0.5, 3, Frame(Point(5, 2, 2), Vector(0, 1, 0), Vector(0, 0, -1))),
                 {"fuse": 64 - math.pi / 4, "cut": 64 - math.pi, "intersect": math.pi / 2},
                 id="holes drilled towards each other"),
])
@pytest.mark.parametrize("placement", [
    pytest.param(None, id="home"),
    pytest.param(Rigid.translation(Vector(1.5e3, -2e3, 750)).compose(
        Rigid.rotation(Axis(Point(0, 0, 0), Vector(0.3, -0.5, 0.8)), 0.7)), id="turned far away"),
])
def test_walls_on_one_cylinder_meeting_along_a_circle(target, tool, exact, placement):
    a, b = target(), tool()
    if placement is not None:
        a, b = transform.moved_solid(a, placement), transform.moved_solid(b, placement)
    assert_exact_booleans(a, b, exact)


def _disc_in_triangle(a, b, r):
    """The signed area of the disc of radius r about the origin inside the
    triangle (origin, a, b): the part of each stretch of ab inside the disc
    adds its triangle, each part outside its sector."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    qa, qb, qc = dx * dx + dy * dy, 2.0 * (a[0] * dx + a[1] * dy), a[0] ** 2 + a[1] ** 2 - r * r
    cuts = [0.0, 1.0]
    if qa > 0.0 and qb * qb - 4.0 * qa * qc > 0.0:
        root = math.sqrt(qb * qb - 4.0 * qa * qc)
        cuts[1:1] = [t for t in sorted(((-qb - root) / (2 * qa), (-qb + root) / (2 * qa))) if 0.0 < t < 1.0]
    total = 0.0
    for t0, t1 in zip(cuts, cuts[1:]):
        p = (a[0] + dx * t0, a[1] + dy * t0)
        q = (a[0] + dx * t1, a[1] + dy * t1)
        m = (a[0] + dx * (t0 + t1) / 2.0, a[1] + dy * (t0 + t1) / 2.0)
        cross, dot = p[0] * q[1] - p[1] * q[0], p[0] * q[0] + p[1] * q[1]
        total += 0.5 * cross if math.hypot(*m) <= r else 0.5 * r * r * math.atan2(cross, dot)
    return total


def _cylinder_in_block(radius, length, axes, block_origin, block_axes, block_sizes):
    """The common volume of the cylinder about the world origin along the
    third of the unit `axes` and a block (its corner, unit edge directions
    and sizes): the integral along the axis of the area of the disc inside
    the block's convex section, split where the block's corners lie."""
    def local(v):
        return tuple(sum(axes[k][i] * v[i] for i in range(3)) for k in range(3))

    half_planes = []
    for direction, size in zip(block_axes, block_sizes):
        n = local(direction)
        d = sum(n[k] * c for k, c in enumerate(local(block_origin)))
        half_planes += [((-n[0], -n[1], -n[2]), -d), (n, d + size)]

    def section(z):
        big = 10.0 * (radius + sum(block_sizes))
        polygon = [(-big, -big), (big, -big), (big, big), (-big, big)]
        for n, d in half_planes:
            kept = []
            for p, q in zip(polygon, polygon[1:] + polygon[:1]):
                fp = n[0] * p[0] + n[1] * p[1] + n[2] * z - d
                fq = n[0] * q[0] + n[1] * q[1] + n[2] * z - d
                if fp <= 0.0:
                    kept.append(p)
                if fp * fq < 0.0:
                    t = fp / (fp - fq)
                    kept.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
            polygon = kept
            if not polygon:
                return 0.0
        return sum(_disc_in_triangle(p, q, radius) for p, q in zip(polygon, polygon[1:] + polygon[:1]))

    corners = [tuple(block_origin[k] + sum(s * e[k] for s, e in zip(pick, block_axes)) for k in range(3))
               for pick in itertools.product(*((0.0, s) for s in block_sizes))]
    heights = sorted({0.0, length} | {z for z in (local(c)[2] for c in corners) if 0.0 < z < length})
    return sum(integral(section, z0, z1, 1e-16) for z0, z1 in zip(heights, heights[1:]))


# A short cylinder and a long thin block whose edge crosses the section of
# one of its faces through the wall at a shallow angle, near the top of that
# section: the section's end lies 2e-5 along it from where its fitted piece
# stopped, and moving the piece's end there by its last control point bends
# the last piece 2.4e-7 off the face, which skews the wall's measured area.
SHALLOW_EDGE_CROSSING = {
    "radius": 0.11954657808754787, "length": 0.3695586678009155,
    "axes": ((-0.5818387717807796, -0.05890824409759726, -0.8111679619104617),
             (-0.7695638461779337, 0.36255357719590964, 0.5256675663556536),
             (0.2631256929842846, 0.9300993078374953, -0.2562813829597317)),
    "block_origin": (-1.1716866489122648, -0.758077611835248, 1.2104699198766962),
    "block_axes": ((-0.5466944608918385, 0.8372608578231526, -0.010928055061221048),
                   (0.6912519904084462, 0.4439149697069036, -0.5701843433719311),
                   (-0.47254190521745676, -0.3192706620210468, -0.8214440895070698)),
    "block_sizes": (0.11388253713336653, 3.570627840139462, 0.14979718951292603),
}


def test_a_cylinder_and_a_block_edge_crossing_a_section_at_a_shallow_angle():
    c = SHALLOW_EDGE_CROSSING
    x, y, _ = c["axes"]
    cylinder = solids.cylinder(c["radius"], c["length"], Frame(Point(0, 0, 0), Vector(*x), Vector(*y)))
    bx, by, _ = c["block_axes"]
    block = solids.block(*c["block_sizes"], Frame(Point(*c["block_origin"]), Vector(*bx), Vector(*by)))
    common = _cylinder_in_block(c["radius"], c["length"], c["axes"], c["block_origin"], c["block_axes"],
                                c["block_sizes"])
    va = math.pi * c["radius"] ** 2 * c["length"]
    vb = math.prod(c["block_sizes"])
    assert_exact_booleans(cylinder, block, {"fuse": va + vb - common, "cut": va - common, "intersect": common})
