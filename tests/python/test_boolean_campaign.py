"""The seeded campaign of solid Booleans (boolean_campaign.py), a small run:
every answer is right or a refusal with its reason, and every solid answer
reads back from its STEP text as the same solid. `make campaign` runs the
large one and prints its table."""
import dataclasses
import math

import pytest

import boolean_campaign as campaign
import campaign_volumes as exact
from vorel.core.measurement import solid_properties

SEED = 2026
CASES = 150

# Findings that the campaign knows and that are not mended yet, by
# (family, outcome), a family of None standing for every family: a case
# whose every bad finding is known is an expected failure with the reasons,
# and any other finding fails it.
KNOWN = {}

# The findings that fail a case: a STEP text that does not read back as the
# solid written is as much a fault as a wrong answer.
FAILING = ("crashed", "invalid", "wrong", "inexact", "step")


def _known(report):
    """The reason of a case whose every bad finding is known, else None."""
    bad = [f for f in report.findings if f[0] in FAILING]
    family = report.case.family
    reasons = {KNOWN.get((family, outcome), KNOWN.get((None, outcome))) for outcome, _, _ in bad}
    if bad and None not in reasons:
        return "; ".join(sorted(reasons))
    return None


@pytest.mark.parametrize("index", range(CASES), ids=lambda i: f"{campaign.make_case(SEED, i).family}-{i}")
def test_campaign_case(index):
    report = campaign.run_case(campaign.make_case(SEED, index))
    bad = [f for f in report.findings if f[0] in FAILING]
    if not bad:
        return
    reason = _known(report)
    if reason:
        pytest.xfail(reason)
    c = report.case
    lines = [f"{outcome} {op}: {detail}" for outcome, op, detail in bad]
    pytest.fail(f"{c.family} ({c.note}) seed {c.seed} case {c.index}\n" + "\n".join(lines)
                + f"\nagain: python tests/python/boolean_campaign.py --seed {c.seed} --case {c.index}")


def test_every_family_is_drawn():
    drawn = {campaign.make_case(SEED, i).family for i in range(CASES)}
    assert drawn == set(campaign.FAMILIES)


def test_a_case_is_the_same_from_its_seed_and_index():
    first, again = campaign.make_case(SEED, 17), campaign.make_case(SEED, 17)
    assert (first.family, first.a, first.b, first.volumes) == (again.family, again.a, again.b, again.volumes)
    assert campaign.make_case(SEED + 1, 17).a != first.a


def test_the_checker_finds_a_wrong_volume():
    # Two overlapping blocks with a deliberately false exact volume: the
    # checker must call the answer wrong, not pass it.
    case = campaign.Case("flush_blocks", 0, 0, campaign.Primitive("block", (2.0, 2.0, 2.0)),
                         campaign.Primitive("block", (2.0, 2.0, 2.0), (1.0, 0.0, 0.0)))
    campaign._set_exact(case, 4.0)
    assert campaign.run_case(case).outcome() == "ok"
    campaign._set_exact(case, 4.0 * (1 + 1e-5))
    assert campaign.run_case(case).outcome() == "wrong"


def test_the_checker_finds_misplaced_points():
    # A sphere said to be a block: the samples inside the block's corners
    # but outside the ball are reported as misplaced.
    case = campaign.Case("random", 0, 0, campaign.Primitive("block", (2.0, 2.0, 2.0)),
                         campaign.Primitive("block", (1.0, 1.0, 1.0), (3.0, 3.0, 3.0)))
    report = campaign.run_case(case)
    assert report.outcome() == "ok"
    sphere = campaign.Primitive("sphere", (1.0,), (1.0, 1.0, 1.0))
    points = [((0.05, 0.05, 0.05), True, False, False), ((1.0, 1.0, 1.0), True, False, False)]
    lying = campaign.Report(case)
    answer = campaign.run_operation("cut", sphere.build(), case.b.build())
    campaign.check_solid(lying, "cut", answer, points, 8.0)
    assert [f[0] for f in lying.findings] == ["wrong"]


