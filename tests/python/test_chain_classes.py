import pytest

from vorel.core import Edge, Loop, Profile, Shell, Sheet, Vertex, _testing

from model_fixtures import load


def points(vertices):
    return [(v.point.x, v.point.y, v.point.z) for v in vertices]


@pytest.fixture(scope="module")
def polyline():
    return load("open_polyline")


@pytest.fixture(scope="module")
def chain(polyline):
    """The open three-edge polyline's profile, at the dart of its first end."""
    profile = polyline.profiles()[0]
    assert polyline.alpha(1, profile.dart_id) == profile.dart_id
    return profile


CORNERS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (2, 1, 0)]


def test_open_profile_walk_from_an_end(polyline, chain):
    darts = chain.darts()
    assert len(darts) == 6 and len(set(darts)) == 6 and darts[0] == chain.dart_id
    assert all(polyline.alpha(0, darts[i]) == darts[i + 1] for i in range(0, 6, 2))
    edges = chain.edges()
    assert [type(e) for e in edges] == [Edge] * 3
    assert [e.dart_id for e in edges] == darts[0::2]
    assert points(chain.vertices()) == CORNERS
    assert chain.is_closed is False
    assert points([chain.start, chain.end]) == [CORNERS[0], CORNERS[-1]]


def test_walk_from_inside_the_chain_covers_what_lies_ahead(polyline, chain):
    darts = chain.darts()
    inside = polyline.profile(darts[2])
    assert inside == chain
    assert inside.darts() == darts[2:]
    assert points(inside.vertices()) == CORNERS[1:]


def test_closed_profile():
    profile = load("closed_polyline").profiles()[0]
    assert profile.is_closed is True
    assert profile.start == profile.end and profile.start.dart_id == profile.end.dart_id
    assert len(profile.darts()) == 6 and len(profile.edges()) == 3 and len(profile.vertices()) == 3
    flipped = profile.reversed()
    assert flipped.dart_id == profile.model.alpha(0, profile.dart_id)
    assert flipped.reversed().dart_id == profile.dart_id


def test_reversed_open_profile_covers_the_whole_chain_backwards(polyline, chain):
    flipped = chain.reversed()
    assert flipped == chain and hash(flipped) == hash(chain)
    assert flipped.dart_id == chain.darts()[-1]
    assert [e.key for e in flipped.edges()] == [e.key for e in reversed(chain.edges())]
    assert [e.start.point.as_tuple() for e in flipped.edges()] == [e.end.point.as_tuple()
                                                                    for e in reversed(chain.edges())]
    assert points(flipped.vertices()) == CORNERS[::-1]
    assert points([flipped.start, flipped.end]) == [CORNERS[-1], CORNERS[0]]
    assert flipped.darts() == chain.darts()[::-1]
    assert flipped.reversed().dart_id == chain.dart_id
    copy = flipped.isolated()
    assert len(copy.edges()) == 3 and points(copy.vertices()) == CORNERS[::-1]


def test_reversing_inside_the_chain_crosses_the_edge(polyline, chain):
    inside = polyline.profile(chain.darts()[2])
    flipped = inside.reversed()
    assert flipped.dart_id == polyline.alpha(0, inside.dart_id)
    assert flipped.reversed().dart_id == inside.dart_id


def test_profile_without_vertices_has_no_ends():
    profile = load("vertexless_circle_profile").profiles()[0]
    assert profile.vertices() == [] and len(profile.edges()) == 1
    for end in ("start", "end"):
        with pytest.raises(ValueError, match=f"^missing vertex for {profile.dart_id}$"):
            getattr(profile, end)


def test_isolated_profile(chain):
    copy = chain.isolated()
    assert type(copy) is Profile and copy != chain and copy.model != chain.model
    assert points(copy.vertices()) == CORNERS and copy.is_closed is False


@pytest.mark.parametrize("name", ["registered_block", "rectangle_with_hole", "unit_square"])
def test_loop_reversal(name):
    model = load(name)
    for face in model.faces():
        for loop in face.loops():
            darts = loop.darts()
            flipped = loop.reversed()
            assert type(flipped) is Loop
            assert flipped.dart_id == model.alpha(0, darts[-1])
            registered = model.profile(flipped.dart_id)
            assert flipped.key == (registered.key if registered is not None else "ProfileKey(null)")
            assert flipped.darts() == [model.alpha(0, d) for d in reversed(darts)]
            again = flipped.reversed()
            assert again.dart_id == loop.dart_id and again.darts() == darts
            assert [e.key for e in flipped.edges()] == [e.key for e in reversed(loop.edges())]


