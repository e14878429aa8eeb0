import math

import pytest

from vorel.core import Frame, Plane, Point, Profile, Vector, _testing
from vorel.core.measurement import profile_properties
from vorel.core.modeling import edges, profiles

from modeling_support import close, same_points, vertex_points

PI = math.pi


def test_registration_and_metadata():
    assert profiles.__all__ == ["rectangle", "square", "polyline", "polygon", "arc", "from_edges", "from_edge",
                                "appended"]
    signatures = {
        profiles.rectangle: ("(x_size, y_size, plane=None)", None),
        profiles.square: ("(size, plane=None)", None),
        profiles.polyline: ("(points)", None),
        profiles.polygon: ("(points)", None),
        profiles.arc: ("(plane, radius, start_angle, end_angle)", None),
        profiles.from_edges: ("(edges)", None),
        profiles.from_edge: ("(edge)", "Promotes an owned edge to a one-edge profile."),
        profiles.appended: ("(profile, edge)", "Returns a profile with one connected edge appended."),
    }
    for function, (signature, doc) in signatures.items():
        assert function.__text_signature__ == signature
        if doc is not None:
            assert function.__doc__ == doc
        else:
            # The others say what they make in their own words.
            assert function.__doc__ and signature not in function.__doc__


def edge_count(profile):
    return len(profile.model.edges())


def is_closed(profile):
    """A closed profile has as many vertices as edges."""
    return len(vertex_points(profile.model)) == edge_count(profile)


RECTANGLES = [
    pytest.param(lambda: profiles.rectangle(2, 1), [(0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0)], id="rectangle"),
    pytest.param(lambda: profiles.rectangle(x_size=2, y_size=1, plane=None),
                 [(0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0)], id="keywords"),
    pytest.param(lambda: profiles.square(3, Plane(Point(0, 0, 1), Vector(0, 1, 0), Vector(1, 0, 0))),
                 [(0, 0, 1), (0, 3, 1), (0, 3, 4), (0, 0, 4)], id="square on a plane"),
]


@pytest.mark.parametrize("make, corners", RECTANGLES)
def test_rectangles_start_at_the_plane_origin(make, corners):
    profile = make()
    assert type(profile) is Profile
    assert edge_count(profile) == 4 and is_closed(profile)
    assert same_points(vertex_points(profile.model), corners)


POINT_PROFILES = [
    pytest.param(profiles.polygon, [(0, 0, 0), (1, 0, 0), (0, 1, 0)], 3, True, id="polygon of three"),
    pytest.param(profiles.polyline, ((0, 0, 0), (1, 0, 0), (0, 0, 0)), 2, True, id="polyline back to its start"),
    pytest.param(profiles.polyline, [(0, 0, 0), (1, 0, 0), (1, 1, 0)], 2, False, id="open polyline"),
]


@pytest.mark.parametrize("function, points, edges_made, closed", POINT_PROFILES)
def test_profiles_through_points(function, points, edges_made, closed):
    profile = function(points)
    assert edge_count(profile) == edges_made and is_closed(profile) is closed


ERRORS = [
    pytest.param(lambda: profiles.square(0), ValueError, "rectangle x size must be greater than 0, got 0", id="square"),
    pytest.param(lambda: profiles.rectangle(1, -1), ValueError, "rectangle y size must be greater than 0, got -1",
                 id="negative y"),
    pytest.param(lambda: profiles.rectangle(float("nan"), -1), ValueError,
                 "rectangle x size must be greater than 0, got NaN", id="x first"),
    pytest.param(lambda: profiles.rectangle(1, 1, Frame.xyz()), TypeError,
                 "argument 'plane': 'Frame' object cannot be converted to 'Plane'", id="frame as plane"),
    pytest.param(lambda: profiles.polygon([(0, 0, 0), (1, 0, 0)]), ValueError,
                 "polygon needs at least 3 points, got 2", id="polygon of two"),
    pytest.param(lambda: profiles.polygon("abc"), TypeError,
                 "argument 'points': 'str' object cannot be converted to 'Sequence'", id="str"),
    pytest.param(lambda: profiles.polyline({(0, 0, 0), (1, 0, 0)}), TypeError,
                 "argument 'points': 'set' object cannot be converted to 'Sequence'", id="set"),
    pytest.param(lambda: profiles.polyline([(0, 0, 0), [1, 0, 0]]), TypeError,
                 "argument 'points': 'list' object cannot be converted to 'tuple'", id="list item"),
    pytest.param(lambda: profiles.polyline([(0, 0, 0), (1, 0)]), ValueError,
                 "expected tuple of length 3, but got tuple of length 2", id="short item"),
    pytest.param(lambda: profiles.polyline([(0, 0, 0), (1, float("inf"), 0)]), ValueError,
                 r"point must contain three finite coordinates, got \[1.0, inf, 0.0\]", id="infinite item"),
    pytest.param(lambda: profiles.polyline([(0, 0, 0)]), ValueError, "polyline is empty", id="one point"),
    pytest.param(lambda: profiles.arc(Plane.xy(), 1, 1, 1), ValueError,
                 r"start and end points are coincident: \[.*\] and \[.*\]", id="arc of equal angles"),
    pytest.param(lambda: profiles.arc(Plane.xy(), 1, 0, float("nan")), ValueError, "Invalid end angle: NaN",
                 id="arc to NaN"),
]


@pytest.mark.parametrize("call, kind, message", ERRORS)
def test_refusals(call, kind, message):
    with pytest.raises(kind, match=f"^{message}$"):
        call()


