"""Solid Booleans of pipes swept from a disc of radius 1 along a straight
spine of length 5 and along a quarter arc of radius 5, with a block over an
end, a block across the middle, a cylinder drilled across and a ball at the
side, and of the straight pipe with thin discs tilted across it and a ball
across it turned in space. Answers match volumes from cylinder and
torus-section formulas
(Pappus, and one-dimensional integrals of closed-form slice areas), mesh
closed and read back from their STEP text; a cut that leaves two pieces
is refused as such."""
import math
import re

import pytest

from campaign_volumes import integral, lens_area, segment_area, sign_changes
from modeling_support import assert_closed_and_oriented
from vorel.core import Axis, Frame, Plane, Point, Vector, step_from_string, step_to_string
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans, edges, faces, profiles, revolve, solids, sweep
from vorel.core.modeling.sweep import SweepOptions
from vorel.core.tessellation import tessellate

PI = math.pi
# The drill's radius.
DRILL = 0.4
# The quarter arc turns about the axis through (5, 0, 0) along y; at the
# angle phi from its start the direction away from that axis is e(phi).
ARC_CENTRE = (5.0, 0.0, 0.0)


def e(phi):
    return (-math.cos(phi), 0.0, math.sin(phi))


def on_arc(phi, rho):
    """The point at distance rho from the arc's axis, angle phi, in y = 0."""
    return tuple(c + rho * d for c, d in zip(ARC_CENTRE, e(phi)))


def pipe(spine):
    disc = faces.circle(1, Plane(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1)))
    return sweep.face_along_edge(disc, spine)


def rounded_pipe():
    """The disc 2 outside a right angle of legs 5 long, its corner rounded:
    the corner wall turns the disc a quarter turn about the line through
    (0, 0, 5) along y, from the first leg (x = -2) onto the second (z = 7)."""
    disc = faces.circle(1, Plane(Point(-2, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1)))
    return sweep.face_along_profile(disc, profiles.polyline([(0, 0, 0), (0, 0, 5), (5, 0, 5)]),
                                    SweepOptions(transition="rounded"))


PIPES = {
    "straight": (lambda: pipe(edges.line((0, 0, 0), (0, 0, 5))), 5 * PI),
    # Pappus: the disc's area times the length of its centre's path.
    "arc": (lambda: pipe(edges.arc(Plane(Point(*ARC_CENTRE), Vector(-1, 0, 0), Vector(0, 1, 0)), 5, 0, PI / 2)),
            PI * 5 * PI / 2),
    # Two legs and, by Pappus, the disc turned a quarter turn 2 from the axis.
    "rounded": (rounded_pipe, 10 * PI + PI * PI),
}

# Relative to the operands' volumes. The straight pipe's wall is exactly a
# cylinder; the arc's is skinned through sampled sections and holds the
# torus section's volume to about 7e-6.
EXACT = {"straight": 1e-9, "arc": 2e-5, "rounded": 1e-9}
STEP_READ_BACK = 1e-8


def _placed(x, y, z):
    return Frame(Point(x, y, z), Vector(1, 0, 0), Vector(0, 1, 0))


def radial_block(phi, sizes, offset=0.0):
    """A block with a face on the plane through the arc's axis at angle phi,
    or on its parallel `offset` away toward larger angles, reaching toward
    them, 4 wide along the axis."""
    # The unit normal of that plane toward larger angles.
    n = (math.sin(phi), 0.0, math.cos(phi))
    return lambda: solids.block(*sizes, Frame(Point(ARC_CENTRE[0] + offset * n[0], 2, ARC_CENTRE[2] + offset * n[2]),
                                              Vector(*e(phi)), Vector(0, -1, 0)))


def drilled_straight():
    # Each chord of the drill's section across the pipe's unit disc.
    return integral(lambda y: 4 * math.sqrt(max(0.0, 1 - y * y)) * math.sqrt(max(0.0, DRILL ** 2 - y * y)),
                    -DRILL, DRILL, 1e-13)


def ball_beside_straight():
    # The ball on the wall at x = 1: its slices' lenses with the unit disc.
    return integral(lambda z: lens_area(math.sqrt(max(0.0, 0.25 - z * z)), 1, 1), -0.5, 0.5, 1e-13)


def slab_across_arc():
    # Between the plane through the axis at 30 degrees and its parallel 2
    # away, a point at distance rho from the axis sweeps asin(2 / rho).
    return integral(lambda s: 2 * math.sqrt(max(0.0, 1 - s * s)) * (5 + s) * math.asin(2 / (5 + s)), -1, 1, 1e-13)


# The arc's integrals need only the accuracy of its wall's fit; their
# slices' areas have square-root ends that slow a tighter search.
def drilled_arc():
    # The drill along y: at distance rho from the axis its section spans the
    # angle 2 acos((rho^2 + 25 - r^2) / (10 rho)), the tube the height
    # 2 sqrt(1 - (rho - 5)^2).
    def ring(rho):
        c = (rho * rho + 25 - DRILL ** 2) / (10 * rho)
        return 2 * rho * math.acos(max(-1.0, min(1.0, c))) * 2 * math.sqrt(max(0.0, 1 - (rho - 5) ** 2))

    return integral(ring, 5 - DRILL, 5 + DRILL, 1e-10)


