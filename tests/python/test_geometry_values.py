import math

import pytest

import vorel.core as core
from vorel.core import Axis, Frame, Point, Point2, Rigid, Vector, Vector2


def close(a, b, tol=1e-12):
    return all(abs(x - y) <= tol for x, y in zip(a.as_tuple(), b))


@pytest.mark.parametrize(
    "cls, module, signature",
    [
        (Point2, "vorel.geometry", "(x, y)"),
        (Vector2, "vorel.geometry", "(x, y)"),
        (Point, "vorel.geometry", "(x, y, z)"),
        (Vector, "vorel.geometry", "(x, y, z)"),
        (Axis, "vorel.geometry", "(origin, direction)"),
        (Frame, "vorel.geometry", "(origin, x_dir, y_dir)"),
        (Rigid, "vorel.geometry", None),
    ],
)
def test_class_metadata(cls, module, signature):
    assert cls.__module__ == module
    assert cls.__text_signature__ == signature


def test_class_docs():
    assert Axis.__doc__ == "A directed three-dimensional line used to place and orient geometry."
    assert Frame.__doc__ == "An orthonormal three-dimensional placement frame."
    assert Rigid.__doc__ == "A rigid motion that preserves distances and orientation."
    assert Rigid.compose.__doc__ == "Applies this motion first and `other` second."
    assert Rigid.compose.__text_signature__ == "($self, other)"
    assert Frame.xyz.__text_signature__ == "()"


@pytest.mark.parametrize(
    "value, text",
    [
        (Point(1, 2, 3), "Point(1, 2, 3)"),
        (Point(1, 2.5, -3), "Point(1, 2.5, -3)"),
        (Point(0.1, -0.0, 1e21), "Point(0.1, -0, 1000000000000000000000)"),
        (Vector(1e-7, math.inf, math.nan), "Vector(0.0000001, inf, NaN)"),
    ],
)
def test_point_and_vector_representations(value, text):
    assert repr(value) == text


def test_values_have_identity_semantics_and_read_only_fields():
    a, b = Point(1, 2, 3), Point(1, 2, 3)
    assert a != b and a == a
    with pytest.raises(AttributeError):
        a.x = 5
    assert Point2(1, 2).as_tuple() == (1.0, 2.0)
    assert Vector2(x=3, y=4).y == 4.0


def test_numbers_accept_index_and_float_protocols():
    class Half:
        def __float__(self):
            return 0.5

    assert Point(True, Half(), 2**10).as_tuple() == (1.0, 0.5, 1024.0)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: Point("a", 2, 3), "argument 'x': must be real number, not str"),
        (lambda: Axis(Point(0, 0, 0), (0, 0, 1)),
         "argument 'direction': 'tuple' object cannot be converted to 'Vector'"),
        (lambda: Axis(Point(0, 0, 0), Point(0, 0, 1)),
         "argument 'direction': 'Point' object cannot be converted to 'Vector'"),
        (lambda: Rigid.translation(Point(1, 2, 3)),
         "argument 'offset': 'Point' object cannot be converted to 'Vector'"),
        (lambda: Rigid.identity().apply(Vector(1, 0, 0)),
         "argument 'value': 'Vector' object cannot be converted to 'Point'"),
        (lambda: Rigid(), "No constructor defined for Rigid"),
        (lambda: Point(1, 2), "__new__() missing 1 required positional argument: 'z'"),
        (lambda: Point(), "__new__() missing 3 required positional arguments: 'x', 'y', and 'z'"),
        (lambda: Point(1, 2, 3, 4), "__new__() takes 3 positional arguments but 4 were given"),
        (lambda: Point(1, 2, 3, w=4), "__new__() got an unexpected keyword argument 'w'"),
        (lambda: Point(1, 2, 3, x=4), "__new__() got multiple values for argument 'x'"),
    ],
)
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as error:
        call()
    assert str(error.value) == message


def test_axis_normalises_and_projects():
    axis = Axis(Point(0, 0, 0), Vector(0, 0, 5))
    assert axis.direction.as_tuple() == (0.0, 0.0, 1.0)
    through = Axis.from_points(Point(1, 1, 1), Point(1, 1, 3))
    assert through.origin.as_tuple() == (1.0, 1.0, 1.0)
    assert through.direction.as_tuple() == (0.0, 0.0, 1.0)
    assert axis.project(Point(3, 4, 7)).as_tuple() == (0.0, 0.0, 7.0)


def test_degenerate_axis_is_accepted_but_yields_nan():
    axis = Axis(Point(1, 2, 3), Vector(0, 0, 0))
    assert all(math.isnan(c) for c in axis.direction.as_tuple())
    assert all(math.isnan(c) for c in axis.project(Point(0, 0, 0)).as_tuple())


@pytest.mark.parametrize(
    "x, y, message",
    [
        (Vector(1, 0, 0), Vector(1, 1e-12, 0), "frame directions are parallel"),
        (Vector(1, 0, 0), Vector(1, 1, 0), "frame directions are not perpendicular"),
        (Vector(0, 0, 0), Vector(0, 0, 0), "frame direction is zero"),
        (Vector(1e-9, 0, 0), Vector(0, 1, 0), "frame direction is zero"),
        (Vector(math.nan, 0, 0), Vector(0, 1, 0), "frame direction is zero"),
    ],
)
def test_frame_construction_errors(x, y, message):
    with pytest.raises(ValueError) as error:
        Frame(Point(0, 0, 0), x, y)
    assert str(error.value) == message


