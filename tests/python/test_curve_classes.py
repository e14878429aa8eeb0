import math

import pytest

from vorel.core import Axis, Circle, Ellipse, Frame, Helix, Line, Plane, Point, Vector, _testing


def close(value, expected, tol=1e-12):
    return all(abs(a - b) <= tol for a, b in zip(value.as_tuple(), expected))


def world(origin=(0, 0, 0)):
    return Frame(Point(*origin), Vector(1, 0, 0), Vector(0, 1, 0))


@pytest.mark.parametrize("cls", [Line, Circle, Ellipse])
def test_curves_without_constructor(cls):
    assert cls.__module__ == "vorel"
    with pytest.raises(TypeError, match=f"^No constructor defined for {cls.__name__}$"):
        cls()


def test_line_evaluates_without_clamping():
    line = _testing.line(Point(0, 0, 0), Vector(1, 0, 0), 4)
    assert isinstance(line, Line)
    assert line.start.as_tuple() == (0.0, 0.0, 0.0)
    assert line.end.as_tuple() == (4.0, 0.0, 0.0)
    assert line.point_at(0.5).as_tuple() == (2.0, 0.0, 0.0)
    assert line.point_at(-1).as_tuple() == (-4.0, 0.0, 0.0)
    assert repr(line) == "Line()"
    assert Line.point_at.__text_signature__ == "($self, t)"


def test_circle_evaluates_by_angle_and_exposes_its_plane():
    circle = _testing.circle(world((1, 2, 3)), 2)
    assert isinstance(circle, Circle)
    assert close(circle.point_at(0), (3, 2, 3))
    assert close(circle.point_at(math.pi / 2), (1, 4, 3))
    assert close(circle.point_at(2 * math.pi + math.pi / 2), (1, 4, 3), 1e-12)
    assert isinstance(circle.plane, Plane)
    assert circle.plane.origin.as_tuple() == (1.0, 2.0, 3.0)
    assert circle.radius == 2.0
    assert repr(circle) == "Circle(radius=2)"


def test_ellipse_hides_its_placement():
    ellipse = _testing.ellipse(world(), 3, 1.5)
    assert isinstance(ellipse, Ellipse)
    assert close(ellipse.point_at(math.pi / 2), (0, 1.5, 0))
    assert (ellipse.major_radius, ellipse.minor_radius) == (3.0, 1.5)
    assert repr(ellipse) == "Ellipse(major_radius=3, minor_radius=1.5)"


def test_helix_about_the_z_axis():
    axis = Axis(Point(0, 0, 0), Vector(0, 0, 1))
    helix = Helix(axis, 2, 8)
    assert Helix.__text_signature__ == "(axis, radius, pitch)"
    assert close(helix.point_at(0), (-2, 0, 0))
    assert close(helix.point_at(math.pi / 2), (0, -2, 2))
    assert close(helix.point_at(2 * math.pi), (-2, 0, 8))
    assert helix.axis.origin.as_tuple() == (0.0, 0.0, 0.0)
    assert helix.axis.direction.as_tuple() == (0.0, 0.0, 1.0)
    assert (helix.radius, helix.pitch) == (2.0, 8.0)
    assert repr(helix) == "Helix(radius=2, pitch=8)"


def test_helix_about_the_x_axis_starts_below_it():
    helix = Helix(Axis(Point(0, 0, 0), Vector(1, 0, 0)), 3, 1)
    assert close(helix.point_at(0), (0, -3, 0))


def test_degenerate_helix_sizes_are_accepted():
    axis = Axis(Point(0, 0, 0), Vector(0, 0, 1))
    flat = Helix(axis, 1, 0)
    assert close(flat.point_at(2 * math.pi), flat.point_at(0).as_tuple())
    assert Helix(axis, -1, 2).radius == -1.0


@pytest.mark.parametrize("direction", [Vector(0, 0, 0), Vector(math.nan, 0, 1)])
def test_helix_refuses_an_unusable_axis(direction):
    with pytest.raises(ValueError, match="^axis direction must be non-zero and finite$"):
        Helix(Axis(Point(0, 0, 0), direction), 1, 1)


def test_helix_argument_errors_name_the_parameter():
    axis = Axis(Point(0, 0, 0), Vector(0, 0, 1))
    with pytest.raises(TypeError, match="^argument 'axis': 'Vector' object cannot be converted to 'Axis'$"):
        Helix(Vector(0, 0, 1), 1, 1)
    with pytest.raises(TypeError, match="^argument 'pitch': "):
        Helix(axis, 1, "steep")


def test_nurbs_curves_convert_to_their_class():
    curve = _testing.nurbs_curve(1, [(0, 0, 0, 1), (2, 0, 0, 1)], [0, 0, 1, 1])
    assert type(curve).__name__ == "NurbsCurve"
