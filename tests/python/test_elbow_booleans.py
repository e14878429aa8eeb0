"""Booleans of a pipe elbow: a quarter of a torus continued at its ends by
straight legs of the tube's radius. A leg shares the end disc of the
quarter and its wall is tangent to the torus all round that disc's rim,
while the two walls meet nowhere else: the leg lies on one side of the end
plane and the quarter on the other. A leg pulled back off the end along its
axis leaves a gap: its end disc and the quarter's lie in parallel planes a
hair apart, where the torus's section in the leg's end plane crosses the
disc's rim at a grazing angle beside it."""
import math

import pytest

from vorel.core import Axis, Frame, Plane, Point, Vector
from vorel.core.modeling import booleans, faces, revolve, solids

from boolean_campaign import EMPTY
from campaign_volumes import integral
from modeling_support import assert_exact_booleans

MAJOR, MINOR, BORE, LENGTH = 20.0, 5.0, 3.0, 30.0


def rotated(v, turn):
    """`v` turned by the angle |turn| (rad) about the direction of `turn`."""
    angle = math.sqrt(sum(c * c for c in turn))
    if angle == 0.0:
        return tuple(v)
    k = tuple(c / angle for c in turn)
    kv = sum(a * b for a, b in zip(k, v))
    k_cross_v = (k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0])
    c, s = math.cos(angle), math.sin(angle)
    return tuple(c * vi + s * wi + (1.0 - c) * kv * ki for vi, wi, ki in zip(v, k_cross_v, k))


def frame(turn, origin, x=(1, 0, 0), y=(0, 1, 0)):
    return Frame(Point(*rotated(origin, turn)), Vector(*rotated(x, turn)), Vector(*rotated(y, turn)))


def quarter(turn, minor):
    """The part x > 0, y > 0 of the torus about z."""
    box = solids.block(2 * MAJOR, 2 * MAJOR, 4 * MINOR, frame(turn, (0, 0, -2 * MINOR)))
    return booleans.intersect(solids.torus(MAJOR, minor, frame(turn, (0, 0, 0))), box)


def revolved_quarter(turn, minor):
    """The tube's circle about (R, 0, 0) in the plane y = 0 revolved a
    quarter turn about z, into x > 0, y > 0."""
    disc = faces.circle(minor, Plane(Point(*rotated((MAJOR, 0, 0), turn)), Vector(*rotated((1, 0, 0), turn)),
                                     Vector(*rotated((0, 1, 0), turn))))
    return revolve.face(disc, Axis(Point(*rotated((0, 0, 0), turn)), Vector(*rotated((0, 0, 1), turn))), math.pi / 2)


def first_leg(turn, radius, length=LENGTH, centre_x=MAJOR, start_y=0.0):
    """Along -y from the quarter's end disc on y = 0."""
    return solids.cylinder(radius, length, frame(turn, (centre_x, start_y, 0), (1, 0, 0), (0, 0, 1)))


def second_leg(turn, radius, length=LENGTH):
    """Along -x from the quarter's end disc on x = 0."""
    return solids.cylinder(radius, length, frame(turn, (0, MAJOR, 0), (0, -1, 0), (0, 0, 1)))


def hollow_quarter(turn):
    return booleans.cut(quarter(turn, MINOR), quarter(turn, BORE))


def hollow_leg(turn):
    # The bore runs past the leg's far end so that it opens there.
    return booleans.cut(first_leg(turn, MINOR), first_leg(turn, BORE, LENGTH + 10))


def quarter_volume(minor):
    return math.pi**2 * MAJOR * minor**2 / 2


def leg_volume(radius):
    return math.pi * radius**2 * LENGTH