def ball_beside_arc():
    # The ball on the outer wall: at height y its slice, a disc 6 from the
    # axis, meets the tube's slice within 5 + sqrt(1 - y^2) of the axis.
    return integral(lambda y: lens_area(math.sqrt(max(0.0, 0.25 - y * y)), 5 + math.sqrt(1 - y * y), 6),
                    -0.5, 0.5, 1e-10)


def common_with_arc_torus(tool):
    """The common volume of `tool` and the disc revolved a quarter turn about
    the arc's axis: the torus section that the arc pipe's wall holds to about
    7e-6."""
    disc = faces.circle(1, Plane(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1)))
    torus = revolve.face(disc, Axis(Point(*ARC_CENTRE), Vector(0, 1, 0)), PI / 2)
    return lambda: solid_properties(booleans.intersect(torus, tool())).amount


# A block turned across the arc pipe's wall near its start.
ARC_TURNED_BLOCK = ((2.143319345118225, 1.5375044089236418, 3.5921321300164415),
                    (0.3587583299581485, 0.6854971372746561, 0.6637431557510729),
                    (-0.7200833489611315, -0.6518459394949118, -0.2378588693173273),
                    (-0.5409736056888875, 0.7420535390358266, -0.3958586908890205))


def turned_block(sizes, centre, x, y):
    return lambda: solids.block(*sizes, Frame(Point(*centre), Vector(*x), Vector(*y)))


# (pipe, name, tool, its volume, the common volume).
CASES = [
    ("straight", "block over an end", lambda: solids.block(4, 4, 2, _placed(-2, -2, 4)), 32, lambda: PI),
    # Across the seam of the pipe's wall (the line through the angle 0 of
    # its sections), which the block's sections cross.
    ("straight", "block across the middle", lambda: solids.block(2, 4, 1, _placed(0.3, -2, 2)), 8,
     lambda: segment_area(1, 0.3)),
    ("straight", "cylinder drilled across",
     lambda: solids.cylinder(DRILL, 4, Frame(Point(-2, 0, 2.5), Vector(0, 1, 0), Vector(0, 0, 1))),
     PI * DRILL ** 2 * 4, drilled_straight),
    # Its poles lie on the wall's seam, on the section.
    ("straight", "ball at the side", lambda: solids.sphere(0.5, _placed(1, 0, 2.5)), PI / 6, ball_beside_straight),
    # Its face on the plane through the axis at 60 degrees: Pappus over the
    # last 30 degrees.
    ("arc", "block over an end", radial_block(PI / 3, (7, 4, 7)), 196, lambda: 5 * PI * PI / 6),
    # A slab across the whole tube: the cut leaves two pieces.
    ("arc", "block across the middle", radial_block(PI / 6, (7, 4, 2)), 56, slab_across_arc),
    # Everything past that slab: the pipe less its first 30 degrees (Pappus)
    # and the slab's part.
    ("arc", "block past the middle", radial_block(PI / 6, (7, 4, 7), offset=2), 196,
     lambda: PIPES["arc"][1] - 5 * PI * PI / 6 - slab_across_arc()),
    ("arc", "cylinder drilled across",
     lambda: solids.cylinder(DRILL, 4, Frame(Point(on_arc(PI / 4, 5)[0], 2, on_arc(PI / 4, 5)[2]),
                                             Vector(1, 0, 0), Vector(0, 0, 1))),
     PI * DRILL ** 2 * 4, drilled_arc),
    ("arc", "ball at the side", lambda: solids.sphere(0.5, _placed(*on_arc(PI / 4, 6))), PI / 6, ball_beside_arc),
    # Its faces cross the start edge, where their sections with the wall
    # end: each trace's end is settled onto the edge's crossing with the
    # face, where that edge's contact lies (left off it, a span was realized
    # on one operand only).
    ("arc", "block turned across the start", turned_block(*ARC_TURNED_BLOCK), math.prod(ARC_TURNED_BLOCK[0]),
     common_with_arc_torus(turned_block(*ARC_TURNED_BLOCK))),
    # The corner wall continued round its whole axis reaches down to z = 2
    # and has its centre circle's lowest point at z = 3; the blocks on the
    # first leg never reach the corner. Across the whole leg the cut leaves
    # two pieces.
    ("rounded", "block level with the turn's lowest point", lambda: solids.block(3, 3, 1.5, _placed(-3.5, -1.5, 2)),
     13.5, lambda: 1.5 * PI),
    ("rounded", "block on the outer half at the turn's centre",
     lambda: solids.block(1.5, 3, 1.5, _placed(-3.5, -1.5, 3)), 6.75, lambda: 0.75 * PI),
]

# Operations whose result falls into two solids, refused as such.
IN_TWO = {("arc", "block across the middle"): {"cut"}, ("rounded", "block level with the turn's lowest point"): {"cut"}}


