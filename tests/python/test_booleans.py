import math

import pytest

from vorel.core import Face, Frame, Model, Plane, Point, Solid, Vector, step_from_string, step_to_string
from vorel.core.measurement import face_properties, solid_properties
from vorel.core.modeling import booleans, faces, solids, sweep
from vorel.core.tessellation import tessellate

from boolean_campaign import MESH_VOLUME, closed_mesh_volume
from campaign_volumes import ball_in_box
from model_fixtures import load
from modeling_support import assert_closed_and_oriented, assert_exact_booleans


def placed_block(x, y, z, origin):
    return solids.block(x, y, z, Frame(Point(*origin), Vector(1, 0, 0), Vector(0, 1, 0)))


@pytest.fixture
def a():
    return solids.block(2, 2, 2)


@pytest.fixture
def b():
    return placed_block(2, 2, 2, (1, 0, 0))


def span(solid):
    """The lowest and then the highest corner of the solid's vertices, as six numbers."""
    points = [(v.point.x, v.point.y, v.point.z) for v in solid.vertices()]
    return tuple(min(p[k] for p in points) for k in range(3)) + tuple(max(p[k] for p in points) for k in range(3))


SOLID_CASES = [
    pytest.param(booleans.fuse, (0, 0, 0, 3, 2, 2), 12, id="fuse"),
    pytest.param(booleans.cut, (0, 0, 0, 1, 2, 2), 4, id="cut"),
    pytest.param(booleans.intersect, (1, 0, 0, 2, 2, 2), 4, id="intersect"),
]


@pytest.mark.parametrize("function, corners, volume", SOLID_CASES)
def test_overlapping_blocks(a, b, function, corners, volume):
    before = (a.model.serialize(), b.model.serialize())
    result = function(a, b)
    assert isinstance(result, Solid)
    assert span(result) == pytest.approx(corners, abs=1e-9)
    assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9)
    assert result.model.solids() == [result]
    # The inputs still validate, on models the call left as they were.
    assert (a.model.serialize(), b.model.serialize()) == before
    assert len(a.faces()) == len(b.faces()) == 6
    assert result.model != a.model and result.model != b.model


@pytest.mark.parametrize("function, corners, volume", SOLID_CASES)
def test_one_tool_alone_or_in_a_list_agree(a, b, function, corners, volume):
    alone = function(a, b)
    listed = function(target=a, tools=[b])
    as_tuple = function(a, (b,))
    for result in (listed, as_tuple):
        assert isinstance(result, Solid)
        assert span(result) == pytest.approx(span(alone), abs=1e-12)
        assert solid_properties(result).amount == pytest.approx(solid_properties(alone).amount, rel=1e-12)
        assert result.model.serialize() == alone.model.serialize()


def test_a_tool_listed_twice_is_copied_once(a, b):
    result = booleans.fuse(a, [b, b])
    assert result.model.solids() == [result]
    assert span(result) == pytest.approx((0, 0, 0, 3, 2, 2), abs=1e-9)
    assert solid_properties(result).amount == pytest.approx(12, rel=1e-9)


@pytest.mark.parametrize("function", [booleans.fuse, booleans.intersect], ids=["fuse", "intersect"])
def test_the_target_as_its_own_tool_is_used_in_place(a, function):
    result = function(a, [a, a])
    assert result.key == a.key
    assert result.model.solids() == [result]
    assert result.model != a.model
    assert solid_properties(result).amount == pytest.approx(8, rel=1e-12)


def test_no_tools_give_the_target_in_a_new_model(a):
    result = booleans.fuse(a, [])
    assert result.key == a.key
    assert result.model.solids() == [result]
    assert result.model != a.model


@pytest.mark.parametrize("function", [booleans.fuse_faces, booleans.intersect_faces], ids=["fuse", "intersect"])
def test_no_face_tools_give_the_target_face_in_a_new_model(function):
    target = faces.square(1)
    (face,) = function(target, []).faces()
    assert face.key == target.key
    assert face.model != target.model


def test_cut_by_the_target_itself_is_empty(a, b):
    before = a.model.serialize()
    for tools in ([a], [b, a]):
        with pytest.raises(ValueError) as raised:
            booleans.cut(a, tools)
        assert str(raised.value) == "regularized Boolean result is empty"
    assert a.model.serialize() == before


def test_a_result_serves_as_the_next_calls_target():
    block = solids.block(10, 20, 5)
    boss = solids.cylinder(3, 8, Frame(Point(5, 14, 2), Vector(1, 0, 0), Vector(0, 1, 0)))
    hole = solids.cylinder(2, 7, Frame(Point(5, 5, -1), Vector(1, 0, 0), Vector(0, 1, 0)))
    fused = booleans.fuse(block, boss)
    part = booleans.cut(fused, hole)
    assert solid_properties(fused).amount == pytest.approx(1000 + 45 * math.pi, rel=1e-9)
    assert solid_properties(part).amount == pytest.approx(1000 + 25 * math.pi, rel=1e-9)
    assert part.model.solids() == [part]
    assert fused.model.solids() == [fused]


def test_consecutive_calls_start_from_the_same_options(a, b):
    first = booleans.fuse(a, b)
    second = booleans.fuse(a, b)
    assert first.model.serialize() == second.model.serialize()


TOOLS_PREFIX = "argument 'tools': failed to extract enum Tools ('One | Many')"


@pytest.mark.parametrize("function, operand", [
    (booleans.fuse, "Solid"), (booleans.cut, "Solid"), (booleans.intersect, "Solid"),
    (booleans.fuse_faces, "Face"), (booleans.cut_faces, "Face"), (booleans.intersect_faces, "Face"),
])
@pytest.mark.parametrize("tools, one, many", [
    pytest.param("x", "'str' object cannot be converted to '{}'", "'str' object cannot be converted to 'Sequence'",
                 id="str"),
    pytest.param(3, "'int' object cannot be converted to '{}'", "'int' object cannot be converted to 'Sequence'",
                 id="int"),
    pytest.param(None, "'NoneType' object cannot be converted to '{}'",
                 "'NoneType' object cannot be converted to 'Sequence'", id="None"),
    pytest.param([1], "'list' object cannot be converted to '{}'", "'int' object cannot be converted to '{}'",
                 id="list of int"),
])
def test_tools_that_are_neither_one_nor_many(function, operand, tools, one, many):
    target = solids.block(1, 1, 1)
    if operand == "Face":
        target = faces.square(1)
    with pytest.raises(TypeError) as raised:
        function(target, tools)
    text = str(raised.value)
    assert text.startswith(TOOLS_PREFIX)
    assert text == (TOOLS_PREFIX
                    + "\n- variant One (One): TypeError: failed to extract field Tools::One.0, caused by TypeError: "
                    + one.format(operand)
                    + "\n- variant Many (Many): TypeError: failed to extract field Tools::Many.0, caused by TypeError: "
                    + many.format(operand))


def test_a_wrong_item_in_the_middle_of_a_sequence_is_named(a, b):
    with pytest.raises(TypeError) as raised:
        booleans.fuse(a, [b, faces.square(1), b])
    assert "\n- variant Many (Many): TypeError: failed to extract field Tools::Many.0, caused by TypeError: " \
           "'Face' object cannot be converted to 'Solid'" in str(raised.value)


def test_a_generator_is_not_a_sequence(a, b):
    with pytest.raises(TypeError) as raised:
        booleans.fuse(a, (tool for tool in [b]))
    assert str(raised.value).endswith("'generator' object cannot be converted to 'Sequence'")


def test_a_sequence_with_a_failing_length_is_read_by_iteration(a, b):
    class Tools(list):
        def __len__(self):
            raise RuntimeError("no length")

    result = booleans.fuse(a, Tools([b]))
    assert solid_properties(result).amount == pytest.approx(12, rel=1e-9)


@pytest.mark.parametrize("call, text", [
    (lambda a, b: booleans.fuse(a.faces()[0], b), "argument 'target': 'Face' object cannot be converted to 'Solid'"),
    (lambda a, b: booleans.cut(None, b), "argument 'target': 'NoneType' object cannot be converted to 'Solid'"),
    (lambda a, b: booleans.fuse_faces(a, b), "argument 'target': 'Solid' object cannot be converted to 'Face'"),
    (lambda a, b: booleans.fuse(a), "fuse() missing 1 required positional argument: 'tools'"),
    (lambda a, b: booleans.intersect(a, b, b), "intersect() takes 2 positional arguments but 3 were given"),
    (lambda a, b: booleans.cut(a, tool=b), "cut() got an unexpected keyword argument 'tool'"),
])
def test_argument_refusals(a, b, call, text):
    with pytest.raises(TypeError) as raised:
        call(a, b)
    assert str(raised.value) == text


def test_stale_handles_fail_validation_and_leave_the_inputs_usable(a):
    model = load("shadowed_cells")
    (stale,) = [h for h in model.solids() if model.solid(h.dart_id) != h]
    (valid,) = [h for h in model.solids() if model.solid(h.dart_id) == h]
    message = f"missing solid for {stale.key}"
    for target, tools in ((stale, a), (a, [a, stale]), (valid, [stale])):
        with pytest.raises(ValueError) as raised:
            booleans.fuse(target, tools)
        assert str(raised.value) == message
    assert len(a.faces()) == 6 and len(valid.faces()) == 6


def test_members_and_signatures():
    assert booleans.__all__ == ["fuse", "cut", "intersect", "FaceBooleanResult", "fuse_faces", "cut_faces",
                                "intersect_faces"]
    for name in ("fuse", "cut", "intersect", "fuse_faces", "cut_faces", "intersect_faces"):
        function = getattr(booleans, name)
        assert function.__text_signature__ == "(target, tools)"
        assert function.__module__ == "booleans"
    result_class = booleans.FaceBooleanResult
    assert (result_class.__module__, result_class.__name__) == ("vorel", "FaceBooleanResult")
    assert result_class.__doc__ == "A face Boolean result whose handles share one model."
    assert result_class.faces.__text_signature__ == "($self)"


def test_face_boolean_result_has_no_constructor():
    with pytest.raises(TypeError) as raised:
        booleans.FaceBooleanResult()
    assert str(raised.value) == "No constructor defined for FaceBooleanResult"


def placed_square(size, x, y):
    return faces.square(size, Plane(Point(x, y, 0), Vector(1, 0, 0), Vector(0, 0, 1)))


FACE_CASES = [
    pytest.param(booleans.fuse_faces, [7], id="fuse"),
    pytest.param(booleans.cut_faces, [3], id="cut"),
    pytest.param(booleans.intersect_faces, [1], id="intersect"),
]


@pytest.mark.parametrize("function, areas", FACE_CASES)
def test_overlapping_squares(function, areas):
    target, tool = faces.square(2), placed_square(2, 1, 1)
    before = (target.model.serialize(), tool.model.serialize())
    result = function(target, tool)
    assert isinstance(result, booleans.FaceBooleanResult)
    found = result.faces()
    assert all(isinstance(face, Face) for face in found)
    assert sorted(face_properties(face).amount for face in found) == pytest.approx(areas, rel=1e-9)
    assert (target.model.serialize(), tool.model.serialize()) == before


@pytest.mark.parametrize("function, areas", FACE_CASES)
def test_face_results_share_one_new_model(function, areas):
    target, tool = faces.square(2), placed_square(2, 1, 1)
    result = function(target, [tool])
    model = result.model
    assert isinstance(model, Model)
    assert result.model is not model and result.model == model
    assert model != target.model and model != tool.model
    found = result.faces()
    assert found and all(face.model == model for face in found)
    again = result.faces()
    assert again == found and all(a is not b for a, b in zip(again, found))
    alone = function(target, tool)
    assert [face.key for face in alone.faces()] == [face.key for face in found]
    assert alone.model.serialize() == model.serialize()


@pytest.mark.parametrize("function", [booleans.fuse, booleans.cut, booleans.intersect])
def test_a_refused_pair_carries_its_reason_as_the_cause(function):
    # A cylinder with a copy turned a quarter about its own axis: coincident
    # curved faces whose seams differ, which the Boolean refuses. The
    # message is the pair's own sentence; the reason behind it is the cause.
    quarter = Frame(Point(0, 0, 0), Vector(0, 1, 0), Vector(-1, 0, 0))
    with pytest.raises(ValueError) as raised:
        function(solids.cylinder(1, 2), solids.cylinder(1, 2, quarter))
    assert str(raised.value) == "imprinting the target and tools[0] on each other failed"
    cause = raised.value.__cause__
    assert type(cause) is ValueError
    assert str(cause) == "surface intersection coverage is incomplete"
    assert cause.__cause__ is None


TURNED_A_NANORADIAN = Frame(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, math.cos(1e-9), math.sin(1e-9)))


@pytest.mark.parametrize("make, copy", [
    (lambda: solids.cylinder(1, 2), lambda: solids.cylinder(1, 2)),
    (lambda: solids.sphere(1.5), lambda: solids.sphere(1.5)),
    (lambda: solids.torus(2, 0.5), lambda: solids.torus(2, 0.5)),
    (lambda: solids.torus(2, 0.5), lambda: solids.torus(2, 0.5, TURNED_A_NANORADIAN)),
], ids=["cylinder", "sphere", "torus", "torus turned by 1e-9 rad"])
def test_a_solid_with_its_copy_gives_the_solid_and_an_empty_cut(make, copy):
    target = make()
    volume = solid_properties(target).amount
    assert solid_properties(booleans.fuse(target, copy())).amount == volume
    assert solid_properties(booleans.intersect(target, [copy(), copy()])).amount == volume
    with pytest.raises(ValueError, match="^regularized Boolean result is empty$"):
        booleans.cut(target, copy())


def test_a_pocket_and_a_boss_of_one_ball_are_not_copies():
    # The two solids have the same vertices, edges and supports; their caps
    # are the two parts of the ball's sphere on one circle. The answer may be
    # refused (coincident curved faces) but never the pocket itself.
    block = solids.block(2, 2, 2)
    ball = solids.sphere(0.5, Frame(Point(1, 1, 2), Vector(1, 0, 0), Vector(0, 1, 0)))
    pocket, boss = booleans.cut(block, ball), booleans.fuse(block, ball)
    half_ball = 2 / 3 * math.pi * 0.5**3
    for function, volume in ((booleans.fuse, 8 + half_ball), (booleans.intersect, 8 - half_ball)):
        try:
            result = function(pocket, boss)
        except ValueError as error:
            assert str(error) == "imprinting the target and tools[0] on each other failed"
            continue
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9)


def test_a_refusal_of_the_whole_result_has_no_cause(a):
    with pytest.raises(ValueError) as raised:
        booleans.fuse(a, placed_block(1, 1, 1, (5, 0, 0)))
    assert str(raised.value) == "regularized Boolean result has 2 disconnected solids"
    assert raised.value.__cause__ is None


