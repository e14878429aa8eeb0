"""Booleans of a slab with two square holes, whose faces carry inner loops
that the tools' sections join to the outer loop, against tools whose
volumes inside the slab have closed forms."""
import math

import pytest

from vorel.core import Frame, Point, Vector
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans, faces, solids, sweep

# A 3 x 2 x 1 slab with the square holes [0.5, 1] x [0.5, 1.5] and
# [2, 2.5] x [0.5, 1.5] through it.
SLAB_VOLUME = 6.0 - 2 * 0.5
HOLES_ALONG_X = 2 * 0.5


def holed_slab():
    outer = [(0, 0, 0), (3, 0, 0), (3, 2, 0), (0, 2, 0)]
    holes = [[(0.5, 0.5, 0), (1, 0.5, 0), (1, 1.5, 0), (0.5, 1.5, 0)],
             [(2, 0.5, 0), (2.5, 0.5, 0), (2.5, 1.5, 0), (2, 1.5, 0)]]
    return sweep.extrude_face(faces.polygon_with_holes(outer, holes), Vector(0, 0, 1))


def volume(solid):
    return solid_properties(solid).amount


def segment_area(radius, depth):
    """The area of the part of a disc of `radius` beyond a chord `depth`
    from its centre."""
    return radius * radius * math.acos(depth / radius) - depth * math.sqrt(radius * radius - depth * depth)


# A rod along x from x = 0.02, its axis 0.58 below the floor: it shaves the
# floor across both holes, within their width, and its sections through
# the holes join each hole to the floor's outer loop at shared corners.
@pytest.mark.parametrize("radius", [0.6, 0.66, 0.7])
def test_a_rod_shaving_the_floor_across_both_holes(radius):
    slab = holed_slab()
    start, length = 0.02, 4.0
    rod = solids.cylinder(radius, length, Frame(Point(start, 0.9, -0.58), Vector(0, 1, 0), Vector(0, 0, 1)))
    common = segment_area(radius, 0.58) * (3.0 - start - HOLES_ALONG_X)
    rod_volume = math.pi * radius * radius * length
    assert volume(booleans.cut(slab, rod)) == pytest.approx(SLAB_VOLUME - common, rel=1e-9)
    assert volume(booleans.fuse(slab, rod)) == pytest.approx(SLAB_VOLUME + rod_volume - common, rel=1e-9)
    # Three pieces of the rod lie in the slab, between and beside the holes.
    with pytest.raises(ValueError, match="3 disconnected solids"):
        booleans.intersect(slab, rod)


def disc_part_beyond(radius, cx, cy, x0, y0):
    """The area of the part of the disc of `radius` about (cx, cy) where
    x >= x0 and y >= y0, for a corner (x0, y0) above and right of the centre
    inside the disc: the integral over x of the disc's height above y0."""
    def primitive(u):
        return (u * math.sqrt(radius * radius - u * u) + radius * radius * math.asin(u / radius)) / 2
    low = x0 - cx
    high = math.sqrt(radius * radius - (y0 - cy) ** 2)
    return primitive(high) - primitive(low) - (y0 - cy) * (high - low)


# A post of radius 0.3 at (0.3, 0.4) touches the side x = 0 along a line and
# crosses the first hole's corner: its circle on the floor or the roof
# joins the hole to the outer loop at the point of contact by both of its
# arcs, so that vertex is passed twice.
@pytest.mark.parametrize("bottom", [0.5, -0.5], ids=["through the roof", "through the floor"])
def test_a_post_touching_the_side_across_a_hole(bottom):
    slab = holed_slab()
    radius = 0.3
    post = solids.cylinder(radius, 1, Frame(Point(0.3, 0.4, bottom), Vector(1, 0, 0), Vector(0, 1, 0)))
    common = 0.5 * (math.pi * radius * radius - disc_part_beyond(radius, 0.3, 0.4, 0.5, 0.5))
    assert volume(booleans.intersect(slab, post)) == pytest.approx(common, rel=1e-9)
    assert volume(booleans.cut(slab, post)) == pytest.approx(SLAB_VOLUME - common, rel=1e-9)
    assert volume(booleans.fuse(slab, post)) == pytest.approx(SLAB_VOLUME + math.pi * radius * radius - common,
                                                                rel=1e-9)