def _check_answer(result, volume, scale, exact):
    got = solid_properties(result).amount
    assert abs(got - volume) <= exact * scale, (got, volume)
    mesh = tessellate(result)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    read = step_from_string(step_to_string(result)).solids
    assert len(read) == 1
    assert abs(solid_properties(read[0]).amount - got) <= STEP_READ_BACK * scale


@pytest.mark.parametrize("spine, name, tool, tool_volume, common", CASES, ids=[f"{c[0]}-{c[1]}" for c in CASES])
def test_booleans_of_swept_pipes_are_exact_closed_and_read_back(spine, name, tool, tool_volume, common):
    make, va = PIPES[spine]
    a, b = make(), tool()
    assert solid_properties(a).amount == pytest.approx(va, rel=EXACT[spine] / 2, abs=0.0)
    assert solid_properties(b).amount == pytest.approx(tool_volume, rel=1e-12, abs=0.0)
    shared = common()
    assert shared > 0.0
    exact = {"intersect": shared, "fuse": va + tool_volume - shared, "cut": va - shared}
    for op, volume in exact.items():
        if op in IN_TWO.get((spine, name), ()):
            with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
                getattr(booleans, op)(a, b)
            continue
        result = getattr(booleans, op)(a, b)
        _check_answer(result, volume, va + tool_volume, EXACT[spine])


def test_a_closed_section_edge_that_no_longer_closes_is_refused_on_reading():
    """The block over the arc pipe's end cuts the wall along a closed NURBS
    edge with one vertex. Moving that vertex's point, which is also the
    curve's first control point, by 3e-9 (within the file's uncertainty)
    opens the curve by 3e-9, more than the length tolerance to which a
    closed edge is read whole: the solid is skipped (refused when strict)
    rather than read with an edge of no length (about half its volume)."""
    result = booleans.cut(PIPES["arc"][0](), solids.block(4, 4, 2, _placed(-2, -2, -1)))
    text = step_to_string(result)
    closed = [m for m in re.finditer(r"EDGE_CURVE\('[^']*',#(\d+),#(\d+),#(\d+)", text) if m[1] == m[2]]
    assert closed
    vertex = re.search(r"#%s\s*=\s*VERTEX_POINT\('[^']*',#(\d+)\)" % closed[0][1], text)[1]
    point = re.search(r"#%s\s*=\s*CARTESIAN_POINT\('([^']*)',\(([^)]*)\)\)" % vertex, text)
    x, y, z = (float(v) for v in point[2].split(","))
    moved = text[:point.start()] + "#%s=CARTESIAN_POINT('%s',(%r,%r,%r))" % (vertex, point[1], x + 3e-9, y, z)
    moved += text[point.end():]
    volume = solid_properties(result).amount
    assert abs(solid_properties(step_from_string(text).solids[0]).amount - volume) <= STEP_READ_BACK * volume
    best = step_from_string(moved)
    assert len(best.solids) == 0
    assert any("closed edge" in line for line in best.skipped)
    with pytest.raises(ValueError, match="closed edge"):
        step_from_string(moved, strict=True)


def _frame(centre, x, y):
    """A frame at `centre` with its x along `x` and its y along the part of
    `y` perpendicular to it."""
    x = [c / math.sqrt(sum(v * v for v in x)) for c in x]
    along = sum(a * b for a, b in zip(x, y))
    y = [b - along * a for a, b in zip(x, y)]
    y = [c / math.sqrt(sum(v * v for v in y)) for c in y]
    return Frame(Point(*centre), Vector(*x), Vector(*y))


# The balls' centres and radii in the last rows below.
BALL_OVER_THE_TOP = ((0.8967, 0.8316, 4.8749), 2.0465)
# Its section with the wall crosses the seam where the tracer lands on the
# seam and steps on by 8e-7 of a turn, both points within the share of the
# domain taken as on the seam.
BALL_ONTO_THE_SEAM = ((0.5757, -0.0692, 4.6646), 1.4771)


def ball_over_the_top(ball):
    # Its slices are discs about (x, y), each meeting the unit disc in a lens,
    # between the pipe's end discs z = 0 and z = 5.
    (x, y, z), r = ball
    return lambda: integral(lambda h: lens_area(math.sqrt(max(0.0, r * r - (h - z) ** 2)), 1, math.hypot(x, y)),
                            max(0.0, z - r), min(5.0, z + r), 1e-13)