QUARTER, LEG = quarter_volume(MINOR), leg_volume(MINOR)
def pushed_leg_common(push):
    """The volume of the leg pushed `push` (mm) into the bend that lies
    inside the torus, by slices at height z = r sin t: the leg's strip
    R - w <= x <= R + w (w = r cos t) for 0 <= y <= push, inside the circle
    of radius A = R + w about the axis (the strip lies outside the inner
    one, of radius B = R - w, already). The slice's area is the integral of
    sqrt(A^2 - y^2) - B over y from 0 to Y = min(push, sqrt(A^2 - B^2)),
    where sqrt(A^2 - B^2) = sqrt(4 R w); the integral over t is split where
    Y changes its form."""
    def slice_area(t):
        w = MINOR * math.cos(t)
        a, b = MAJOR + w, MAJOR - w
        y = min(push, math.sqrt(4 * MAJOR * w))
        root = math.sqrt(a * a - y * y)
        return 0.5 * (y * root + a * a * math.atan2(y, root)) - b * y

    def layer(t):
        return slice_area(t) * MINOR * math.cos(t)

    kink = math.acos(min(1.0, push * push / (4 * MAJOR * MINOR)))
    return 2 * (integral(layer, 0, kink, 1e-12) + integral(layer, kink, math.pi / 2, 1e-12))


HOLLOW_QUARTER = quarter_volume(MINOR) - quarter_volume(BORE)
HOLLOW_LEG = leg_volume(MINOR) - leg_volume(BORE)
TURN = (0.3, -0.5, 0.7)


@pytest.mark.parametrize("target, tool, exact", [
    pytest.param(lambda: quarter((0, 0, 0), MINOR), lambda: first_leg((0, 0, 0), MINOR),
                 {"fuse": QUARTER + LEG, "cut": QUARTER, "intersect": EMPTY}, id="one leg"),
    pytest.param(lambda: first_leg((0, 0, 0), MINOR), lambda: quarter((0, 0, 0), MINOR),
                 {"fuse": QUARTER + LEG, "cut": LEG, "intersect": EMPTY}, id="the leg as target"),
    pytest.param(lambda: booleans.fuse(quarter((0, 0, 0), MINOR), first_leg((0, 0, 0), MINOR)),
                 lambda: second_leg((0, 0, 0), MINOR),
                 {"fuse": QUARTER + 2 * LEG, "cut": QUARTER + LEG, "intersect": EMPTY}, id="second leg"),
    pytest.param(lambda: hollow_quarter((0, 0, 0)), lambda: hollow_leg((0, 0, 0)),
                 {"fuse": HOLLOW_QUARTER + HOLLOW_LEG, "cut": HOLLOW_QUARTER, "intersect": EMPTY}, id="hollow"),
    pytest.param(lambda: quarter(TURN, MINOR), lambda: first_leg(TURN, MINOR),
                 {"fuse": QUARTER + LEG, "cut": QUARTER, "intersect": EMPTY}, id="one leg turned"),
    pytest.param(lambda: hollow_quarter(TURN), lambda: hollow_leg(TURN),
                 {"fuse": HOLLOW_QUARTER + HOLLOW_LEG, "cut": HOLLOW_QUARTER, "intersect": EMPTY},
                 id="hollow turned"),
    # The leg's rim crosses the quarter's at two points, where alone the
    # walls meet.
    pytest.param(lambda: quarter((0, 0, 0), MINOR), lambda: first_leg((0, 0, 0), MINOR, centre_x=MAJOR + 2),
                 {"fuse": QUARTER + LEG, "cut": QUARTER, "intersect": EMPTY}, id="leg off the rim"),
    pytest.param(lambda: quarter((0, 0, 0), MINOR), lambda: first_leg((0, 0, 0), MINOR, start_y=-0.5),
                 {"fuse": "regularized Boolean result has 2 disconnected solids", "cut": QUARTER,
                  "intersect": EMPTY}, id="leg standing off the end"),
])
def test_elbow_legs_give_exact_volumes(target, tool, exact):
    assert_exact_booleans(target(), tool(), exact)


TURNS = [pytest.param((0, 0, 0), id="upright"), pytest.param(TURN, id="turned")]


@pytest.mark.parametrize("gap", [0.01, 0.03, 0.1])
@pytest.mark.parametrize("turn", TURNS)
def test_a_leg_standing_just_off_the_end_stays_apart(turn, gap):
    apart = {"fuse": "regularized Boolean result has 2 disconnected solids", "intersect": EMPTY}
    assert_exact_booleans(quarter(turn, MINOR), first_leg(turn, MINOR, start_y=-gap), {**apart, "cut": QUARTER})
    assert_exact_booleans(first_leg(turn, MINOR, start_y=-gap), quarter(turn, MINOR), {**apart, "cut": LEG})


