import pytest

from vorel.core import Edge, Face, Model, Profile, Sheet, Solid, Vertex

from model_fixtures import load, text

BAD_DIMENSION = "invalid dimension {}; expected a value from 0 through 3"
BAD_DART = "invalid dart {0}; map contains {1} darts"


@pytest.fixture(scope="module")
def block():
    return load("block_solid")


@pytest.fixture(scope="module")
def tetrahedron():
    return load("tetrahedron_map")


def test_argument_checks_run_in_the_documented_order(tetrahedron):
    n = tetrahedron.dart_count
    empty = load("empty")
    cases = [
        ("dimension before dart on an empty model", lambda: empty.alpha(4, 0), BAD_DIMENSION.format(4)),
        ("dart at the count", lambda: tetrahedron.alpha(0, n), BAD_DART.format(n, n)),
        ("alpha reports the dimension first", lambda: tetrahedron.alpha(7, n), BAD_DIMENSION.format(7)),
        ("is_free as alpha", lambda: tetrahedron.is_free(5, n), BAD_DIMENSION.format(5)),
        ("cell_darts reports the dart first", lambda: tetrahedron.cell_darts(n, 7), BAD_DART.format(n, n)),
        ("cell_representative reports the dart first",
         lambda: tetrahedron.cell_representative(n + 3, 9), BAD_DART.format(n + 3, n)),
        ("cells", lambda: tetrahedron.cells(4), BAD_DIMENSION.format(4)),
        ("repeated incident dimension", lambda: tetrahedron.incident_cells(0, 2, 2),
         "incident cells require different dimensions, got 2 twice"),
        ("bad incident dimension before the repetition", lambda: tetrahedron.incident_cells(0, 4, 4),
         BAD_DIMENSION.format(4)),
        ("incident target dimension", lambda: tetrahedron.incident_cells(0, 1, 6), BAD_DIMENSION.format(6)),
        ("incident dart first", lambda: tetrahedron.incident_cells(n, 4, 4), BAD_DART.format(n, n)),
        ("adjacent dart first", lambda: tetrahedron.adjacent_cells(n, 4), BAD_DART.format(n, n)),
        ("orbit dart before involutions", lambda: tetrahedron.orbit(n, [9]), BAD_DART.format(n, n)),
        ("orbit's first bad involution in list order", lambda: tetrahedron.orbit(0, [1, 6, 5]),
         BAD_DIMENSION.format(6)),
        ("lookup beyond the map", lambda: tetrahedron.edge(n), BAD_DART.format(n, n)),
        ("face lookup beyond the map", lambda: tetrahedron.face(n + 1), BAD_DART.format(n + 1, n)),
    ]
    for name, call, message in cases:
        with pytest.raises(ValueError) as error:
            call()
        assert str(error.value) == message, name


def test_argument_kinds(tetrahedron):
    with pytest.raises(TypeError, match="^argument 'involutions': "):
        tetrahedron.orbit(0, "01")
    with pytest.raises(TypeError, match="^argument 'involutions': "):
        tetrahedron.orbit(0, 3)
    with pytest.raises(TypeError, match="^argument 'involutions': "):
        tetrahedron.orbit(0, [0, 1.5])
    with pytest.raises(TypeError, match="^argument 'dimension': "):
        tetrahedron.alpha("0", 0)
    with pytest.raises(OverflowError):
        tetrahedron.alpha(0, -1)
    with pytest.raises(OverflowError):
        tetrahedron.orbit(0, [-1])
    with pytest.raises(TypeError, match="^argument 'serialized': "):
        Model.deserialize(b"{}")


