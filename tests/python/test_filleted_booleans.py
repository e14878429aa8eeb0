"""Booleans of block(2, 2, 2) with all twelve edges rounded by 0.3 against
blocks, cylinders and balls placed along its rounded edges and flat faces:
each answer keeps the volume identities (and the exact volume where the
common part has a closed form), meshes closed and reads back from its STEP
text."""
import math

import pytest

from campaign_volumes import double_exponential_integral, lens_area, segment_area, sign_changes, state_changes
from modeling_support import assert_closed_and_oriented
from vorel.core import Frame, Point, Vector, step_from_string, step_to_string
from vorel.core.measurement import solid_properties
from vorel.core.modeling import blend, booleans, solids
from vorel.core.tessellation import tessellate

RADIUS = 0.3
# Each straight run of an edge loses a square less a quarter disc, each
# corner a cube less an eighth of a ball.
ROUNDED_VOLUME = 8.0 - (4 - math.pi) * RADIUS**2 * (6 - 6 * RADIUS) - (8 - 4 * math.pi / 3) * RADIUS**3
# Relative to the operands' volumes: the sections on the rounded faces are
# fitted curves.
EXACT = 1e-9
STEP_READ_BACK = 1e-8


def rounded_block():
    block = solids.block(2, 2, 2)
    target = blend.BlendTarget()
    for edge in block.edges():
        target.add_edge(edge)
    return blend.filleted_solid(block, target, RADIUS)


def at(x, y, z):
    return Frame(Point(x, y, z), Vector(1, 0, 0), Vector(0, 1, 0))


def ball(centre, radius):
    return lambda: solids.sphere(radius, at(*centre)), 4 / 3 * math.pi * radius**3


def box(corner, size):
    return lambda: solids.block(*size, at(*corner)), size[0] * size[1] * size[2]


def upright_cylinder(centre, radius, height):
    return lambda: solids.cylinder(radius, height, at(*centre)), math.pi * radius**2 * height


def rounded_strip(depth):
    """The area of the cross-section of a rounded edge's run within `depth`
    of one of its flat faces and within the rounding's radius of the other:
    the square corner's strip less its part outside the quarter disc."""
    def half_segment(w):
        return (w * math.sqrt(max(RADIUS**2 - w * w, 0.0)) + RADIUS**2 * math.asin(w / RADIUS)) / 2
    return half_segment(RADIUS) - half_segment(RADIUS - depth)


# The points of a round's quarter circle about (R, R) at 45 and 60 degrees
# from the flat face at 0.
ON_ROUND_45 = RADIUS - RADIUS / math.sqrt(2)
ON_ROUND_60 = (RADIUS - RADIUS * math.cos(math.pi / 3), RADIUS - RADIUS * math.sin(math.pi / 3))
EDGE_RUN_PAST_THE_CORNER = (0.7 * (RADIUS - (1 - math.pi / 4) * RADIUS**2) + 0.7 * math.pi / 4 * RADIUS**2 +
                            math.pi / 6 * RADIUS**3)


