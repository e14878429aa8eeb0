"""Solid Booleans of holed faces extruded along slanted directions with balls
and cylinders placed across the holes' walls and the outer walls: the three
answers keep the volume identities fuse + common = A + B and
cut + common = A, mesh closed and oriented, and read back from their STEP
text as one solid of the same volume. Where the common part falls into
pieces it is refused as disconnected, and fuse = cut + B stands for the
identities. The common volume is also checked against the integral of the
areas of the tool's slices (discs) inside the face's slices (rectangles
less the holes, moved along the slant), split where a disc starts or stops
meeting a side or a corner."""
import math

import pytest

from campaign_volumes import disc_in_rectangle, integral
from modeling_support import assert_boolean_answers
from vorel.core import Frame, Point, Vector, step_from_string, step_to_string
from vorel.core.measurement import solid_properties
from vorel.core.modeling import faces, solids, sweep

# Relative to the larger operand's volume.
EXACT = 1e-9


def _square(x0, x1, y0, y1):
    return [(x0, y0, 0), (x1, y0, 0), (x1, y1, 0), (x0, y1, 0)]


OUTER = _square(0, 4, 0, 3)
ONE_HOLE = [_square(1, 2, 1, 2)]
TWO_HOLES = [_square(1, 2, 1, 2), _square(2.5, 3.5, 0.5, 2.5)]


def _area(square):
    (x0, y0, _), _, (x1, y1, _), _ = square
    return (x1 - x0) * (y1 - y0)


def _at(x, y, z):
    return Frame(Point(x, y, z), Vector(1, 0, 0), Vector(0, 1, 0))


def _ball(r, centre):
    return solids.sphere(r, _at(*centre)), 4.0 / 3.0 * math.pi * r**3, (centre, r, True)


def _rod(r, x, y):
    """A cylinder upright through the whole extrusion."""
    return solids.cylinder(r, 10, _at(x, y, -5)), math.pi * r * r * 10, ((x, y, 0.0), r, False)


def _roots(a, b, c):
    """The real roots of a z^2 + b z + c = 0 (a >= 0)."""
    if a == 0.0:
        return [-c / b] if b != 0.0 else []
    d = b * b - 4.0 * a * c
    if d < 0.0:
        return []
    return [(-b - math.sqrt(d)) / (2.0 * a), (-b + math.sqrt(d)) / (2.0 * a)]


def _common_volume(holes, slant, tool):
    """The volume of a ball, or of an upright rod through the extrusion,
    inside the extrusion of OUTER less `holes` along `slant`: at height z the
    tool's slice is a disc about (cx, cy) of radius rho(z), and the face's is
    the rectangles moved by (kx, ky) z, so the areas integrate piecewise
    smoothly between the heights where the disc's rim passes a side
    ((a + k z - c)^2 = rho^2) or a corner of a rectangle."""
    (cx, cy, cz), r, is_ball = tool
    kx, ky, height = slant[0] / slant[2], slant[1] / slant[2], slant[2]
    w = 1.0 if is_ball else 0.0
    z0, z1 = (max(0.0, cz - r), min(height, cz + r)) if is_ball else (0.0, height)
    if z1 <= z0:
        return 0.0
    rectangles = [OUTER] + holes
    breaks = {z0, z1} | ({cz} if is_ball and z0 < cz < z1 else set())
    # rho(z)^2 = r^2 - w (z - cz)^2; each condition is a quadratic in z.
    for (x0, y0, _), _, (x1, y1, _), _ in rectangles:
        for a, k, c in [(x, kx, cx) for x in (x0, x1)] + [(y, ky, cy) for y in (y0, y1)]:
            p = a - c
            breaks.update(_roots(k * k + w, 2.0 * (k * p - w * cz), p * p + w * cz * cz - r * r))
        for x in (x0, x1):
            for y in (y0, y1):
                p, q = x - cx, y - cy
                breaks.update(_roots(kx * kx + ky * ky + w, 2.0 * (kx * p + ky * q - w * cz),
                                     p * p + q * q + w * cz * cz - r * r))
    z = sorted(b for b in breaks if z0 <= b <= z1)

    def area(h):
        rho = math.sqrt(max(0.0, r * r - w * (h - cz) ** 2))
        total = 0.0
        for sign, ((x0, y0, _), _, (x1, y1, _), _) in zip([1.0] + [-1.0] * len(holes), rectangles):
            total += sign * disc_in_rectangle((cx, cy), rho, (x0 + kx * h, y0 + ky * h), (x1 + kx * h, y1 + ky * h))
        return total

    return sum(integral(area, z[k], z[k + 1], 1e-15 * r**3) for k in range(len(z) - 1))