def test_arc_and_from_edge_make_one_edge_profiles():
    arc = profiles.arc(Plane.xy(), 2, 0, PI)
    assert edge_count(arc) == 1 and profile_properties(arc).amount == pytest.approx(2 * PI, rel=1e-10)
    edge = edges.line((0, 0, 0), (3, 4, 0))
    before = edge.model.serialize()
    profile = profiles.from_edge(edge)
    assert profile.model != edge.model and edge.model.serialize() == before
    assert len(edge.model.profiles()) == 0 and len(profile.model.profiles()) == 1
    assert profile_properties(profile).amount == pytest.approx(5.0, rel=1e-12)


def test_from_edge_refuses_an_edge_without_vertex():
    with pytest.raises(ValueError, match=r"^missing vertex point for dart Dart\(\d+\)$"):
        profiles.from_edge(edges.circle(Plane.xy(), 1))


def test_from_edges_chains_copies_in_a_new_model():
    first = edges.line((1, 0, 0), (2, 0, 0))
    second = edges.line((0, 0, 0), (1, 0, 0))
    profile = profiles.from_edges((first, second))
    assert profile.model not in (first.model, second.model)
    assert edge_count(profile) == 2 and not is_closed(profile)
    assert same_points(vertex_points(profile.model), [(0, 0, 0), (1, 0, 0), (2, 0, 0)])
    assert profile_properties(profile).amount == pytest.approx(2.0, rel=1e-12)
    assert len(first.model.profiles()) == 0


FROM_EDGES_ERRORS = [
    pytest.param([((0, 0, 0), (1, 0, 0)), ((1, 0, 0), (1, 1, 0)), ((1, 0, 0), (2, 0, 0))],
                 r"more than two supplied edges meet at \[1.0, 0.0, 0.0\]", id="three meet"),
    pytest.param([((0, 0, 0), (1, 0, 0)), ((2, 0, 0), (3, 0, 0))],
                 "the supplied edges do not form one connected profile", id="no common end"),
    pytest.param([], "polyline is empty", id="none"),
]


@pytest.mark.parametrize("ends, message", FROM_EDGES_ERRORS)
def test_from_edges_refuses_what_is_not_one_chain(ends, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        profiles.from_edges([edges.line(*pair) for pair in ends])


def test_from_edges_names_its_argument():
    edge = edges.line((0, 0, 0), (1, 0, 0))
    with pytest.raises(TypeError, match="^argument 'edges': 'Profile' object cannot be converted to 'Edge'$"):
        profiles.from_edges([edge, profiles.from_edge(edge)])
    with pytest.raises(ValueError, match="^missing edge"):
        profiles.from_edges([edge, _testing.stale_edge(edge)])


@pytest.mark.parametrize("start, end", [((1, 0, 0), (2, 0, 0)), ((2, 0, 0), (1, 0, 0))], ids=["along", "reversed"])
def test_appended_continues_a_copy_of_the_profile(start, end):
    profile = profiles.polyline([(0, 0, 0), (1, 0, 0)])
    before = profile.model.serialize()
    longer = profiles.appended(profile, edges.line(start, end))
    assert profile.model.serialize() == before and edge_count(profile) == 1
    assert longer.model != profile.model and edge_count(longer) == 2 and not is_closed(longer)
    assert same_points(vertex_points(longer.model), [(0, 0, 0), (1, 0, 0), (2, 0, 0)])
    assert profile_properties(longer).amount == pytest.approx(2.0, rel=1e-12)


def test_appended_closes_a_profile_whose_start_it_reaches():
    profile = profiles.polyline([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    closed = profiles.appended(profile, edges.line((1, 1, 0), (0, 0, 0)))
    assert edge_count(closed) == 3 and is_closed(closed)


APPENDED_ERRORS = [
    pytest.param(lambda: profiles.square(1), lambda: edges.line((0, 0, 0), (0, -1, 0)),
                 r"profile starting at dart Dart\(\d+\) is already closed", id="closed"),
    pytest.param(lambda: profiles.polyline([(0, 0, 0), (1, 0, 0)]), lambda: edges.line((0, 0, 0), (0, -1, 0)),
                 r"edge starting at \[0.0, 0.0, 0.0\] cannot be added after profile ending at \[1.0, 0.0, 0.0\]",
                 id="touches the start only"),
    pytest.param(lambda: profiles.polyline([(0, 0, 0), (1, 0, 0)]), lambda: edges.circle(Plane.xy(), 1),
                 r"missing vertex point for dart Dart\(\d+\)", id="edge without vertex"),
]


@pytest.mark.parametrize("profile, edge, message", APPENDED_ERRORS)
def test_appended_refuses_an_edge_that_does_not_continue(profile, edge, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        profiles.appended(profile(), edge())


def test_appended_names_its_arguments():
    profile = profiles.polyline([(0, 0, 0), (1, 0, 0)])
    edge = edges.line((1, 0, 0), (2, 0, 0))
    with pytest.raises(TypeError, match="^argument 'profile': 'Edge' object cannot be converted to 'Profile'$"):
        profiles.appended(edge, edge)
    with pytest.raises(TypeError, match="^argument 'edge': 'Profile' object cannot be converted to 'Edge'$"):
        profiles.appended(profile, profile)
    with pytest.raises(ValueError, match="^missing profile"):
        profiles.appended(_testing.stale_profile(profile), edge)