def _triangle_in_unit_disc(p, q):
    """The signed area of the triangle (0, p, q) inside the unit disc: along
    the side from p to q, a triangle where it runs inside, a sector where
    outside."""
    dx, dy = q[0] - p[0], q[1] - p[1]
    a, b, c = dx * dx + dy * dy, 2 * (p[0] * dx + p[1] * dy), p[0] ** 2 + p[1] ** 2 - 1
    cuts = [0.0, 1.0]
    if a > 0 and b * b > 4 * a * c:
        root = math.sqrt(b * b - 4 * a * c)
        cuts += [t for t in ((-b - root) / (2 * a), (-b + root) / (2 * a)) if 0 < t < 1]
    ends = [(p[0] + t * dx, p[1] + t * dy) for t in sorted(cuts)]
    area = 0.0
    for (x0, y0), (x1, y1) in zip(ends, ends[1:]):
        if ((x0 + x1) / 2) ** 2 + ((y0 + y1) / 2) ** 2 <= 1:
            area += (x0 * y1 - y0 * x1) / 2
        else:
            area += math.remainder(math.atan2(y1, x1) - math.atan2(y0, x0), 2 * PI) / 2
    return area


def block_in_straight_pipe(sizes, corner, x, y):
    """The common volume of the straight pipe and the block of `sizes` with
    a corner at `corner` along the unit vectors x, y and x cross y: each
    slice z = h of the block is a convex polygon, met with the unit disc,
    integrated between the corners' heights."""
    z = (x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0])
    points = [[corner[k] + i * sizes[0] * x[k] + j * sizes[1] * y[k] + l * sizes[2] * z[k] for k in range(3)]
              for i in (0, 1) for j in (0, 1) for l in (0, 1)]
    sides = [(m, n) for m in range(8) for n in range(m + 1, 8) if bin(m ^ n).count("1") == 1]

    def area(h):
        cut = []
        for m, n in sides:
            p, q = points[m], points[n]
            if (p[2] - h) * (q[2] - h) < 0:
                t = (h - p[2]) / (q[2] - p[2])
                cut.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
        if len(cut) < 3:
            return 0.0
        cx, cy = sum(p[0] for p in cut) / len(cut), sum(p[1] for p in cut) / len(cut)
        cut.sort(key=lambda p: math.atan2(p[1] - cy, p[0] - cx))
        return abs(sum(_triangle_in_unit_disc(cut[k], cut[(k + 1) % len(cut)]) for k in range(len(cut))))

    heights = sorted({min(5.0, max(0.0, p[2])) for p in points} | {0.0, 5.0})
    return lambda: sum(integral(area, lo, hi, 1e-13) for lo, hi in zip(heights, heights[1:]) if hi > lo)


# The turned block over the straight pipe's top edge in the last row below
# (sizes, corner, x, y).
TOP_EDGE_BLOCK = ((3.0338134068991347, 1.5647261321734356, 2.010016120879858),
                  (0.24643801249570618, 0.09067117402603997, 4.691216124449156),
                  (-0.43831045920074024, -0.01008578195970064, 0.8987670545572404),
                  (0.897850469334263, 0.04160575134443247, 0.4383303505021172))


# Tools whose sections with the straight pipe's wall cross its seam, the
# line at the angle 0 of its sections, at points that the tracer leaves a
# fit tolerance off the section: such a crossing is settled onto the seam
# exactly, where the seam's own cut by the tool lies, instead of meeting it
# through a short edge whose ends lie on the seam's two sides. (name, tool,
# the common volume from slice integrals, absent where none is at hand.)
ACROSS_THE_SEAM = [
    ("block turned", lambda: solids.block(2.1436, 2.2068, 2.5591,
                                          _frame((0.5496, -0.2936, 3.1623), (0.37136, -0.77322, 0.51403),
                                                 (0.64321, -0.18502, -0.743))), None),
    ("cylinder as wide, over the top", lambda: solids.cylinder(1.0278, 5.5678, _frame(
        (0.5567, -0.1944, 4.1873), (-0.74284, 0.64777, -0.16904), (0.43481, 0.27485, -0.85755))), None),
    ("short wide cylinder", lambda: solids.cylinder(1.6899, 1.598, _frame(
        (-0.3097, 0.6419, 2.5353), (0.84706, -0.50053, 0.17878), (0.05158, 0.41218, 0.90964))), None),
    ("cylinder grazing the top", lambda: solids.cylinder(1.4801, 5.8532, _frame(
        (0.9395, 0.6313, 4.6272), (0.12164, -0.36371, -0.92354), (-0.07424, 0.92451, -0.37387))), None),
    ("cylinder grazing the side", lambda: solids.cylinder(1.2743, 5.0407, _frame(
        (0.9475, 0.054, 0.9055), (0.02949, 0.52374, 0.85137), (0.24016, -0.8305, 0.50258))), None),
    ("ball over the top", lambda: solids.sphere(BALL_OVER_THE_TOP[1], _placed(*BALL_OVER_THE_TOP[0])),
     ball_over_the_top(BALL_OVER_THE_TOP)),
    ("ball over the top, traced onto the seam",
     lambda: solids.sphere(BALL_ONTO_THE_SEAM[1], _placed(*BALL_ONTO_THE_SEAM[0])),
     ball_over_the_top(BALL_ONTO_THE_SEAM)),
    # Not across the seam but onto the top edge: the section of the block's
    # face with the wall was traced to a point 1e-8 along the edge from where
    # that face crosses it, and the line on the top face ended at one point
    # on each operand; the trace's end is settled onto the crossing.
    ("block turned over the top edge", turned_block(*TOP_EDGE_BLOCK), block_in_straight_pipe(*TOP_EDGE_BLOCK)),
]