# (holes, slant, tool, whether the common part falls into pieces)
CASES = {
    # The ball runs through the hole's four walls and below the bottom face;
    # the loop that caps its south pole crosses its seam.
    "one hole, ball across the hole's walls and the bottom face":
        (ONE_HOLE, (-1, 0, 1.5), lambda: _ball(0.8, (1.5, 1.5, 0.5)), True),
    # The same ball with a second hole beside the first: the second hole's
    # wall cuts the ball along a closed loop besides the loop around its pole.
    "two holes, ball across the first hole's walls and the bottom face":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.8, (1.5, 1.5, 0.5)), True),
    "two holes, ball across the first hole's wall x = 2 and the wall between the holes":
        (TWO_HOLES, (0.3, 0.2, 1), lambda: _ball(0.8, (2.15, 1.6, 0.5)), False),
    # Its seam, towards +x, runs through the outer wall.
    "one hole, ball across the outer wall x = 4":
        (ONE_HOLE, (0.5, -0.4, 1.2), lambda: _ball(0.8, (4.25, 1.3, 0.6)), False),
    # The rod crosses both slabs of the wall between the holes, which cut
    # its wall along rows of its chart from the hole's corners.
    "two holes, rod through the first hole's corner":
        (TWO_HOLES, (0, -1, 1.5), lambda: _rod(0.6, 1, 1), False),
    "two holes, rod through the second hole's wall":
        (TWO_HOLES, (0, -1, 1.5), lambda: _rod(0.6, 2.5, 1.5), False),
    # The wall between the holes and the solid beyond the second hole pass
    # through the rod one after the other, apart.
    "two holes slanted along x, rod through the second hole's wall":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.6, 2.5, 1.5), True),
    # Between the parts of its wall inside the solid no straight seam runs
    # from the rod's bottom rim to its top rim: the way up through the hole
    # slants across the wall.
    "two holes slanted along x, thin rod across the first hole's corner":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.1, 1.05, 1.05), False),
    "two holes slanted along x, rod across the first hole's corner":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.3, 0.75, 1.05), False),
    "two holes slanted along x, rod across the first hole's wall x = 1":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.38, 0.68, 1.44), True),
    # Every seam straight up the rod's wall in the fuse crosses a part of
    # the wall inside the solid: its mesh and its STEP text take a way
    # round, the latter along rows between the levels of those parts.
    "two holes slanted along x, rod across the wall between the holes":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.45, 2.4, 1.5), True),
    # The parts of the thin rod's wall inside the solid, one at each face,
    # reach the same angle at their corners: the cut written to STEP runs
    # through both corners and goes round the second one.
    "two holes slanted along x, thin rod across the first hole's walls at both faces":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.1, 1.05, 1.5), True),
    # The part of the rod's wall in the hole reaches from the hole's wall
    # y = 1 to its slanted wall at the bottom face and from the slanted wall
    # to y = 1 at the top face, meeting at one angle: the part inside the
    # solid spans a whole turn, laid out a period beyond the band's bridges.
    "two holes slanted along x, thin rod across the first hole's corner at y = 1":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.2, 1.05, 0.9), False),
    "two holes slanted along x, rod across the second hole's corner at y = 0.5":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.45, 2.7, 0.45), False),
    # The rod's rim touches the outer wall's bottom edge at (4, 0.9, 0), where
    # its circle on the bottom face and the notch it cuts in the slanted wall
    # meet: the bottom face's loop closes there at two vertices, the rod's
    # circle without one.
    "two holes slanted along x, thin rod touching the outer wall's bottom edge":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.1, 3.9, 0.9), False),
    # The rod's rim touches the second hole's top edge x = 1.5 at (1.5, 0.7,
    # 1.5), the slanted wall's one point in common with the rod: the rod's
    # circle on the top face is cut there as an island hung on the hole.
    "two holes slanted along x, thin rod touching the second hole's top edge":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.15, 1.35, 0.7), False),
    # Touching the second hole's edge x = 2.5 both at the bottom face, from
    # the solid, and at the top face, from inside the hole.
    "two holes slanted along x, thin rod touching the second hole's bottom and top edges":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.1, 2.4, 0.9), False),
    # Its circle on the top face also crosses the first hole's corner: the
    # arc from the touch to the first hole joins the two holes there, and
    # the arc back to the touch goes in at the angle it runs into of the two
    # the joined loop has at that point.
    "two holes slanted along x, rod touching the second hole's top edge across the first hole's corner":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.45, 1.05, 0.7), False),
    # A hole's slanted wall meets the rod's top rim at one point, where its
    # section touches the rim: the rod's wall in the cut is a band pinched
    # there, its chart laid over a period and folded at its seam, meshed as
    # the two parts on either side of the touch.
    "two holes slanted along x, rod whose top rim the first hole's slanted wall touches":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.35, 1.35, 1.35), False),
    "two holes slanted along x, rod whose top rim the second hole's slanted wall touches":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.35, 2.85, 1.35), False),
    # The outer wall x = 4 touches the bottom rim at (4, 0.4, 0): the fold
    # leaves the two copies of that point side by side, which are one.
    "two holes slanted along x, rod whose bottom rim the outer wall touches":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.4, 3.6, 0.4), False),
    # The first hole's wall x = 1 - z / 1.5 touches the bottom rim at (1,
    # 1.048, 0), inside the circle edge where it starts and ends: the face's
    # loop passes that vertex in the middle of the rim and again at the
    # section's end, and meshes as the two parts on either side of it.
    "two holes slanted along x, rod whose bottom rim the first hole's slanted wall touches at the circle's vertex":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.35, 0.65, 1.048), False),
    "two holes slanted along x, wide rod whose bottom rim the first hole's slanted wall touches":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.45, 0.55, 1.809), False),
    # The second hole's wall touches the bottom rim at (2.5, 1.4, 0) and the
    # first hole's wall crosses the rod: the band between them is cut at the
    # touch, each part holding one copy of the bridge between its rims,
    # which both parts' slab lines must cut at the same points.
    "two holes slanted along x, rod across the wall between the holes whose bottom rim the second hole's wall touches":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.4, 2.1, 1.4), False),
    # The second hole's wall x = 3.5 - z / 1.5 touches the top rim at (2.5,
    # 0.65, 1.5), and its wall y = 0.5 cuts the rod along two lines: the
    # band's bridge as first laid leaves the touch and leads the loop across
    # the section there, and is drawn anew from another point.
    "two holes slanted along x, rod across the second hole's wall y = 0.5 whose top rim its slanted wall touches":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _rod(0.35, 2.85, 0.65), False),
    # The ball's seam lies in the plane of the first hole's wall y = 1: the
    # ball's face in the common part and the cut has a loop through its
    # south pole along its seam, and a second loop round the disc where the
    # second hole's wall cuts it.
    "two holes, ball with its seam in the first hole's wall y = 1":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.5, (1.5, 1, 0.75)), False),
    # Moved along that wall: the ball's face in the common part caps its
    # south pole, and the loop along its seam passes through that pole.
    "two holes, ball with its seam in the first hole's wall y = 1, its face capping the pole the wall's loop runs through":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.5, (1.8, 1, 0.75)), False),
    # The hole's wall x = 1 holds the ball's poles and cuts it along two
    # meridians through both.
    "one hole slanted along y, ball centred in the hole's wall x = 1 below the top face":
        (ONE_HOLE, (0, -1, 1.5), lambda: _ball(0.5, (1, 1.5, 1.2)), False),
    # The ball's north pole lies on a wall of the hole. On the walls y = 1
    # and y = 2 the ball's seam lies in the wall's plane, and the ball's face
    # in the fuse is bounded there by the seam's meridian from the pole and
    # the slanted wall's section, which bulges towards the pole in the
    # ball's chart; on the wall x = 1 the seam runs across the wall.
    "one hole, ball with its north pole and its seam in the hole's wall y = 1":
        (ONE_HOLE, (-1, 0, 1.5), lambda: _ball(0.8, (1.2, 1, 0.3)), False),
    "one hole, ball with its north pole and its seam in the hole's wall y = 2":
        (ONE_HOLE, (-1, 0, 1.5), lambda: _ball(0.8, (1.2, 2, 0.3)), False),
    # The ball's seam lies in the hole's wall y = 2 and its south pole on
    # that wall, its north pole above the top face: the ball's face in the
    # cut caps the south pole round the top face's section, and the hole in
    # it, where the hole's walls cut the ball, runs through the pole from
    # the meridian opposite the seam to the seam's own, ending its stretch
    # along the pole's row at the corner of the cap's bridge.
    "one hole, ball with its seam and its south pole in the hole's wall y = 2, its north pole above the top face":
        (ONE_HOLE, (-1, 0, 1.5), lambda: _ball(0.5, (1.5, 2, 1.2)), False),
    # With the second hole the ball's face is laid out a period on from the
    # hole through its pole, which moves beside it along the row it
    # collapses into the pole.
    "two holes, ball with its seam and its south pole in the first hole's wall y = 2, its north pole above the top face":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.5, (1.5, 2, 1.2)), False),
    "one hole slanted along y, ball with its north pole in the hole's wall x = 1":
        (ONE_HOLE, (0, -1, 1.5), lambda: _ball(0.8, (1, 1.2, 0.3)), False),
    # The ball's section of the bottom face encloses the first hole, which
    # leaves the face with the cap, its cut hung on the cap's loop.
    "two holes, large ball around the first hole's bottom across its walls":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(1.2, (1.5, 1.5, 0.75)), False),
    # Lower, it crosses the second hole's wall x = 2.5 at the bottom face:
    # the arc from that wall round the first hole takes the hole with it.
    "two holes, large ball round the first hole's bottom across the second hole's wall":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(1.2, (1.5, 1.5, 0.65)), False),
    # Moved towards the second hole, the ball's face in the fuse keeps both
    # poles and two loops that no meridian passes between: its mesh runs
    # its seam through the small loop under the top face.
    "two holes, large ball across both holes' walls, its face between them holding both poles":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(1.2, (1.6, 1.5, 0.75)), True),
    # Low in the first hole: the ball's face in the fuse is bounded by one
    # loop that reaches over more than a turn of its chart.
    "two holes, ball low across the first hole's walls and the bottom face":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.78, (1.32, 1.6, 0.11)), False),
    "two holes, small ball in the first hole across its walls":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.5, (1.5, 1.5, 0.75)), False),
    "one hole, large ball over the hole's corner and both faces":
        (ONE_HOLE, (0.3, 0.2, 1), lambda: _ball(1.2, (1.15, 1.1, 0.5)), False),
    "one hole, large ball across the outer wall y = 0":
        (ONE_HOLE, (0, -1, 1.5), lambda: _ball(1.2, (2.0, -0.5, 0.75)), False),
    # The ball's seam lies in the first hole's wall y = 1 and the second
    # hole's wall cuts the ball in a circle across the seam. The ball's face
    # is whole until it is cut: the loop around the first hole is cut before
    # that circle, whose disc leaves with the part between the holes.
    "two holes, ball centred in the first hole's wall y = 1, crossing both faces":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.8, (1.2, 1, 0.75)), False),
    "two holes, ball across the first hole's corner and the bottom face":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.946, (1.926, 0.898, 0.4)), False),
    # The first hole's wall x = 2 cuts the ball in a circle of radius 0.01
    # (a cap 6.6e-5 high), inside the loop round the second hole's walls:
    # the cap is a piece of the common part of its own.
    "two holes, ball cut by the first hole's wall in a small circle":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.76, (2.44, 1.43, 0.71)), True),
    # A probe on the second hole's wall y = 2.5 casts a ray in that plane,
    # which leaves the ball on the wall's section: the two faces of the ball
    # there each lay that edge a little inside their own trims.
    "two holes, ball across the second hole's wall y = 2.5 and the outer wall y = 3":
        (TWO_HOLES, (-1, 0, 1.5), lambda: _ball(0.929, (1.686, 2.339, 0.728)), False),
}


def _volume(solid):
    return solid_properties(solid).amount


@pytest.mark.parametrize("holes, slant, tool, pieces", list(CASES.values()), ids=list(CASES))
def test_a_slanted_holed_extrusion_with_a_curved_tool(holes, slant, tool, pieces):
    target = sweep.extrude_face(faces.polygon_with_holes(OUTER, holes), Vector(*slant))
    target_volume = (_area(OUTER) - sum(_area(hole) for hole in holes)) * slant[2]
    assert _volume(target) == pytest.approx(target_volume, rel=EXACT)
    other, other_volume, placement = tool()
    scale = max(target_volume, other_volume)
    results, volumes, common = assert_boolean_answers(target, other, target_volume, other_volume, pieces, EXACT)
    assert common == pytest.approx(_common_volume(holes, slant, placement), abs=EXACT * scale)
    for name, solid in results.items():
        imported = step_from_string(step_to_string(solid), strict=True)
        assert len(imported.solids) == 1 and imported.skipped == [], name
        assert _volume(imported.solids[0]) == pytest.approx(volumes[name], abs=EXACT * scale), name
