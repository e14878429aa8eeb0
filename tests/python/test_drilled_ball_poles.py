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


def _half_space(normal, beyond):
    """The cube of side 40 beside the plane through the origin square to
    `normal`: on the side it points to when `beyond`, else on the other."""
    n = _unit(normal)
    helper = (0.0, 0.0, 1.0) if abs(n[2]) < 0.9 else (1.0, 0.0, 0.0)
    e1 = _unit(_cross(helper, n))
    e2 = _cross(n, e1)
    level = 0.0 if beyond else -40.0
    origin = tuple(-20 * e1[k] - 20 * e2[k] + level * n[k] for k in range(3))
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
    block = _half_space(normal, beyond)
    assert_exact_booleans(holed, block, {"fuse": volume + 64000 - common, "cut": volume - common,
                                         "intersect": common})
