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