def box(low, high):
    return placed_block(*(b - a for a, b in zip(low, high)), low)


# A block whose middle storey is only the column over [0, 1]^2, and a tool
# in the opposite quarter through the floor and the ceiling (its ends there,
# half its volume, are shared, and the column's part it crosses). Flush with
# the column's corner, the fused material meets itself along the column's
# edge from two sides: one solid pinched along a line, refused. Moved off
# the corner or across it, the fuse is an ordinary solid.
@pytest.mark.parametrize("low, pinched, crossed", [
    ((1, 1, 0.5), True, 0),
    ((1.2, 1, 0.5), False, 0),
    ((0.5, 0.5, 0.5), False, 0.25),
], ids=["flush with the column's edge", "off the edge", "across the edge"])
def test_a_tool_flush_with_an_edge_from_the_far_side_is_refused_as_pinched(low, pinched, crossed):
    target = booleans.cut(booleans.cut(box((0, 0, 0), (2, 2, 3)), box((1, -1, 1), (3, 3, 2))),
                          box((-1, 1, 1), (3, 3, 2)))
    tool = box(low, (2, 2, 2.5))
    tool_volume = solid_properties(tool).amount
    common = tool_volume / 2 + crossed
    if crossed:
        assert solid_properties(booleans.intersect(target, tool)).amount == pytest.approx(common, rel=1e-9)
    else:
        with pytest.raises(ValueError, match="^regularized Boolean result has 2 disconnected solids$"):
            booleans.intersect(target, tool)
    answers = [(booleans.cut, 9 - common)]
    if pinched:
        with pytest.raises(ValueError, match="^Boolean result failed validation$"):
            booleans.fuse(target, tool)
    else:
        answers.append((booleans.fuse, 9 + tool_volume - common))
    for function, volume in answers:
        result = function(target, tool)
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9)
        assert closed_mesh_volume(tessellate(result)) == pytest.approx(volume, rel=1e-9)


# A block with a bar on its side x = 4 (the bar's face there keeps only its
# part above the block), and a box from x = -1 to 4 around the block and
# flush with the bar's top. On the box's face x = 4 the block's side and the
# bar's face meet only at the corner (4, 3, 4), where the box's face takes
# four sections: a cut of that face along them must turn there, not run on
# through the corner and come back to it. The box holds the block (64) and
# meets the bar (8) in its face only: the box is 5 x 7 x 7 = 245.
@pytest.mark.parametrize("function, first_then_box, box_then_first", [
    (booleans.fuse, 245 + 8, 245 + 8),
    (booleans.cut, 8, 245 - 64),
    (booleans.intersect, 64, 64),
], ids=["fuse", "cut", "intersect"])
def test_a_box_flush_with_two_faces_that_touch_at_a_corner(function, first_then_box, box_then_first):
    first = booleans.fuse(box((0, 0, 0), (4, 4, 4)), box((4, 3, 1), (6, 4, 5)))
    around = box((-1, -1, -2), (4, 6, 5))
    for result, volume in ((function(first, around), first_then_box), (function(around, first), box_then_first)):
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9)
        assert closed_mesh_volume(tessellate(result)) == pytest.approx(volume, rel=1e-9)


def test_disjoint_squares_intersect_to_no_face():
    result = booleans.intersect_faces(faces.square(1), placed_square(1, 5, 5))
    assert result.faces() == []
    assert isinstance(result.model, Model)


# Tools whose boundary runs along the target's: a copy of the target, a copy
# of a disc, and a tool inside the target on part of its lower side. Each
# answer is one face (or none) of the area the sets give.
COINCIDENT_FACE_CASES = {
    "square and its copy": (lambda: faces.square(4), lambda: faces.square(4), (16, 0, 16)),
    "disc and its copy": (lambda: faces.circle(1), lambda: faces.circle(1), (math.pi, 0, math.pi)),
    "tool inside on part of a side": (
        lambda: faces.square(4), lambda: faces.rectangle(2, 2, Plane(Point(1, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1))),
        (16, 12, 4)),
}


@pytest.mark.parametrize("target, tool, areas", COINCIDENT_FACE_CASES.values(), ids=COINCIDENT_FACE_CASES.keys())
def test_faces_sharing_boundary_with_the_target(target, tool, areas):
    functions = (booleans.fuse_faces, booleans.cut_faces, booleans.intersect_faces)
    for function, area in zip(functions, areas):
        found = function(target(), tool()).faces()
        assert len(found) == (1 if area else 0)
        assert sum(face_properties(face).amount for face in found) == pytest.approx(area, rel=1e-12)


# Two tools inside square(4) that overlap each other by a square of 1.5:
# their union covers 4 + 4 - 2.25.
@pytest.mark.parametrize("function, area", [
    pytest.param(booleans.cut_faces, 16 - 5.75, id="cut"),
    pytest.param(booleans.fuse_faces, 16, id="fuse"),
    pytest.param(booleans.intersect_faces, 2.25, id="intersect"),
])
def test_face_tools_overlapping_each_other(function, area):
    tools = [placed_square(2, 1, 0.5), placed_square(2, 0.5, 1)]
    (face,) = function(faces.square(4), tools).faces()
    assert face_properties(face).amount == pytest.approx(area, rel=1e-12)


XY = Plane(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1))


def framed(x, y, size, hole):
    """A square of `size` at (x, y) with a square hole of `hole` in its middle."""
    a, b = (size - hole) / 2, (size + hole) / 2
    return faces.polygon_with_holes([(x, y, 0), (x + size, y, 0), (x + size, y + size, 0), (x, y + size, 0)],
                                    [[(x + a, y + a, 0), (x + a, y + b, 0), (x + b, y + b, 0), (x + b, y + a, 0)]], XY)


# Tools with holes inside square(10): their loops are islands of the target,
# one inside another, so each must be cut out of the piece that holds it.
# Areas of the cut, the fuse and the common part, piece by piece.
@pytest.mark.parametrize("tools, cut, intersect", [
    (lambda: [framed(2, 2, 3, 1)], [1, 91], [8]),
    (lambda: [framed(2, 2, 3, 1), framed(6, 2, 3, 1)], [1, 1, 82], []),
    (lambda: [framed(1, 1, 5, 3), framed(2.5, 2.5, 2, 1)], [1, 5, 75], []),
], ids=["a frame", "two frames", "a frame in a frame's hole"])
def test_face_tools_with_holes_inside_the_target(tools, cut, intersect):
    for function, areas in ((booleans.cut_faces, cut), (booleans.intersect_faces, intersect),
                            (booleans.fuse_faces, [100])):
        found = sorted(face_properties(face).amount for face in function(faces.square(10), tools()).faces())
        assert found == pytest.approx(areas, rel=1e-12)


# A slab across a square tube (a frame of 3 with a hole of 1, 2 high), wider
# than the tube or reaching just past it: its side holds the tube's section
# and the section's hole as one island inside another.
@pytest.mark.parametrize("corner, size", [((-5, -5, 1), (10, 10, 5)), ((-0.5, -0.5, 1), (4, 4, 5))],
                         ids=["wide", "just past the tube"])
def test_a_slab_across_a_square_tube(corner, size):
    tube = sweep.extrude_face(framed(0, 0, 3, 1), Vector(0, 0, 2))
    slab = solids.block(*size, Frame(Point(*corner), Vector(1, 0, 0), Vector(0, 1, 0)))
    slab_volume = size[0] * size[1] * size[2]
    for function, volume in ((booleans.intersect, 8), (booleans.cut, 8), (booleans.fuse, 16 + slab_volume - 8)):
        assert solid_properties(function(tube, slab)).amount == pytest.approx(volume, rel=1e-9)


# Rods along the slab 3 x 2 x 1 with two holes 0.5 x 1 (upright walls):
# on the rod's wall the cut runs across the hole where the rod leaves the
# slab, and ends on a rim with an edge along the cut's line (the rod's
# start disc in the first hole, reaching past its wall) or with a spike
# beside it, so the way from the hole to the rim leaves the line slanted.
@pytest.mark.parametrize("name, radius, origin, x", [
    pytest.param("cut", 0.22, (0.59, 1.4, 0.73), (0, 1, 0), id="start disc in a hole, cut"),
    pytest.param("fuse", 0.61, (1.4, 1.69, 1.37), (0.6, 0.8, 0), id="slanted across both holes, fuse"),
])
def test_a_rod_along_a_slab_with_two_holes_reads_back_from_step(name, radius, origin, x):
    from boolean_campaign import closed_mesh_volume
    holes = [[(0.5, 0.5, 0), (1, 0.5, 0), (1, 1.5, 0), (0.5, 1.5, 0)], [(2, 0.5, 0), (2.5, 0.5, 0), (2.5, 1.5, 0),
                                                                         (2, 1.5, 0)]]
    slab = sweep.extrude_face(faces.polygon_with_holes([(0, 0, 0), (3, 0, 0), (3, 2, 0), (0, 2, 0)], holes),
                              Vector(0, 0, 1))
    rod = solids.cylinder(radius, 4, Frame(Point(*origin), Vector(*x), Vector(0, 0, 1)))
    results = {function: function(slab, rod) for function in (booleans.fuse, booleans.cut)}
    volumes = {function: solid_properties(solid).amount for function, solid in results.items()}
    assert volumes[booleans.fuse] - volumes[booleans.cut] == pytest.approx(math.pi * radius**2 * 4, rel=1e-9)
    solid = results[getattr(booleans, name)]
    assert closed_mesh_volume(tessellate(solid)) is not None
    back = step_from_string(step_to_string(solid), strict=True)
    assert len(back.solids) == 1
    assert solid_properties(back.solids[0]).amount == pytest.approx(solid_properties(solid).amount, rel=1e-9)


def test_a_face_tool_out_of_plane_is_refused_with_the_drivers_text():
    tilted = faces.square(1, Plane(Point(0, 0, 1), Vector(1, 0, 0), Vector(0, 0, 1)))
    with pytest.raises(ValueError) as raised:
        booleans.fuse_faces(faces.square(1), tilted)
    assert "does not share the target face" in str(raised.value)


@pytest.mark.parametrize("inner, outer, volumes", [
    pytest.param(lambda: placed_block(0.4, 0.4, 0.5, (0.3, 0.3, 0)), lambda: solids.block(1, 1, 1),
                 (1.0, 0.08), id="block on a block's floor"),
    pytest.param(lambda: solids.cylinder(0.3, 1), lambda: solids.cylinder(1, 2),
                 (2 * math.pi, 0.09 * math.pi), id="thin cylinder on a cylinder's floor"),
])
def test_a_solid_standing_inside_another_on_its_floor(inner, outer, volumes):
    # The fused floor holds the inner solid's floor as an island, which the
    # result's healing merges into the face around it.
    fused, common = volumes
    for target, tool in ((inner(), outer()), (outer(), inner())):
        assert solid_properties(booleans.fuse(target, tool)).amount == pytest.approx(fused, rel=1e-12)
        assert solid_properties(booleans.intersect(target, tool)).amount == pytest.approx(common, rel=1e-12)
    assert solid_properties(booleans.cut(outer(), inner())).amount == pytest.approx(fused - common, rel=1e-12)
    with pytest.raises(ValueError, match="regularized Boolean result is empty"):
        booleans.cut(inner(), outer())


def drill_lens(big, small, steps=4000):
    """The volume a cylinder of radius `small` takes out when drilled across one of radius `big`."""
    h = math.pi / steps
    return h * sum(4 * (small * math.cos(t)) ** 2 * math.sqrt(big * big - (small * math.sin(t)) ** 2)
                   for t in (-math.pi / 2 + (k + 0.5) * h for k in range(steps)))


@pytest.mark.parametrize("drill_height, block_height, keeps_hole", [(50, 95, True), (50, -5, True), (97, 95, False)])
def test_a_drilled_cylinder_cut_again_across_its_wall(drill_height, block_height, keeps_hole):
    radius = 3 if keeps_hole else 1
    drill = solids.cylinder(radius, 30, Frame(Point(-15, 0, drill_height), Vector(0, 1, 0), Vector(0, 0, 1)))
    drilled = booleans.cut(solids.cylinder(10, 100), drill)
    result = booleans.cut(drilled, placed_block(30, 30, 10, (-15, -15, block_height)))
    exact = 9500 * math.pi - (drill_lens(10, radius) if keeps_hole else 0)
    assert solid_properties(result).amount == pytest.approx(exact, rel=1e-9)


def radial_hole_part(y0, extent, steps=20000):
    """The volume of the radius-3 hole along x about (y, z) = (0, 50) at y > `y0` whose slice
    at y runs `extent(w)` along x, w = sqrt(100 - y^2) being the radius-10 wall's half chord
    there: slices at y = 3 sin(t), each a chord 6 cos(t) wide across z."""
    low = math.asin(y0 / 3)
    h = (math.pi / 2 - low) / steps
    return h * sum(18 * math.cos(t) ** 2 * extent(math.sqrt(100 - 9 * math.sin(t) ** 2))
                   for t in (low + (k + 0.5) * h for k in range(steps)))


def disc_corner(x0, y0):
    """The area of the radius-10 disc about the origin at x > `x0` and y > `y0`."""
    def below_arc(x):
        return (x * math.sqrt(100 - x * x) + 100 * math.asin(x / 10)) / 2

    x1 = math.sqrt(100 - y0 * y0)
    return below_arc(x1) - below_arc(x0) - y0 * (x1 - x0)


def disc_segment(d):
    """The area of the radius-10 disc about the origin beyond a line `d` from its centre."""
    return 100 * math.acos(d / 10) - d * math.sqrt(100 - d * d)


def turned(angle, origin, x=(1, 0, 0), y=(0, 1, 0)):
    """The frame at `origin` with axes `x` and `y`, all turned by `angle` (rad) about z."""
    c, s = math.cos(angle), math.sin(angle)

    def turn(v):
        return (c * v[0] - s * v[1], s * v[0] + c * v[1], v[2])

    return Frame(Point(*turn(origin)), Vector(*turn(x)), Vector(*turn(y)))


# A cylinder (radius 10) with a radial hole (radius 3) along x at z = 50,
# blind from x = 5 out through the wall or through both sides, and a block
# across its whole height whose faces cut the wall along lines from rim to
# rim, beside the hole's exits or across them. The wall is a ring with the
# exits as holes: the lines first join its rims, then hang the exits they
# cross on the joined loop, and part it. Hole and block also turned about z
# together, which moves the exits off the wall's seam. The common parts are
# the disc's pieces over the height less the hole's slices inside them.
BLIND_HOLE = ("blind", lambda w: w - 5)
THROUGH_HOLE = ("through", lambda w: 2 * w)