# (name, tool maker and volume, the common part's volume, or None where it
# has no closed form and only the identities are checked)
CASES = [
    # The ball's bottom pole dips 0.0135 under the rounded upright edge at
    # the origin: two traces of their section overlapped on it.
    ("ball whose pole dips under a rounded edge", ball((0.05, 0.16, 2.49), 0.88), None),
    # Blocks whose side y = 0.3 runs along the line where the rounded edge
    # on y = 0 meets the top or the bottom face: the section on the rounding
    # and the trim edge there are two fits of one line.
    ("block flush with the start of a rounding", box((0.5, 0.3, 1.0), (1, 1, 1.5)), 1.0),
    ("block over a rounded edge up to its start", box((0.5, -0.7, 1.7), (1, 1, 1)), math.pi * RADIUS**2 / 4),
    ("slab along the bottom up to a rounding's start", box((-1.01, 0.3, -0.54), (1.92, 1.37, 0.61)),
     ((0.91 - RADIUS) * 0.07 + rounded_strip(0.07)) * 1.37),
    ("block over a corner up to a rounding's start", box((-1.14, 1.7, -1.14), (1.15, 1.23, 1.57)), None),
    # A cylinder standing on the top face over a rounded corner: it only
    # touches the block.
    ("cylinder standing over a rounded corner", upright_cylinder((0.2, 0.2, 2), 0.5, 1), 0.0),
    # A cylinder along y whose end disc lies on the side y = 0 and crosses
    # the rounded edge above it: its wall's section on the rounding ends
    # 3e-9 from the corner where the rim meets the rounding's seam, 1e-8
    # away in the rounding's angle.
    ("cylinder on a side across a rounded edge", (lambda: solids.cylinder(0.78, 4, Frame(
        Point(0.06, 0, 2.32), Vector(0, 0, 1), Vector(1, 0, 0))), math.pi * 0.78**2 * 4), None),
    # Blocks with an edge on the upright round at the origin (at 45 degrees)
    # or on the round along x (at 60 degrees from the bottom), across the
    # round: the block's side keeps the strip between the flat face and the
    # edge's height.
    ("block across a round from an edge on it", box((ON_ROUND_45, ON_ROUND_45 - 1, 0.5), (1, 1, 1)),
     (ON_ROUND_45 + 1 - RADIUS) * ON_ROUND_45 + rounded_strip(ON_ROUND_45)),
    ("block under a round along x from an edge on it", box((0.5, ON_ROUND_60[0], ON_ROUND_60[1] - 1), (1, 1, 1)),
     (ON_ROUND_60[0] + 1 - RADIUS) * ON_ROUND_60[1] + rounded_strip(ON_ROUND_60[1])),
    # The same upright edge on the round running up into the rounded corner
    # and out through the top.
    ("block with an edge on a round, out past its end", box((ON_ROUND_45, ON_ROUND_45, 0.93), (0.72, 1.4, 1.28)),
     None),
    # Blocks with an edge along the line where a round meets a flat face,
    # running on past the round's end and out of the solid: the common part
    # is 0.7 of the rounded edge's section and of the quarter disc of the
    # next round, and the eighth ball of the corner between them.
    ("block along the edge where a round starts, out past its end", box((1.0, 0.0, -1.0), (1.5, 1.0, 1.3)),
     EDGE_RUN_PAST_THE_CORNER),
    ("block up the edge where an upright round starts, out past its end", box((0.0, -1.0, 1.0), (1.0, 1.3, 1.5)),
     EDGE_RUN_PAST_THE_CORNER),
]


def volume(solid):
    return solid_properties(solid).amount


def check_answer(result, expected, scale):
    got = volume(result)
    assert abs(got - expected) <= EXACT * scale, (got, expected)
    mesh = tessellate(result)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    read = step_from_string(step_to_string(result), strict=True).solids
    assert len(read) == 1
    assert abs(volume(read[0]) - got) <= STEP_READ_BACK * scale


@pytest.mark.parametrize("name, tool, common", CASES, ids=[case[0] for case in CASES])
def test_booleans_along_rounded_edges_are_exact_closed_and_read_back(name, tool, common):
    a = rounded_block()
    b = tool[0]()
    va, vb = ROUNDED_VOLUME, tool[1]
    assert volume(a) == pytest.approx(va, rel=1e-10, abs=0.0)
    results = {"fuse": booleans.fuse(a, b), "cut": booleans.cut(a, b)}
    if common == 0.0:
        with pytest.raises(ValueError, match="result is empty"):
            booleans.intersect(a, b)
    else:
        results["intersect"] = booleans.intersect(a, b)
        if common is None:
            common = volume(results["intersect"])
        assert common > 0.0
    expected = {"intersect": common, "fuse": va + vb - common, "cut": va - common}
    for op, result in results.items():
        check_answer(result, expected[op], va + vb)