def drilled_block():
    return booleans.cut(solids.block(2, 2, 2), solids.cylinder(0.5, 4, Frame(Point(1, 1, -1), Vector(1, 0, 0),
                                                                             Vector(0, 1, 0))))


# Rods along y whose walls reach into the hole: the hole cuts an island out
# of each rod's wall where the block's faces cut it into pieces, and the
# island must go with the piece that holds it. The last starts inside the
# block: the piece round its island is bounded by part of the rod's end
# circle, whose parameters lie a period away from the rest of its loop.
@pytest.mark.parametrize("x, y, z, radius", [(-0.08, -0.21, 0.96, 0.73), (0.6, -0.72, 0.79, 0.71),
                                              (0.87, -0.75, 0.33, 0.77), (1.71, 0.11, 1.18, 0.79)])
def test_a_rod_reaching_into_a_drilled_hole(x, y, z, radius):
    block = drilled_block()
    rod = solids.cylinder(radius, 4, Frame(Point(x, y, z), Vector(0, 0, 1), Vector(1, 0, 0)))
    common = volume(booleans.intersect(block, rod))
    assert 0 < common < volume(rod)
    assert volume(booleans.fuse(block, rod)) + common == pytest.approx(volume(block) + volume(rod), rel=1e-9)
    assert volume(booleans.cut(block, rod)) + common == pytest.approx(volume(block), rel=1e-9)


# Blocks over the roof whose sides cut it along a U around one hole, the
# other hole left outside: the hole inside goes with the piece the U
# holds, though both holes hang on the roof's outer loop at one corner.
@pytest.mark.parametrize("x0, x1", [(0.2, 1.8), (1.7, 2.8), (0.3, 1.2)])
def test_a_block_over_the_roof_around_one_hole(x0, x1):
    slab = holed_slab()
    y0, z0 = 0.47, 0.73
    block = solids.block(x1 - x0, 1.74, 1.81, Frame(Point(x0, y0, z0), Vector(1, 0, 0), Vector(0, 1, 0)))
    common = ((x1 - x0) * (2 - y0) - 0.5 * 1.0) * (1 - z0)
    block_volume = (x1 - x0) * 1.74 * 1.81
    assert volume(booleans.intersect(slab, block)) == pytest.approx(common, rel=1e-9)
    assert volume(booleans.cut(slab, block)) == pytest.approx(SLAB_VOLUME - common, rel=1e-9)
    assert volume(booleans.fuse(slab, block)) == pytest.approx(SLAB_VOLUME + block_volume - common, rel=1e-9)


# Rods along y through the side x = 0 and the roof whose walls pass through
# the first hole: on a rod's wall the loop the hole's walls cut lies inside
# the loop the slab's faces cut, and goes with the piece inside the slab.
@pytest.mark.parametrize("x, y, z, radius", [(0.6, -0.72, 0.79, 0.71), (0.94, -1.34, 0.83, 0.54)])
def test_a_rod_through_a_hole_of_the_slab(x, y, z, radius):
    slab = holed_slab()
    rod = solids.cylinder(radius, 4, Frame(Point(x, y, z), Vector(0, 0, 1), Vector(1, 0, 0)))
    common = volume(booleans.intersect(slab, rod))
    assert 0 < common < volume(rod)
    assert volume(booleans.fuse(slab, rod)) + common == pytest.approx(SLAB_VOLUME + volume(rod), rel=1e-9)
    assert volume(booleans.cut(slab, rod)) + common == pytest.approx(SLAB_VOLUME, rel=1e-9)