def test_a_drilled_target_is_judged_by_its_hole():
    # A ball of radius 2 drilled through along z (radius 0.5) and the half
    # space x < 0: the common part is half the drilled ball. The samples
    # in the hole lie outside every answer, so the half of the undrilled
    # ball said to be the answer is reported as misplacing them.
    ball = campaign.Primitive("sphere", (2.0,))
    drill = campaign.Primitive("cylinder", (0.5, 6.0), (0.0, 0.0, -3.0))
    half = campaign.Primitive("block", (4.0, 6.0, 6.0), (-4.0, -3.0, -3.0))
    part = campaign.Drilled(ball, drill)
    assert part.distance((0.0, 0.0, 1.0)) > 0.0 and part.distance((1.0, 0.0, 0.0)) < 0.0
    # The ring left is as tall as the hole's wall: 4/3 pi (r^2 - a^2)^(3/2).
    assert part.volume() == pytest.approx(4.0 * math.pi / 3.0 * (4.0 - 0.25) ** 1.5, rel=1e-9)
    case = campaign.Case("drilled", 0, 0, part, half)
    assert campaign.run_case(case).outcome() == "ok"
    points = [((-0.1, 0.1, 1.0), False, True, True), ((-1.0, 0.0, 0.0), True, True, True)]
    lying = campaign.Report(case)
    answer = campaign.run_operation("intersect", ball.build(), half.build())
    campaign.check_solid(lying, "intersect", answer, points, 8.0)
    assert [f[0] for f in lying.findings] == ["wrong"]


def test_several_tools_are_judged_as_one_boolean():
    # block(2, 2, 2) and its copies moved by 1 along x and along y: their
    # union is 16, the block less both tools 2, and the common part of all
    # three operands 2 (the block's common part with the tools' union is 4,
    # which the checker must call wrong).
    boxes = [((1.0, 0.0, 0.0), (3.0, 2.0, 2.0)), ((0.0, 1.0, 0.0), (2.0, 3.0, 2.0))]
    assert campaign._union_volume([((0.0, 0.0, 0.0), (2.0, 2.0, 2.0))] + boxes) == 16.0
    tools = campaign.Tools(tuple(campaign.Primitive("block", (2.0, 2.0, 2.0), lo) for lo, _ in boxes),
                           campaign._union_volume(boxes))
    assert tools.volume() == 14.0
    case = campaign.Case("shared_planes", 0, 0, campaign.Primitive("block", (2.0, 2.0, 2.0)), tools,
                         volumes={"fuse": 16.0, "cut": 2.0, "intersect": 2.0})
    assert campaign.run_case(case).outcome() == "ok"
    with_the_union = dataclasses.replace(case, volumes={**case.volumes, "intersect": 4.0})
    assert [f[:2] for f in campaign.run_case(with_the_union).findings] == [("wrong", "intersect")]


def test_the_checker_judges_a_mesh_against_the_solid_it_meshes():
    # Two tori fused (seed 1, case 1429): a torus's mesh at the default
    # settings encloses 0.8 % less than the torus, and so does the union,
    # which is larger than either operand. Its mesh is closed and as near
    # the union as the tori's are to theirs; measured against the larger
    # operand alone, the same shortfall read as a mesh off its solid.
    from vorel.core.tessellation import tessellate

    case = campaign.make_case(1, 1429, campaign.PRIMITIVE_FAMILIES)
    scale = max(case.a.volume(), case.b.volume())
    answer = campaign.run_operation("fuse", case.a.build(), case.b.build())
    report = campaign.Report(case)
    campaign.check_solid(report, "fuse", answer, [], scale)
    enclosed = campaign.closed_mesh_volume(tessellate(answer.solid))
    assert abs(enclosed - answer.volume) > campaign.MESH_VOLUME * scale
    assert abs(enclosed - answer.volume) < campaign.MESH_VOLUME * answer.volume
    assert [f for f in report.findings if f[0] == "mesh"] == []


