import math

import pytest

import vorel.core as core
from vorel.core import Face, Profile, Solid, step_from_string, step_to_string
from vorel.core.measurement import face_properties, profile_properties, solid_properties
from vorel.core.modeling import blend, faces, profiles, solids
from vorel.core.modeling.blend import BlendTarget
from vorel.core.tessellation import tessellate

from modeling_support import assert_closed_and_oriented

FUNCTIONS = [
    "filleted_profile",
    "filleted_face",
    "filleted_solid",
    "chamfered_profile",
    "chamfered_face",
    "chamfered_solid",
]
SAME_MODEL = "^blend selections must belong to the same model$"


def vertex_at(shape, point):
    (found,) = [v for v in shape.vertices() if (v.point.x, v.point.y, v.point.z) == point]
    return found


def corner_wire():
    return profiles.polyline([(-10, 0, 0), (0, 0, 0), (0, 10, 0)])


def target_of(*cells):
    target = BlendTarget()
    adders = {"Vertex": target.add_vertex, "Edge": target.add_edge, "Profile": target.add_profile, "Face": target.add_face}
    for cell in cells:
        adders[type(cell).__name__](cell)
    return target


def test_members_in_order_with_their_signatures():
    assert blend.__all__ == ["BlendTarget", *FUNCTIONS]
    assert BlendTarget.__module__ == "vorel.modeling.blend"
    assert BlendTarget.__doc__ == "A mixed selection of vertices, edges, profiles, and faces from one model."
    assert BlendTarget.__text_signature__ == "()"
    for name, argument in [("vertex", "vertex"), ("edge", "edge"), ("profile", "profile"), ("face", "face")]:
        assert getattr(BlendTarget, "add_" + name).__text_signature__ == f"($self, {argument})"
    for name in FUNCTIONS:
        assert getattr(blend, name).__text_signature__ == "(shape, target, amount)"


def test_a_cell_of_another_model_is_refused_and_the_target_keeps_its_selection():
    square = faces.square(1)
    other = faces.square(1)
    target = BlendTarget()
    assert target.add_vertex(vertex_at(square, (1, 1, 0))) is None
    for add, cell in [
        (target.add_vertex, vertex_at(other, (0, 0, 0))),
        (target.add_edge, other.edges()[0]),
        (target.add_face, other),
        (target.add_profile, corner_wire()),
    ]:
        with pytest.raises(ValueError, match=SAME_MODEL):
            add(cell)
    # Only the first corner is bevelled: a fifth edge, one triangle gone.
    bevelled = blend.chamfered_face(square, target, 0.25)
    assert len(bevelled.edges()) == 5
    assert face_properties(bevelled).amount == pytest.approx(1 - 0.25**2 / 2, rel=1e-12)


def test_a_repeated_selection_blends_its_corner_once():
    wire = corner_wire()
    corner = vertex_at(wire, (0, 0, 0))
    once = blend.filleted_profile(wire, target_of(corner), 2)
    twice = blend.filleted_profile(wire, target_of(corner, corner), 2)
    assert once.model.serialize() == twice.model.serialize()


@pytest.mark.parametrize(
    "function, amount, length",
    [
        # Two edges of 8 and a quarter circle of radius 2.
        (blend.filleted_profile, 2, 16 + math.pi),
        # Two edges of 8 and the chord of legs 2.
        (blend.chamfered_profile, 2, 16 + 2 * math.sqrt(2)),
    ],
    ids=["filleted", "chamfered"],
)
def test_a_wire_corner_is_replaced_on_a_copy(function, amount, length):
    wire = corner_wire()
    before = wire.model.serialize()
    target = target_of(vertex_at(wire, (0, 0, 0)))
    result = function(wire, target, amount)
    assert type(result) is Profile
    assert result.key == wire.key
    assert len(result.edges()) == 3
    assert profile_properties(result).amount == pytest.approx(length, rel=1e-12)
    assert wire.model.serialize() == before
    # The shape and the target serve again.
    again = function(wire, target, amount)
    assert again.model.serialize() == result.model.serialize()


@pytest.mark.parametrize(
    "function, area",
    [
        # Each corner loses a square of side 1/4 less a quarter disc.
        (blend.filleted_face, 1 - (4 - math.pi) / 16),
        # Each corner loses a right triangle of legs 1/4.
        (blend.chamfered_face, 1 - 4 * 0.25**2 / 2),
    ],
    ids=["filleted", "chamfered"],
)
def test_every_corner_of_a_square_is_blended(function, area):
    square = faces.square(1)
    result = function(square, target_of(square), 0.25)
    assert type(result) is Face
    assert result.key == square.key
    assert len(result.edges()) == 8
    assert face_properties(result).amount == pytest.approx(area, rel=1e-12)