@pytest.mark.parametrize("name, tool, common", ACROSS_THE_SEAM, ids=[c[0] for c in ACROSS_THE_SEAM])
def test_sections_across_the_straight_pipes_seam_meet_it_where_the_seam_is_cut(name, tool, common):
    a, b = PIPES["straight"][0](), tool()
    va, vb = solid_properties(a).amount, solid_properties(b).amount
    scale = va + vb
    results = {op: getattr(booleans, op)(a, b) for op in ("fuse", "cut", "intersect")}
    volumes = {op: solid_properties(result).amount for op, result in results.items()}
    assert abs(volumes["fuse"] + volumes["intersect"] - scale) <= EXACT["straight"] * scale
    assert abs(volumes["cut"] + volumes["intersect"] - va) <= EXACT["straight"] * scale
    # The pipe's wall is exactly the cylinder's: the tool takes as much from
    # the cylinder of the same size, whose wall has no seam of this kind.
    same = solid_properties(booleans.intersect(solids.cylinder(1, 5), b)).amount
    assert abs(volumes["intersect"] - same) <= EXACT["straight"] * scale
    if common is not None:
        assert abs(volumes["intersect"] - common()) <= EXACT["straight"] * scale
    for op, result in results.items():
        _check_answer(result, volumes[op], scale, EXACT["straight"])


# Balls over the straight pipe that reach nearly round its wall: where the
# ball meets the wall at a small angle their sections turn fast, and the
# pieces cut at the seam are fitted closer on denser traces (a long piece
# beside them may come no closer); traced again from a seed on the seam or
# at an end, the section repeats the kept pieces. (name, centre, radius,
# the operations whose result falls into two solids)
NEAR_ROUND_THE_WALL = [
    ("short of the far side", (-0.4379, -0.655, 3.7875), 1.7535, set()),
    # Round the wall, but for a thin rim of the far side at the top.
    ("round the top", (0.7119, -0.0406, 4.8891), 1.7157, {"cut"}),
    ("round the middle", (-0.9997, 0.6114, 2.7945), 2.1748, {"cut"}),
    # At the side, where sections fitted on the wall (not followed exactly)
    # left the volumes 1e-9 to 2e-8 of the operands' off.
    ("at the side", (-0.723, -0.724, 3.579), 1.12, set()),
    ("over the side", (-0.401, 0.880, 1.905), 1.93, set()),
    # Low over the bottom, round it but for a sliver at the far side, whose
    # section rises 0.025 from the bottom edge and back: traced from either
    # end it landed 1e-7 apart along the edge, and each end is now settled
    # onto the edge's crossing with the ball.
    ("low over the bottom", (-0.01792803645115626, 0.493938129932211, 0.47318513844124055), 1.5598874289202869,
     {"cut"}),
]


@pytest.mark.parametrize("name, centre, radius, in_two", NEAR_ROUND_THE_WALL, ids=[c[0] for c in NEAR_ROUND_THE_WALL])
def test_balls_nearly_round_the_straight_pipe_answer_exactly(name, centre, radius, in_two):
    a, b = PIPES["straight"][0](), solids.sphere(radius, _placed(*centre))
    va, vb = PIPES["straight"][1], 4 / 3 * PI * radius ** 3
    shared = ball_over_the_top((centre, radius))()
    exact = {"intersect": shared, "fuse": va + vb - shared, "cut": va - shared}
    for op, volume in exact.items():
        if op in in_two:
            with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
                getattr(booleans, op)(a, b)
            continue
        _check_answer(getattr(booleans, op)(a, b), volume, va + vb, EXACT["straight"])


# Large balls across the arc pipe, whose sections run near a pole of the
# ball: there they turn fast on the ball's parameters while the trace's
# steps shorten, and a fit on evenly spread knots strays between the points
# (the branch was not accepted and the Boolean refused). The disc revolved
# a quarter turn about the arc's axis is the torus section that the pipe's
# wall holds to about 7e-6. (name, centre, radius)
BALLS_ACROSS_THE_ARC = [
    ("over the start", (1.111, 0.9758, 0.0384), 2.2704),
    ("over the middle", (1.4775, 0.8781, 1.7237), 2.2592),
    ("beyond the middle", (4.4252, -0.7985, 3.0481), 2.295),
    ("over the end", (2.0914, -0.3563, 5.692), 2.816),
]


