import math

import pytest

from vorel.core import NurbsCurve, NurbsSurface, Point, _testing

LINE = dict(degree=1, points=[(0, 0, 0, 1), (2, 0, 0, 1)], knots=[0, 0, 1, 1])


def test_classes_have_no_constructor():
    for cls in (NurbsCurve, NurbsSurface):
        assert cls.__module__ == "vorel"
        with pytest.raises(TypeError, match=f"^No constructor defined for {cls.__name__}$"):
            cls()


def test_curve_reads_back_degree_domain_knots_and_points():
    curve = _testing.nurbs_curve(**LINE)
    assert curve.degree == 1
    assert curve.domain == (0.0, 1.0)
    assert curve.knots == [0.0, 0.0, 1.0, 1.0]
    points = curve.control_points
    assert [(p.as_tuple(), w) for p, w in points] == [((0.0, 0.0, 0.0), 1.0), ((2.0, 0.0, 0.0), 1.0)]
    assert repr(curve) == "NurbsCurve(degree=1)"
    assert curve.knots is not curve.knots


@pytest.mark.parametrize("u, x", [(0.5, 1.0), (-3, 0.0), (7, 2.0)])
def test_curve_point_at_clamps_into_the_domain(u, x):
    assert _testing.nurbs_curve(**LINE).point_at(u).as_tuple() == (x, 0.0, 0.0)


def test_homogeneous_points_read_back_dehomogenised():
    curve = _testing.nurbs_curve(1, [(2, 4, 6, 2), (0, 0, 0, 1)], [5, 5, 9, 9])
    point, weight = curve.control_points[0]
    assert isinstance(point, Point)
    assert point.as_tuple() == (1.0, 2.0, 3.0) and weight == 2.0
    assert curve.domain == (5.0, 9.0)
    assert curve.point_at(5).as_tuple() == (1.0, 2.0, 3.0)


def test_curve_point_at_wraps_type_errors():
    with pytest.raises(TypeError, match="^argument 'u': "):
        _testing.nurbs_curve(**LINE).point_at("a")


def bilinear():
    corners = [(0, 0, 0, 1), (1, 0, 0, 1), (0, 1, 0, 1), (1, 1, 0, 1)]
    return _testing.nurbs_surface(1, 1, corners, 2, 2, [0, 0, 1, 1], [0, 0, 1, 1])


def test_surface_reads_back_rows_and_normals():
    surface = bilinear()
    assert (surface.degree_u, surface.degree_v) == (1, 1)
    assert surface.domain_u == (0.0, 1.0) and surface.domain_v == (0.0, 1.0)
    assert surface.knots_u == [0.0, 0.0, 1.0, 1.0]
    rows = surface.control_points
    assert len(rows) == 2 and len(rows[0]) == 2
    assert rows[1][0][0].as_tuple() == (0.0, 1.0, 0.0)
    assert surface.point_at(0.5, 0.5).as_tuple() == (0.5, 0.5, 0.0)
    assert surface.normal_at(0.3, 0.6).as_tuple() == (0.0, 0.0, 1.0)
    assert repr(surface) == "NurbsSurface(degree_u=1, degree_v=1)"


def test_surface_rows_follow_the_u_index():
    points = [(i, j, 0, 1) for j in range(2) for i in range(3)]
    surface = _testing.nurbs_surface(1, 1, points, 3, 2, [0, 0, 0.5, 1, 1], [0, 0, 1, 1])
    rows = surface.control_points
    assert len(rows) == 2 and all(len(row) == 3 for row in rows)
    assert rows[1][0][0].as_tuple() == (0.0, 1.0, 0.0)


def test_collapsed_row_gives_a_nan_normal():
    points = [(0, 0, 0, 1), (0, 0, 0, 1), (0, 1, 0, 1), (1, 1, 0, 1)]
    surface = _testing.nurbs_surface(1, 1, points, 2, 2, [0, 0, 1, 1], [0, 0, 1, 1])
    assert all(math.isnan(c) for c in surface.normal_at(0.5, 0.0).as_tuple())