def test_frame_constructors():
    frame = Frame(Point(0, 0, 0), Vector(2, 0, 0), Vector(0, 3, 0))
    assert frame.x_dir.as_tuple() == (1.0, 0.0, 0.0)
    assert frame.z_dir.as_tuple() == (0.0, 0.0, 1.0)
    Frame(Point(0, 0, 0), Vector(1.5e-9, 0, 0), Vector(0, 1, 0))
    assert Frame.from_xz(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1)).y_dir.as_tuple() == (0.0, 1.0, 0.0)
    assert Frame.from_xz(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)).y_dir.as_tuple() == (0.0, 0.0, -1.0)
    assert Frame.from_yz(Point(0, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)).x_dir.as_tuple() == (1.0, 0.0, 0.0)
    with pytest.raises(ValueError, match="^frame directions are parallel$"):
        Frame.from_yz(Point(0, 0, 0), Vector(0, 0, 1), Vector(0, 0, 2))
    z_axis = Frame.xyz().z_axis
    assert z_axis.direction.as_tuple() == (0.0, 0.0, 1.0)


def test_frame_point_at_and_coordinates_of_are_inverse():
    frame = Frame(Point(1, -2, 3), Vector(1, 1, 0), Vector(-1, 1, 0))
    p = Point(0.3, 7.5, -2.25)
    assert close(frame.point_at(frame.coordinates_of(p)), p.as_tuple())
    assert Frame.xyz().point_at(Vector(1, 2, 3)).as_tuple() == (1.0, 2.0, 3.0)


def test_rigid_motions():
    identity = Rigid.identity()
    assert identity.apply(Point(1, 2, 3)).as_tuple() == (1.0, 2.0, 3.0)
    move = Rigid.translation(Vector(1, 2, 3))
    assert move.apply(Point(0, 0, 0)).as_tuple() == (1.0, 2.0, 3.0)
    assert move.apply_vector(Vector(1, 0, 0)).as_tuple() == (1.0, 0.0, 0.0)
    turn = Rigid.rotation(Axis(Point(1, 0, 0), Vector(0, 0, 1)), math.pi / 2)
    assert close(turn.apply(Point(2, 0, 0)), (1, 1, 0))
    assert close(turn.apply(Point(1, 0, 5)), (1, 0, 5))
    assert close(turn.apply_vector(Vector(1, 0, 0)), (0, 1, 0))


def test_compose_applies_self_first():
    a = Rigid.translation(Vector(1, 0, 0))
    b = Rigid.rotation(Axis(Point(0, 0, 0), Vector(0, 0, 1)), math.pi / 2)
    assert close(a.compose(b).apply(Point(0, 0, 0)), (0, 1, 0))
    assert close(b.compose(a).apply(Point(0, 0, 0)), (1, 0, 0))
    m = a.compose(b)
    p = Point(0.5, -3, 2)
    assert close(m.compose(m.inverse()).apply(p), p.as_tuple())
    assert close(m.inverse().compose(m).apply(p), p.as_tuple())


def test_between_frames_carries_one_frame_onto_another():
    f = Frame(Point(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0))
    g = Frame(Point(-1, 0, 4), Vector(-1, 0, 0), Vector(0, -1, 0))
    m = Rigid.between_frames(f, g)
    assert close(m.apply(f.origin), g.origin.as_tuple())
    for a, b in [(f.x_dir, g.x_dir), (f.y_dir, g.y_dir), (f.z_dir, g.z_dir)]:
        assert close(m.apply_vector(a), b.as_tuple())
    same = Rigid.between_frames(f, f)
    assert close(same.apply(Point(5, 6, 7)), (5, 6, 7))


@pytest.mark.parametrize("direction", [Vector(0, 0, 0), Vector(math.nan, 0, 1), Vector(math.inf, 0, 0)])
def test_rotation_refuses_an_unusable_axis(direction):
    axis = Axis(Point(0, 0, 0), direction)
    with pytest.raises(ValueError, match="^axis direction must be non-zero and finite$"):
        Rigid.rotation(axis, 1.0)


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: Rigid.rotation(Axis(Point(0, 0, 0), Vector(0, 0, 1)), math.nan), "angle must be finite, got NaN"),
        (lambda: Rigid.rotation(Axis(Point(0, 0, 0), Vector(0, 0, 1)), -math.inf), "angle must be finite, got -inf"),
        (lambda: Rigid.translation(Vector(math.inf, 0, 0)),
         "offset must contain three finite coordinates, got [inf, 0.0, 0.0]"),
        (lambda: Rigid.translation(Vector(0, math.nan, 0)),
         "offset must contain three finite coordinates, got [0.0, NaN, 0.0]"),
    ],
)
def test_motions_refuse_values_that_are_not_finite(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message


def test_a_huge_but_finite_rotation_angle_still_moves_points_onto_the_circle():
    motion = Rigid.rotation(Axis(Point(0, 0, 0), Vector(0, 0, 1)), 1e300)
    moved = motion.apply(Point(1, 0, 0))
    assert math.hypot(moved.x, moved.y) == pytest.approx(1.0, rel=1e-12)
    assert moved.z == 0.0
