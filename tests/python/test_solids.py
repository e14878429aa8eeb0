import math

import pytest

from vorel.core import Frame, Point, Vector
from vorel.core.measurement import solid_properties
from vorel.core.modeling import faces, solids

from modeling_support import same_points, vertex_points


def box_corners(x, y, z):
    return [(a, b, c) for a in (0.0, x) for b in (0.0, y) for c in (0.0, z)]


class FloatLike:
    def __init__(self, value):
        self.value = value

    def __float__(self):
        return self.value


ROOT_CAUSE = KeyError("root")


class BadFloat:
    def __float__(self):
        raise TypeError("no number here") from ROOT_CAUSE


def test_block_spans_its_sizes_from_the_world_origin():
    solid = solids.block(1, 2, 3)
    assert same_points(vertex_points(solid.model), box_corners(1.0, 2.0, 3.0))
    assert [s.key for s in solid.model.solids()] == [solid.key]


def test_block_follows_a_given_frame():
    frame = Frame(Point(10, 0, 0), Vector(0, 1, 0), Vector(-1, 0, 0))
    solid = solids.block(1, 2, 3, frame=frame)
    expected = [(10.0 - b, a, c) for a, b, c in box_corners(1.0, 2.0, 3.0)]
    assert same_points(vertex_points(solid.model), expected)


def test_minus_one_from_float_conversion_is_a_valid_size():
    # -1.0 is also the host's error marker: it must not be read as a failure.
    solid = solids.block(1, 2, 3, Frame.from_xy(Point(0, 0, 0), Vector(FloatLike(-1.0), 0, 0), Vector(0, 1, 0)))
    assert len(vertex_points(solid.model)) == 8
    with pytest.raises(ValueError, match="got -1$"):
        solids.block(1, 1, FloatLike(-1.0))


@pytest.mark.parametrize(
    ("call", "text"),
    [
        (lambda: solids.block(1, 1, 0), "block height must be positive and finite, got 0"),
        (lambda: solids.block(1, 1, -2.5), "block height must be positive and finite, got -2.5"),
        (lambda: solids.block(1, 1, math.nan), "block height must be positive and finite, got NaN"),
        (lambda: solids.block(0, 1, 1), "failed to create face profile"),
        (lambda: solids.cylinder(1, math.inf), "cylinder height must be positive and finite, got inf"),
        (lambda: solids.cylinder(0, 1), "failed to create face boundary edge"),
        (lambda: solids.sphere(0), "sphere radius must be positive and finite, got 0"),
        (lambda: solids.torus(1, 1), "minor radius 1 must be positive and smaller than major radius 1"),
        (lambda: solids.torus(2, 3), "minor radius 3 must be positive and smaller than major radius 2"),
        (lambda: solids.torus(math.inf, 0.5), "minor radius 0.5 must be positive and smaller than major radius inf"),
    ],
)
def test_constructor_failures_read_as_value_errors(call, text):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == text


@pytest.mark.parametrize(
    "make",
    [
        lambda: solids.cylinder(1, 2),
        lambda: solids.sphere(2),
        lambda: solids.torus(1, 0.5),
        lambda: solids.torus(2, 1, None),
    ],
)
def test_primitives_are_one_solid_alone_in_a_new_model(make):
    solid = make()
    assert solid.model.solids() == [solid]
    assert solid.model is not make().model


@pytest.mark.parametrize(
    ("call", "text"),
    [
        (lambda: solids.block(1, 2), "block() missing 1 required positional argument: 'z'"),
        (lambda: solids.block(1, 2, 3, None, 5), "block() takes from 3 to 4 positional arguments but 5 were given"),
        (lambda: solids.block(1, 2, 3, w=1), "block() got an unexpected keyword argument 'w'"),
        (lambda: solids.block(1, 2, 3, x=1), "block() got multiple values for argument 'x'"),
        (lambda: solids.block(1, 2, 3, frame="f"), "argument 'frame': 'str' object cannot be converted to 'Frame'"),
        (lambda: solids.sphere(), "sphere() missing 1 required positional argument: 'radius'"),
        (lambda: solids.torus(radius=1), "torus() got an unexpected keyword argument 'radius'"),
        (lambda: solids.extruded(solids.block(1, 1, 1), Vector(0, 0, 1), 1),
         "argument 'face': 'Solid' object cannot be converted to 'Face'"),
        (lambda: solids.extruded(solids.block(1, 1, 1).model.faces()[0], Point(0, 0, 1), 1),
         "argument 'direction': 'Point' object cannot be converted to 'Vector'"),
    ],
)
def test_binding_failures_are_type_errors(call, text):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == text