@pytest.mark.parametrize("angle", [0.0, 0.5], ids=["along x", "turned"])
@pytest.mark.parametrize("hole, block, common", [
    pytest.param(BLIND_HOLE, ((20, 40), (-20, -20)), 5000 * math.pi, id="blind, x < 0"),
    pytest.param(BLIND_HOLE, ((40, 20), (-20, 0.5)), 100 * disc_segment(0.5) - radial_hole_part(0.5, lambda w: w - 5),
                 id="blind, y > 0.5"),
    pytest.param(BLIND_HOLE, ((40, 20), (-20, 5)), 100 * disc_segment(5), id="blind, y > 5"),
    pytest.param(BLIND_HOLE, ((20, 20), (0.5, 0.5)),
                 100 * disc_corner(0.5, 0.5) - radial_hole_part(0.5, lambda w: w - 5), id="blind, quarter"),
    pytest.param(THROUGH_HOLE, ((20, 40), (-20, -20)), 5000 * math.pi - drill_lens(10, 3) / 2,
                 id="through, x < 0"),
    pytest.param(THROUGH_HOLE, ((40, 20), (-20, 0.5)), 100 * disc_segment(0.5) - radial_hole_part(0.5, lambda w: 2 * w),
                 id="through, y > 0.5"),
    pytest.param(THROUGH_HOLE, ((40, 20), (-20, 5)), 100 * disc_segment(5), id="through, y > 5"),
    pytest.param(THROUGH_HOLE, ((20, 20), (0.5, 0.5)),
                 100 * disc_corner(0.5, 0.5) - radial_hole_part(0.5, lambda w: w - 0.5), id="through, quarter"),
])
def test_a_cylinder_with_a_radial_hole_split_by_a_block_along_its_wall(angle, hole, block, common):
    kind, extent = hole
    if kind == "blind":
        drill = solids.cylinder(3, 10, turned(angle, (5, 0, 50), (0, 1, 0), (0, 0, 1)))
        volume = 1e4 * math.pi - radial_hole_part(-3, extent)
    else:
        drill = solids.cylinder(3, 30, turned(angle, (-15, 0, 50), (0, 1, 0), (0, 0, 1)))
        volume = 1e4 * math.pi - drill_lens(10, 3)
    drilled = booleans.cut(solids.cylinder(10, 100), drill)
    (dx, dy), (x, y) = block
    assert_exact_booleans(drilled, solids.block(dx, dy, 120, turned(angle, (x, y, -10))),
                          {"fuse": volume + dx * dy * 120 - common, "cut": volume - common, "intersect": common})


# The same hole in the part x > -5 of the cylinder, its wall no ring but
# one face bounded by one loop, with the hole's exit as a hole: a line of a
# block's face across the exit joins the exit to that loop and the line
# beside it parts the wall, whether the cylinder was cut before or after
# it was drilled.
@pytest.mark.parametrize("drilled_first", [True, False], ids=["drilled first", "cut first"])
@pytest.mark.parametrize("y, common", [
    pytest.param(0.5, 100 * disc_corner(-5, 0.5) - radial_hole_part(0.5, BLIND_HOLE[1]), id="y > 0.5"),
    pytest.param(5, 100 * disc_corner(-5, 5), id="y > 5"),
])
def test_a_cylinders_part_with_a_radial_hole_split_by_a_block_along_its_wall(drilled_first, y, common):
    drill = solids.cylinder(3, 10, Frame(Point(5, 0, 50), Vector(0, 1, 0), Vector(0, 0, 1)))
    part = placed_block(30, 40, 120, (-5, -20, -10))
    cylinder = solids.cylinder(10, 100)
    if drilled_first:
        target = booleans.intersect(booleans.cut(cylinder, drill), part)
    else:
        target = booleans.cut(booleans.intersect(cylinder, part), drill)
    volume = 100 * disc_segment(-5) - radial_hole_part(-3, BLIND_HOLE[1])
    assert_exact_booleans(target, placed_block(40, 20, 120, (-20, y, -10)),
                          {"fuse": volume + 96000 - common, "cut": volume - common, "intersect": common})


def hole_cap(depth, steps=2000):
    """The volume of the radius-3 hole along x about z = 50 above the plane z = 53 - `depth`
    (its top line lies at z = 53) and beyond x = 5 inside the radius-10 cylinder about z, as
    much as it holds below z = 47 + `depth`: slices at z = 50 + 3 cos(phi), each a chord
    of half width w = 3 sin(phi) whose point at y runs in x from 5 to sqrt(100 - y^2)."""
    if depth <= 0:
        return 0.0
    top = math.acos(1 - depth / 3)
    h = top / steps

    def slice_area(w):
        return w * math.sqrt(100 - w * w) + 100 * math.asin(w / 10) - 10 * w

    return h * sum(slice_area(3 * math.sin(phi)) * 3 * math.sin(phi) for phi in ((k + 0.5) * h for k in range(steps)))


# The linear tolerance of the drilled cylinder and a block across it.
TANGENT_LINE_TOLERANCE = 1.1e-7


# The drilled cylinder and a block whose bottom face lies `offset` (mm)
# above the hole's top line, or (mirrored) whose top face lies `offset`
# below its bottom line: inside the 1e-7 mm tolerance of it, or cutting a
# little into the wall (a negative offset), where the face's two lines on
# the wall run sqrt(6 depth) either side of the line and end on the outer
# wall next to the hole's exit curve, which the outer wall's seam runs
# through. The block takes the radius-10 disc's segment beyond x = 5 over
# its 10 mm less the hole's cap beyond the face; every answer has the
# exact volumes, meshes closed and reads back from STEP. A face into the
# wall by less than the tolerance may be taken on the line: a shift under
# the tolerance of the face's segment moves a volume by at most its area
# times the shift. 1e-9 into it, the edge the hole's exit curve keeps between the face and
# the wall is a few rounding steps long, and meshes as one chord.
# The face's offsets from the line (negative: into the wall), the top
# face's reaching one step deeper.
TANGENT_LINE_OFFSETS = (0.0, 1e-9, -1e-9, -3e-9, -1e-8, 1e-7, -1e-7, 1e-6, -1e-6, 1e-5, -1e-5, -1e-4, -1e-3)


def tangent_line_id(offset, mirrored):
    if offset == 0.0:
        return "on-bottom" if mirrored else "on-top"
    # Mirrored, an offset below the line is a top face above it.
    shown = -offset if mirrored else offset
    return f"{'bottom' if mirrored else 'top'}{shown:+.1e}".replace(".0e", "e").replace("e-0", "e-")


@pytest.mark.parametrize("offset, mirrored", [
    pytest.param(offset, mirrored, id=tangent_line_id(offset, mirrored))
    for mirrored, offsets in ((False, TANGENT_LINE_OFFSETS + (-1e-2,)), (True, TANGENT_LINE_OFFSETS))
    for offset in offsets
])
def test_a_drilled_cylinder_cut_by_a_block_on_the_holes_tangent_line(offset, mirrored):
    drill = solids.cylinder(3, 30, Frame(Point(-15, 0, 50), Vector(0, 1, 0), Vector(0, 0, 1)))
    drilled = booleans.cut(solids.cylinder(10, 100), drill)
    bottom = 37 - offset if mirrored else 53 + offset
    block = placed_block(30, 30, 10, (5, -15, bottom))
    segment = 100 * math.acos(0.5) - 5 * math.sqrt(100 - 25)
    common = 10 * segment - hole_cap(-offset)
    volume = 1e4 * math.pi - drill_lens(10, 3)
    snapped = segment * -offset if -TANGENT_LINE_TOLERANCE < offset < 0 else 0.0
    assert_exact_booleans(drilled, block, {"fuse": volume + 9000 - common, "cut": volume - common,
                                           "intersect": common}, snapped=snapped)


# A 20 mm block drilled across along x (radius 3 about y = z = 10) and a
# block across it whose bottom face lies `offset` (mm) above the hole's top
# line at z = 13, or (mirrored) whose top face lies `offset` below its
# bottom line at z = 7: on the line, off it, or into the hole (a negative
# offset) by up to a few times the linear tolerance (4.8e-8 mm here). Into
# the hole, the face's lines on the block's ends cross the hole's exit
# circles twice, sqrt(6 depth) either side of the line, where the circles
# touch the face within the tolerance. The block takes the 20 mm square over 7 mm
# less the offset, less the hole's slice beyond the face (a segment of the
# radius-3 disc over the block's length). Every answer has the exact
# volumes, meshes closed and reads back from STEP; a face into the hole by
# less than the tolerance may be taken on the line, which moves a volume by
# at most the face's area inside the block (400 mm^2) times the depth. 1e-9
# into it, the face's line on the block's end passes the exit circle's top
# vertex within twice the rounding; 5e-8 and 1.5e-7 into it, just past the
# tolerance, the arc of the exit circle between the crossings is about
# 1e-3 mm long and its ends lie at the crossings within a few 1e-12 mm.
DRILLED_BLOCK_TOLERANCE = 4.8e-8
DRILLED_BLOCK_OFFSETS = (0.0, 1e-9, -1e-9, 1e-8, -1e-8, 3e-8, -3e-8, -5e-8, 1e-7, -1e-7, -1.5e-7)


def disc_segment_area(radius, depth):
    """The area of the part of a disc of `radius` within `depth` of its rim, cut off by a chord."""
    if depth <= 0:
        return 0.0
    return radius ** 2 * math.acos(1 - depth / radius) - (radius - depth) * math.sqrt(2 * radius * depth - depth ** 2)


@pytest.mark.parametrize("offset, mirrored", [
    pytest.param(offset, mirrored, id=tangent_line_id(offset, mirrored))
    for mirrored in (False, True)
    for offset in DRILLED_BLOCK_OFFSETS
])
def test_a_drilled_block_cut_by_a_block_on_the_holes_tangent_line(offset, mirrored):
    drill = solids.cylinder(3, 30, Frame(Point(-5, 10, 10), Vector(0, 1, 0), Vector(0, 0, 1)))
    drilled = booleans.cut(placed_block(20, 20, 20, (0, 0, 0)), drill)
    face = 7 - offset if mirrored else 13 + offset
    block = placed_block(30, 30, 10, (-5, -5, face - 10 if mirrored else face))
    common = 400 * (7 - offset) - 20 * disc_segment_area(3, -offset)
    volume = 8000 - 180 * math.pi
    snapped = 400 * -offset if -DRILLED_BLOCK_TOLERANCE < offset < 0 else 0.0
    assert_exact_booleans(drilled, block, {"fuse": volume + 9000 - common, "cut": volume - common,
                                           "intersect": common}, snapped=snapped)


def hole_above(height, steps=2000):
    """The volume of the radius-3 hole about z = 50 drilled across the radius-10 cylinder
    about z, above the plane z = `height`: slices at z = 50 + 3 cos(phi), each a chord of
    half width w = 3 sin(phi) across the hole whose point at s runs 2 sqrt(100 - s^2) across
    the cylinder, an area of 2 (w sqrt(100 - w^2) + 100 asin(w / 10)), by Simpson's rule."""
    top = math.acos(min(1.0, max(-1.0, (height - 50) / 3)))
    h = top / steps

    def slice_volume(phi):
        w = 3 * math.sin(phi)
        return 2 * (w * math.sqrt(100 - w * w) + 100 * math.asin(w / 10)) * w

    weights = [1] + [4 if k % 2 else 2 for k in range(1, steps)] + [1]
    return h / 3 * sum(weight * slice_volume(k * h) for k, weight in enumerate(weights))


# Drills of radius 3 across the radius-10 cylinder about z, at z = 50: the
# outer wall's seam runs through the exit of the one along x.
DRILLS_ACROSS = {
    "x": Frame(Point(-15, 0, 50), Vector(0, 1, 0), Vector(0, 0, 1)),
    "y": Frame(Point(0, -15, 50), Vector(0, 0, 1), Vector(1, 0, 0)),
}


# The cylinder (radius 10, height 100) drilled across along x or y (radius
# 3 about z = 50) and a block across all of it whose bottom face (reaching
# past the top) or top face (reaching below the bottom) crosses the hole at
# `height`: the face's circle on the outer wall falls into two arcs, each
# from one of the hole's exits to the other, and parts the wall. The block
# takes the cylinder's length on its side of the face less the hole's part
# there; the 10 mm slab's cut leaves two solids, which is refused. Every
# answer has the exact volumes, meshes closed and reads back from STEP. A
# face a hair off the x hole's axis cuts its exit next to the vertex where
# its closed edge starts and ends.
@pytest.mark.parametrize("height, reach, axis", [
    pytest.param(48, "top", "x", id="48-top-x"),
    pytest.param(48, "top", "y", id="48-top-y"),
    pytest.param(47.5, "top", "x", id="47.5-top-x"),
    pytest.param(49.9, "top", "x", id="49.9-top-x"),
    pytest.param(50, "top", "x", id="50-top-x"),
    pytest.param(50, "top", "y", id="50-top-y"),
    pytest.param(49.99, "top", "x", id="49.99-top-x"),
    pytest.param(49.999, "top", "x", id="49.999-top-x"),
    pytest.param(49.99, "bottom", "x", id="49.99-bottom-x"),
    pytest.param(51, "top", "x", id="51-top-x"),
    pytest.param(51, "top", "y", id="51-top-y"),
    pytest.param(52.5, "top", "x", id="52.5-top-x"),
    pytest.param(52.5, "top", "y", id="52.5-top-y"),
    pytest.param(52.9, "top", "x", id="52.9-top-x"),
    pytest.param(48, "bottom", "x", id="48-bottom-x"),
    pytest.param(50, "bottom", "y", id="50-bottom-y"),
    pytest.param(52.5, "bottom", "y", id="52.5-bottom-y"),
    pytest.param(51, "slab", "x", id="51-slab-x"),
    pytest.param(48, "slab", "y", id="48-slab-y"),
])
def test_a_drilled_cylinder_sliced_through_its_hole(height, reach, axis):
    drilled = booleans.cut(solids.cylinder(10, 100), solids.cylinder(3, 30, DRILLS_ACROSS[axis]))
    volume = 1e4 * math.pi - drill_lens(10, 3)
    depth = 10 if reach == "slab" else 60
    block = placed_block(40, 30, depth, (-20, -15, height - depth if reach == "bottom" else height))
    if reach == "bottom":
        common = 100 * math.pi * height - (drill_lens(10, 3) - hole_above(height))
    else:
        common = 100 * math.pi * min(depth, 100 - height) - hole_above(height)
    cut = "regularized Boolean result has 2 disconnected solids" if reach == "slab" else volume - common
    assert_exact_booleans(drilled, block, {"fuse": volume + 1200 * depth - common, "cut": cut, "intersect": common})