@pytest.mark.parametrize("primitive, inside, outside", [
    pytest.param(campaign.Primitive("block", (1.0, 2.0, 3.0)), (0.5, 1.9, 2.9), (0.5, 2.1, 1.0), id="block"),
    pytest.param(campaign.Primitive("cylinder", (1.0, 2.0)), (0.7, 0.7, 1.9), (0.8, 0.8, 1.0), id="cylinder"),
    pytest.param(campaign.Primitive("sphere", (1.0,), (1.0, 1.0, 1.0)), (1.5, 1.5, 1.5), (1.6, 1.6, 1.6),
                 id="sphere"),
    pytest.param(campaign.Primitive("torus", (2.0, 0.5)), (0.0, 2.4, 0.0), (0.0, 1.4, 0.0), id="torus"),
    # Inside beside a rounded upright edge, outside in the cut-off corner.
    pytest.param(campaign.Primitive("rounded_block", (1.0, 2.0, 3.0, 0.4)), (0.3, 0.3, 1.5), (0.05, 0.05, 0.05),
                 id="rounded block"),
    pytest.param(campaign.Primitive("pipe", (1.0, 5.0)), (0.6, 0.7, 4.9), (0.8, 0.8, 1.0), id="pipe"),
    # Inside under the top's corner, outside beside the slanted side.
    pytest.param(campaign.Primitive("frustum", (2.0, 1.0, 1.0)), (0.45, 0.45, 0.95), (0.8, 0.0, 0.5), id="frustum"),
    # Three quarters of a turn: inside past half a turn, outside in the
    # quarter left open and beside the tube.
    pytest.param(campaign.Primitive("ring", (2.0, 0.5, 1.5 * math.pi)), (-2.0, -0.3, 0.0), (0.3, -2.0, 0.0),
                 id="ring, three quarters"),
    pytest.param(campaign.Primitive("ring", (2.0, 0.5, 0.5 * math.pi)), (1.5, 1.5, 0.1), (1.5, -0.1, 0.0),
                 id="ring, a quarter"),
])
def test_the_sample_formulas_agree_with_the_kernel(primitive, inside, outside):
    # The campaign's membership truth and the kernel's own primitives must
    # be the same solids, turned and moved alike.
    from vorel.core import _testing

    turn = campaign.rotation((1.0, 2.0, 3.0), 0.7)
    shift = (5.0, -3.0, 2.0)
    placed = primitive.moved(turn, shift)
    points = [tuple(a + b for a, b in zip(campaign._apply(turn, p), shift)) for p in (inside, outside)]
    assert [placed.distance(p) < 0 for p in points] == [True, False]
    assert _testing.classify_points(placed.build(), points) == ["inside", "outside"]


def test_exact_volumes_of_the_reference_shapes():
    r = 0.7
    ball = 4.0 / 3.0 * math.pi * r**3
    for c, share in [((1, 1, 1), 1.0), ((2, 1, 1), 0.5), ((2, 2, 1), 0.25), ((2, 2, 2), 0.125)]:
        assert exact.ball_in_box(c, r, (0, 0, 0), (2, 2, 2)) == pytest.approx(share * ball, rel=1e-13)
    assert exact.lens_volume(1.0, 1.0, 1.0) == pytest.approx(5.0 * math.pi / 12.0, rel=1e-13)
    assert exact.lens_area(1.0, 1.0, 1.0) == pytest.approx(2.0 * math.pi / 3.0 - math.sqrt(3.0) / 2.0, rel=1e-13)
    assert exact.disc_in_rectangle((0, 0), 1.0, (0, 0), (3, 3)) == pytest.approx(math.pi / 4.0, rel=1e-14)
    assert exact.segment_area(1.0, 0.0) == pytest.approx(math.pi / 2.0, rel=1e-14)
    assert exact.strip_area(1.0, -2.0, 0.0) == pytest.approx(math.pi / 2.0, rel=1e-14)
    assert exact.slab_of_ball(1.0, 0.0, 1.0) == pytest.approx(2.0 * math.pi / 3.0, rel=1e-14)