@pytest.mark.parametrize(
    ("function", "edges", "volume"),
    [
        # One edge of length 2 loses a square of side 0.2 less a quarter disc.
        (blend.filleted_solid, 1, 8 - 2 * 0.2**2 * (1 - math.pi / 4)),
        # ... or a right triangle of legs 0.2.
        (blend.chamfered_solid, 1, 8 - 2 * 0.2**2 / 2),
        # All twelve edges rounded: the block less its edges and corners.
        (blend.filleted_solid, 12, 896 / 125 + 76 * math.pi / 375),
    ],
    ids=["one edge filleted", "one edge chamfered", "every edge filleted"],
)
def test_solid_edges_are_blended_on_a_copy(function, edges, volume):
    block = solids.block(2, 2, 2)
    result = function(block, target_of(*block.edges()[:edges]), 0.2)
    assert result.key == block.key
    assert len(block.faces()) == 6
    assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9)
    assert len(result.faces()) == 6 + edges + (8 if edges == 12 else 0)


def lowest_key(cells):
    """The key of the cell made first, as "EdgeKey(1v1)" is."""
    return min((cell.key for cell in cells), key=lambda key: int(key[key.index("(") + 1:key.index("v")]))


def bad_calls():
    """(id, call, exception, text) over a wire corner, a square and a block."""
    wire = corner_wire()
    corner = target_of(vertex_at(wire, (0, 0, 0)))
    square = faces.square(1)
    block = solids.block(2, 2, 2)
    stale = core._testing.stale_edge(square.edges()[0]) if hasattr(core, "_testing") else None
    radius = "fillet radius must be positive and finite, got "
    distance = "chamfer distance must be positive and finite, got "
    rows = [
        ("radius NaN", lambda: blend.filleted_profile(wire, corner, math.nan), ValueError, radius + "NaN"),
        ("radius inf", lambda: blend.filleted_profile(wire, corner, math.inf), ValueError, radius + "inf"),
        ("radius -1", lambda: blend.filleted_profile(wire, corner, -1), ValueError, radius + "-1"),
        ("radius 0 on a solid", lambda: blend.filleted_solid(block, BlendTarget(), 0), ValueError, radius + "0"),
        (
            "radius 1e-10",
            lambda: blend.filleted_profile(wire, corner, 1e-10),
            ValueError,
            "fillet radius must be greater than 0.000000001, got 0.0000000001",
        ),
        ("distance 0", lambda: blend.chamfered_face(square, target_of(square), 0), ValueError, distance + "0"),
        (
            "empty target",
            lambda: blend.filleted_face(square, BlendTarget(), 0.1),
            ValueError,
            "the blend target selects nothing to blend",
        ),
        ("target of another model", lambda: blend.filleted_face(square, corner, 0.1), ValueError, SAME_MODEL[1:-1]),
        (
            "a solid's vertex under a fillet",
            lambda: blend.filleted_solid(block, target_of(block.vertices()[0]), 0.1),
            ValueError,
            f"vertex {block.vertices()[0].key} bounds a solid; fillet its edges instead",
        ),
        (
            "rounds wider than the block",
            lambda: blend.filleted_solid(block, target_of(*block.edges()), 1.5),
            ValueError,
            f"the blend does not fit along edge {lowest_key(block.edges())}: the blends at its two ends overlap",
        ),
        (
            "a corner cut deeper than the block",
            lambda: blend.chamfered_solid(block, target_of(block.vertices()[0]), 3),
            ValueError,
            f"the blend does not fit at vertex {block.vertices()[0].key}: a rail runs off the edge beside it",
        ),
        ("shape of the wrong class", lambda: blend.filleted_face(wire, corner, 1), TypeError, "shape"),
        ("target of the wrong class", lambda: blend.filleted_profile(wire, wire, 1), TypeError, "target"),
        ("amount of the wrong class", lambda: blend.chamfered_profile(wire, corner, "1"), TypeError, "amount"),
        ("vertex of the wrong class", lambda: BlendTarget().add_vertex(square), TypeError, "vertex"),
    ]
    if stale is not None:
        rows.append(
            (
                "a selection the model no longer holds",
                lambda: blend.chamfered_face(square, target_of(stale), 0.1),
                ValueError,
                f"edge {stale.key} does not exist",
            )
        )
    return [wire, square, block], corner, rows


SHAPES, CORNER, BAD_CALLS = bad_calls()