# The cylinder drilled across along x or y and a block across all of it
# whose bottom face lies `offset` (mm) above the hole's top line at z = 53,
# or (mirrored) whose top face lies `offset` below its bottom line at z = 47:
# on the line, tangent to the hole's wall along it, or off it either way by
# 1e-9 to 1e-6 mm, about the linear tolerance there (1.1e-7 mm). The face's
# circle on the outer wall touches the hole's exit curves there (one of
# them on the wall's seam for the hole along x, both a quarter turn off it
# for the hole along y), and the wall beside the circle pinches between it
# and them; a face that cuts into the hole by more than the tolerance
# crosses each exit curve twice, either side of its top or bottom, nearly
# tangent to it: the crossings lie less than 3e-3 mm apart, and the exit
# curve strays past the face between them, so they are two and not one
# touch. Every answer has the exact volumes, meshes closed and reads back
# from STEP: the block takes the cylinder's length beyond its face less
# the hole's part there (none where the face clears the hole). A face
# into the hole by less than the tolerance may be taken on the line: a shift under the tolerance of the face inside the wall
# (100 pi mm^2) moves a volume by at most its area times the shift. The
# pieces of the face's circle either side of the x hole's seam, where it
# touches the exit next to the seam, stay one arc. Where the x hole's exit
# touches the top face's circle at its bottom, the wall's chart holds two
# wedges that meet at that point, which mesh apart. Where the top face lies
# 1e-8 or 1e-7 mm up into the y hole, the circle's ends and the exits'
# vertices are one point, where the wall's chart starts the circle's loop.
TANGENT_LINE_OPEN_MESHES = {}

def tangent_line_offset_id(offset):
    if offset == 0.0:
        return "on"
    return f"{'off' if offset > 0 else 'into'}{abs(offset):.1e}".replace(".0e", "e").replace("e-0", "e-")


TANGENT_LINE_CASES = [
    pytest.param(offset, reach, axis, id=f"{tangent_line_offset_id(offset)}-{reach}-{axis}")
    for offset in (0.0, 1e-9, -1e-9, 1e-8, -1e-8, 1e-7, -1e-7, 1.5e-7, -1.5e-7, 2e-7, -2e-7, 3e-7, -3e-7, 5e-7, -5e-7,
                   1e-6, -1e-6)
    for reach in ("top", "bottom")
    for axis in ("x", "y")
]


@pytest.mark.parametrize("offset, reach, axis", TANGENT_LINE_CASES)
def test_a_drilled_cylinder_and_a_block_across_it_on_the_holes_tangent_line(offset, reach, axis):
    drilled = booleans.cut(solids.cylinder(10, 100), solids.cylinder(3, 30, DRILLS_ACROSS[axis]))
    height = 53 + offset if reach == "top" else 47 - offset
    block = placed_block(40, 40, 60, (-20, -20, height - 60 if reach == "bottom" else height))
    snapped = 100 * math.pi * -offset if -TANGENT_LINE_TOLERANCE < offset < 0 else 0.0
    volume = 1e4 * math.pi - drill_lens(10, 3)
    if reach == "bottom":
        common = 100 * math.pi * height - (drill_lens(10, 3) - hole_above(height))
    else:
        common = 100 * math.pi * (100 - height) - hole_above(height)
    assert_exact_booleans(drilled, block, {"fuse": volume + 96000 - common, "cut": volume - common,
                                           "intersect": common},
                          snapped=snapped, open_meshes=TANGENT_LINE_OPEN_MESHES.get((offset, reach, axis), ()))


# The cylinder drilled along x and along y, the holes crossing about its
# axis, and a block from `height` past the top: the face's circle on the
# outer wall falls into four arcs, each from one exit to the next. The
# holes overlap in the crossing, whose slices are squares of side
# 2 sqrt(9 - (z - 50)^2): 144 in all, and the integral of 4 (9 - t^2) for t
# from `height` - 50 to 3 above the face.
@pytest.mark.parametrize("height", [47.5, 48, 48.5, 49, 49.5, 50, 51, 51.5, 52.5])
def test_a_cross_drilled_cylinder_sliced_through_its_holes(height):
    drilled = solids.cylinder(10, 100)
    for frame in DRILLS_ACROSS.values():
        drilled = booleans.cut(drilled, solids.cylinder(3, 30, frame))
    level = height - 50
    overlap = 4 * ((27 - 9) - (9 * level - level ** 3 / 3))
    volume = 1e4 * math.pi - 2 * drill_lens(10, 3) + 144
    common = 100 * math.pi * (100 - height) - 2 * hole_above(height) + overlap
    block = placed_block(40, 30, 60, (-20, -15, height))
    assert_exact_booleans(drilled, block, {"fuse": volume + 72000 - common, "cut": volume - common,
                                           "intersect": common})


# A pipe tee whose two bores are cut: a tube along x drilled from its axis
# up by the bore's radius, so that the drill meets the bore's wall along two
# half ellipses that cross at two points, and a block touching the tube's
# end face across its inner rim, which splits the rim at two points above
# the drill's hole. The block adds its own volume to the fuse and takes
# none by the cut; both mesh closed.
@pytest.mark.parametrize("function, added", [(booleans.fuse, 0.6 * 0.6 * 0.3), (booleans.cut, 0.0)],
                         ids=["fuse", "cut"])
def test_a_tee_of_equal_bores_with_a_block_on_its_end_meshes_closed(function, added):
    along_x = Frame(Point(-3, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1))
    tube = booleans.cut(solids.cylinder(1, 6, along_x), solids.cylinder(0.7, 6, along_x))
    tee = booleans.cut(tube, solids.cylinder(0.7, 3))
    block = solids.block(0.6, 0.6, 0.3, Frame(Point(3, -0.3, 0.95), Vector(0, 0, -1), Vector(0, 1, 0)))
    result = function(tee, block)
    # The drill takes the upper halves of its lenses through the tube and
    # through the bore.
    exact = 6 * math.pi * (1 - 0.7 ** 2) - (drill_lens(1, 0.7) - drill_lens(0.7, 0.7)) / 2 + added
    assert solid_properties(result).amount == pytest.approx(exact, rel=1e-9)
    mesh = tessellate(result)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    assert closed_mesh_volume(mesh) == pytest.approx(exact, rel=MESH_VOLUME)


# A ball's placement beside a block's top face: its poles in the plane
# 2.15e-9 above the face (1e-9 of the block's side, within the tolerance).
POLE_SIDE = 2.1543733562341867
POLE_RADIUS = 0.7681555706833995
POLE_CENTRE = (1.032521050768984, 0.9828921006350335, POLE_SIDE)


# A ball whose poles lie in a block's face, or `height` (mm) outside it
# (inside when negative), the ball's centre on the face's normal through the
# given point: the face cuts the ball along a circle through both poles or
# passing them that closely, and the ball's part inside the block is the cap
# of height radius - height.
@pytest.mark.parametrize("side, radius, centre, x_direction, y_direction, normal, height", [
    pytest.param(2, 0.5, (0, 1, 1), (1, 0, 0), (0, 0, 1), (-1, 0, 0), 0.0, id="poles along y"),
    pytest.param(2, 0.5, (0, 1, 1), (1, 0, 0), (0, 1, 0), (-1, 0, 0), 0.0, id="poles along z"),
    pytest.param(POLE_SIDE, POLE_RADIUS, POLE_CENTRE, (0.29234246390424873, -0.9563136952895702, 0), (0, 0, 1),
                 (0, 0, 1), 1e-9 * POLE_SIDE, id="poles along a slanted line, 1e-9 of the side outside"),
    pytest.param(POLE_SIDE, POLE_RADIUS, POLE_CENTRE, (0.29234246390424873, -0.9563136952895702, 0), (0, 0, 1),
                 (0, 0, 1), -1e-9 * POLE_SIDE, id="poles along a slanted line, 1e-9 of the side inside"),
    pytest.param(POLE_SIDE, POLE_RADIUS, POLE_CENTRE, (0.29234246390424873, -0.9563136952895702, 0), (0, 0, 1),
                 (0, 0, 1), 1e-8 * POLE_SIDE, id="poles along a slanted line, 1e-8 of the side outside"),
    # The pole axis turned out of the face: one pole within 5e-10 of it,
    # the other 2e-9 to 1e-8 off it (the section passing the near pole
    # within 5e-10 was fitted down to knot spans that its Bezier spans then
    # refused, and every operation was refused).
    pytest.param(2, 0.5, (1.1, 0.9, 2), (-0.5697073126981366, -0.7993874792816987, -0.19082252441973235),
                 (0.11074803890353249, 0.15539661420037784, -0.9816245535713135), (0, 0, 1), -4.322e-09,
                 id="poles tilted, 2.3e-10 and 8.4e-9 inside"),
    pytest.param(2, 0.6, (1.1, 0.9, 2), (0.19315338348164726, -0.023250400713965426, -0.9808930570231559),
                 (-0.9738629940788696, 0.1172265246434092, -0.19454770798898718), (0, 0, 1), 3.4295e-09,
                 id="poles tilted, 4.4e-10 and 6.4e-9 outside"),
    pytest.param(2, 0.6, (1, 1, 2), (-0.31404310268243685, -0.4584522557488928, -0.8313834607786831),
                 (-0.4698409899890948, -0.6858920490736188, 0.5556991462506127), (0, 0, 1), -3.0245e-09,
                 id="poles tilted, 2.7e-10 outside and 6.3e-9 inside"),
    pytest.param(2, 0.9, (1.0123, 0.98, 2), (-0.396936685913929, -0.4121538335033479, -0.8201039476213742),
                 (-0.5688938309840235, -0.5907032198765155, 0.5722145708524369), (0, 0, 1), -4.316e-09,
                 id="poles tilted, 3.3e-10 outside and 9e-9 inside"),
    # Poles along z in the block's side y = 0, the upper one (or the lower,
    # the axis reversed) 7e-10 or 1e-9 below the top face, on the edge
    # between the two: the touch there moved the meridians' ends along the
    # pole's row, which slanted them across the chart, and the half ball
    # measured 0.202 for 0.134 while its STEP text read back right.
    pytest.param(1, 0.4, (0.5, 0, 0.6 - 7e-10), (0.9841099619945313, 0.17756008195290404, 0),
                 (-0.17756008195290404, 0.9841099619945313, 0), (0, -1, 0), 0.0,
                 id="poles along z in a side, the upper one 7e-10 below the top face"),
    pytest.param(1, 0.4, (0.4919, 0, 0.6 - 1e-9), (0.9451589308795469, -0.326610770457178, 0),
                 (-0.326610770457178, -0.9451589308795469, 0), (0, -1, 0), 0.0,
                 id="poles along -z in a side, the lower one 1e-9 below the top face"),
    # Both poles 1.3e-10 and 6.8e-10 above the face: the ball's half was
    # written bounded by the three arcs of its section from pole to pole,
    # which the reader laid with the last meridian a period off, enclosing
    # more than the sphere's chart, and refused (dropped when not strict).
    pytest.param(1, 0.4, (0.5293, 0.5433, 1), (0.9014329318770836, -0.3457896557393789, 0.2604768383390865),
                 (-0.24319755650256283, 0.09329057735006989, 0.9654800964747399), (0, 0, 1), 4.04e-10,
                 id="poles 1.3e-10 and 6.8e-10 outside, read back from STEP"),
])
def test_a_ball_on_a_blocks_side_with_its_poles_in_that_side(side, radius, centre, x_direction, y_direction, normal,
                                                             height):
    origin = Point(*(c + height * n for c, n in zip(centre, normal)))
    ball = lambda: solids.sphere(radius, Frame(origin, Vector(*x_direction), Vector(*y_direction)))
    cap_height = radius - height
    cap = math.pi * cap_height**2 * (3 * radius - cap_height) / 3
    box = side**3
    exact = {booleans.cut: box - cap, booleans.fuse: box + 4 * math.pi * radius**3 / 3 - cap,
             booleans.intersect: cap}
    # Exact but for rounding with the poles in the face; off it, within the
    # sliver that the tolerance leaves beside the poles.
    rel = 1e-12 if height == 0 else 1e-9
    for operation, volume in exact.items():
        solid = operation(solids.block(side, side, side), ball())
        assert solid_properties(solid).amount == pytest.approx(volume, rel=rel)
        assert closed_mesh_volume(tessellate(solid)) is not None
        back = step_from_string(step_to_string(solid), strict=True)
        assert len(back.solids) == 1
        assert solid_properties(back.solids[0]).amount == pytest.approx(volume, rel=rel)


# A ball on block(2, 2, 2)'s edge x = z = 0, its centre `inset` (mm) inside
# both sides, its poles along x (or -x). The section by z = 0 passes the
# pole inside the block 4.1e-9 to 4.5e-9 off, farther than the reader took
# a loop to pass a pole but within the gap under which the writer leaves
# out a seam from the section's vertex next to the pole: the ball's face
# was read back bounded by its loop alone, enclosing the wrong region of
# the chart (the cut of the unit ball measured 6.34 for 6.96), and did not
# mesh.
@pytest.mark.parametrize("radius, y, inset, x_direction, y_direction", [
    pytest.param(1.0, 1.1, 4.2e-9, (0, 1, 0), (0, 0, 1), id="poles along x, 4.2e-9 in"),
    pytest.param(1.0, 1.1, 4.5e-9, (0, 0, 1), (0, 1, 0), id="poles along -x, 4.5e-9 in"),
    pytest.param(0.8, 1.0, 4.1e-9, (0, 1, 0), (0, 0, 1), id="radius 0.8, poles along x, 4.1e-9 in"),
    pytest.param(0.6, 0.9, 4.1e-9, (0, 0, 1), (0, 1, 0), id="radius 0.6, poles along -x, 4.1e-9 in"),
])
def test_a_ball_on_a_blocks_edge_near_its_pole_reads_back_from_step(radius, y, inset, x_direction, y_direction):
    centre = (inset, y, inset)
    inside = ball_in_box(centre, radius, (0, 0, 0), (2, 2, 2))
    ball = lambda: solids.sphere(radius, Frame(Point(*centre), Vector(*x_direction), Vector(*y_direction)))
    for operation, volume in ((booleans.cut, 8 - inside), (booleans.intersect, inside)):
        solid = operation(solids.block(2, 2, 2), ball())
        [back] = step_from_string(step_to_string(solid), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(volume, rel=1e-9), operation.__name__
        assert closed_mesh_volume(tessellate(back)) is not None, operation.__name__


# A ball about `centre`, 1e-9 mm across the side x = 0 off an upright edge
# of block(2, 2, 2) (at y = 2 or y = 0), its poles along the edge: the
# vertices where the two sections meet lie that far off the poles. Within
# the length tolerance of the axis the ball's chart gives a point u = 0,
# and the reader took that for the point's own u at one end of a section
# and its curve's at the other, laid the next use a period off, and refused
# the cut ("a loop encloses more of the chart than its support's whole
# domain"). With the own u taken only where a section starts, the common's
# ball face had a section ending at such a vertex a quarter turn from where
# the next use starts there, their pcurves crossing in the chart: its mesh
# was refused or open.
@pytest.mark.parametrize("radius, centre, operation", [
    pytest.param(0.3, (1e-9, 2, 1), booleans.cut, id="cut, 0.3, 1e-9 across x"),
    pytest.param(0.3, (1e-9, 2, 1), booleans.intersect, id="common, 0.3, 1e-9 across x"),
    pytest.param(0.45, (1e-9, 0, 1), booleans.intersect, id="common, 0.45, 1e-9 across x off y = 0"),
])
def test_a_ball_on_a_blocks_edge_near_a_vertex_reads_back_from_step(radius, centre, operation):
    inside = ball_in_box(centre, radius, (0, 0, 0), (2, 2, 2))
    volume = {booleans.cut: 8 - inside, booleans.intersect: inside}[operation]
    ball = solids.sphere(radius, Frame(Point(*centre), Vector(1, 0, 0), Vector(0, 1, 0)))
    solid = operation(solids.block(2, 2, 2), ball)
    assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-9)
    [back] = step_from_string(step_to_string(solid), strict=True).solids
    assert solid_properties(back).amount == pytest.approx(volume, rel=1e-9)
    assert closed_mesh_volume(tessellate(back)) == pytest.approx(volume, rel=MESH_VOLUME)