@pytest.mark.parametrize("name, centre, radius", BALLS_ACROSS_THE_ARC, ids=[c[0] for c in BALLS_ACROSS_THE_ARC])
def test_large_balls_across_the_arc_pipe_answer_as_across_the_torus_section(name, centre, radius):
    a, b = PIPES["arc"][0](), solids.sphere(radius, _placed(*centre))
    disc = faces.circle(1, Plane(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1)))
    torus = revolve.face(disc, Axis(Point(*ARC_CENTRE), Vector(0, 1, 0)), PI / 2)
    va, vb = solid_properties(a).amount, PI * 4 / 3 * radius ** 3
    scale = va + vb
    exact = {"intersect": solid_properties(booleans.intersect(torus, b)).amount}
    exact["fuse"] = PIPES["arc"][1] + vb - exact["intersect"]
    exact["cut"] = PIPES["arc"][1] - exact["intersect"]
    volumes = {}
    for op, volume in exact.items():
        try:
            result = getattr(booleans, op)(a, b)
        except ValueError as error:
            # The end ball's cut leaves the pipe's two ends apart.
            assert (name, op) == ("over the end", "cut"), error
            assert str(error) == "regularized Boolean result has 2 disconnected solids"
            continue
        volumes[op] = solid_properties(result).amount
        _check_answer(result, volume, scale, EXACT["arc"])
    # The sections are fitted on the wall and on the ball apart, each within
    # the fit's tolerance: the faces on either side of them measure alike to
    # a few 1e-9.
    assert abs(volumes["fuse"] + volumes["intersect"] - scale) <= 1e-8 * scale
    if "cut" in volumes:
        assert abs(volumes["cut"] + volumes["intersect"] - va) <= 1e-8 * scale


# A thin disc (a cylinder of radius 2.4, `height` along its axis) through
# (0.9, 0.3, 2.5), its axis tilted `tilt` rad from z towards y, across the
# straight pipe. The sections of its two faces with the pipe's NURBS wall
# are followed onto both surfaces as those with the cylinder's are, so the
# pipe answers as the cylinder it sweeps: before, they were only fitted to
# the linear tolerance, and a tilt of 1 rad left the common volume 1.4e-7 of
# itself off.
THIN_DISC_CENTRE = (0.9, 0.3, 2.5)
THIN_DISC_RADIUS = 2.4
TILTS = (0.3, 0.6, 0.9, 1.0, 1.1, 1.2, 1.3)
DISC_HEIGHTS = (0.02, 0.05, 0.3)
# Relative to the operands' volumes: the sections are followed to a tenth
# of the linear tolerance (1e-9 of the operands' size).
FOLLOWED = 1e-10


def thin_disc(tilt, height):
    return solids.cylinder(THIN_DISC_RADIUS, height, Frame(Point(*THIN_DISC_CENTRE), Vector(1, 0, 0),
                                                           Vector(0, math.cos(tilt), -math.sin(tilt))))


def thin_disc_in_pipe(tilt, height):
    """The common volume of the unit pipe along z and the thin disc, by
    slices along the disc's axis: each slice, at w along the axis, is the
    part of the disc's plane inside both the pipe (an ellipse) and the
    disc's circle, integrated over x = sin(phi) between the lengths' kinks."""
    c, s = math.cos(tilt), math.sin(tilt)
    x0, y0, _ = THIN_DISC_CENTRE
    r = THIN_DISC_RADIUS

    def area(w):
        # The plane's point at (x, p) is the centre moved w along the axis,
        # x - x0 along x and p along (0, c, -s); it lies in the pipe for
        # |y| <= cos(phi), y = y0 + w s + p c.
        shift = y0 + w * s

        def bounds(phi):
            across = math.sqrt(max(0.0, r * r - (math.sin(phi) - x0) ** 2))
            return (-math.cos(phi) - shift) / c, (math.cos(phi) - shift) / c, -across, across

        def chord(phi):
            lo_pipe, hi_pipe, lo_disc, hi_disc = bounds(phi)
            return max(0.0, min(hi_pipe, hi_disc) - max(lo_pipe, lo_disc)) * math.cos(phi)

        cuts = {-PI / 2, PI / 2}
        for i in (0, 1):
            for j in (2, 3):
                cuts.update(sign_changes(lambda phi: bounds(phi)[i] - bounds(phi)[j], -PI / 2, PI / 2, 400, 60))
        cuts = sorted(cuts)
        return sum(integral(chord, lo, hi, 1e-13) for lo, hi in zip(cuts, cuts[1:]))

    steps = [height * k / 4 for k in range(5)]
    return sum(integral(area, lo, hi, 1e-12) for lo, hi in zip(steps, steps[1:]))


@pytest.mark.parametrize("tilt", TILTS)
@pytest.mark.parametrize("height", DISC_HEIGHTS)
def test_thin_discs_tilted_across_the_straight_pipe_answer_as_across_its_cylinder(tilt, height):
    pipe, cylinder, disc = PIPES["straight"][0](), solids.cylinder(1, 5), thin_disc(tilt, height)
    va, vb = 5 * PI, PI * THIN_DISC_RADIUS ** 2 * height
    scale = va + vb
    shared = thin_disc_in_pipe(tilt, height)
    exact = {"intersect": shared, "fuse": scale - shared, "cut": va - shared}
    for op, volume in exact.items():
        try:
            on_cylinder = getattr(booleans, op)(cylinder, disc)
        except ValueError as error:
            # A disc tilted less than about 1 rad crosses the whole tube:
            # the cut leaves two pieces, on the cylinder and on the pipe.
            assert op == "cut" and str(error) == "regularized Boolean result has 2 disconnected solids"
            with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
                booleans.cut(pipe, disc)
            continue
        result = getattr(booleans, op)(pipe, disc)
        got = solid_properties(result).amount
        assert abs(got - volume) <= FOLLOWED * scale, (op, got, volume)
        assert abs(got - solid_properties(on_cylinder).amount) <= FOLLOWED * scale, op
        _check_answer(result, got, scale, FOLLOWED)