@pytest.mark.parametrize("call, exception, text", [row[1:] for row in BAD_CALLS], ids=[row[0] for row in BAD_CALLS])
def test_bad_input_is_refused_and_changes_nothing(call, exception, text):
    before = [shape.model.serialize() for shape in SHAPES]
    with pytest.raises(exception) as raised:
        call()
    if exception is ValueError:
        assert str(raised.value) == text
    else:
        assert f"'{text}'" in str(raised.value)
    assert [shape.model.serialize() for shape in SHAPES] == before
    # The wire corner's target still holds its one selection.
    wire = SHAPES[0]
    assert len(blend.filleted_profile(wire, CORNER, 2).edges()) == 3


@pytest.mark.parametrize(
    "function, length",
    [(blend.filleted_profile, 2 + math.pi / 2), (blend.chamfered_profile, 2 + math.sqrt(2))],
    ids=["filleted", "chamfered"],
)
def test_every_corner_of_a_closed_profile_is_blended(function, length):
    square = profiles.square(1)
    result = function(square, target_of(square), 0.25)
    assert result.key == square.key
    assert result.is_closed
    assert len(result.edges()) == 8
    assert profile_properties(result).amount == pytest.approx(length, rel=1e-12)


def top_face(solid, height):
    (found,) = [f for f in solid.faces() if all(v.point.z == height for v in f.vertices())]
    return found


def rim(solid, height):
    """The circle of a cylinder at `height`."""
    (found,) = [e for e in solid.edges() if type(e.curve).__name__ == "Circle" and e.curve.point_at(0).z == height]
    return found


# Truth by hand, d the amount. A rounded edge of length L takes away the
# corner square less a quarter disc, (1 - pi/4) d^2 L; a chamfered one the
# triangle d^2 L / 2. Where two equal rounds meet at a right angle they are
# mitred, each prism running to the corner's diagonal plane: its length at
# the removed section's centroid, which lies (5/6 - pi/4) d / (1 - pi/4) from
# either face (d/3 for a chamfer). About a cylinder's rim the section turns
# round the axis: its volume is 2 pi times its moment about the axis.
QUARTER = 1 - math.pi / 4
def cube():
    return solids.block(2, 2, 2)


def drum():
    return solids.cylinder(4, 10)


SOLID_CASES = [
    ("twelve block edges rounded", cube, blend.filleted_solid, lambda s: s.edges(), 0.2,
     896 / 125 + 76 * math.pi / 375),
    ("twelve block edges bevelled", cube, blend.chamfered_solid, lambda s: s.edges(), 0.2,
     8 - 12 * (0.2**2 / 2) * (2 - 2 * 0.2) - 6 * 0.2**3),
    ("one block edge rounded", cube, blend.filleted_solid, lambda s: s.edges()[:1], 0.2, 8 - QUARTER * 0.2**2 * 2),
    ("one block edge bevelled", cube, blend.chamfered_solid, lambda s: s.edges()[:1], 0.2, 8 - 0.2**2 / 2 * 2),
    ("top face rounded, mitred corners", cube, blend.filleted_solid, lambda s: [top_face(s, 2)], 0.2,
     8 - 4 * QUARTER * 0.2**2 * 2 + 8 * 0.2**3 * (5 / 6 - math.pi / 4)),
    ("top face bevelled, mitred corners", cube, blend.chamfered_solid, lambda s: [top_face(s, 2)], 0.2,
     8 - 4 * (0.2**2 / 2) * (2 - 2 * 0.2 / 3)),
    ("block corner cut", cube, blend.chamfered_solid, lambda s: s.vertices()[:1], 0.2, 8 - 0.2**3 / 6),
    ("cylinder rim rounded", drum, blend.filleted_solid, lambda s: [rim(s, 10)], 1.0,
     160 * math.pi - 2 * math.pi * (3.5 - 3 * math.pi / 4 - 1 / 3)),
    ("cylinder rim bevelled", drum, blend.chamfered_solid, lambda s: [rim(s, 10)], 1.0,
     160 * math.pi - math.pi * (4 - 1 / 3)),
]


@pytest.mark.parametrize("base, function, pick, amount, volume", [row[1:] for row in SOLID_CASES],
                         ids=[row[0] for row in SOLID_CASES])
def test_a_solid_is_blended_to_its_exact_volume_and_reads_back(base, function, pick, amount, volume):
    solid = base()
    result = function(solid, target_of(*pick(solid)), amount)
    assert type(result) is Solid
    assert result.key == solid.key
    assert solid_properties(result).amount == pytest.approx(volume, rel=1e-9)
    imported = step_from_string(step_to_string(result), strict=True)
    assert len(imported.solids) == 1 and imported.skipped == []
    assert solid_properties(imported.solids[0]).amount == pytest.approx(volume, rel=1e-9)