# Balls centred on the plane of one side of block(2, 2, 2) and 1e-9 to 4e-9
# outside the side beside it, their poles along the edge the two share
# (radius, centre, x and y of the ball's frame). The section by the other
# side passes the poles within the tolerance, so the seam's halves on
# either side of the section meet it beside the poles, and the healed
# result fuses them into one edge. The fused pcurve ended at the vertices'
# own parameters, off the poles' rows, so that the loop met the section's
# pcurve no longer through the row but a period away: the ball's part
# inside the block came out as its complement, the cut and the fuse
# swapped and the common refused. Spun so that the seam lies outside the
# block past the side the ball is centred on (2.3 rad), balls 3e-9 and 4e-9
# off the other side had the sections by the two sides end on the poles'
# rows 5e-8 apart along them: the section by the side off the centre was
# stored a period from the other, and with its ends not joined to the
# other's the loop of the two spanned more than a turn of the chart, the
# ball's part inside the block taking the outside part's loop. All three
# were refused.
@pytest.mark.parametrize("radius, centre, x_dir, y_dir", [
    pytest.param(0.45, (-2e-9, 0, 1), (1, 0, 0), (0, 1, 0), id="0.45, upright edge at the origin"),
    pytest.param(0.75, (-4e-9, 0, 1), (math.cos(0.7), math.sin(0.7), 0), (-math.sin(0.7), math.cos(0.7), 0),
                 id="0.75, upright edge, frame spun"),
    pytest.param(0.6, (2, -2e-9, 1), (math.cos(2.3), math.sin(2.3), 0), (-math.sin(2.3), math.cos(2.3), 0),
                 id="0.6, upright edge at x = 2, frame spun"),
    pytest.param(0.6, (-2e-9, 1, 0), (math.sin(0.7), 0, math.cos(0.7)), (math.cos(0.7), 0, -math.sin(0.7)),
                 id="0.6, bottom edge along y"),
    pytest.param(0.6, (0, -3e-9, 1), (math.cos(2.3), math.sin(2.3), 0), (-math.sin(2.3), math.cos(2.3), 0),
                 id="0.6, 3e-9 off y = 0, seam past x = 0"),
    pytest.param(0.75, (0, -4e-9, 1), (math.cos(2.3), math.sin(2.3), 0), (-math.sin(2.3), math.cos(2.3), 0),
                 id="0.75, 4e-9 off y = 0, seam past x = 0"),
    pytest.param(0.99, (0, -3e-9, 1), (math.cos(2.3), math.sin(2.3), 0), (-math.sin(2.3), math.cos(2.3), 0),
                 id="0.99, 3e-9 off y = 0, seam past x = 0"),
])
def test_a_ball_beside_a_blocks_edge_with_poles_along_it_is_exact(radius, centre, x_dir, y_dir):
    inside = ball_in_box(centre, radius, (0, 0, 0), (2, 2, 2))
    ball_volume = 4 / 3 * math.pi * radius ** 3
    exact = {booleans.cut: 8 - inside, booleans.intersect: inside, booleans.fuse: 8 + ball_volume - inside}
    volumes = {}
    for operation, volume in exact.items():
        ball = solids.sphere(radius, Frame(Point(*centre), Vector(*x_dir), Vector(*y_dir)))
        solid = operation(solids.block(2, 2, 2), ball)
        volumes[operation] = solid_properties(solid).amount
        assert volumes[operation] == pytest.approx(volume, rel=1e-9)
        assert closed_mesh_volume(tessellate(solid)) == pytest.approx(volume, rel=MESH_VOLUME)
        [back] = step_from_string(step_to_string(solid), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(volume, rel=1e-9)
        assert closed_mesh_volume(tessellate(back)) == pytest.approx(volume, rel=MESH_VOLUME)
    assert volumes[booleans.fuse] + volumes[booleans.intersect] == pytest.approx(8 + ball_volume, rel=1e-9)
    assert volumes[booleans.cut] == pytest.approx(8 - volumes[booleans.intersect], rel=1e-9)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def tilted_ball(radius, cx, cy, azimuth, spin, plus, minus):
    """The ball of `radius` whose poles lie `plus` and `minus` (mm, up
    positive) off block(2, 2, 2)'s top face, its centre over (cx, cy): the
    pole axis runs along `azimuth` (rad from x), turned out of the face by
    the difference of the two, and its frame is spun by `spin` about it."""
    rise = (plus - minus) / (2 * radius)
    run = math.sqrt(1 - rise * rise)
    z = (run * math.cos(azimuth), run * math.sin(azimuth), rise)
    across = (-math.sin(azimuth), math.cos(azimuth), 0.0)
    up = _cross(z, across)
    x = tuple(math.cos(spin) * p + math.sin(spin) * q for p, q in zip(across, up))
    centre = Point(cx, cy, 2 + (plus + minus) / 2)
    return solids.sphere(radius, Frame(centre, Vector(*x), Vector(*_cross(z, x))))


# Balls whose pole axis is turned out of a block's top face, one pole within
# 5e-10 of it and the other 2e-9 to 1e-8 off it (radius, centre, azimuth,
# spin, offsets of the two poles). The section passes both poles that
# closely, and the ball's part on either side is laid out in its chart as a
# loop capping one pole. Their meshes were open: the capping bridge was kept
# on the section's chord from the seam to the pole that the loop was
# reopened at, which the refinement then split; a loop passing through the
# other pole on its row ran along the row out and back, the half between
# the meridians left out; and a pole point beside a bridge from the other
# pole was moved along its row as if the bridge lay on it.
@pytest.mark.parametrize("radius, cx, cy, azimuth, spin, plus, minus", [
    (0.7440, 1.0175, 1.0765, 3.1901, 2.9555, -3.79e-10, 4.66e-09),
    (0.7819, 0.9962, 0.9729, 3.2590, -0.0443, 4.38e-10, -6.10e-09),
    (0.6875, 0.9446, 1.0297, 6.5641, 1.8562, 7.64e-09, -3.40e-10),
    (0.5982, 0.9406, 1.0407, 3.5494, 1.7845, 3.01e-10, -9.33e-09),
    (0.6829, 1.0373, 0.9195, 2.9733, 3.0547, -4.66e-10, 6.09e-09),
    (0.7935, 0.9616, 0.9911, 3.1894, -0.2024, -6.66e-11, -9.77e-09),
    (0.7254, 0.9816, 1.0056, 2.8385, 2.8513, 1.85e-10, 9.05e-09),
    (0.6600, 0.9599, 1.0887, 2.8559, 1.6659, 3.03e-11, -8.56e-09),
    (0.6322, 1.0566, 1.0764, 3.0241, -1.3568, 4.02e-10, -7.22e-09),
    (0.5778, 1.0899, 0.9085, 3.1859, -1.3218, 2.03e-10, -4.76e-09),
    (0.4989, 0.9033, 0.9091, 3.1971, 3.1727, -3.64e-10, 8.07e-09),
    (0.5726, 0.9514, 1.0256, 3.1724, 3.3503, -4.99e-10, -8.33e-09),
    (0.6560, 0.9356, 0.9904, 6.4190, 3.0266, -5.05e-09, 4.86e-10),
    (0.5912, 1.0830, 0.9389, 6.1219, 4.7483, -6.47e-09, 2.85e-12),
    (0.5048, 1.0626, 1.0342, 2.8589, 1.4446, 4.91e-10, -9.49e-09),
])
def test_a_ball_with_its_pole_axis_turned_out_of_a_blocks_face_meshes_closed(radius, cx, cy, azimuth, spin, plus,
                                                                              minus):
    centre_height = (plus + minus) / 2
    cap_height = radius - centre_height
    cap = math.pi * cap_height**2 * (3 * radius - cap_height) / 3
    cap_area = 2 * math.pi * radius * cap_height
    ball_area = 4 * math.pi * radius**2
    # Each answer's ball face as its volume, its area and the side of it the
    # answer lies on: the mesh's triangles lie inside the ball, a chord's sag
    # (64 chords a turn) at most off it.
    answers = {booleans.fuse: (8 + 4 * math.pi * radius**3 / 3 - cap, ball_area - cap_area, 1),
               booleans.intersect: (cap, cap_area, 1), booleans.cut: (8 - cap, cap_area, -1)}
    sag = radius * (1 - math.cos(math.pi / 64))
    for operation, (volume, area, inside) in answers.items():
        solid = operation(solids.block(2, 2, 2), tilted_ball(radius, cx, cy, azimuth, spin, plus, minus))
        assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-9)
        enclosed = closed_mesh_volume(tessellate(solid))
        assert enclosed is not None, operation.__name__
        assert 0 < inside * (volume - enclosed) <= area * sag, operation.__name__


# More such balls, each refused before. The section was cut beside the near
# pole, and the part leaving it took the u that the ball's chart gives every
# point within the tolerance of the pole (u = 0) rather than its meridian:
# its pcurve ran round the pole along the row, and the ball kept a sliver
# face there ("no interior probe"). Or the part from the near pole past the
# far one kept the chord of its meridian, extended past the far pole and out
# of the ball's chart ("imprinting ... failed"). Each answer holds the cap's
# exact volume, the two identities, meshes closed and reads back from STEP.
@pytest.mark.parametrize("radius, cx, cy, azimuth, spin, plus, minus", [
    (0.5873, 1.0034, 1.0891, 4.0898, 1.972, -7.89e-09, 2.09e-10),
    (0.4621, 0.9685, 1.0479, 0.2086, -2.3961, -3.03e-10, -2.67e-09),
    (0.7043, 0.9463, 1.0233, 6.1177, -0.3308, -4.3e-09, -1.93e-10),
    (0.7031, 1.0403, 1.0095, 6.2724, -2.6127, 3.22e-09, 3e-10),
])
def test_a_ball_cut_beside_its_near_pole_answers_exactly(radius, cx, cy, azimuth, spin, plus, minus):
    cap_height = radius - (plus + minus) / 2
    cap = math.pi * cap_height**2 * (3 * radius - cap_height) / 3
    ball = 4 * math.pi * radius**3 / 3
    exact = {booleans.fuse: 8 + ball - cap, booleans.intersect: cap, booleans.cut: 8 - cap}
    got = {}
    for operation, volume in exact.items():
        solid = operation(solids.block(2, 2, 2), tilted_ball(radius, cx, cy, azimuth, spin, plus, minus))
        got[operation] = solid_properties(solid).amount
        assert got[operation] == pytest.approx(volume, rel=1e-9), operation.__name__
        enclosed = closed_mesh_volume(tessellate(solid))
        assert enclosed == pytest.approx(volume, rel=MESH_VOLUME), operation.__name__
        [back] = step_from_string(step_to_string(solid), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(volume, rel=1e-9), operation.__name__
    assert got[booleans.fuse] + got[booleans.intersect] == pytest.approx(8 + ball, rel=1e-9)
    assert got[booleans.cut] + got[booleans.intersect] == pytest.approx(8, rel=1e-9)


def nearly_upright_ball(radius, cx, cy, height, tilt, azimuth, up, spin):
    """The ball of `radius` over (cx, cy) whose top lies `height` (mm) above
    block(1, 1, 1)'s top face: its pole axis is turned `tilt` (rad) from the
    face's normal towards `azimuth`, pointing up (`up` 1) or down (-1), and
    its frame is spun by `spin` about it."""
    z = (math.sin(tilt) * math.cos(azimuth), math.sin(tilt) * math.sin(azimuth), up * math.cos(tilt))
    across = _cross(z, (1.0, 0.0, 0.0))
    length = math.sqrt(sum(c * c for c in across))
    across = tuple(c / length for c in across)
    other = _cross(z, across)
    x = tuple(math.cos(spin) * p + math.sin(spin) * q for p, q in zip(across, other))
    centre = Point(cx, cy, 1 + height - radius)
    return solids.sphere(radius, Frame(centre, Vector(*x), Vector(*_cross(z, x))))


# A ball's cap 2e-9 to 1e-8 mm above a unit block's top face, its pole axis
# within 1e-3 rad of the face's normal and the pole 1e-7 mm or so below the
# face (radius, centre, height of the cap, tilt, azimuth, up or down, spin).
# The cap spans a tenth of a turn round the pole in the ball's chart and a
# ten-thousandth of a rad across it: the slab lines a grid step apart cut
# its section's chords at points whose fans, long slivers in the chart,
# could not be filled anew, and those points stayed on the cap's boundary
# off the section's polyline, which opened the fuse's mesh.
@pytest.mark.parametrize("radius, cx, cy, height, tilt, azimuth, up, spin", [
    (0.1714, 0.5044, 0.4870, 2.08e-09, 0.000626, 0.4117, 1, 5.7103),
    (0.3046, 0.4592, 0.5118, 6.84e-09, 0.000835, 3.2360, -1, 2.7504),
    (0.1201, 0.4913, 0.4611, 5.04e-09, 0.000511, 0.3121, 1, 4.7648),
    (0.2192, 0.4690, 0.5402, 2.51e-09, 0.000527, 4.3777, -1, 4.3104),
])
def test_a_balls_cap_just_above_a_blocks_face_meshes_closed(radius, cx, cy, height, tilt, azimuth, up, spin):
    ball = 4 * math.pi * radius**3 / 3
    cap = math.pi * height**2 * (3 * radius - height) / 3
    exact = {booleans.fuse: 1 + cap, booleans.cut: 1 - ball + cap, booleans.intersect: ball - cap}
    # The mesh's triangles lie inside the ball, a chord's sag (64 chords a
    # turn) at most off it.
    sag_volume = 4 * math.pi * radius**2 * radius * (1 - math.cos(math.pi / 64))
    for operation, volume in exact.items():
        solid = operation(solids.block(1, 1, 1), nearly_upright_ball(radius, cx, cy, height, tilt, azimuth, up, spin))
        assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-9)
        enclosed = closed_mesh_volume(tessellate(solid))
        assert enclosed is not None, operation.__name__
        assert abs(enclosed - volume) <= sag_volume, operation.__name__
        back = step_from_string(step_to_string(solid), strict=True)
        assert len(back.solids) == 1
        assert solid_properties(back.solids[0]).amount == pytest.approx(volume, rel=1e-9)
        assert closed_mesh_volume(tessellate(back.solids[0])) is not None, operation.__name__