def sliver_past_the_start(d):
    """The area between a side and the round on an edge of it over the width
    d past the line where the round starts: a strip of the side less the
    quarter disc's segment there."""
    return RADIUS * d - (d * math.sqrt(RADIUS**2 - d * d) + RADIUS**2 * math.asin(d / RADIUS)) / 2


def block_flush_with_the_side(offset, turn):
    """block(1, 1, 0.5) lying on the side y = 0 over z from 0.5 to 1.5, its
    edge at x = RADIUS - offset, turned by `turn` (rad) about the line
    through (RADIUS, 0, 1) along y."""
    c, s = math.cos(turn), math.sin(turn)

    def turned(v):
        return (c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2])
    corner = turned((-offset, 0.0, -0.5))
    return solids.block(1, 1, 0.5, Frame(Point(RADIUS + corner[0], corner[1], 1.0 + corner[2]),
                                         Vector(*turned((0, 0, 1))), Vector(*turned((1, 0, 0)))))


# (offset, turn, the common part's volume or None for the identities alone)
FLUSH_BLOCKS = {
    "edge on the round's start": (0.0, 0.0, 0.5),
    # The block's corners lie on the round within the tolerance and its
    # edges along x touch the round where it starts, lying on it in between.
    # The strip of the block's side over the round, between the round's
    # start and the block's edge, is too narrow for a probe of its own; it
    # lies on the round, as the round's strip under it lies on the side.
    # Three tolerances onto the round: the section along the block's edge
    # and the stubs of its ends' edges between it and the round's start
    # chain into one section on the round, which must be cut at the edge's
    # ends 1e-8 from its own.
    "edge 1e-8 onto the round": (1e-8, 0.0, 0.5 - sliver_past_the_start(1e-8)),
    "edge 2e-8 onto the round": (2e-8, 0.0, 0.5 - sliver_past_the_start(2e-8)),
    "edge 1e-7 onto the round": (1e-7, 0.0, 0.5 - sliver_past_the_start(1e-7)),
    "edge 3e-7 onto the round": (3e-7, 0.0, 0.5 - sliver_past_the_start(3e-7)),
    "edge 1e-6 onto the round": (1e-6, 0.0, 0.5 - sliver_past_the_start(1e-6)),
    "edge 3e-6 onto the round": (3e-6, 0.0, 0.5 - sliver_past_the_start(3e-6)),
    "edge 1e-5 onto the round": (1e-5, 0.0, 0.5 - sliver_past_the_start(1e-5)),
    "edge 1e-4 onto the round": (1e-4, 0.0, 0.5 - sliver_past_the_start(1e-4)),
    "edge 1e-9 on the flat side": (-1e-9, 0.0, 0.5),
    # The edge's lower half lies up to 5e-7 onto the round, its upper half
    # on the flat side.
    "edge turned 1e-6 rad about the side's normal": (0.0, 1e-6, None),
    "edge turned -3e-8 rad about the side's normal": (0.0, -3e-8, None),
    "edge turned 2e-9 rad about the side's normal": (0.0, 2e-9, None),
    # The edge crosses the round's start in its middle a few nanoradians
    # off it: its line is parallel to the start's within the angular
    # tolerance, yet their ends part by about the linear tolerance. The
    # half of the edge on the round leaves a sliver under 1e-24 mm^3 out.
    "edge turned 5e-9 rad about the side's normal": (0.0, 5e-9, 0.5),
    "edge turned 7e-9 rad about the side's normal": (0.0, 7e-9, 0.5),
    "edge turned 1e-8 rad about the side's normal": (0.0, 1e-8, 0.5),
    "edge turned -7e-9 rad about the side's normal": (0.0, -7e-9, 0.5),
    "edge turned -1e-8 rad about the side's normal": (0.0, -1e-8, 0.5),
}