@pytest.mark.parametrize(
    "base, function, pick, amount",
    [row[1:5] for row in SOLID_CASES],
    ids=[row[0] for row in SOLID_CASES],
)
def test_a_blended_solid_meshes_closed_and_oriented(base, function, pick, amount):
    solid = base()
    mesh = tessellate(function(solid, target_of(*pick(solid)), amount))
    assert_closed_and_oriented(mesh.positions, mesh.indices)


# A bar flush with the block's bottom face, across the blended edge (the
# first one, along x at y = z = 0) at either end of it or over its middle:
# the common part is the bar's stretch of the block less the blend's
# section over the bar's width.
@pytest.mark.parametrize("function, section", [(blend.chamfered_solid, 0.3**2 / 2),
                                               (blend.filleted_solid, QUARTER * 0.3**2)], ids=["chamfered", "filleted"])
@pytest.mark.parametrize("x", [0.1, 0.8, 1.2])
def test_a_tool_flush_with_a_face_across_a_blended_edge(function, section, x):
    from vorel.core import Frame, Point, Vector
    from vorel.core.modeling import booleans

    block = cube()
    blended = function(block, target_of(*block.edges()[:1]), 0.3)
    bar = solids.block(0.6, 0.8, 3, Frame(Point(x, -0.2, 0), Vector(1, 0, 0), Vector(0, 1, 0)))
    common = 0.6 * (0.6 * 2 - section)
    volume = solid_properties(blended).amount
    for operation, expected in ((booleans.intersect, common), (booleans.cut, volume - common),
                                (booleans.fuse, volume + 0.6 * 0.8 * 3 - common)):
        result = operation(blended, bar)
        assert solid_properties(result).amount == pytest.approx(expected, rel=1e-9)
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)


@pytest.mark.parametrize(
    "function, faces",
    # A face per edge, and a corner patch where three rounds meet; three
    # bevels meet in a point.
    [(blend.filleted_solid, 6 + 12 + 8), (blend.chamfered_solid, 6 + 12)],
    ids=["filleted", "chamfered"],
)
def test_a_solid_and_its_target_serve_again(function, faces):
    block = solids.block(2, 2, 2)
    before = block.model.serialize()
    target = target_of(*block.edges())
    first = function(block, target, 0.2)
    assert block.model.serialize() == before
    assert len(block.faces()) == 6
    again = function(block, target, 0.2)
    assert again.model.serialize() == first.model.serialize()
    assert len(first.faces()) == faces


# The band a blend lays round a cylinder's rim (a cone, a torus) wraps
# round the axis like the wall it meets; read as a face between two outer
# loops, its trim was wrong and every Boolean across it was refused ("face
# imprint failed"). The drum's rim rounded or bevelled by 1 against a block,
# a ball and a narrower cylinder across the rim.
@pytest.mark.parametrize("row", [row for row in SOLID_CASES if row[0].startswith("cylinder rim")], ids=lambda r: r[0])
@pytest.mark.parametrize("tool, tool_volume", [
    (lambda: solids.block(2, 10, 4, core.Frame(core.Point(-1, -5, 8), core.Vector(1, 0, 0), core.Vector(0, 1, 0))),
     80.0),
    (lambda: solids.sphere(1, core.Frame(core.Point(3.5, 0, 9.5), core.Vector(1, 0, 0), core.Vector(0, 1, 0))),
     4 * math.pi / 3),
    (lambda: solids.cylinder(2, 10, core.Frame(core.Point(3, 0, 5), core.Vector(1, 0, 0), core.Vector(0, 1, 0))),
     40 * math.pi),
], ids=["block across the rim", "ball on the rim", "cylinder across the rim"])
def test_booleans_across_a_blended_rim_keep_the_volume_identities(row, tool, tool_volume):
    from vorel.core.modeling import booleans

    _, base, function, pick, amount, volume = row
    solid = base()
    blended = function(solid, target_of(*pick(solid)), amount)
    other = tool()
    results = {name: getattr(booleans, name)(blended, other) for name in ("fuse", "cut", "intersect")}
    amounts = {name: solid_properties(result).amount for name, result in results.items()}
    assert amounts["fuse"] + amounts["intersect"] == pytest.approx(volume + tool_volume, rel=1e-9)
    assert amounts["cut"] + amounts["intersect"] == pytest.approx(volume, rel=1e-9)
    for result in results.values():
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