@pytest.fixture
def bounded_discs(monkeypatch):
    """Stops a test whose integral splits without end: counts the calls of
    the disc's area, failing at 100,000; returns the area uncounted."""
    calls = 0
    disc = exact.disc_in_rectangle

    def counted(*args):
        nonlocal calls
        calls += 1
        assert calls < 100_000, "the integral keeps splitting"
        return disc(*args)

    monkeypatch.setattr(exact, "disc_in_rectangle", counted)
    return disc


def test_a_ball_crossing_three_faces_near_a_pole_integrates_in_few_slices(bounded_discs):
    # Case 302 of seed 1: the ball crosses three faces of the box, one 0.008
    # of its radius from a pole. Halving the tolerance with every split took
    # the halves below the rounding of their sums, and the integral split
    # to its depth limit all along. The midpoint rule over many thin slices
    # is the independent estimate.
    c, r, side = (1.8884526674292197, 1.984729093547746, 1.7269516214184097), 1.0239569040169958, 2.7256852395052356
    volume = exact.ball_in_box(c, r, (0, 0, 0), (side,) * 3)
    z0, z1, n = c[2] - r, side, 20_000
    h = (z1 - z0) / n
    midpoint = sum(bounded_discs(c, math.sqrt(max(0.0, r * r - (z0 + (k + 0.5) * h - c[2]) ** 2)), (0, 0),
                                 (side, side)) * h for k in range(n))
    assert volume == pytest.approx(midpoint, rel=1e-8)


@pytest.mark.parametrize("c, depth", [
    pytest.param((0, 2 + 1e-9, 1), -1e-9, id="1e-9 beyond the side y = 2"),
    pytest.param((0, 2 - 1e-9, 1), 1e-9, id="1e-9 within the side y = 2"),
    pytest.param((0, -1e-9, 1), -1e-9, id="1e-9 beyond the side y = 0"),
])
def test_a_ball_a_hair_across_a_blocks_side_integrates_to_its_cap(bounded_discs, c, depth):
    # A ball about a point on the side x = 0, `depth` inside the side y = 2
    # (or y = 0) through the edge: half the cap of height r + depth. The
    # slices' chords pass 1e-9 from their centres, whose half chord w
    # rounds next to r, and asin(w / r) then took the angle 1e-8 off: the
    # halves never agreed and the integral split to its depth limit.
    r = 0.3
    h = r + depth
    half_cap = 0.5 * math.pi * h * h * (3 * r - h) / 3
    assert exact.ball_in_box(c, r, (0, 0, 0), (2, 2, 2)) == pytest.approx(half_cap, rel=1e-13)


@pytest.mark.parametrize("index", [
    # A disc 0.009 thick across the pipe's wall: the walls' section across
    # the disc's rim, 0.011 long, was traced in two points and taken as
    # their chord, 4e-5 off both walls, within the simplification budget.
    pytest.param(2464, id="thin disc across the wall"),
    # A block's edge through the wall.
    pytest.param(1147, id="block across the wall"),
])
def test_a_pipe_answers_as_the_cylinder_it_sweeps(index):
    # A straight pipe's wall is exactly the cylinder's, so its Booleans must
    # give the cylinder's volumes, which the closed forms find.
    case = campaign.make_case(1, index, campaign.PAIR_FAMILIES)
    assert case.a.kind == "pipe"
    cylinder = dataclasses.replace(case.a, kind="cylinder").build()
    pipe, tool = case.a.build(), case.b.build()
    scale = max(case.a.volume(), case.b.volume())
    for operation in campaign.OPERATIONS:
        swept = campaign.run_operation(operation, pipe, tool)
        assert swept.kind == "solid", swept.text
        exact = solid_properties(campaign.run_operation(operation, cylinder, tool).solid).amount
        assert abs(solid_properties(swept.solid).amount - exact) <= 1e-10 * scale