def strip_of_disc(radius, half_width):
    """The area of a disc of `radius` between two parallel chords `half_width` either side of its centre."""
    x = half_width / radius
    return 2 * radius * radius * (x * math.sqrt(1 - x * x) + math.asin(x))


# A solid with a cavity joins its inner shell to its outer one by a cut face
# whose two sides are sewn to each other; an edge it meets is split with it
# (before, "face-boundary splitting failed" for any tool across the cavity).
@pytest.mark.parametrize("cavity, cavity_volume, overlap", [
    pytest.param(lambda: placed_block(1, 1, 1, (0, 1.5, 0.5)), 1.0, 0.5, id="box cavity"),
    pytest.param(lambda: solids.cylinder(1, 1, Frame(Point(0.25, 2, 0.5), Vector(1, 0, 0), Vector(0, 1, 0))), math.pi,
                 strip_of_disc(1, 0.25), id="cylinder cavity"),
])
def test_a_tool_across_a_cavity(cavity, cavity_volume, overlap):
    hollow = booleans.cut(placed_block(8, 8, 3, (-4, -4, -0.5)), cavity())
    volume = 192 - cavity_volume
    assert solid_properties(hollow).amount == pytest.approx(volume, rel=1e-12)
    tool = placed_block(0.5, 3, 3, (0, 0.5, -0.5))
    common = 4.5 - overlap
    assert solid_properties(booleans.intersect(hollow, tool)).amount == pytest.approx(common, rel=1e-9)
    assert solid_properties(booleans.cut(hollow, tool)).amount == pytest.approx(volume - common, rel=1e-9)
    assert solid_properties(booleans.fuse(hollow, tool)).amount == pytest.approx(volume + overlap, rel=1e-9)


def ball_beyond_two_planes(radius, p, q):
    """The volume of the ball of `radius` about the origin where y >= p and
    z >= q: the integral over y of the area of the disc slice's segment
    beyond z = q, by tanh-sinh quadrature on the stretches between the
    slices where the chord z = q leaves the disc (its sqrt kinks)."""
    def segment(y):
        s2 = max(radius * radius - y * y, 0.0)
        s = math.sqrt(s2)
        if q >= s:
            return 0.0
        if q <= -s:
            return math.pi * s2
        return s2 * math.acos(q / s) - q * math.sqrt(s2 - q * q)

    def tanh_sinh(a, b):
        half, middle, step = (b - a) / 2, (a + b) / 2, 1 / 128
        total = segment(middle) * math.pi / 2
        for k in range(1, 6 * 128):
            u = math.pi / 2 * math.sinh(k * step)
            weight = math.pi / 2 * math.cosh(k * step) / math.cosh(u)**2
            x = math.tanh(u)
            total += weight * (segment(middle + half * x) + segment(middle - half * x))
        return total * step * half

    ends = [max(p, -radius), radius]
    if abs(q) < radius:
        k = math.sqrt(radius * radius - q * q)
        ends += [c for c in (-k, k) if ends[0] < c < radius]
    ends.sort()
    return sum(tanh_sinh(a, b) for a, b in zip(ends, ends[1:]))


def test_the_volume_beyond_two_planes_matches_a_quarter_ball_and_caps():
    for radius in (0.3, 0.7):
        ball = 4 * math.pi * radius**3 / 3
        assert ball_beyond_two_planes(radius, 0, 0) == pytest.approx(ball / 4, rel=1e-14)
        for h in (0.1, -0.05, 1e-7):
            cap = math.pi * (radius - h)**2 * (2 * radius + h) / 3
            assert ball_beyond_two_planes(radius, h, -radius) == pytest.approx(cap, rel=1e-13)
            assert ball_beyond_two_planes(radius, -radius, h) == pytest.approx(cap, rel=1e-13)


# Balls whose pole axis runs along block(2, 2, 2)'s edge y = 0, z = 2 (or,
# the axes turned round, along its edge z = 0, x = 2), the centre moved by
# (dy, dz) off the edge (radius, dy, dz, turns of the axes). Moved off both
# faces, the ball's sections with them cross on the edge next to the poles,
# at a right angle; in the ball's chart they leave that point almost along
# each other round the pole, and each section was cut 1e-8 mm from it where
# their pcurves seemed to share a stretch ("span ... has 1 first-side and 2
# second-side boundary edges"). With the axis in one face, that face cuts
# the ball along the meridians through its poles, one of them only from the
# poles to the edge; the other meridian's ends took the edge's points as
# theirs, half a turn round the pole in the chart, and its pcurve swung onto
# the opposite meridian ("imprinting ... failed"). Where the sections pass
# a pole, the ball's face of the fuse (centre at (1, d, 2 + d) or
# (1, -d, 2 - d)) or of the cut and the common (at (1, d, 2 - d)) has
# vertices of its edges within d of the pole; they were laid along the
# pole's row within the turn of the region beside the face, and the face's
# own region crossed them there, so it meshed open.
@pytest.mark.parametrize("radius, dy, dz, turns", [
    (0.3, 1e-7, 1e-7, 0),
    (0.3, -1e-7, -1e-7, 0),
    (0.3, 7.07e-9, 7.07e-9, 0),
    (0.7, 2.1e-7, 2.1e-7, 0),
    (0.7, -4.9e-7, -4.9e-7, 0),
    (0.3, 1e-7, 1e-7, 1),
    (0.7, -7.07e-7, -7.07e-7, 1),
    (0.3, 7.07e-8, 7.07e-8, 2),
    (0.3, 1e-7, 0, 0),
    (0.3, 0, -1e-7, 0),
    (0.3, 1e-8, 0, 0),
    (0.7, 0, -3e-7, 0),
    (0.7, 3e-7, 0, 1),
    (0.3, 0, -1e-7, 2),
    (0.3, 1e-7, -1e-7, 0),
    (0.3, 1e-8, -1e-8, 0),
    (0.7, 1e-6, -1e-6, 1),
    (0.3, 7.07e-7, -7.07e-7, 2),
])
def test_a_ball_with_its_pole_axis_along_a_blocks_edge(radius, dy, dz, turns):
    def turned(v):
        for _ in range(turns):
            v = (v[2], v[0], v[1])
        return v

    frame = Frame(Point(*turned((1, dy, 2 + dz))), Vector(*turned((0, 1, 0))), Vector(*turned((0, 0, 1))))
    ball = 4 * math.pi * radius**3 / 3
    # The block holds y >= 0 and z <= 2: beyond -dy across y and dz across
    # the mirrored z from the ball's centre.
    common = ball_beyond_two_planes(radius, -dy, dz)
    exact = {booleans.fuse: 8 + ball - common, booleans.cut: 8 - common, booleans.intersect: common}
    # Within the sliver that the tolerance leaves beside the poles.
    for operation, volume in exact.items():
        solid = operation(solids.block(2, 2, 2), solids.sphere(radius, frame))
        assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-9)
        back = step_from_string(step_to_string(solid), strict=True)
        assert len(back.solids) == 1
        assert solid_properties(back.solids[0]).amount == pytest.approx(volume, rel=1e-9)
        mesh = tessellate(solid)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=MESH_VOLUME), operation.__name__


def turned_about(v, axis, angle):
    """`v` turned by `angle` (rad) about `axis` (Rodrigues), 1 - cos taken as
    2 sin^2 of the half angle so that tiny turns keep their digits."""
    n = math.sqrt(sum(c * c for c in axis))
    k = [c / n for c in axis]
    c, s, fall = math.cos(angle), math.sin(angle), 2 * math.sin(angle / 2)**2
    cross = (k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0])
    dot = sum(a * b for a, b in zip(k, v))
    return tuple(v[i] * c + cross[i] * s + k[i] * dot * fall for i in range(3))


# Balls as above with the pole axis turned 1e-9 rad off the edge (about
# (0.3, 1, 2)) and the centre d off it in the plane of one face, outside the
# other (radius, dy, dz, turns of the axes). The face through the centre
# cuts the ball along a great circle passing 3e-10 mm or less from both
# poles, cut there into halves whose pcurves are straight meridians in the
# ball's chart; the other face's section meets one half d from each pole,
# where the chart's u lies a thousandth of a radian round the pole from the
# meridian's. Moving the meridian's ends there rebuilt the whole line, which
# slanted it across the chart and 1e-4 mm off its plane at the equator: the
# volumes came out up to 4e-7 of the ball's off, and at d = 1e-7 the
# imprint failed.
@pytest.mark.parametrize("radius, dy, dz, turns", [
    (0.3, 0, 3e-7, 0),
    (0.3, -3e-7, 0, 0),
    (0.3, 0, 1e-6, 0),
    (0.3, 0, 1e-7, 0),
    (0.7, -7e-7, 0, 0),
    (0.3, 0, 3e-7, 1),
    (0.7, -1e-6, 0, 1),
    (0.3, -3e-7, 0, 2),
    (0.7, -7e-7, 0, 2),
])
def test_a_ball_with_its_pole_axis_turned_off_a_blocks_edge(radius, dy, dz, turns):
    def turned(v):
        for _ in range(turns):
            v = (v[2], v[0], v[1])
        return v

    axes = [turned(turned_about(v, (0.3, 1, 2), 1e-9)) for v in ((0, 1, 0), (0, 0, 1))]
    frame = Frame(Point(*turned((1, dy, 2 + dz))), Vector(*axes[0]), Vector(*axes[1]))
    ball = 4 * math.pi * radius**3 / 3
    common = ball_beyond_two_planes(radius, -dy, dz)
    exact = {booleans.fuse: 8 + ball - common, booleans.cut: 8 - common, booleans.intersect: common}
    volumes = {}
    for operation, volume in exact.items():
        solid = operation(solids.block(2, 2, 2), solids.sphere(radius, frame))
        volumes[operation] = solid_properties(solid).amount
        assert volumes[operation] == pytest.approx(volume, abs=1e-10 * ball), operation.__name__
        mesh = tessellate(solid)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=MESH_VOLUME), operation.__name__
        back = step_from_string(step_to_string(solid), strict=True)
        assert len(back.solids) == 1
        assert solid_properties(back.solids[0]).amount == pytest.approx(volume, abs=1e-10 * ball)
    assert volumes[booleans.fuse] + volumes[booleans.intersect] == pytest.approx(8 + ball, abs=1e-10 * ball)
    assert volumes[booleans.cut] + volumes[booleans.intersect] == pytest.approx(8, abs=1e-10 * ball)


# Balls centred `inset` (mm) inside both sides at an edge x = 0 of
# block(2, 2, 2), their poles along the edge (along y): the sections by the
# two sides pass both poles inside the block, and the ball's face of the
# common part and of the cut holds both poles with vertices of its edges
# within 1.2e-8 mm of each. It meshed open beside the poles, as the balls
# above did.
@pytest.mark.parametrize("radius, y, inset, z_side", [
    pytest.param(0.695, 1.008, 8.4e-9, 0.0, id="radius 0.695 at z = 0, 8.4e-9 in"),
    pytest.param(0.698, 0.94, 7.8e-9, 0.0, id="radius 0.698 at z = 0, 7.8e-9 in"),
    pytest.param(0.871, 0.984, 8e-9, 2.0, id="radius 0.871 at z = 2, 8e-9 in"),
    pytest.param(0.655, 0.917, 8.8e-9, 2.0, id="radius 0.655 at z = 2, 8.8e-9 in"),
])
def test_a_ball_inside_a_blocks_edge_with_its_poles_along_it_meshes_closed(radius, y, inset, z_side):
    centre = (inset, y, z_side + inset if z_side == 0.0 else z_side - inset)
    inside = ball_in_box(centre, radius, (0, 0, 0), (2, 2, 2))
    ball = 4 * math.pi * radius**3 / 3
    frame = Frame(Point(*centre), Vector(0, 0, 1), Vector(1, 0, 0))
    exact = {booleans.fuse: 8 + ball - inside, booleans.cut: 8 - inside, booleans.intersect: inside}
    for operation, volume in exact.items():
        solid = operation(solids.block(2, 2, 2), solids.sphere(radius, frame))
        assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-9), operation.__name__
        mesh = tessellate(solid)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=MESH_VOLUME), operation.__name__


