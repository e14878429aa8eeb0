import pytest

from vorel.core import Plane, Point, Vector


@pytest.mark.parametrize(
    "plane, x_dir, y_dir, normal",
    [
        (Plane.xy(), (1, 0, 0), (0, 1, 0), (0, 0, 1)),
        (Plane.xz(), (1, 0, 0), (0, 0, 1), (0, -1, 0)),
        (Plane.yz(), (0, 1, 0), (0, 0, 1), (1, 0, 0)),
    ],
)
def test_world_planes(plane, x_dir, y_dir, normal):
    assert plane.x_dir.as_tuple() == x_dir
    assert plane.y_dir.as_tuple() == y_dir
    assert plane.normal.as_tuple() == normal
    assert plane.origin.as_tuple() == (0, 0, 0)


def test_plane_construction_normalises():
    plane = Plane(Point(0, 0, 0), Vector(2, 0, 0), Vector(0, 0, 3))
    assert Plane.__module__ == "vorel"
    assert Plane.__text_signature__ == "(origin, x_dir, normal)"
    assert plane.x_dir.as_tuple() == (1.0, 0.0, 0.0)
    assert plane.y_dir.as_tuple() == (0.0, 1.0, 0.0)
    assert plane.normal.as_tuple() == (0.0, 0.0, 1.0)
    assert plane.point_at(2, 3).as_tuple() == (2.0, 3.0, 0.0)
    assert repr(plane) == "Plane()"


@pytest.mark.parametrize(
    "normal, message",
    [
        (Vector(1, 0, 0), "frame directions are parallel"),
        (Vector(1, 1, 0), "frame directions are not perpendicular"),
        (Vector(0, 0, 0), "frame direction is zero"),
    ],
)
def test_plane_construction_errors(normal, message):
    with pytest.raises(ValueError) as error:
        Plane(Point(0, 0, 0), Vector(1, 0, 0), normal)
    assert str(error.value) == message


def test_plane_normal_at_takes_underscored_names():
    plane = Plane.xy()
    assert plane.normal_at(1, 2).as_tuple() == (0.0, 0.0, 1.0)
    assert plane.normal_at(_u=1, _v=2).as_tuple() == (0.0, 0.0, 1.0)
    with pytest.raises(TypeError, match="unexpected keyword argument 'u'"):
        plane.normal_at(u=1, v=2)
    with pytest.raises(TypeError, match="^argument '_u': "):
        plane.normal_at("a", 2)


import math

from vorel.core import (Axis, Cone, Cylinder, Frame, Line, RuledSurface, Sphere,
                        SurfaceOfRevolution, Torus, _testing)

WORLD = Frame.xyz()


def close(value, expected, tol=1e-12):
    return all(abs(a - b) <= tol for a, b in zip(value.as_tuple(), expected))


@pytest.mark.parametrize("cls", [Cylinder, Sphere, Cone, Torus, RuledSurface, SurfaceOfRevolution])
def test_surfaces_without_constructor(cls):
    assert cls.__module__ == "vorel"
    with pytest.raises(TypeError, match=f"^No constructor defined for {cls.__name__}$"):
        cls()


def test_cylinder():
    cylinder = _testing.surface("cylinder", WORLD, 2)
    assert isinstance(cylinder, Cylinder)
    assert close(cylinder.point_at(0, 5), (2, 0, 5))
    assert close(cylinder.normal_at(math.pi / 2, 123), (0, 1, 0))
    assert cylinder.axis.as_tuple() == (0.0, 0.0, 1.0)
    assert cylinder.origin.as_tuple() == (0.0, 0.0, 0.0) and cylinder.x_dir.as_tuple() == (1.0, 0.0, 0.0)
    assert repr(cylinder) == "Cylinder(radius=2)"
    inward = _testing.surface("cylinder", WORLD, -2)
    assert close(inward.normal_at(0, 0), (-1, 0, 0))


def test_sphere():
    sphere = _testing.surface("sphere", WORLD, 3)
    assert close(sphere.point_at(0, math.pi / 2), (0, 0, 3))
    assert close(sphere.normal_at(0, 0), (1, 0, 0))
    assert sphere.radius == 3.0 and repr(sphere) == "Sphere(radius=3)"


def test_cone():
    cone = _testing.surface("cone", WORLD, 1, math.pi / 4)
    assert cone.apex_parameter == -1.4142135623730951
    h = math.sqrt(0.5)
    assert close(cone.normal_at(0, 0), (h, 0, -h))
    assert close(cone.normal_at(0, -2), (-h, 0, h))
    assert repr(cone) == f"Cone(reference_radius=1, half_angle={math.pi / 4!r})"
    flat = _testing.surface("cone", WORLD, 1, 0)
    assert flat.apex_parameter is None
    assert close(flat.point_at(0, 3), (1, 0, 3))


def test_torus():
    torus = _testing.surface("torus", WORLD, 5, 1)
    assert close(torus.point_at(0, 0), (6, 0, 0))
    assert close(torus.normal_at(0, math.pi / 2), (0, 0, 1))
    assert (torus.major_radius, torus.minor_radius) == (5.0, 1.0)
    assert repr(torus) == "Torus(major_radius=5, minor_radius=1)"


def test_ruled_surface():
    ruled = _testing.ruled_line(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1))
    assert isinstance(ruled, RuledSurface)
    for u, v in [(0, 0), (0.5, 2), (-3, 1)]:
        assert close(ruled.normal_at(u, v), (0, -1, 0))
    assert close(ruled.point_at(2, 3), (2, 0, 3))
    assert ruled.direction.as_tuple() == (0.0, 0.0, 1.0)
    first, second = ruled.curve, ruled.curve
    assert isinstance(first, Line) and first is not second
    assert repr(ruled) == "RuledSurface()"
    along = _testing.ruled_line(Point(0, 0, 0), Vector(1, 0, 0), Vector(2, 0, 0))
    assert along.normal_at(0.5, 0.5).as_tuple() == (0.0, 0.0, 1.0)


def test_surface_of_revolution_on_its_axis_gives_the_axis_direction():
    axis = Axis(Point(0, 0, 0), Vector(0, 0, 1))
    cone_like = _testing.revolved_line(Point(0, 0, 1), Point(1, 0, 0), axis)
    assert isinstance(cone_like, SurfaceOfRevolution)
    assert cone_like.normal_at(0, 0.7).as_tuple() == (0.0, 0.0, 1.0)
    assert close(cone_like.point_at(1, math.pi / 2), (0, 1, 0))
    assert cone_like.origin.as_tuple() == (0.0, 0.0, 0.0)
    assert cone_like.axis.as_tuple() == (0.0, 0.0, 1.0)
    assert isinstance(cone_like.curve, Line)
    assert repr(cone_like) == "SurfaceOfRevolution()"