# Results of seed 1 (drawn from the families of primitives, `--primitives`)
# that did not mesh closed: the mesh is one closed
# surface near the result's volume (the exact one where the family knows
# it, else the measured one), and the viewer's document is written. Faces
# around a ball's pole with a loop (or a hole) across the seam where the
# chart closes through the pole (2613, 2665, 697); slab points on the
# chords of curved edges whose fans do not refill within the tolerance
# (697, 1647); bands (a ball's band, cylinder walls) whose rim swings across
# the bridge between the rims, away from its ends (832, 1165, 2679); bands
# whose bridge crosses a rim that is one curve (394, 1712); torus faces whose
# inner loop was laid out a period away from the outer one (321, 1364, 1852);
# blocks fused flush, a planar face with two edges in line whose common
# vertex its neighbour keeps (33, 456); ball faces whose loop passes close by
# the pole, where two chart triangles beside the pole row weld into one
# triangle laid both ways (141, 1733, 2722); a cylinder wall's band whose
# slanted bridges end a rounding off their images (111); a ball face whose
# loop swings past its seam beside the far pole, where the seam's copy a
# period over ends a rounding off the loop's first point (243); ball faces
# whose loop passes close by the pole, where the chart triangles between a
# loop point and the pole row weld into a closed pocket (209, 243); a ball's
# face and its neighbour that both cut the ear of their common boundary at a
# point where its polyline bends little, the same flat triangle laid once each
# way (243, 1228); a cylinder wall whose slab crossing on a curved edge's
# chord has a fan that neither refills close to the surface nor sees a point
# just inside (504); a torus face that only two holes bound, which leave no
# gap for a straight seam either way (674); a cap whose loop runs along its
# rim, closer than the sag of the rim's chords, between two crossings of a
# section close together (2262); curved faces whose slab crossing beside a
# polyline point was refilled with the ear of three polyline points that the
# plane across the edge cuts too (2968, 1705, 2605, 1332); ball faces around a
# pole whose loop runs close by it, where the fans refilled over the pole row
# met the pole more than once around a vertex (770, 1981, 2205, 2666); ball
# faces whose loop runs through both poles along an edge, where the pole row's
# inner points took the surface's pole, a rounding off the edge's (4, 1416,
# 1573); the ball's half beyond the face, bounded by an inner loop from pole
# to pole, which was meshed as a grid with the loop's region cut out (4, 1416
# fused); a ball face meshed around its inner loop whose pole side kept a slab
# line's crossing that the fan onto the pole left out (1021); results a
# million times the usual size, whose seam copies round farther apart than the
# weld distance (1157, 2119).
@pytest.mark.parametrize("index, operation", [
    pytest.param(2613, "intersect", id="ball in a box, loop back across its seam"),
    pytest.param(2665, "cut", id="ball cut by a torus, loop back across its seam"),
    pytest.param(2665, "intersect", id="ball and a torus in common"),
    pytest.param(697, "fuse", id="box and a ball near its pole, fused"),
    pytest.param(697, "cut", id="box cut by a ball near its pole, hole across the seam"),
    pytest.param(697, "intersect", id="box and a ball near its pole in common"),
    pytest.param(1647, "fuse", id="cylinders fused"),
    pytest.param(1647, "cut", id="cylinder cut by a cylinder"),
    pytest.param(1647, "intersect", id="cylinders in common"),
    pytest.param(832, "cut", id="ball band cut, hole across a bridge"),
    pytest.param(832, "intersect", id="ball band in common"),
    pytest.param(1165, "intersect", id="cylinder wall crossing its bridge, in common"),
    pytest.param(2679, "fuse", id="cylinder wall and a torus fused, rim across the bridge"),
    pytest.param(321, "intersect", id="torus and a cylinder in common, hole a period off"),
    pytest.param(33, "fuse", id="blocks fused flush, edges in line"),
    pytest.param(456, "fuse", id="blocks fused flush, edges in line (2)"),
    pytest.param(394, "cut", id="disc cut by a torus, band rim across its bridge"),
    pytest.param(394, "intersect", id="disc and a torus in common"),
    pytest.param(1712, "cut", id="thin cylinder cut by a ball, band rim across its bridge"),
    pytest.param(1712, "intersect", id="thin cylinder and a ball in common"),
    pytest.param(1364, "cut", id="torus cut by a torus, hole laid a period off"),
    pytest.param(1364, "intersect", id="tori in common, hole laid a period off"),
    pytest.param(1852, "fuse", id="tori fused, hole laid a period off"),
    pytest.param(1852, "cut", id="torus cut by a torus, hole laid a period off (2)"),
    pytest.param(141, "fuse", id="block and a ball whose pole lies just above the loop, fused"),
    pytest.param(1733, "intersect", id="ball and a cylinder in common, loop by the pole"),
    pytest.param(2722, "fuse", id="block and a ball by its pole, fused"),
    pytest.param(111, "cut", id="ball cut by a cylinder, slanted band bridges"),
    pytest.param(243, "fuse", id="ball and a cylinder fused, seam copy a rounding off the loop"),
    pytest.param(209, "cut", id="cylinder cut by a ball, loop by the pole"),
    pytest.param(209, "intersect", id="cylinder and a ball in common, loop by the pole"),
    pytest.param(243, "intersect", id="ball and a cylinder in common, loop by the far pole"),
    pytest.param(243, "cut", id="ball cut by a cylinder, both faces cut one ear"),
    pytest.param(1228, "cut", id="ball cut by a torus, both faces cut one ear"),
    pytest.param(504, "cut", id="block cut by a cylinder, crossing fan refilled anyhow"),
    pytest.param(504, "intersect", id="block and a cylinder in common, crossing fan refilled anyhow"),
    pytest.param(674, "cut", id="thin block cut by a torus, seams through the holes"),
    pytest.param(674, "intersect", id="thin block and a torus in common, seams through the holes"),
    pytest.param(2262, "fuse", id="rounded block and a flat cylinder fused, section grazing the cap's rim"),
    pytest.param(2968, "cut", id="torus cut by a thin block, ear of polyline points"),
    pytest.param(1705, "cut", id="ball cut by a block, ear of polyline points"),
    pytest.param(2605, "cut", id="ball cut by a cylinder, ear of polyline points"),
    pytest.param(1332, "intersect", id="block and a ball by its pole in common, ear of polyline points"),
    pytest.param(770, "fuse", id="block and a ball whose loop runs by its pole, fused"),
    pytest.param(1981, "cut", id="block cut by a ball at its corner, loop by the pole"),
    pytest.param(2205, "intersect", id="block and a ball at its corner in common, loop by the pole"),
    pytest.param(2666, "cut", id="far block cut by a ball, loop by the pole"),
    pytest.param(4, "cut", id="block cut by a ball with its poles on the face"),
    pytest.param(1416, "intersect", id="block and a ball with its poles on the face in common"),
    pytest.param(1573, "cut", id="block cut by a ball with its poles on the face (2)"),
    pytest.param(4, "fuse", id="block and a ball with its poles on the face, fused"),
    pytest.param(1416, "fuse", id="block and a ball with its poles on the face, fused (2)"),
    pytest.param(1021, "cut", id="block cut by a ball just below its face, poles in it"),
    pytest.param(1157, "fuse", id="block and a ball a million times the size, fused"),
    pytest.param(1157, "cut", id="block a million times the size cut by a ball"),
    pytest.param(2119, "fuse", id="block and a cylinder a million times the size, fused"),
])
def test_results_mesh_closed(index, operation):
    from vorel.core import _to_tcv_json
    from vorel.core.tessellation import tessellate

    case = campaign.make_case(1, index, campaign.PRIMITIVE_FAMILIES)
    answer = campaign.run_operation(operation, case.a.build(), case.b.build())
    assert answer.kind == "solid", answer.text
    volume = campaign.closed_mesh_volume(tessellate(answer.solid))
    assert volume is not None, "the mesh is open"
    truth = case.volumes.get(operation, solid_properties(answer.solid).amount)
    # The chords of the curved faces' meshes lie within 1% of their size
    # off the surfaces here.
    assert volume == pytest.approx(truth, rel=1e-2)
    assert _to_tcv_json(answer.solid)