def block_rounded_on_its_upright_edge():
    """block(2, 2, 2) with only its upright edge at the origin rounded: the
    block loses the square of side RADIUS less its quarter disc."""
    block = solids.block(2, 2, 2)
    target = blend.BlendTarget()
    (edge,) = [e for e in block.edges()
               if max(abs(p) for v in (e.start.point, e.end.point) for p in (v.x, v.y)) == 0.0]
    target.add_edge(edge)
    return blend.filleted_solid(block, target, RADIUS), 8.0 - 2.0 * RADIUS**2 * (1.0 - math.pi / 4.0), 1e-12


# The small block lies on the side between the rounds, so its common part
# is the same whether one edge or every edge is rounded. (The corners'
# eighth balls hold the rounded block's volume to about 1.5e-12.)
@pytest.mark.parametrize("rounded", [block_rounded_on_its_upright_edge,
                                     lambda: (rounded_block(), ROUNDED_VOLUME, 1e-11)],
                         ids=["one edge rounded", "every edge rounded"])
@pytest.mark.parametrize("offset, turn, common", list(FLUSH_BLOCKS.values()), ids=list(FLUSH_BLOCKS))
def test_a_block_flush_with_a_side_just_onto_a_round(rounded, offset, turn, common):
    a, va, exact = rounded()
    vb = 0.5
    assert volume(a) == pytest.approx(va, rel=exact, abs=0.0)
    b = block_flush_with_the_side(offset, turn)
    results = {op: getattr(booleans, op)(a, b) for op in ("fuse", "cut", "intersect")}
    if common is None:
        common = volume(results["intersect"])
    expected = {"intersect": common, "fuse": va + vb - common, "cut": va - common}
    for op, result in results.items():
        check_answer(result, expected[op], va + vb)



def floor_by_the_round(x):
    """The least y of block_rounded_on_its_upright_edge's section at x (for
    x up to a RADIUS past the round): the side y = 0 beyond the round, the
    round's quarter circle about (RADIUS, RADIUS) over it."""
    if x >= RADIUS:
        return 0.0
    return RADIUS - math.sqrt(max(RADIUS**2 - (RADIUS - x) ** 2, 0.0))


def ball_by_the_round(centre, radius):
    """The volume of the ball about `centre` (within a RADIUS of the line
    x = RADIUS, y = 0 and clear of the top and the bottom) inside
    block_rounded_on_its_upright_edge: over x, the segment of the ball's
    disc slice (in y and z) beyond the floor, split where the slice starts,
    where the round ends and where the floor leaves the slice."""
    cx, cy, _ = centre

    def half_chord(x):
        return math.sqrt(max(radius * radius - (x - cx) ** 2, 0.0))

    def area(x):
        return segment_area(half_chord(x), floor_by_the_round(x) - cy) if half_chord(x) > 0.0 else 0.0

    lo, hi = cx - radius, cx + radius
    cuts = {lo, hi, *sign_changes(lambda x: floor_by_the_round(x) - cy - half_chord(x), lo, min(RADIUS, hi))}
    if lo < RADIUS < hi:
        cuts.add(RADIUS)
    cuts = sorted(cuts)
    return sum(double_exponential_integral(area, a, b) for a, b in zip(cuts, cuts[1:]))


def test_the_ball_by_the_round_on_its_line_is_a_quarter_ball_and_half_lenses():
    # Centred on the line, the ball's part past x = RADIUS is a quarter ball
    # and its part over the round, slice by slice in z, half of the lens of
    # its disc and the round's.
    lenses = double_exponential_integral(
        lambda z: lens_area(math.sqrt(max(RADIUS**2 - z * z, 0.0)), RADIUS, RADIUS) / 2, -RADIUS, RADIUS)
    assert ball_by_the_round((RADIUS, 0.0, 1.0), RADIUS) == pytest.approx(math.pi * RADIUS**3 / 3 + lenses,
                                                                          rel=1e-13)