def test_map_queries(tetrahedron):
    n = tetrahedron.dart_count
    assert tetrahedron.darts() == list(range(n))
    assert (tetrahedron.dimension, tetrahedron.involution_count) == (3, 4)
    assert tetrahedron.orbit(5, []) == [5]
    # Repeated indices change nothing.
    assert tetrahedron.orbit(0, [0, 1, 0, 1, 1]) == tetrahedron.orbit(0, [0, 1])
    face = tetrahedron.orbit(0, [0, 1])
    assert face[0] == 0 and sorted(face) == list(range(6))
    assert tetrahedron.cell_darts(0, 2) == tetrahedron.orbit(0, [0, 1, 3])
    for dim in range(4):
        representatives = tetrahedron.cells(dim)
        assert representatives == sorted(representatives)
        for dart in tetrahedron.darts():
            assert tetrahedron.cell_representative(dart, dim) in representatives
            assert tetrahedron.cell_representative(dart, dim) == min(tetrahedron.cell_darts(dart, dim))
    assert [len(tetrahedron.cells(dim)) for dim in range(4)] == [4, 6, 4, 1]
    for dart in tetrahedron.darts():
        for dim in range(4):
            image = tetrahedron.alpha(dim, dart)
            assert tetrahedron.alpha(dim, image) == dart
            assert tetrahedron.is_free(dim, dart) == (image == dart)
    # Each face of the tetrahedron meets three edges and three corners;
    # across its edges lie the three other faces.
    assert len(tetrahedron.incident_cells(0, 2, 1)) == 3
    vertices = tetrahedron.incident_cells(0, 2, 0)
    assert all(tetrahedron.cell_representative(v, 0) == v for v in vertices)
    neighbours = tetrahedron.adjacent_cells(0, 2)
    assert sorted(neighbours) == [6, 12, 18]


def test_identity_and_representation(block):
    assert repr(load("tetrahedron_map")) == "Model(darts=24)"
    edge = block.edges()[0]
    first, second = edge.model, edge.model
    assert first is not second and first == second and hash(first) == hash(second)
    assert not (first != second)
    again = Model.deserialize(block.serialize())
    assert again != block and not (again == block)
    assert again.serialize() == block.serialize()
    assert (block == 5) is False and (block != 5) is True
    for compare in (lambda: block < block, lambda: block <= again, lambda: block > block, lambda: block >= block):
        with pytest.raises(ValueError, match=r"^Model ordering is not defined; use == or !=$"):
            compare()
    with pytest.raises(TypeError, match="^No constructor defined for Model$"):
        Model()
    with pytest.raises(TypeError):
        len(block)


def test_deserialize_failures():
    with pytest.raises(ValueError, match="^failed to serialize or deserialize model: .*line 1 column 1$"):
        Model.deserialize("{")
    inconsistent = text("empty").replace('"alphas":[[],[],[],[]]', '"alphas":[[7],[0],[0],[0]]')
    assert inconsistent != text("empty")
    with pytest.raises(ValueError, match="^failed to serialize or deserialize model: invalid generalized map: "):
        Model.deserialize(inconsistent)


def test_cell_lists_share_the_model_and_follow_key_order(block):
    kinds = [(block.vertices, Vertex, 8), (block.edges, Edge, 12), (block.faces, Face, 6),
             (block.sheets, Sheet, 1), (block.solids, Solid, 1), (block.profiles, Profile, 0)]
    for listing, cls, count in kinds:
        handles = listing()
        assert len(handles) == count, cls.__name__
        assert all(type(h) is cls and h.model == block for h in handles)
        indices = [int(h.key.split("(")[1].split("v")[0]) for h in handles]
        assert indices == sorted(indices)
        assert len(set(handles)) == count
    # Faces carry their seed; each lookup finds the listed cell again.
    for face in block.faces():
        assert block.face(face.dart_id) == face
        assert block.face(face.dart_id).dart_id == face.dart_id
    for vertex in block.vertices():
        assert block.vertex(vertex.dart_id) == vertex
    solid = block.solids()[0]
    assert all(block.solid(d) == solid for d in block.darts())
    sheet = block.sheets()[0]
    assert all(block.sheet(d) == sheet for d in block.darts())


def test_lookups_by_dart():
    shape = load("rectangle_with_hole")
    # The bridge (darts 16 to 19) is no registered edge.
    assert shape.edge(16) is None
    found = shape.edge(3)
    assert found.dart_id == 3 and found == shape.edge(2)
    assert shape.profile(0) is None and shape.solid(0) is None and shape.sheet(0) is None

    square = load("unit_square")
    forward = square.face(4)
    reverse = square.face(5)
    assert forward.dart_id == 0 and forward == reverse
    assert square.alpha(0, reverse.dart_id) == forward.dart_id
    assert square.face(2).dart_id == forward.dart_id

    wire = load("segment_profile")
    profile = wire.profile(1)
    assert profile.dart_id == 1 and profile == wire.profiles()[0]
    assert wire.face(0) is None