# Balls centred a few 1e-9 mm from an edge of block(2, 2, 2), inside both
# sides or outside both, their poles along the edge and their frames spun
# about it (radius, centre, x and y directions of the frame). The block's
# edge pierces the ball a few 1e-9 mm from each pole, where the two sides'
# sections end together; round the pole the ball's chart spreads that
# stretch over much of a turn, and the search in the chart met the two
# sections a second time a few 1e-9 mm along each, where in space they do
# not cross. Cut there, each section kept a piece 1e-10 mm long that became
# an edge once round its circle, and the face between the two had no room
# for a probe ("... has no interior probe with sufficient clearance").
# The last five rows are centred 3e-9 to 4e-9 mm in, where one side's section
# circle starts just off the edge, a few 1e-9 mm round from where the edge
# cuts it: the piece between is longer than the clipping drops but lies
# within the tolerance, so the intersection network dropped it, and the
# piece beside it ended off the edge; beside the pole its end lay far
# across the ball's chart from the other section's ("imprinting ...
# failed").
# The last row is centred 2.86e-9 mm outside both sides: there the two
# sections cross 4e-10 short of their ends at the pole in parameter, their
# ends far apart along the pole's row in the ball's chart; the crossing was
# kept in place of the end, so the piece ended 1.8e-9 off the row, on a node
# of its own ("imprinting ... failed"). In the last row, 2.81e-9 mm outside
# both sides with the ball's seam inside the block, the x = 0 section ended
# on the poles' rows a turn and 0.13 rad along them from the z = 0 one's and
# kept that image: the loop through the poles wound round them in the chart
# and the parts took the wrong sides ("Boolean result failed validation").
@pytest.mark.parametrize("radius, centre, x_direction, y_direction", [
    pytest.param(0.766, (5.08e-9, 0.916, 2 - 5.08e-9), (0, 0, 1), (1, 0, 0), id="0.766 inside x = 0, z = 2"),
    pytest.param(0.5, (-2.45e-9, -2.45e-9, 0.929), (1, 0, 0), (0, 1, 0), id="0.5 outside x = y = 0"),
    pytest.param(0.677, (4.08e-9, 0.819, 2 - 4.08e-9), (-0.6, 0, -0.8), (-0.8, 0, 0.6),
                 id="0.677 inside x = 0, z = 2, spun"),
    pytest.param(0.633, (4.1e-9, 4.1e-9, 1.195), (-0.28, -0.96, 0), (0.96, -0.28, 0),
                 id="0.633 inside x = y = 0, spun"),
    pytest.param(0.5463, (2 - 3.58e-9, 0.957, 2 - 3.58e-9), (0.96, 0, 0.28), (-0.28, 0, 0.96),
                 id="0.5463 inside x = z = 2, poles along -y"),
    pytest.param(0.4017, (2 - 3.94e-9, 0.8265, 3.94e-9), (0.96, 0, -0.28), (-0.28, 0, -0.96),
                 id="0.4017 inside x = 2, z = 0, poles along y"),
    pytest.param(0.4426, (1.122, 2 - 3.03e-9, 2 - 3.03e-9), (0, -0.8, 0.6), (0, 0.6, 0.8),
                 id="0.4426 inside y = z = 2, poles along -x"),
    pytest.param(0.3813, (3.24e-9, 1.1288, 2 - 3.24e-9), (0.8, 0, -0.6), (-0.6, 0, -0.8),
                 id="0.3813 inside x = 0, z = 2, poles along y"),
    pytest.param(0.5188, (2 - 3.3e-9, 0.854, 2 - 3.3e-9), (0.28, 0, 0.96), (0.96, 0, -0.28),
                 id="0.5188 inside x = z = 2, poles along y"),
    pytest.param(0.732, (1.0912, 2 + 2.86e-9, 2 + 2.86e-9), (0, 0.6, -0.8), (0, 0.8, 0.6),
                 id="0.732 outside y = z = 2, poles along x"),
    pytest.param(0.8585, (-2.81e-9, 1.0757, -2.81e-9), (0.96, 0, 0.28), (0.28, 0, -0.96),
                 id="0.8585 outside x = z = 0, seam inside the block"),
])
def test_a_ball_by_a_blocks_edge_with_its_poles_along_it(radius, centre, x_direction, y_direction):
    inside = ball_in_box(centre, radius, (0, 0, 0), (2, 2, 2))
    ball = 4 * math.pi * radius**3 / 3
    frame = Frame(Point(*centre), Vector(*x_direction), Vector(*y_direction))
    exact = {booleans.fuse: 8 + ball - inside, booleans.cut: 8 - inside, booleans.intersect: inside}
    volumes = {}
    for operation, volume in exact.items():
        solid = operation(solids.block(2, 2, 2), solids.sphere(radius, frame))
        volumes[operation] = solid_properties(solid).amount
        assert volumes[operation] == pytest.approx(volume, rel=1e-9), operation.__name__
        mesh = tessellate(solid)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=MESH_VOLUME), operation.__name__
        [back] = step_from_string(step_to_string(solid), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(volume, rel=1e-9), operation.__name__
    assert volumes[booleans.fuse] + volumes[booleans.intersect] == pytest.approx(8 + ball, rel=1e-12)
    assert volumes[booleans.cut] + volumes[booleans.intersect] == pytest.approx(8, rel=1e-12)


# A slot cut through a block 4e-4 from its side leaves an arm 4e-4 wide,
# and the slot's walls meet the block's top along edges 4e-4 long. Far
# from the origin such an edge is a millionth of its distance there: its
# polyline was taken as closed, both ends laid on one vertex, and the
# face with the arm lost a triangle, opening its mesh. Near the origin
# the same pair meshes closed.
@pytest.mark.parametrize("origin", [
    pytest.param((1e6, 1e6, 1e6), id="1e6 along each axis"),
    pytest.param((282504.3, -931299.6, 229939.9), id="9.3e5 from the origin"),
    pytest.param((-2e6, 5e5, -3e6), id="3.6e6 from the origin"),
])
def test_a_thin_arm_far_from_the_origin_meshes_closed(origin):
    width = 4e-4
    block = placed_block(0.5, 0.6, 4, origin)
    slot = placed_block(0.4, 0.4, 6, (origin[0] + width, origin[1] + 0.3, origin[2] - 1))
    inside = 0.4 * 0.3 * 4
    exact = {booleans.fuse: 0.5 * 0.6 * 4 + 0.4 * 0.4 * 6 - inside, booleans.cut: 0.5 * 0.6 * 4 - inside,
             booleans.intersect: inside}
    for operation, volume in exact.items():
        solid = operation(block, slot)
        assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-6), operation.__name__
        mesh = tessellate(solid)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=1e-6), operation.__name__


# A slab flush with the block's top that overhangs three of its sides, and a
# post through the block's bottom, the slab and the top. Fusing the slab
# removes the block's top edges, re-attaching at their ends the cuts that
# join the post's inner loops to the outer ones, at vertices merged into the
# block's corners in the same transaction.
def turned_about_centre(v, axis, angle):
    """`v` turned by `angle` (rad) about the unit vector `axis` (Rodrigues)."""
    c, s = math.cos(angle), math.sin(angle)
    along = sum(k * x for k, x in zip(axis, v))
    return tuple(x * c + k_cross_v * s + k * along * (1 - c)
                 for x, k, k_cross_v in zip(v, axis, _cross(axis, v)))


def turned_block_frame(axis, angle):
    """The frame of block(2, 2, 2) turned by `angle` rad about the unit
    `axis` through its centre (1, 1, 1)."""
    corner = [1 + x for x in turned_about_centre((-1, -1, -1), axis, angle)]
    return Frame(Point(*corner), Vector(*turned_about_centre((1, 0, 0), axis, angle)),
                 Vector(*turned_about_centre((0, 1, 0), axis, angle)))


def assert_fuse_and_common(frame, common, rel=1e-12):
    """The fuse and the common of block(2, 2, 2) with the block of `frame`
    have the volumes 16 - `common` and `common` to `rel` of them, closed
    meshes of them, and read back from STEP."""
    exact = {booleans.fuse: 16 - common, booleans.intersect: common}
    got = {}
    for operation, volume in exact.items():
        solid = operation(solids.block(2, 2, 2), solids.block(2, 2, 2, frame))
        got[operation] = solid_properties(solid).amount
        assert got[operation] == pytest.approx(volume, rel=rel, abs=1e-14), operation.__name__
        mesh = tessellate(solid)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=MESH_VOLUME), operation.__name__
        [back] = step_from_string(step_to_string(solid), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(volume, rel=rel), operation.__name__
    assert got[booleans.fuse] + got[booleans.intersect] == pytest.approx(16, rel=1e-12)


def volumes_turned_about_an_axis(angle):
    """The exact fuse and common volumes of block(2, 2, 2) and its copy
    turned by `angle` about a coordinate axis through its centre."""
    a = abs(angle)
    rise = math.sin(a) - 2 * math.sin(a / 2)**2
    wedge = 2 * (1 - math.tan(a / 2)) * rise / (2 * math.cos(a))
    return {booleans.fuse: 8 + 4 * wedge, booleans.intersect: 8 - 4 * wedge}


# block(2, 2, 2) and its copy turned by `angle` rad about a coordinate axis
# through its centre: each of the four faces along the axis is crossed by
# the copy's face along its middle line. The sections next to the edges, a
# sliver from them, split the faces across the axis into a wide middle and
# thin corner triangles lying in the copy's face plane just past its edge;
# their edges lay in that plane, inside the copy face's box, so no neighbour
# lent its verdict ("... has no interior probe with sufficient clearance").
# The faces along the axis, within the angular tolerance of the copy's at
# 1e-8 rad, lay within the linear tolerance of each other at the frame
# origins alone: their middle crossing was dropped, and a cut gave one wedge
# of four. That crossing's ends, on the faces across the axis, are where the
# two faces' edges cross at the same small angle, found from the planes and
# from the edges only to the rounding of the frames over the angle, 1e-8 mm
# at 1e-8 rad: two events where one was due, which about x split an edge on
# one operand only. A face lying within 1e-8 mm of the copy's turned face
# was classified by rays of which one ran in its plane, and missed the
# turned face it crossed at that angle. In the square across the axis, each
# corner of the block sticks out of the turned square by a triangle of legs
# 1 - tan(a/2) and (cos a + sin a - 1) / cos a; the common loses four such
# prisms of length 2, the fuse gains them. The cut is the four wedges apart,
# refused as disconnected.
@pytest.mark.parametrize("axis, angle", [
    ((0, 0, 1), 1e-8),
    ((0, 0, 1), 3e-8),
    ((0, 0, 1), 1e-7),
    ((0, 0, 1), 3e-7),
    ((0, 0, 1), -1e-8),
    ((0, 0, 1), -1e-7),
    ((1, 0, 0), 1e-8),
    ((1, 0, 0), -1e-8),
    ((1, 0, 0), 2e-8),
    ((1, 0, 0), -3e-8),
    ((1, 0, 0), 5e-8),
    ((1, 0, 0), 1e-7),
    ((1, 0, 0), 3e-7),
    ((1, 0, 0), -1e-7),
    ((0, 1, 0), 1e-8),
    ((0, 1, 0), -2e-8),
    ((0, 1, 0), 3e-8),
    ((0, 1, 0), 5e-8),
])
def test_a_block_and_its_copy_turned_slightly_about_its_centre(axis, angle):
    frame = turned_block_frame(axis, angle)
    assert_fuse_and_common(frame, volumes_turned_about_an_axis(angle)[booleans.intersect])
    with pytest.raises(ValueError, match="4 disconnected solids"):
        booleans.cut(solids.block(2, 2, 2), solids.block(2, 2, 2, frame))


def block_faces(corner, axes):
    """The six faces of the block of side 2 from `corner` along the unit
    `axes`: each its outward unit normal n, its offset n . p and its corners
    counterclockwise about n."""
    faces = []
    for k in range(3):
        u, v, w = (axes[(k + j) % 3] for j in (1, 2, 0))
        for far in (False, True):
            c = tuple(p + (2 * x if far else 0) for p, x in zip(corner, w))
            square = [c, _add(c, u, 2), _add(_add(c, u, 2), v, 2), _add(c, v, 2)]
            normal = w if far else tuple(-x for x in w)
            faces.append((normal, _dot(normal, c), square if far else square[::-1]))
    return faces


def _add(p, d, scale):
    return tuple(x + scale * y for x, y in zip(p, d))


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def clipped_volume(first, second):
    """The volume of the common part of two convex blocks, from its
    boundary: each face of one clipped to the inner side of every plane of
    the other, each polygon adding its cone from the centre (1, 1, 1). The
    side of a corner of a face is read from the difference of the two
    planes, small where they nearly coincide: a face and the face of the
    other block at a tiny angle to it are then cut along one line, however
    the corners round, and what one loses the other gains."""
    centre = (1.0, 1.0, 1.0)
    volume = 0.0
    for faces, planes in ((first, second), (second, first)):
        for own, own_offset, polygon in faces:
            for normal, offset, _ in planes:
                dn = tuple(x - y for x, y in zip(normal, own))
                side = [_dot(dn, p) - (offset - own_offset) for p in polygon]
                kept = []
                for i, p in enumerate(polygon):
                    q, a, b = polygon[(i + 1) % len(polygon)], side[i], side[(i + 1) % len(polygon)]
                    if a <= 0:
                        kept.append(p)
                    if (a < 0 < b) or (b < 0 < a):
                        kept.append(_add(p, tuple(y - x for x, y in zip(p, q)), a / (a - b)))
                polygon = kept
                if not polygon:
                    break
            arms = [tuple(x - c for x, c in zip(p, centre)) for p in polygon]
            volume += sum(_dot(arms[0], _cross(arms[i], arms[i + 1])) for i in range(1, len(arms) - 1)) / 6
    return volume


# The same block turned about axes off the coordinate axes: the turned faces
# cross the block's faces along lines that meet its edges where the copy's
# edges do. The common volume is that of the two blocks clipped by each
# other's planes. A face's crossing with the copy's face that runs along
# one of its edges at about the angle leaves the face where it crosses that
# edge, found from the planes only to the rounding over the angle (6e-9 mm
# off the edges' crossing at 1e-7 rad about (1, 2, 0), 2.3e-8 off about
# (0.2, 0.1, 1)), and kept the network from closing or, at 3e-7 and 1e-6
# rad, measured the answers up to 1.5e-9 mm^3 off. About (1, 1, 1) by 1.5e-8
# to 5e-8 rad the line of a face and the copy's ends on the copy's upright
# edge just over the tolerance above the block's edge it meets there (3.8e-9
# mm at 3e-8 rad), and the network did not close. The cut is the block's
# wedges outside the copy: apart about (1, 1, 1) and (1, 2, 0), where it is
# refused as several solids; else joined, and then it is the block less the
# common part.
@pytest.mark.parametrize("axis, angle, cut_answers", [
    ((1, 1, 1), 1.5e-8, False),
    ((1, 1, 1), 3e-8, False),
    ((1, 1, 1), -3e-8, False),
    ((1, 1, 1), 5e-8, False),
    ((1, 1, 1), 1e-7, False),
    ((1, 1, 1), -1e-7, False),
    ((1, 1, 1), 3e-7, False),
    ((1, 1, 1), 1e-6, False),
    ((1, 2, 0), 3e-8, False),
    ((1, 2, 0), 5e-8, False),
    ((1, 2, 0), 1e-7, False),
    ((1, 2, 0), -1e-7, False),
    ((1, 2, 0), 3e-7, False),
    ((1, 2, 0), 1e-6, False),
    ((1, 2, 0), 1e-5, False),
    ((0.3, -0.5, 0.8), 5e-8, True),
    ((0.3, -0.5, 0.8), 1e-7, True),
    ((0.3, -0.5, 0.8), 3e-7, True),
    ((0.3, -0.5, 0.8), 1e-6, True),
    ((0.2, 0.1, 1), 1e-7, True),
    ((0.2, 0.1, 1), 3e-7, True),
    ((0.2, 0.1, 1), 1e-6, True),
])
def test_a_block_and_its_copy_turned_about_an_axis_off_the_coordinate_axes(axis, angle, cut_answers):
    length = math.sqrt(_dot(axis, axis))
    unit = tuple(x / length for x in axis)
    frame = turned_block_frame(unit, angle)
    axes = [turned_about_centre(d, unit, angle) for d in ((1, 0, 0), (0, 1, 0), (0, 0, 1))]
    turned = block_faces([1 + x for x in turned_about_centre((-1, -1, -1), unit, angle)], axes)
    common = clipped_volume(block_faces((0, 0, 0), [(1, 0, 0), (0, 1, 0), (0, 0, 1)]), turned)
    assert_fuse_and_common(frame, common)
    if not cut_answers:
        with pytest.raises(ValueError, match="disconnected solids"):
            booleans.cut(solids.block(2, 2, 2), solids.block(2, 2, 2, frame))
        return
    cut = booleans.cut(solids.block(2, 2, 2), solids.block(2, 2, 2, frame))
    volume = solid_properties(cut).amount
    assert volume + common == pytest.approx(2**3, rel=1e-12)
    assert volume == pytest.approx(8 - common, rel=1e-6)
    mesh = tessellate(cut)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=MESH_VOLUME)
    [back] = step_from_string(step_to_string(cut), strict=True).solids
    assert solid_properties(back).amount == pytest.approx(volume, rel=1e-9)