# A straight pipe turned in space and a ball across its wall (the random
# campaign's case 2509 of seed 1): the fuse and the common part read back
# from STEP 1e-9 of their volume off while the sections on the wall were
# only fitted, for the reader takes each pcurve afresh from its edge's 3D
# curve, which lay up to the fit's tolerance off the wall.
TURNED_PIPE = (0.7402571411137416, 5.113672967217037, (-0.8438540606751697, -0.34516185421508405, 0.4108206648609973),
               (0.017273812618530893, 0.7477663134175654, 0.6637372642209591))
BALL_ACROSS_THE_TURNED_PIPE = ((-0.09567110144501978, 2.233060709130631, 1.216053711631394), 0.6416170112469813)


def test_a_ball_across_a_turned_pipe_reads_back_as_it_measures():
    radius, length, x, z = TURNED_PIPE
    disc = faces.circle(radius, Plane(Point(0, 0, 0), Vector(*x), Vector(*z)))
    pipe = sweep.face_along_edge(disc, edges.line((0, 0, 0), tuple(length * c for c in z)))
    centre, r = BALL_ACROSS_THE_TURNED_PIPE
    ball = solids.sphere(r, _placed(*centre))
    # The ball lies between the pipe's ends: its slices across the axis are
    # discs meeting the pipe's in lenses, their centres d apart.
    along = sum(c * a for c, a in zip(centre, z))
    d = math.sqrt(sum((c - along * a) ** 2 for c, a in zip(centre, z)))
    assert r < along < length - r
    shared = integral(lambda h: lens_area(math.sqrt(max(0.0, r * r - h * h)), radius, d), -r, r, 1e-14)
    va, vb = PI * radius ** 2 * length, PI * 4 / 3 * r ** 3
    scale = va + vb
    exact = {"intersect": shared, "fuse": scale - shared, "cut": va - shared}
    for op, volume in exact.items():
        result = getattr(booleans, op)(pipe, ball)
        got = solid_properties(result).amount
        assert abs(got - volume) <= FOLLOWED * scale, (op, got, volume)
        _check_answer(result, got, scale, FOLLOWED)
        read = step_from_string(step_to_string(result)).solids[0]
        assert abs(solid_properties(read).amount - got) <= 1e-11 * scale, op


def rounded_pipe_parts():
    """The rounded pipe from closed forms: its legs as cylinders and its
    corner as the disc revolved a quarter turn (a torus section)."""
    top = faces.circle(1, Plane(Point(-2, 0, 5), Vector(1, 0, 0), Vector(0, 0, 1)))
    return (solids.cylinder(1, 5, _placed(-2, 0, 0)),
            revolve.face(top, Axis(Point(0, 0, 5), Vector(0, 1, 0)), PI / 2),
            solids.cylinder(1, 5, Frame(Point(0, 0, 7), Vector(0, 1, 0), Vector(0, 0, 1))))


