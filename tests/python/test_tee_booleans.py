"""Booleans of a pipe tee of equal radii: sleeves on its run whose end disc
crosses the branch, where the disc's section with the run's walls runs
from the branch's hole round the back of the run to the hole again and
cuts each wall into two bands; and a ball about the point where the two
curves of the junction cross, on the run's seam, whose section with the
run's wall runs from the branch's hole round that point back to it."""
import math

import pytest

from vorel.core import Frame, Point, Vector, step_from_string, step_to_string
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans, solids

from campaign_volumes import integral
from modeling_support import assert_boolean_answers

RADIUS, BORE, SLEEVE = 1.0, 0.7, 1.5


def along_x(radius, length, start):
    return solids.cylinder(radius, length, Frame(Point(start, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)))


def tee():
    """A run along x from -3 to 3 and a branch up z from the origin, both of
    radius 1, their bores of radius 0.7 cut."""
    branch = solids.cylinder(RADIUS, 3, Frame(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)))
    bore = solids.cylinder(BORE, 3, Frame(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)))
    pipe = booleans.fuse(along_x(RADIUS, 6, -3), branch)
    return booleans.cut(booleans.cut(pipe, along_x(BORE, 6, -3)), bore)


def volume(solid):
    return solid_properties(solid).amount


def _half_chord_integral(x, r):
    """The integral of sqrt(r^2 - s^2) for s from 0 to x, x clamped to [-r, r]."""
    x = max(-r, min(r, x))
    return 0.5 * (x * math.sqrt(max(0.0, r * r - x * x)) + r * r * math.asin(x / r))


def _disc_and_strip_in_sleeve(r, half):
    """The area of the union of the disc of radius r about the origin and
    the strip |y| <= half, z >= 0 (half the branch's width) inside the
    sleeve's disc."""
    return (math.pi * r * r + 2 * _half_chord_integral(half, SLEEVE)
            - 2 * _half_chord_integral(min(half, r), r))


def _section_in_sleeve(x):
    """The area of the tee's section by the plane at x inside the sleeve:
    the run's disc and the branch's strip, less the run's bore and the
    branch's bore strip."""
    outer = math.sqrt(max(0.0, RADIUS**2 - x * x))
    bore = math.sqrt(max(0.0, BORE**2 - x * x))
    return _disc_and_strip_in_sleeve(RADIUS, outer) - _disc_and_strip_in_sleeve(BORE, bore)


def common_with_sleeve(start, end):
    """The volume of the tee inside a sleeve from x = start to end: its
    sections integrated between the kinks where the branch's walls end."""
    lo, hi = max(start, -3.0), min(end, 3.0)
    kinks = sorted({lo, hi} | {k for k in (-RADIUS, -BORE, BORE, RADIUS) if lo < k < hi})
    return sum(integral(_section_in_sleeve, a, b, 1e-13) for a, b in zip(kinks, kinks[1:]))


# Sleeves from `start` over the run's end at x = 3 (or -3), so that every
# answer is one solid; the tee is symmetric in x = 0, so each sleeve and its
# mirror image have the same common part.
#
# A sleeve from x < 0 covers the whole of the branch's wall from x = 0 to
# its far side: the wall's loops (its junction with the run and its top
# rim) lie a quarter turn apart in its chart, so that its window spans more
# than a turn, and the section of the sleeve's wall with the branch's runs
# past the window's end. The answers of the sleeves from 0.2, -0.1 and -0.3
# mesh a wall of the run (its bore or its outside) as a band whose bridge
# slants about 30 to 1 along the axis, from a vertex of the end disc's
# section that the section's edges chart 2e-10 apart.
@pytest.mark.parametrize("start, length", [
    pytest.param(0.5, 3.0, id="end disc across the branch"),
    pytest.param(0.95, 2.55, id="end disc near the branch's far side"),
    pytest.param(0.0, 3.5, id="end disc through the junction's crossings"),
    pytest.param(0.2, 3.3, id="end disc across the branch, bore bridged at a slant"),
    pytest.param(-0.1, 3.6, id="end disc across the branch's near side"),
    pytest.param(-0.3, 3.8, id="end disc across the branch's near side, farther"),
    pytest.param(-0.7, 4.2, id="end disc tangent to the branch's bore"),
    pytest.param(-0.95, 4.45, id="end disc near the branch's near side"),
])
def test_a_sleeve_whose_end_disc_crosses_the_branch(start, length):
    target = tee()
    sleeve = along_x(SLEEVE, length, start)
    mirrored = along_x(SLEEVE, length, -start - length)
    sleeve_volume = math.pi * SLEEVE**2 * length
    results, volumes, common = assert_boolean_answers(target, sleeve, volume(target), sleeve_volume, False, 1e-9)
    assert common == pytest.approx(common_with_sleeve(start, start + length), rel=1e-9)
    assert volume(booleans.intersect(target, mirrored)) == pytest.approx(common, rel=1e-9)
    for name, solid in results.items():
        [back] = step_from_string(step_to_string(solid), strict=True).solids
        assert volume(back) == pytest.approx(volumes[name], rel=1e-9), name


