"""Parts machined in steps, each step a Boolean with an exact answer, built
at the origin, turned, and moved far from it: every answer must match its
exact volume wherever the part stands, read back from STEP with it and mesh
closed and oriented."""
import math

import pytest

from vorel.core import Axis, Frame, Point, Rigid, Vector
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans, solids, transform

from modeling_support import assert_exact_booleans

PLACEMENTS = [
    pytest.param(None, id="home"),
    pytest.param(Rigid.rotation(Axis(Point(0, 0, 0), Vector(0.3, -0.5, 0.8)), 0.7).compose(
        Rigid.rotation(Axis(Point(0, 0, 0), Vector(1, 0.2, 0)), 1.1)), id="turned"),
    pytest.param(Rigid.translation(Vector(1234.5, -2e3, 567.25)).compose(
        Rigid.rotation(Axis(Point(0, 0, 0), Vector(0.3, -0.5, 0.8)), 0.7)), id="far"),
    pytest.param(Rigid.translation(Vector(7e4, 3.3e4, -1e5)).compose(
        Rigid.rotation(Axis(Point(0, 0, 0), Vector(-0.2, 0.9, 0.4)), 2.3)), id="farther"),
]


def placed(solid, placement):
    return solid if placement is None else transform.moved_solid(solid, placement)


# The shaft: radius 8, 40 long on the z axis; its end (z 30 to 40) is cut
# to a hexagon by six blocks, one per flat, 6 from the axis.
SHAFT_RADIUS = 8.0
SHAFT_LENGTH = 40.0
HEX_START = 30.0
APOTHEM = 6.0
FLAT_BLOCK = (5.0, 20.0, 11.0)


def flat_angle(k):
    return k * math.pi / 3


def flat_block(k):
    """The block beyond flat k: 5 outward from the flat, 20 along it, over
    z 30 to 41 (past the shaft's end)."""
    a = flat_angle(k)
    c, s = math.cos(a), math.sin(a)
    corner = Point(APOTHEM * c + 10 * s, APOTHEM * s - 10 * c, HEX_START)
    return solids.block(*FLAT_BLOCK, Frame(corner, Vector(c, s, 0), Vector(-s, c, 0)))


def end_section_area(flats):
    """The area of the disc of the shaft's radius with the half planes beyond
    the given flats taken away: the integral of r(t)^2 / 2 over the polar
    angle t, where r is the radius or the distance APOTHEM / cos(t - a) to a
    flat at angle a, whichever is least; it is taken exactly between the
    angles where the least one changes."""
    angles = [flat_angle(k) for k in flats]
    reach = math.acos(APOTHEM / SHAFT_RADIUS)
    breaks = {0.0, 2 * math.pi}
    for i, a in enumerate(angles):
        breaks.update({(a - reach) % (2 * math.pi), (a + reach) % (2 * math.pi)})
        for b in angles[i + 1:]:
            breaks.update({((a + b) / 2) % (2 * math.pi), ((a + b) / 2 + math.pi) % (2 * math.pi)})
    breaks = sorted(breaks)
    area = 0.0
    for t0, t1 in zip(breaks, breaks[1:]):
        middle = (t0 + t1) / 2
        nearest = (SHAFT_RADIUS, None)
        for a in angles:
            if math.cos(middle - a) > 0 and APOTHEM / math.cos(middle - a) < nearest[0]:
                nearest = (APOTHEM / math.cos(middle - a), a)
        a = nearest[1]
        if a is None:
            area += SHAFT_RADIUS ** 2 / 2 * (t1 - t0)
        else:
            area += APOTHEM ** 2 / 2 * (math.tan(t1 - a) - math.tan(t0 - a))
    return area


def shaft_volume(flats):
    return math.pi * SHAFT_RADIUS ** 2 * HEX_START + end_section_area(flats) * (SHAFT_LENGTH - HEX_START)


# Neighbouring flats overlap: each cuts the circle over +-41.4 degrees about
# its angle, the flats 60 degrees apart, so every block after the first
# meets the flat, the step and the corner lines an earlier one left.
@pytest.mark.parametrize("order", [
    pytest.param((0, 1, 2, 3, 4, 5), id="in turn"),
    pytest.param((1, 0, 3, 2, 5, 4), id="pairs backwards"),
])
@pytest.mark.parametrize("placement", PLACEMENTS)
def test_shaft_end_cut_to_a_hexagon(order, placement):
    block_volume = math.prod(FLAT_BLOCK)
    shaft = placed(solids.cylinder(SHAFT_RADIUS, SHAFT_LENGTH, Frame(Point(0, 0, 0), Vector(1, 0, 0),
                                                                      Vector(0, 1, 0))), placement)
    done = []
    for k in order:
        before = shaft_volume(done)
        after = shaft_volume([*done, k])
        removed = before - after
        tool = placed(flat_block(k), placement)
        assert_exact_booleans(shaft, tool, {"fuse": before + block_volume - removed, "cut": after,
                                            "intersect": removed})
        shaft = booleans.cut(shaft, tool)
        done.append(k)
    # Six triangles from the axis to the flats, each 2 * 6 tan(30 deg) wide.
    hexagon = 6 * APOTHEM ** 2 * math.tan(math.pi / 6)
    assert solid_properties(shaft).amount == pytest.approx(math.pi * 64 * 30 + hexagon * 10, rel=1e-9)