def test_number_conversion_failure_names_the_argument_and_keeps_the_cause():
    with pytest.raises(TypeError) as raised:
        solids.block("a", 1, 1)
    assert str(raised.value).startswith("argument 'x': ")
    with pytest.raises(TypeError) as raised:
        solids.cylinder(1, BadFloat())
    assert str(raised.value) == "argument 'height': no number here"
    assert raised.value.__cause__ is ROOT_CAUSE


def test_members_and_signatures():
    assert solids.__all__ == ["block", "cylinder", "sphere", "torus", "extruded"]
    assert solids.block.__text_signature__ == "(x, y, z, frame=None)"
    assert solids.cylinder.__text_signature__ == "(radius, height, frame=None)"
    assert solids.sphere.__text_signature__ == "(radius, frame=None)"
    assert solids.torus.__text_signature__ == "(major, minor, frame=None)"
    assert solids.extruded.__text_signature__ == "(face, direction, distance)"


@pytest.fixture
def square():
    """The bottom face of the unit block, z = 0."""
    block = solids.block(1, 1, 1)
    return next(f for f in block.model.faces() if all(p[2] == 0 for p in vertex_points(f.isolated().model)))


@pytest.mark.parametrize(
    ("direction", "distance", "offset"),
    [
        (Vector(0, 0, 2), 3, 3.0),
        (Vector(0, 0, 2), -3, -3.0),
        (Vector(0, 0, -0.5), 2, -2.0),
    ],
)
def test_extruded_moves_by_the_signed_distance_along_the_sense(square, direction, distance, offset):
    before = square.model.serialize()
    solid = solids.extruded(square, direction, distance)
    bottom = [(x, y, 0.0) for x in (0.0, 1.0) for y in (0.0, 1.0)]
    assert same_points(vertex_points(solid.model), bottom + [(x, y, offset) for x, y, _ in bottom])
    assert solid.model.solids() == [solid]
    assert len(solid.model.faces()) == 6
    assert square.model.serialize() == before


@pytest.mark.parametrize(
    ("direction", "distance", "text"),
    [
        (Vector(0, 0, 0), 1, "extrusion direction must be non-zero"),
        (Vector(0, math.nan, 1), 1, "extrusion direction must contain three finite coordinates"),
        (Vector(math.inf, 0, 1), 1, "extrusion direction must contain three finite coordinates"),
        (Vector(0, 0, 1), 0, "extrusion direction must be non-zero"),
        (Vector(0, 0, 1), math.inf, "extrusion distance must be finite, got inf"),
        (Vector(0, 0, 1), -math.inf, "extrusion distance must be finite, got -inf"),
        (Vector(0, 0, 1), math.nan, "extrusion distance must be finite, got NaN"),
    ],
)
def test_extruded_refusals(square, direction, distance, text):
    with pytest.raises(ValueError) as raised:
        solids.extruded(square, direction, distance)
    assert str(raised.value) == text


def test_failed_extrusion_leaves_the_input_valid(square):
    before = square.model.serialize()
    # A direction in the face's plane sweeps nothing: the builder fails
    # after its edits and rolls them back.
    with pytest.raises(ValueError):
        solids.extruded(square, Vector(1, 0, 0), 1)
    assert square.model.serialize() == before
    assert square.isolated().model.faces()


@pytest.mark.parametrize(
    ("make", "corner"),
    [
        (lambda: solids.block(1e155, 1, 1), (1e155, 1, 1)),
        (lambda: solids.block(1e300, 1e300, 1), (1e300, 1e300, 1)),
        (lambda: solids.block(1, 1, 1e200), (1, 1, 1e200)),
    ],
    ids=["1e155 long", "1e300 wide", "1e200 high"],
)
def test_huge_finite_blocks_are_built_with_their_corners(make, corner):
    # Read from the serialized text: every curve and pcurve is finite too.
    assert same_points(vertex_points(make().model), box_corners(*corner), tolerance=0.0)


@pytest.mark.parametrize(
    ("direction", "distance", "volume"),
    [
        (Vector(0, 0, 1e200), 2.0, 2.0),
        (Vector(0, 0, -1e300), 3.0, 3.0),
        (Vector(0, 0, 1e-200), 0.5, 0.5),
        (Vector(3e-160, 0, 4e-160), 1.0, 0.8),
    ],
    ids=["squares overflow", "near the largest double", "squares underflow", "tilted and tiny"],
)
def test_extrusion_directions_are_normalised_by_their_largest_component(direction, distance, volume):
    solid = solids.extruded(faces.square(1), direction, distance)
    assert solid_properties(solid).amount == pytest.approx(volume, rel=1e-12)


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: solids.block(1e-9, 1e-9, 1e-9), "block height must be positive and finite, got 0.000000001"),
        (lambda: solids.cylinder(1, 1e-10), "cylinder height must be positive and finite, got 0.0000000001"),
        (lambda: solids.block(1e-9, 1, 1), "failed to create face profile"),
    ],
)
def test_sizes_within_the_length_tolerance_name_the_size(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message