def test_a_sleeve_over_the_middle_of_the_run_with_its_end_disc_across_the_branch():
    target = tee()
    sleeve = along_x(SLEEVE, 2.0, 0.5)
    target_volume = volume(target)
    common = volume(booleans.intersect(target, sleeve))
    assert common == pytest.approx(common_with_sleeve(0.5, 2.5), rel=1e-9)
    fused = volume(booleans.fuse(target, sleeve))
    assert fused + common == pytest.approx(target_volume + math.pi * SLEEVE**2 * 2.0, rel=1e-9)
    # The sleeve fills the run's bore from x = 0.5 to 2.5 and so parts its
    # end beyond x = 2.5 from the rest.
    with pytest.raises(ValueError, match="2 disconnected solids"):
        booleans.cut(target, sleeve)


BALL = 0.3


def ball_at_the_crossing_in_the_tee():
    """The volume of the ball of radius 0.3 about (0, 1, 0) inside the tee:
    inside the run's or the branch's outer wall, since it only touches
    the bores at (0, 0.7, 0); its slices x = const integrated, each over y between the
    kinks where the ball's cap meets the run's wall and where the branch's
    wall ends, the slices between the kinks in x where those meet."""
    def height(x, y):
        cap = BALL * BALL - x * x - (y - 1.0) ** 2
        if cap <= 0.0 or abs(y) > 1.0:
            return 0.0
        h, run = math.sqrt(cap), math.sqrt(max(0.0, 1.0 - y * y))
        return h + min(run, h) if x * x + y * y <= 1.0 else 2.0 * min(run, h)

    def slice_area(x):
        lo = 1.0 - math.sqrt(max(0.0, BALL * BALL - x * x))
        meet = (2.0 - BALL * BALL + x * x) / 2.0
        rim = math.sqrt(1.0 - x * x)
        kinks = sorted({lo, 1.0} | {k for k in (meet, rim) if lo < k < 1.0})
        return sum(integral(lambda y: height(x, y), a, b, 1e-11) for a, b in zip(kinks, kinks[1:]))

    # The cap's meeting line reaches the branch's wall where x^2 = t solves
    # (b + t)^2 = 4 (1 - t), b = 2 - r^2; the slices leave the branch's
    # wall where x^2 = r^2 - r^4 / 4.
    b = 2.0 - BALL * BALL
    cross = math.sqrt((-(2.0 * b + 4.0) + math.sqrt((2.0 * b + 4.0) ** 2 - 4.0 * (b * b - 4.0))) / 2.0)
    leave = BALL * math.sqrt(1.0 - BALL * BALL / 4.0)
    return 2.0 * sum(integral(slice_area, lo, hi, 1e-10) for lo, hi in ((0.0, cross), (cross, leave), (leave, BALL)))


@pytest.mark.parametrize("x_dir, y_dir", [
    pytest.param((1, 0, 0), (0, 1, 0), id="upright"),
    pytest.param((0, 1, 0), (0, 0, 1), id="along the run"),
    pytest.param((0.6, 0.8, 0), (0, 0, 1), id="turned"),
])
def test_a_ball_where_the_junction_curves_cross(x_dir, y_dir):
    target = tee()
    ball = solids.sphere(BALL, Frame(Point(0, 1, 0), Vector(*x_dir), Vector(*y_dir)))
    ball_volume = 4.0 / 3.0 * math.pi * BALL**3
    _, _, common = assert_boolean_answers(target, ball, volume(target), ball_volume, False, 1e-9)
    assert common == pytest.approx(ball_at_the_crossing_in_the_tee(), rel=1e-8)
