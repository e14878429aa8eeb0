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

from vorel.core import Frame, Point, Vector
from vorel.core.modeling import booleans, solids

from boolean_campaign import EMPTY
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