def _scaled(case, factor):
    """The case with both operands and its exact volumes scaled by `factor`."""
    moved = campaign.Case(case.family, case.seed, case.index, case.a.moved(factor=factor),
                          case.b.moved(factor=factor), note=case.note)
    moved.volumes = {k: v * factor ** 3 for k, v in case.volumes.items()}
    return moved


# Cases of seed 1 that were refused and answer now, each for its cause: a
# ball's section loop cut last around the circle cut first, a ball of radius
# 3.7e7 whose poles lie off its axis by rounding, and a ball whose sections
# run once around it beside a loop of other sections (at the campaign's
# scale of 1e6 and scaled back to unit size); and a turned torus drilled
# through whose half space crosses the hole's way out, cutting off a region
# round the seam that holds the way in, on the seam's far side.
ANSWERED = {
    "ball through a thin block": lambda: campaign.make_case(1, 1872, campaign.PRIMITIVE_FAMILIES),
    "ball of radius 3.7e7 about a torus": lambda: campaign.make_case(1, 255, campaign.PRIMITIVE_FAMILIES),
    "ball around a block's edge, scaled 1e6": lambda: campaign.make_case(1, 1617, campaign.PRIMITIVE_FAMILIES),
    "ball around a block's edge": lambda: _scaled(campaign.make_case(1, 1617, campaign.PRIMITIVE_FAMILIES), 1e-6),
    "turned torus drilled through, half space": lambda: campaign.make_case(1, 469, {"drilled": campaign.fam_drilled}),
}