# The copy turned by a few 1e-9 rad: its corners move by up to angle *
# sqrt(3), about 1.2 linear tolerances (3.46e-9 for these operands) at 3e-9
# rad about a coordinate axis, off the block's corners but within the
# tolerance of two of the edges at each; such a corner is the block's. The
# slivers between the faces are thinner than the tolerance, so the fuse and
# the common part are the block, of volume 2^3; about a coordinate axis the
# exact volumes of the test above differ from it by 4 wedges, about 4 *
# angle, less than the block's area times the tolerance. The cut is empty.
@pytest.mark.parametrize("axis, angle", [
    pytest.param((0, 0, 1), 3e-9, id="z"),
    pytest.param((1, 0, 0), 3e-9, id="x"),
    pytest.param((0, 1, 0), -3e-9, id="y_back"),
    pytest.param((0.3, -0.5, 0.8), 2e-9, id="slanted"),
])
def test_a_block_and_its_copy_turned_within_the_tolerance(axis, angle):
    norm = math.sqrt(sum(k * k for k in axis))
    frame = turned_block_frame(tuple(k / norm for k in axis), angle)
    assert_fuse_and_common(frame, 2**3)
    if axis.count(0) == 2:
        area_times_tolerance = 24 * 1e-9 * 2 * math.sqrt(3)
        for operation, volume in volumes_turned_about_an_axis(angle).items():
            assert abs(volume - 2**3) <= area_times_tolerance, operation.__name__
    with pytest.raises(ValueError, match="regularized Boolean result is empty"):
        booleans.cut(solids.block(2, 2, 2), solids.block(2, 2, 2, frame))


def assert_box_answers(results, exact):
    """Each result of `results` (named by its operation, a suffix after a
    blank allowed) has the volume and the bounding corners `exact` gives its
    operation, a closed mesh of that volume; the fuse reads back from STEP."""
    for name, result in results.items():
        volume, corners = exact[name.split()[0]]
        assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9), name
        assert span(result) == pytest.approx(corners), name
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=MESH_VOLUME), name
    [back] = step_from_string(step_to_string(results["fuse"]), strict=True).solids
    assert solid_properties(back).amount == pytest.approx(exact["fuse"][0], rel=1e-9)


SLAB = ((0, -1, 2), (5, 5, 4))
POST = ((1, 1, 0), (2, 3, 5))
SLAB_AND_POST = {
    "fuse": (94.0, (0, -1, 0, 5, 5, 5)),
    "cut": (28.0, (0, 0, 0, 4, 4, 2)),
    "intersect": (4.0, (1, 1, 2, 2, 3, 4)),
}


@pytest.mark.parametrize("order", [(SLAB, POST), (POST, SLAB)], ids=["slab_first", "post_first"])
def test_a_slab_and_a_post_through_a_block(order):
    block = solids.block(4, 4, 4)
    tools = [box(*corners) for corners in order]
    results = {
        "fuse": booleans.fuse(block, tools),
        "cut": booleans.cut(block, tools),
        "intersect": booleans.intersect(block, tools),
        # One tool after the other: the second fuse finds the first tool's
        # section vertices already in place.
        "fuse one by one": booleans.fuse(booleans.fuse(block, tools[0]), tools[1]),
    }
    assert_box_answers(results, SLAB_AND_POST)


# Three tools on one grid below a block: the large one holds the two others,
# all flush with its side at y = -2. Fusing them imprints the small tools'
# outlines on that side; healing then takes the outlines away again, splitting
# one loop of the side into an outer loop and a hole before the hole goes.
# Exact answers by inclusion-exclusion: the large tool holds the others, so
# fuse = 64 + 7 * 4 * 7 - 4 * 2 * 4, cut = 64 - 4 * 2 * 4, and the common is
# the cell (3, 0, 1)-(4, 1, 4).
GRID_TOOLS = (((1, -2, -1), (4, 1, 4)), ((-2, -2, -2), (5, 2, 5)), ((3, -2, 1), (5, 1, 5)))
GRID_EXACT = {
    "fuse": (228.0, (-2, -2, -2, 5, 4, 5)),
    "cut": (32.0, (0, 2, 0, 4, 4, 4)),
    "intersect": (3.0, (3, 0, 1, 4, 1, 4)),
}


@pytest.mark.parametrize("order", [(0, 1, 2), (2, 1, 0)], ids=["as_drawn", "reversed"])
def test_tools_on_one_grid_that_hold_each_other(order):
    block = solids.block(4, 4, 4)
    tools = [box(*GRID_TOOLS[i]) for i in order]
    results = {name: getattr(booleans, name)(block, tools) for name in GRID_EXACT}
    assert_box_answers(results, GRID_EXACT)


# The smallest arrangement of the same kind: a block fused with a block that
# holds it and a third block between them, all flush at y = 0. The answer is
# the large block whole, its six faces healed back.
@pytest.mark.parametrize("first", [0, 1], ids=["small_first", "large_first"])
def test_a_block_fused_with_a_block_that_holds_it_and_a_flush_third(first):
    tools = [box((1, 0, 1), (3, 1, 2)), box((0, 0, 0), (4, 2, 3))]
    fused = booleans.fuse(box((2, 0, 1), (3, 1, 3)), tools[first:] + tools[:first])
    assert solid_properties(fused).amount == pytest.approx(24.0, rel=1e-9)
    assert span(fused) == pytest.approx((0, 0, 0, 4, 2, 3))
    assert (len(fused.faces()), len(fused.edges()), len(fused.vertices())) == (6, 12, 8)
    mesh = tessellate(fused)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    assert closed_mesh_volume(mesh) == pytest.approx(24.0, rel=MESH_VOLUME)
    [back] = step_from_string(step_to_string(fused), strict=True).solids
    assert solid_properties(back).amount == pytest.approx(24.0, rel=1e-9)


# block(4, 4, 4) with a tool that holds it and a tool inside that one, all
# three flush on the plane x = 0. Healing merges away the face the result's
# shell was held by; the dart it moves to must keep the shell's side, else
# every face meshes and exchanges turned inwards while the volume, read in
# the faces' stored sense, still comes out right. The fuse is the large
# tool, 6 x 8 x 7; the cut leaves nothing; the three share the small tool's
# part in the block, 4 x 1 x 2.
HELD_AND_FLUSH = ((0, -2, -1), (6, 6, 6)), ((0, 2, 2), (4, 3, 5))


@pytest.mark.parametrize("order", [(0, 1), (1, 0)], ids=["large_first", "small_first"])
def test_a_block_with_a_tool_that_holds_it_and_a_flush_third(order):
    tools = [box(*HELD_AND_FLUSH[i]) for i in order]
    assert_exact_booleans(solids.block(4, 4, 4), tools, {"cut": "regularized Boolean result is empty",
                                                         "fuse": 6.0 * 8 * 7, "intersect": 4.0 * 1 * 2})


# Two box tools of block(4, 4, 4) whose corners touch along the line y = 2,
# z = 1, the one above and behind it, the other below and in front. Where
# the line runs through the block's material the cut leaves material on two
# sides of it that meets only along it; where it runs beyond the block the
# fuse does. Either result meets itself along a line and is refused; the
# other operation answers. The block's intersection with both tools at once
# is the line alone.
PINCH = "Boolean result failed validation"
TOUCHING_TOOLS = [
    ("through the block and beyond it", ((-2, 2, 1), (5, 4, 3)), ((-2, -1, -2), (5, 2, 1)), PINCH, PINCH),
    # The fuse adds the lower tool's part below and in front of the block:
    # 64 + 2 x 3 x 3 - 2 x 2 x 1.
    ("inside the block", ((1, 2, 1), (3, 4, 3)), ((1, -1, -2), (3, 2, 1)), 78.0, PINCH),
    # The tools only meet the block's side, so the cut leaves it whole.
    ("beyond the block alone", ((-2, 2, 1), (0, 4, 3)), ((-2, 0, 0), (0, 2, 1)), PINCH, 64.0),
    # Two pockets that touch along the line; the fuse is the block.
    ("between two pockets", ((1, 2, 1), (3, 3, 3)), ((1, 1, 0.5), (3, 2, 1)), 64.0, PINCH),
    # The tools' edges along the line end at different places: 64 + 1.5 x
    # (3 x 3 - 2 x 1).
    ("along part of each tool", ((1, 2, 1), (3, 4, 3)), ((2, -1, -2), (3.5, 2, 1)), 74.5, PINCH),
]


@pytest.mark.parametrize("reverse", [False, True], ids=["in order", "reversed"])
@pytest.mark.parametrize("first, second, fused, cut", [row[1:] for row in TOUCHING_TOOLS],
                         ids=[row[0] for row in TOUCHING_TOOLS])
def test_two_tools_touching_along_a_line(first, second, fused, cut, reverse):
    tools = [box(*first), box(*second)]
    if reverse:
        tools.reverse()
    assert_exact_booleans(solids.block(4, 4, 4), tools,
                          {"fuse": fused, "cut": cut, "intersect": "regularized Boolean result is empty"})


EMPTY = "regularized Boolean result is empty"
TWO_SOLIDS = "regularized Boolean result has 2 disconnected solids"


def block_answers(common, fuse=None):
    """The exact answers for block(2, 2, 2) with a 2-cube tool sharing
    `common` with it; `fuse` names the fuse's refusal where they are apart."""
    return {
        "fuse": fuse or 16 - common,
        "cut": 8 - common,
        "intersect": common if common > 0 else EMPTY,
    }


# A block of side s and its copy at (s / 2, o, o'): their sides y = o and
# z = o' lie within a hair of the target's, so the overlap is a box
# s / 2 x (s - |o|) x (s - |o'|). A shift under the modeling tolerance (about
# 1e-9 of the pair's size) may be taken as flush, which moves a volume by at
# most an s x s side times the shift. Shifted off both sides into the
# target, the copy's edge along x lies on both of its sides at once.
@pytest.mark.parametrize("s, y, z", [
    (2, 0.0, 0.0), (2, -1e-9, -1e-9), (2, 1e-9, 1e-9), (2, 1e-9, 0.0), (2, 1e-9, -1e-9), (2, 2e-9, 2e-9),
    (2, 1e-7, 1e-7), (2, -1e-7, -1e-7), (2, 1e-7, -1e-7), (2, 1e-5, 1e-5), (2, -1e-5, -1e-5), (2, 1e-5, -1e-7),
    (1, 1e-9, 1e-9), (5, 1e-9, 1e-9), (5, 1e-9, 0.0), (5, 3e-9, 3e-9), (5, 1e-9, -1e-9),
], ids=["flush", "-1e-9", "+1e-9", "+1e-9,0", "+1e-9,-1e-9", "+2e-9", "+1e-7", "-1e-7", "+1e-7,-1e-7", "+1e-5",
        "-1e-5", "+1e-5,-1e-7", "side 1, +1e-9", "side 5, +1e-9", "side 5, +1e-9,0", "side 5, +3e-9",
        "side 5, +1e-9,-1e-9"])
def test_a_block_and_its_copy_shifted_by_a_hair_across_two_sides(s, y, z):
    common = s / 2 * (s - abs(y)) * (s - abs(z))
    snapped = s * s * sum(abs(shift) for shift in (y, z) if abs(shift) < 1e-8)
    exact = {"fuse": 2 * s**3 - common, "cut": s**3 - common, "intersect": common}
    assert_exact_booleans(solids.block(s, s, s), placed_block(s, s, s, (s / 2, y, z)), exact, snapped=snapped)


# End to end at x = 2 + o, the tool's square inset by 0.5 on its end face:
# a gap leaves two solids apart, an overlap a slab 1.5 x 1.5 thick -o.
@pytest.mark.parametrize("o, fuse", [
    (-1e-5, None), (-1e-7, None), (0.0, None), (1e-7, TWO_SOLIDS), (1e-5, TWO_SOLIDS),
], ids=["-1e-5", "-1e-7", "flush", "+1e-7", "+1e-5"])
def test_blocks_end_to_end_within_a_hair(o, fuse):
    common = max(0.0, -o) * 1.5 * 1.5
    assert_exact_booleans(solids.block(2, 2, 2), placed_block(2, 2, 2, (2 + o, 0.5, 0.5)),
                          block_answers(common, fuse))


# Blocks overlapping by a slab of width w over the whole 2 x 2 end face.
@pytest.mark.parametrize("w", [1e-5, 1e-6, 3e-7, 1e-7], ids=["1e-5", "1e-6", "3e-7", "1e-7"])
def test_blocks_overlapping_by_a_thin_slab(w):
    assert_exact_booleans(solids.block(2, 2, 2), placed_block(2, 2, 2, (2 - w, 0, 0)), block_answers(4 * w))


FAR = 1e7


def far_frame(x=0.0, y=0.0, z=0.0):
    return Frame(Point(FAR + x, FAR + y, FAR + z), Vector(1, 0, 0), Vector(0, 1, 0))


# Far from the origin every coordinate carries about 1e-9 of rounding, yet
# a solid measures as it does at the origin.
@pytest.mark.parametrize("make, volume", [
    (lambda: solids.block(2, 3, 4, far_frame()), 24.0),
    (lambda: solids.cylinder(1, 2, far_frame()), 2 * math.pi),
    (lambda: solids.sphere(1, far_frame()), 4 / 3 * math.pi),
    (lambda: solids.torus(2, 0.5, far_frame()), 2 * math.pi**2 * 2 * 0.5**2),
], ids=["block", "cylinder", "ball", "torus"])
def test_primitives_far_from_the_origin_measure_their_volume(make, volume):
    solid = make()
    assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-9)
    mesh = tessellate(solid)
    assert_closed_and_oriented(mesh.positions, mesh.indices)


def test_a_ball_centred_on_a_blocks_top_far_from_the_origin():
    # Half the ball of radius 0.5 lies inside the block.
    half = 2 / 3 * math.pi * 0.5**3
    ball = solids.sphere(0.5, far_frame(1, 1, 2))
    answers = {"fuse": 8 + half, "cut": 8 - half, "intersect": half}
    assert_exact_booleans(solids.block(2, 2, 2, far_frame()), ball, answers)