# Tools across the circles where the rounded pipe's corner wall meets its
# second leg or along the seam of the corner wall, whose sections cut the
# corner wall in a band of the profile's closed parameter, laid out past
# the profile's domain (its faces were measured and meshed off the wall,
# some answers 25 % to 55 % wrong), and tools across the first leg that
# the corner wall searched round its whole turn met as well. The last rows
# cut the corner wall so that the circle it meets the second leg along, a
# closed NURBS edge, is opened away from its vertex in the wall's chart:
# that turned interval runs past the curve's domain, and the wall was
# meshed along another polyline of the circle than the leg (meshes open).
# (name, tool)
ACROSS_THE_ROUNDED_CORNER = [
    ("ball on the junction's top", lambda: solids.sphere(0.3, _placed(0, 1, 7))),
    ("ball on the junction's outside", lambda: solids.sphere(0.3, _placed(0, 0, 8))),
    ("ball on the corner's seam", lambda: solids.sphere(0.3, _placed(-0.7071, 0, 5.7071))),
    ("cylinder from the junction into the second leg", lambda: solids.cylinder(0.2305, 1.0185, _frame(
        (0.5499, -0.3355, 6.3988), (0.26334, 0.11883, 0.84282), (-0.47284, 1.62852, 1.68658)))),
    ("block over the junction", lambda: solids.block(2.3387, 1.087, 2.2875, _frame(
        (1.707, -0.9435, 7.0345), (1.38244, 1.70748, 0.85436), (0.17279, 1.48054, -1.03239)))),
    ("ball over the first leg's top", lambda: solids.sphere(1.978, _placed(-0.8559, -0.3355, 4.0471))),
    ("cylinder under the second leg", lambda: solids.cylinder(1.4626, 7.4439, _frame(
        (4.8136, -0.7097, 2.3623), (0.1476, -0.4603, 0.87541), (0.35397, 0.85106, 0.38781)))),
    ("ball round the corner", lambda: solids.sphere(1.942, _placed(-1.8846, -0.5952, 5.7513))),
    ("ball over the corner", lambda: solids.sphere(2.634, _placed(-2.0251, -0.3658, 5.8144))),
    ("ball over the whole corner", lambda: solids.sphere(3.2659, _placed(-1.6664, -0.7336, 4.4933))),
    ("cylinder up through the corner", lambda: solids.cylinder(2.9286, 9.9601, _frame(
        (-0.555, 0.4186, 6.6775), (-0.22597, 0.80629, 0.54666), (0.95833, 0.28467, -0.02372)))),
    # Tools whose sections run round the corner wall from its seam edge back
    # to it, traced as two links that meet inside the wall: laid end to end
    # they were joined on the seam instead, one link a period outside the
    # wall's chart, and the chain cut nothing (refused).
    ("ball round the first leg's top", lambda: solids.sphere(2.1989, _placed(-1.9072, 0.0007, 4.5806))),
    ("ball round the corner's start", lambda: solids.sphere(1.7912, _placed(-1.891, -0.7238, 5.726))),
    ("cylinder round the corner", lambda: solids.cylinder(2.5992, 3.575, _frame(
        (-1.2215, 0.9276, 5.6535), (0.9422, 0.18301, -0.28067), (-0.60695, -1.54012, 0.70397)))),
    # Balls whose sections cross the corner wall's profile, a rational
    # circle whose quarters meet at double knots: fitted through the trace
    # points alone, they strayed up to 7e-7 off the wall between them, and
    # the answers 1.2e-9 to 3e-9 of the operands' volume off.
    ("ball on the corner's side", lambda: solids.sphere(0.7926, _placed(-1.5706, 0.9719, 5.8148))),
    ("ball under the corner's start", lambda: solids.sphere(2.2253, _placed(-1.7341, -0.5872, 3.8358))),
    ("ball in the corner's bend", lambda: solids.sphere(1.5458, _placed(-2.133, -0.2394, 6.7947))),
    ("ball over the corner's end", lambda: solids.sphere(1.2671, _placed(-1.3237, 0.6723, 7.3672))),
    # A ball by the second leg's lower end whose section's crossings with
    # the corner wall's trim were not found.
    ("ball by the second leg's lower end", lambda: solids.sphere(2.24701976, _placed(
        1.78462401, 0.73098664, 7.14234699))),
    # A small ball over the circle where the corner wall meets the second
    # leg, between the profile's quarter knots: the wall's face, left a band
    # without its seam edge, is laid out in its chart from the ball's
    # section on, past the profile's knot domain, where the integrals
    # across the band missed the knots (it measured 4.7e-6 short, the fuse
    # and cut 2e-7 of the operands' volume off).
    ("small ball over the corner's end", lambda: solids.sphere(0.33222867903651543, _placed(
        0.19406158755958924, -0.6927088817693527, 7.693125694936481))),
    # A ball beside the corner whose section crosses a quarter knot line of
    # the corner wall's profile at a trace point: the fit's knots, placed
    # among the trace's parameters, put one a rounding past the break
    # there, a span with no Bezier piece, and the section's crossings with
    # the faces' trims were not searched (refused).
    ("ball beside the corner across a quarter knot", lambda: solids.sphere(2.3456370965534807, _placed(
        -2.1479212540989696, -1.3913409726429535, 6.930419315483006))),
]
# Tools that cut the rounded pipe in two, the cut refused as such.
ROUNDED_CORNER_IN_TWO = {"ball round the corner", "ball over the corner", "ball over the whole corner",
                         "cylinder up through the corner", "ball round the first leg's top",
                         "ball round the corner's start", "cylinder round the corner",
                         "ball under the corner's start", "ball by the second leg's lower end"}


@pytest.mark.parametrize("name, tool", ACROSS_THE_ROUNDED_CORNER, ids=[c[0] for c in ACROSS_THE_ROUNDED_CORNER])
def test_tools_across_the_rounded_corner_answer_as_across_its_closed_form_parts(name, tool):
    make, va = PIPES["rounded"]
    a, b = make(), tool()
    vb = solid_properties(b).amount
    scale = va + vb
    shared = 0.0
    for part in rounded_pipe_parts():
        try:
            shared += solid_properties(booleans.intersect(part, b)).amount
        except ValueError as error:
            assert str(error) == "regularized Boolean result is empty"
    assert shared > 0.0
    exact = {"intersect": shared, "fuse": va + vb - shared, "cut": va - shared}
    for op, volume in exact.items():
        if op == "cut" and name in ROUNDED_CORNER_IN_TWO:
            with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
                booleans.cut(a, b)
            continue
        _check_answer(getattr(booleans, op)(a, b), volume, scale, EXACT["rounded"])