# Balls of the round's radius with their poles upright, centred `offset`
# (mm) off the line where the round of block_rounded_on_its_upright_edge
# meets the side y = 0, across the side (at `direction` degrees from +x in
# the xy plane), their pole axes turned by `turn` (rad) about x. The ball's
# section with the round passes the poles `offset` or so off, where marching
# stalled a few 1e-9 mm short of them ("imprinting ... failed"): that
# section is the closed one of the ball and the round's cylinder. It starts
# away from the poles: started at its top, on the line next to the pole
# where the side's sections end, it left them unbalanced at 3e-9 off.
BALLS_BY_THE_ROUND = {
    "1e-7 off at 45 degrees": (1e-7, 45, 0.0),
    "1e-7 off at 90 degrees": (1e-7, 90, 0.0),
    "1e-7 off at 135 degrees": (1e-7, 135, 0.0),
    "1e-7 off at 225 degrees": (1e-7, 225, 0.0),
    "1e-7 off at 270 degrees": (1e-7, 270, 0.0),
    "1e-7 off at 315 degrees": (1e-7, 315, 0.0),
    "1e-8 off at 90 degrees": (1e-8, 90, 0.0),
    "1e-8 off at 315 degrees": (1e-8, 315, 0.0),
    "3e-9 off at 45 degrees": (3e-9, 45, 0.0),
    "3e-9 off at 315 degrees": (3e-9, 315, 0.0),
    "3e-7 off at 45 degrees": (3e-7, 45, 0.0),
    "1e-6 off at 270 degrees": (1e-6, 270, 0.0),
    "1e-7 off at 90 degrees, turned 1e-9 rad": (1e-7, 90, 1e-9),
    "1e-8 off at 225 degrees, turned 1e-9 rad": (1e-8, 225, 1e-9),
}


@pytest.mark.parametrize("offset, direction, turn", list(BALLS_BY_THE_ROUND.values()), ids=list(BALLS_BY_THE_ROUND))
def test_a_ball_by_the_line_where_a_round_meets_a_side(offset, direction, turn):
    a, va, exact = block_rounded_on_its_upright_edge()
    angle = math.radians(direction)
    centre = (RADIUS + offset * math.cos(angle), offset * math.sin(angle), 1.0)
    b = solids.sphere(RADIUS, Frame(Point(*centre), Vector(1, 0, 0), Vector(0, math.cos(turn), math.sin(turn))))
    vb = 4 / 3 * math.pi * RADIUS**3
    assert volume(a) == pytest.approx(va, rel=exact, abs=0.0)
    common = ball_by_the_round(centre, RADIUS)
    expected = {"intersect": common, "fuse": va + vb - common, "cut": va - common}
    # Held to the ball's volume: the offset moves the common part by about
    # 0.14 offset mm^3.
    for op, expect in expected.items():
        check_answer(getattr(booleans, op)(a, b), expect, vb)


def rounded_volume(sizes, radius):
    a, b, c = sizes
    return a * b * c - (4 - math.pi) * radius**2 * (a + b + c - 6 * radius) - (8 - 4 * math.pi / 3) * radius**3


def section_radius(sizes, radius, x):
    """The radius of the disc that rounds the section of the rounded block at
    `x`: the block is its inner block, `radius` in from each side, swept by a
    ball of `radius`, so past the inner block's end the ball's section."""
    beyond = max(radius - x, x - (sizes[0] - radius), 0.0)
    return math.sqrt(max(radius * radius - beyond * beyond, 0.0))


def section_above(sizes, radius, rho, t):
    """The area of the rounded block's section rounded by `rho` (the inner
    rectangle, `radius` in from the sides y = 0, b and z = 0, c, swept by a
    disc of `rho`) above the height z = t."""
    _, b, c = sizes
    width, top = b - 2 * radius, c - radius
    if t < c / 2:
        whole = (width + 2 * rho) * (c - 2 * radius) + 2 * width * rho + math.pi * rho**2
        return whole - section_above(sizes, radius, rho, c - t)
    if t < top:
        return (width + 2 * rho) * (top - t) + width * rho + math.pi * rho**2 / 2
    d = t - top
    return width * (rho - d) + segment_area(rho, d) if d < rho else 0.0


