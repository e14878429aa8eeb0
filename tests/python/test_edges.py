import math

import pytest

import vorel.core as core
from vorel.core import Axis, Edge, Frame, Model, Plane, Point, Vector, Vertex
from vorel.core.measurement import edge_properties
from vorel.core.modeling import edges
from vorel.core.modeling.edges import EdgeSplitResult

from modeling_support import close, vertex_points

PI = math.pi
Z_AXIS = Axis(Point(0, 0, 0), Vector(0, 0, 1))


def test_registration_and_metadata():
    assert edges.__all__ == ["line", "arc", "helix", "circle", "EdgeSplitResult", "split"]
    signatures = {
        edges.line: "(start, end)",
        edges.arc: "(plane, radius, start_angle, end_angle)",
        edges.helix: "(axis, radius, pitch, start_angle, end_angle)",
        edges.circle: "(plane, radius)",
        edges.split: "(edge, fraction)",
    }
    for function, signature in signatures.items():
        assert function.__text_signature__ == signature
        assert function.__doc__ and signature not in function.__doc__
    assert EdgeSplitResult.__module__ == "vorel" and EdgeSplitResult.__name__ == "EdgeSplitResult"
    assert EdgeSplitResult.__doc__.startswith("The outcome of an edge split")
    with pytest.raises(TypeError, match="^No constructor defined for EdgeSplitResult$"):
        EdgeSplitResult()


def test_line_runs_from_start_to_end_on_a_model_of_its_own():
    edge = edges.line(start=(1, 2, 3), end=(4, 6, 3))
    assert type(edge) is Edge and type(edge.model) is Model
    assert vertex_points(edge.model) == [(1, 2, 3), (4, 6, 3)]
    properties = edge_properties(edge)
    assert properties.amount == pytest.approx(5.0, rel=1e-12)
    assert close(properties.centroid.as_tuple(), (2.5, 4, 3))


POINT_ERRORS = [
    pytest.param([0, 0, 0], (1, 0, 0), TypeError, "^argument 'start': 'list' object cannot be converted to 'tuple'$",
                 id="list start"),
    pytest.param((0, 0, 0), Point(1, 0, 0), TypeError, "^argument 'end': 'Point' object cannot be converted",
                 id="Point end"),
    pytest.param((0, 0), (1, 0, 0), ValueError, "^expected tuple of length 3, but got tuple of length 2$",
                 id="short tuple"),
    pytest.param((0, 0, 0), (1, 0, 0, 0), ValueError, "^expected tuple of length 3, but got tuple of length 4$",
                 id="long tuple"),
    pytest.param((0, "a", 0), (1, 0, 0), TypeError, "^argument 'start': ", id="text coordinate"),
    pytest.param((float("nan"), 0, 0), (1, 0, 0), ValueError,
                 r"^point must contain three finite coordinates, got \[NaN, 0.0, 0.0\]$", id="NaN"),
    pytest.param((0, 0, 0), (0, float("-inf"), 0), ValueError,
                 r"^point must contain three finite coordinates, got \[0.0, -inf, 0.0\]$", id="infinity"),
    pytest.param((0, 0, 0), (0, 0, 0), ValueError,
                 r"^start and end points are coincident: \[0.0, 0.0, 0.0\] and \[0.0, 0.0, 0.0\]$", id="coincident"),
]


@pytest.mark.parametrize("start, end, kind, message", POINT_ERRORS)
def test_line_refuses_points_it_cannot_join(start, end, kind, message):
    with pytest.raises(kind, match=message):
        edges.line(start, end)


def test_arc_runs_between_its_angles_either_way():
    plane = Plane(Point(1, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1))
    forward = edges.arc(plane, 2, 0, PI / 2)
    backward = edges.arc(plane, 2, PI / 2, 0)
    assert close(vertex_points(forward.model)[0], (3, 0, 0)) and close(vertex_points(forward.model)[1], (1, 2, 0))
    assert close(vertex_points(backward.model)[0], (1, 2, 0)) and close(vertex_points(backward.model)[1], (3, 0, 0))
    for edge in (forward, backward):
        assert edge_properties(edge).amount == pytest.approx(PI, rel=1e-10)