@pytest.mark.parametrize("make", ANSWERED.values(), ids=ANSWERED.keys())
def test_earlier_refusals_answer(make):
    report = campaign.run_case(make())
    bad = [f for f in report.findings if f[0] in FAILING or f[0] == "refused"]
    assert bad == []


def test_points_about_a_turned_torus_classify_by_their_distance():
    # Rays from points off a turned torus graze its tube: each such ray
    # crosses the tube twice close together, and both crossings count. Points
    # on the tube lie on the boundary.
    from vorel.core import _testing

    major, minor = 14.166052633708977, 4.9564047039110894
    axes = ((0.21197444870626203, -0.9298972714934829, -0.3005959041049164),
            (-0.8331122060978359, -0.332735558415326, 0.4418270025890656),
            (-0.5108726701894252, 0.15677408151546302, -0.8452402038583529))
    torus = campaign.Primitive("torus", (major, minor), (0.0, 0.0, 0.0), axes)
    solid = torus.build()

    def at(u, v, off):
        # The point `off` beyond the tube along its outward normal at (u, v).
        rho = minor + off
        local = ((major + rho * math.cos(v)) * math.cos(u), (major + rho * math.cos(v)) * math.sin(u),
                 rho * math.sin(v))
        return torus.world(local)

    places = [(u, v) for u in (0.3, 2.0, 4.4, 2.0 * math.pi - 1.2369205015699618) for v in (0.4, 1.147081181373056, 2.9, 4.0, 5.5)]
    for off in (5.048778769380953, 0.5, -0.5, 1e-3, -1e-3):
        points = [at(u, v, off) for u, v in places]
        want = ["inside" if torus.distance(p) < 0 else "outside" for p in points]
        assert want == ["inside" if off < 0 else "outside"] * len(points)
        assert _testing.classify_points(solid, points) == want, off
    assert _testing.classify_points(solid, [at(u, v, 0.0) for u, v in places]) == ["on"] * len(places)