def column_integral_common(push):
    """The same volume summed the other way: over the leg's section (x, z),
    the length 0 <= y <= push of the line along the axis that the torus
    holds, y^2 <= (R + sqrt(r^2 - z^2))^2 - x^2."""
    def across(t):
        h = MINOR * math.cos(t)
        outer = MAJOR + h

        def length(x):
            return min(push, math.sqrt(max(outer * outer - x * x, 0.0)))

        bend = min(max(math.sqrt(max(outer * outer - push * push, 0.0)), MAJOR - h), MAJOR + h)
        ends = sorted({MAJOR - h, bend, MAJOR + h})
        return sum(integral(length, lo, hi, 1e-12) for lo, hi in zip(ends, ends[1:])) * MINOR * math.cos(t)

    # z = r sin t, so that the section's half width h is smooth in t; the
    # columns reach the push on part of the row only where (R + h)^2 -
    # push^2 >= (R - h)^2, h >= push^2 / 4R, a kink in t.
    kink = math.acos(min(1.0, push * push / (4 * MAJOR * MINOR)))
    return 2 * (integral(across, 0, kink, 1e-11) + integral(across, kink, math.pi / 2, 1e-11))


@pytest.mark.parametrize("push", [1e-3, 0.3, 2.0, 5.0, 9.0])
def test_the_pushed_leg_common_volume_agrees_with_its_column_integral(push):
    assert pushed_leg_common(push) == pytest.approx(column_integral_common(push), rel=1e-9)


def test_a_thin_push_holds_the_disc_times_the_push():
    assert pushed_leg_common(1e-6) == pytest.approx(math.pi * MINOR**2 * 1e-6, rel=1e-6)




# The pushes (mm) of the leg into the bend. Pushed by p, the torus's
# section in the leg's end plane runs within p^2 / 30 of the end rim and
# crosses it at an angle of about p^2 / 200 rad. The revolved elbow is the
# same solid, its wall a surface of revolution.
PUSHES = [pytest.param(quarter, push, id=f"torus-{push}") for push in (0.003, 0.01, 0.1, 0.3, 2.0, 3.5, 5.0)] + [
    pytest.param(revolved_quarter, push, id=f"revolved-{push}")
    for push in (0.003, 0.01, 0.1, 0.3, 0.5, 1.0, 2.0, 3.5, 5.0)]


@pytest.mark.parametrize("turn", TURNS)
@pytest.mark.parametrize("elbow, push", PUSHES)
def test_a_leg_pushed_into_the_bend_gives_exact_volumes(elbow, push, turn):
    common = pushed_leg_common(push)
    leg = first_leg(turn, MINOR, start_y=push)
    # The end disc moved by the modeling tolerance (1e-7 mm) sweeps this.
    snapped = math.pi * MINOR**2 * 1e-7
    assert_exact_booleans(elbow(turn, MINOR), leg,
                          {"fuse": QUARTER + LEG - common, "cut": QUARTER - common, "intersect": common},
                          snapped=snapped)
    # The leg less the bend keeps a crescent on the outside of the bend that
    # meets the rest of the leg only along the outer half of the end rim,
    # where the walls touch: a solid that meets itself along a line.
    assert_exact_booleans(leg, elbow(turn, MINOR),
                          {"fuse": QUARTER + LEG - common, "cut": "Boolean result failed validation",
                           "intersect": common}, snapped=snapped)


@pytest.mark.parametrize("turn", TURNS)
def test_a_leg_on_the_end_of_a_revolved_elbow_gives_exact_volumes(turn):
    assert_exact_booleans(revolved_quarter(turn, MINOR), first_leg(turn, MINOR),
                          {"fuse": QUARTER + LEG, "cut": QUARTER, "intersect": EMPTY})
    assert_exact_booleans(revolved_quarter(turn, MINOR), second_leg(turn, MINOR),
                          {"fuse": QUARTER + LEG, "cut": QUARTER, "intersect": EMPTY})