def test_loop_walks_follow_the_cycle():
    face = load("rectangle_with_hole").faces()[0]
    outer = face.outer_loop
    assert [e.dart_id for e in outer.edges()] == outer.darts()[:len(outer.edges())]
    assert [type(v) for v in outer.vertices()] == [Vertex] * 4
    assert outer.vertices()[0].dart_id == outer.dart_id


def test_loops_without_profile_compare_equal():
    square = load("rectangle_with_hole")
    first, second = square.faces()[0].loops()
    assert first.key == second.key == "ProfileKey(null)"
    assert first == second and first.dart_id != second.dart_id
    assert first.darts() != second.darts()


def test_sheet_reversal_and_copy():
    model = load("square_sheet")
    sheet = model.sheets()[0]
    flipped = sheet.reversed()
    assert flipped == sheet and flipped.dart_id == model.alpha(0, sheet.dart_id)
    assert flipped.reversed().dart_id == sheet.dart_id
    assert sheet.is_closed is False
    assert sorted(sheet.darts()) == list(range(model.dart_count)) and sheet.darts()[0] == sheet.dart_id
    copy = sheet.isolated()
    assert type(copy) is Sheet and copy != sheet and copy.model != model
    assert sorted(copy.darts()) == list(range(copy.model.dart_count))
    assert len(copy.faces()) == 1 and len(copy.edges()) == 4 and len(copy.vertices()) == 4


def test_closed_shell_and_sheet_agree():
    solid = load("block_1x2x3").solids()[0]
    shell = solid.outer_shell
    sheet = solid.model.sheet(shell.dart_id)
    assert type(sheet) is Sheet and sheet.key == shell.key and sheet.dart_id == shell.dart_id
    assert sheet.is_closed is True
    for name in ("faces", "edges", "vertices"):
        from_shell, from_sheet = getattr(shell, name)(), getattr(sheet, name)()
        assert from_shell == from_sheet and [h.dart_id for h in from_shell] == [h.dart_id for h in from_sheet]
    assert len(shell.faces()) == 6 and len(shell.edges()) == 12 and len(shell.vertices()) == 8
    for name in ("darts", "is_closed", "isolated"):
        assert not hasattr(shell, name)
    flipped = shell.reversed()
    assert type(flipped) is Shell and flipped == shell and flipped.reversed().dart_id == shell.dart_id


def stale(handles, lookup):
    (handle,) = [h for h in handles if lookup(h.dart_id) != h]
    return handle


def test_validation_texts():
    model = load("shadowed_cells")
    sheet = stale(model.sheets(), model.sheet)
    shell = _testing.shell(sheet)
    profile = stale(model.profiles(), model.profile)
    square = load("rectangle_with_hole")
    bridge = 16  # a dart of the unregistered cut between the two loops: inside the face, no loop starts there
    cases = [
        (sheet, ["is_closed", "darts", "faces", "edges", "vertices", "reversed", "isolated"],
         f"missing sheet for {sheet.key}"),
        (shell, ["faces", "edges", "vertices", "reversed"], f"missing shell for {shell.key}"),
        (profile, ["is_closed", "start", "end", "darts", "edges", "vertices", "reversed", "isolated"],
         f"missing profile for {profile.dart_id}"),
        (_testing.loop(model, model.dart_count + 3), ["darts", "edges", "vertices", "reversed"],
         f"missing loop face for {model.dart_count + 3}"),
        (_testing.loop(square, bridge), ["darts", "edges", "vertices", "reversed"],
         f"missing loop for {bridge}"),
    ]
    for handle, members, message in cases:
        for name in members:
            with pytest.raises(ValueError) as error:
                member = getattr(handle, name)
                if callable(member):
                    member()
            assert str(error.value) == message, (type(handle).__name__, name)
        assert handle == handle and isinstance(handle.dart_id, int)


def test_signatures_and_docs():
    methods = {
        Sheet: ["isolated", "darts", "faces", "edges", "vertices", "reversed"],
        Shell: ["faces", "edges", "vertices", "reversed"],
        Profile: ["isolated", "darts", "edges", "vertices", "reversed"],
        Loop: ["darts", "edges", "vertices", "reversed"],
    }
    for cls, names in methods.items():
        for name in names:
            method = getattr(cls, name)
            assert method.__text_signature__ == "($self)", (cls, name)
            if name == "isolated":
                assert method.__doc__ == "This entity, copied into a model holding nothing else."
            else:
                assert method.__doc__ and "($self" not in method.__doc__, (cls, name)
    with pytest.raises(TypeError):
        Sheet.darts(load("open_polyline").profiles()[0])