def slab_common(sizes, radius, height, origin, slope):
    """The volume of the rounded block between the planes through `origin`
    and `height` above it, normal to (-slope, 0, 1): the integral over x of
    the section's area between their heights, split where a plane crosses
    the height where the section's rounding starts or ends, or x the inner
    block's end."""
    lift = height * math.hypot(1.0, slope)

    def low(x):
        return origin[2] + slope * (x - origin[0])

    def reach(x, t):
        rho = section_radius(sizes, radius, x)
        return sum(t >= h for h in (radius - rho, radius, sizes[2] - radius, sizes[2] - radius + rho))

    def state(x):
        return (reach(x, low(x)), reach(x, low(x) + lift))

    def area(x):
        rho = section_radius(sizes, radius, x)
        return section_above(sizes, radius, rho, low(x)) - section_above(sizes, radius, rho, low(x) + lift)

    cuts = sorted({0.0, radius, sizes[0] - radius, sizes[0], *state_changes(state, 0.0, sizes[0], samples=256)})
    return sum(double_exponential_integral(area, lo, hi) for lo, hi in zip(cuts, cuts[1:]))


def tilted_frame(origin, slope):
    """A frame at `origin` whose z axis leans by `slope` towards -x."""
    n = math.hypot(1.0, slope)
    return Frame(Point(*origin), Vector(1 / n, 0, slope / n), Vector(0, 1, 0))


# (name, block sizes, rounding radius, the disc's radius, height, origin and
# lean, the count of pieces of the cut) of discs wider than a small rounded
# block, crossing it.
SMALL_BLOCK_CASES = [
    # The disc's top crosses the arc where the round along x at y = 0 meets
    # the corner ball about (0.07, 0.07, 0.46): the ball's fitted pcurve of
    # that arc passes 1.03e-9 rad (6e-11 mm) from the crossing's angles. The
    # disc parts the block in two.
    ("thin disc, its top across a corner ball's arc", (0.73, 0.62, 0.53), 0.07,
     (2.0, 0.125, (0.19, 0.07, 0.41), 0.08), 2),
    # The same top with the bottom under the block: the cut keeps the cap
    # above the top alone.
    ("thick disc, its top across a corner ball's arc", (0.73, 0.62, 0.53), 0.07,
     (2.0, 0.125 + 0.5 / math.hypot(1.0, 0.08), (0.19, 0.07, -0.09), 0.08), 1),
]


@pytest.mark.parametrize("name, sizes, radius, disc, pieces", SMALL_BLOCK_CASES,
                         ids=[case[0] for case in SMALL_BLOCK_CASES])
def test_disc_across_a_small_rounded_block(name, sizes, radius, disc, pieces):
    block = solids.block(*sizes)
    target = blend.BlendTarget()
    for edge in block.edges():
        target.add_edge(edge)
    a = blend.filleted_solid(block, target, radius)
    disc_radius, height, origin, slope = disc
    b = solids.cylinder(disc_radius, height, tilted_frame(origin, slope))
    va, vb = rounded_volume(sizes, radius), math.pi * disc_radius**2 * height
    assert volume(a) == pytest.approx(va, rel=1e-10, abs=0.0)
    common = slab_common(sizes, radius, height, origin, slope)
    expected = {"intersect": common, "fuse": va + vb - common, "cut": va - common}
    if pieces > 1:
        with pytest.raises(ValueError, match=f"^regularized Boolean result has {pieces} disconnected solids$"):
            booleans.cut(a, b)
        del expected["cut"]
    for op, expect in expected.items():
        check_answer(getattr(booleans, op)(a, b), expect, va + vb)