ARC_ERRORS = [
    pytest.param(0, 0, 1, "Invalid radius: 0", id="zero radius"),
    pytest.param(1, float("nan"), 1, "Invalid start angle: NaN", id="NaN start"),
    pytest.param(1, 0, float("inf"), "Invalid end angle: inf", id="infinite end"),
    pytest.param(1, 0, 3 * PI, "Invalid end angle: 9.42477796076938", id="beyond a turn"),
    pytest.param(1, 100, 1, "Invalid start angle: 100", id="start carries it beyond a turn"),
    pytest.param(1, -1, -100, "Invalid end angle: -100", id="end carries it back beyond a turn"),
    pytest.param(1, 0.5, 0.5, r"start and end points are coincident: \[.*\] and \[.*\]", id="equal angles"),
    pytest.param(1, 0, 2 * PI, r"start and end points are coincident: \[.*\] and \[.*\]", id="whole turn"),
]


@pytest.mark.parametrize("radius, start, end, message", ARC_ERRORS)
def test_arc_refuses_what_is_not_an_arc(radius, start, end, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        edges.arc(Plane.xy(), radius, start, end)


def helix_point(t, radius=1.0, pitch=2.0):
    """P(t) about the z axis, whose helix starts on -x."""
    return (-radius * math.cos(t), -radius * math.sin(t), t * pitch / (2 * PI))


@pytest.mark.parametrize("start, end", [(0.0, 3.0), (3.0, 0.0), (-1.0, 5.0)], ids=["rising", "falling", "past a turn"])
def test_helix_ends_at_its_angles(start, end):
    edge = edges.helix(Z_AXIS, 1, 2, start, end)
    first, last = vertex_points(edge.model)
    assert close(first, helix_point(start)) and close(last, helix_point(end))
    # One turn rises by the pitch along a length of sqrt((2 pi r)^2 + pitch^2).
    turns = abs(end - start) / (2 * PI)
    assert edge_properties(edge).amount == pytest.approx(turns * math.hypot(2 * PI, 2), rel=1e-9)


HELIX_ERRORS = [
    pytest.param(Z_AXIS, 0, 0, 0, 1, "Invalid radius: 0", id="radius before pitch"),
    pytest.param(Z_AXIS, float("inf"), 1, 0, 1, "Invalid radius: inf", id="infinite radius"),
    pytest.param(Z_AXIS, 1, 0, 0, 1, "Invalid pitch: 0", id="zero pitch"),
    pytest.param(Z_AXIS, 1, 1e-10, 0, 1, "Invalid pitch: 0.0000000001", id="tiny pitch"),
    pytest.param(Z_AXIS, 1, 1, float("nan"), 1, "Invalid start angle: NaN", id="NaN start"),
    pytest.param(Z_AXIS, 1, 1, 0, float("nan"), "Invalid end angle: NaN", id="NaN end"),
    pytest.param(Z_AXIS, 1, 1, 2, 2, r"start and end points are coincident: \[.*\] and \[.*\]", id="equal angles"),
]


ZERO_AXIS = Axis(Point(0, 0, 0), Vector(0, 0, 0))
HELIX_ERRORS += [
    pytest.param(ZERO_AXIS, 0, 1, 0, 1, "Invalid radius: 0", id="numbers before the axis"),
    pytest.param(ZERO_AXIS, 1, 1, 0, 1, "axis direction must be non-zero and finite", id="zero axis"),
    pytest.param(Axis(Point(0, 0, 0), Vector(0, float("nan"), 1)), 1, 1, 0, 1,
                 "axis direction must be non-zero and finite", id="NaN axis"),
]


@pytest.mark.parametrize("axis, radius, pitch, start, end, message", HELIX_ERRORS)
def test_helix_refuses_bad_numbers(axis, radius, pitch, start, end, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        edges.helix(axis, radius, pitch, start, end)


def test_circle_is_one_closed_edge_without_vertex():
    edge = edges.circle(Plane.xy(), 2)
    assert vertex_points(edge.model) == []
    assert edge_properties(edge).amount == pytest.approx(4 * PI, rel=1e-10)
    with pytest.raises(ValueError, match="^Invalid radius: -1$"):
        edges.circle(Plane.xy(), -1)
    with pytest.raises(TypeError, match="^argument 'plane': 'Frame' object cannot be converted to 'Plane'$"):
        edges.circle(Frame.xyz(), 1)


def test_split_cuts_a_copy_of_the_edge():
    edge = edges.line((0, 0, 0), (1, 0, 0))
    before = edge.model.serialize()
    result = edges.split(edge=edge, fraction=0.5)
    assert type(result) is EdgeSplitResult and result.separated is True
    assert edge.model.serialize() == before
    first, second = result.edges()
    assert type(first) is Edge and first.model == result.model and second.model == result.model
    assert result.edges() is not result.edges()
    vertex = result.vertex()
    assert type(vertex) is Vertex and vertex.model == result.model
    assert result.face() is None
    assert same_length(first, 0.5) and same_length(second, 0.5)
    assert (0.5, 0.0, 0.0) in vertex_points(result.model)


def same_length(edge, length):
    return edge_properties(edge).amount == pytest.approx(length, rel=1e-12)


def test_split_of_a_closed_edge_places_a_vertex():
    result = edges.split(edges.circle(Plane.xy(), 1), 0.25)
    assert result.separated is False
    [edge] = result.edges()
    assert same_length(edge, 2 * PI)
    [point] = vertex_points(result.model)
    assert math.isclose(math.hypot(point[0], point[1]), 1.0, rel_tol=1e-12) and point[2] == 0.0


SPLIT_ERRORS = [
    pytest.param(1.0, "split parameter 1 is too close to an edge boundary", id="end"),
    pytest.param(0.0, "split parameter 0 is too close to an edge boundary", id="start"),
    pytest.param(1.5, r"split parameter 1.5 is outside edge domain Interval \{ start: 0.0, end: 1.0 \}", id="beyond"),
    pytest.param(float("inf"), "split parameter must be finite, got inf", id="infinite"),
]


@pytest.mark.parametrize("fraction, message", SPLIT_ERRORS)
def test_split_refuses_fractions_it_cannot_cut_at(fraction, message):
    edge = edges.line((0, 0, 0), (1, 0, 0))
    with pytest.raises(ValueError, match=f"^{message}$"):
        edges.split(edge, fraction)


def test_split_refuses_a_handle_that_does_not_validate():
    edge = edges.line((0, 0, 0), (1, 0, 0))
    with pytest.raises(ValueError, match=r"^missing edge"):
        edges.split(core._testing.stale_edge(edge), 0.5)
    with pytest.raises(TypeError, match="^argument 'edge': 'Model' object cannot be converted to 'Edge'$"):
        edges.split(edge.model, 0.5)


@pytest.mark.parametrize(
    "edge, fraction",
    [
        (lambda: edges.arc(Plane.xy(), 0.1, 0, 3), 2e-9),
        (lambda: edges.arc(Plane.xy(), 0.1, 3, 0), 2e-9),
        (lambda: edges.line((0, 0, 0), (0.5, 0, 0)), 1 - 1.5e-9),
    ],
    ids=["small arc", "small arc run backwards", "short line near its end"],
)
def test_split_refuses_to_leave_a_piece_shorter_than_the_length_tolerance(edge, fraction):
    with pytest.raises(ValueError, match="is too close to an edge boundary$"):
        edges.split(edge(), fraction)


@pytest.mark.parametrize(
    "start, end, fraction",
    [(0, 3, 1e-8), (0, 3, 1e-9), (3, 0, 1e-8), (3, 0, 1e-9), (3, 0, 1 - 1e-9), (0, 3, 1 - 1e-9)],
    ids=["forward 3e-8", "forward 3e-9", "backwards 3e-8", "backwards 3e-9", "backwards at the end", "forward at the end"],
)
def test_split_keeps_short_pieces_above_the_length_tolerance_measurable(start, end, fraction):
    first, second = edges.split(edges.arc(Plane.xy(), 1, start, end), fraction).edges()
    cut = start + (end - start) * fraction
    for piece, a, b in [(first, start, cut), (second, cut, end)]:
        properties = edge_properties(piece)
        assert properties.amount == pytest.approx(abs(b - a), rel=1e-6)
        # On the unit circle about the origin the centroid of an arc of
        # angle w lies at sin(w/2) / (w/2) along the direction of its middle.
        w = abs(b - a)
        along = math.sin(w / 2) / (w / 2)
        middle = (a + b) / 2
        assert properties.centroid.x == pytest.approx(along * math.cos(middle), abs=1e-9)
        assert properties.centroid.y == pytest.approx(along * math.sin(middle), abs=1e-9)


@pytest.mark.parametrize("far", [1e150, 1e300, -1e300])
def test_lengths_of_huge_lines_are_measured_not_overflowed(far):
    edge = edges.line((0, 0, 0), (far, 0, 0))
    assert edge.length == pytest.approx(abs(far), rel=1e-12)
    assert edge.curve.end.x == pytest.approx(far, rel=1e-12)