@pytest.mark.parametrize("primitive", [
    campaign.Primitive("block", (1.0, 2.0, 3.0)),
    campaign.Primitive("cylinder", (1.0, 2.0)),
    campaign.Primitive("sphere", (1.5,)),
    campaign.Primitive("torus", (2.0, 0.5)),
], ids=lambda p: p.kind)
def test_the_area_formulas_agree_with_the_kernel(primitive):
    from vorel.core.measurement import face_properties

    measured = sum(face_properties(face).amount for face in primitive.build().faces())
    assert primitive.area() == pytest.approx(measured, rel=1e-9)


def test_far_pairs_are_judged_within_their_operands_rounding():
    # A slab through a torus 1e6 from the origin: coordinates there round by
    # 1.2e-10, which moves the slab's faces by 4e-9 of its thickness, and
    # the answers 1e-9 off what the same pair gives at the origin.
    case = campaign.make_case(7, 1846, campaign.PAIR_FAMILIES)
    assert case.family == "far" and 0.0 < case.rounding < 1e-7 * case.a.volume()
    assert campaign.run_case(case).outcome() == "ok"
    # An answer off by more than the rounding can move it is still caught.
    for off, outcome in ((1e-7, "inexact"), (1e-5, "wrong")):
        report = campaign.Report(case)
        truth = case.volumes["fuse"] * (1 + off)
        campaign.check_volume(report, "fuse", case.volumes["fuse"], truth, case.a.volume(), "volume", case.rounding)
        assert [f[0] for f in report.findings] == [outcome]


# Pairs whose answers must not depend on what the process ran before them:
# tori and balls drilled by a first Boolean with a half space, a filleted
# block, a swept pipe beside a ball and a pair of tori nearly alike.
ORDER_FREE = {
    "drilled torus, half space": lambda: campaign.make_case(1, 61, {"drilled": campaign.fam_drilled}),
    "drilled torus, thin half space": lambda: campaign.make_case(3, 317, {"drilled": campaign.fam_drilled}),
    "blind-drilled torus, half space": lambda: campaign.make_case(4, 163, {"drilled": campaign.fam_drilled}),
    "filleted": lambda: campaign.make_case(2, 2),
    "pipe and ball": lambda: campaign.make_case(2, 11),
    "tori nearly alike": lambda: campaign.make_case(2, 22),
}


def _answers(case, warm=False):
    """What each operation of `case` gives, to the bit: its kind, the bits
    of its volume and its text; with `warm`, after the operands were
    measured, meshed and written as STEP text."""
    from vorel.core import step_to_string
    from vorel.core.tessellation import tessellate

    a, b = case.a.build(), case.b.build()
    if warm:
        for solid in (a, b):
            solid_properties(solid)
            tessellate(solid)
            step_to_string(solid)
    got = []
    for op in campaign.OPERATIONS:
        answer = campaign.run_operation(op, a, b)
        volume = solid_properties(answer.solid).amount.hex() if answer.solid is not None else None
        got.append((op, answer.kind, volume, answer.text))
    return got


def test_answers_do_not_depend_on_what_ran_before():
    # The pairs run in one order, then in the other, then each after its
    # operands were measured, meshed and written: any state that one
    # Boolean leaves behind for the next (scratch marks, caches, ids) and
    # that reaches an answer shows as a difference in its bits.
    names = list(ORDER_FREE)
    first = {name: _answers(ORDER_FREE[name]()) for name in names}
    again = {name: _answers(ORDER_FREE[name]()) for name in reversed(names)}
    warm = {name: _answers(ORDER_FREE[name](), warm=True) for name in names}
    for name in names:
        assert any(kind == "solid" for _, kind, _, _ in first[name]), name
        assert again[name] == first[name], name
        assert warm[name] == first[name], name
