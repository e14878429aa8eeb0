import math

import pytest

from vorel.core import Circle, Cylinder, Edge, Face, Line, Loop, Plane, Point, Shell, Sheet, Solid, Vector, Vertex

from model_fixtures import load


@pytest.fixture(scope="module")
def block_model():
    return load("block_1x2x3")


@pytest.fixture(scope="module")
def block(block_model):
    return block_model.solids()[0]


def xyz(value):
    return (value.x, value.y, value.z)


def same_curve(a, b):
    return type(a) is type(b) and all(xyz(a.point_at(t)) == xyz(b.point_at(t)) for t in (-1.5, 0, 0.25, 2))


def same_surface(a, b):
    samples = ((0, 0), (0.5, -1), (2, 3))
    return type(a) is type(b) and all(xyz(a.point_at(u, v)) == xyz(b.point_at(u, v)) for u, v in samples)


def corner(model, x, y, z):
    (vertex,) = [v for v in model.vertices() if (v.point.x, v.point.y, v.point.z) == (x, y, z)]
    return vertex


def test_solid_counts_match_its_lists(block):
    assert (block.face_count, block.edge_count, block.vertex_count) == (6, 12, 8)
    assert block.face_count == len(block.faces()) and block.edge_count == len(block.edges())
    assert block.vertex_count == len(block.vertices())
    assert [type(f) for f in block.faces()] == [Face] * 6
    assert block.inner_shells() == []
    shells = block.shells()
    assert len(shells) == 1 and type(shells[0]) is Shell and shells[0] == block.outer_shell
    assert shells[0].dart_id == block.outer_shell.dart_id


def test_solid_walks_ignore_the_handles_dart(block_model, block):
    other = [block_model.solid(d) for d in range(block_model.dart_count) if d != block.dart_id][17]
    assert other == block and other.dart_id != block.dart_id
    for name in ("shells", "inner_shells", "faces", "edges", "vertices"):
        mine, theirs = getattr(block, name)(), getattr(other, name)()
        assert mine == theirs and [h.dart_id for h in mine] == [h.dart_id for h in theirs], name


def test_isolated_solid_keeps_its_counts(block):
    copy = block.isolated()
    assert copy != block and copy.model != block.model
    assert (copy.face_count, copy.edge_count, copy.vertex_count) == (6, 12, 8)


def test_edge_senses(block):
    for edge in block.edges():
        flipped = edge.reversed()
        assert flipped == edge and hash(flipped) == hash(edge) and flipped.dart_id != edge.dart_id
        assert flipped.start == edge.end and flipped.end == edge.start
        assert flipped.start.dart_id == edge.end.dart_id
        assert flipped.reversed().dart_id == edge.dart_id
        assert same_curve(flipped.curve, edge.curve)
        darts = edge.darts()
        assert darts[:2] == [edge.dart_id, flipped.dart_id]
        assert sorted(flipped.darts()) == sorted(darts) and flipped.darts() != darts
        assert len(set(darts)) == len(darts)


def test_edge_length_is_the_trimmed_length(block):
    lengths = sorted(round(edge.length, 12) for edge in block.edges())
    assert lengths == [1.0] * 4 + [2.0] * 4 + [3.0] * 4
    edge = block.edges()[0]
    assert type(edge.curve) is Line
    assert [type(v) for v in edge.vertices()] == [Vertex, Vertex]
    start, end = edge.start.point, edge.end.point
    assert math.dist((start.x, start.y, start.z), (end.x, end.y, end.z)) == pytest.approx(edge.length)
    copy = edge.isolated()
    assert copy != edge and copy.length == edge.length


def test_edge_neighbours(block):
    edge = block.edges()[0]
    faces = edge.faces()
    assert len(faces) == 2 and len(set(faces)) == 2 and all(f in block.faces() for f in faces)
    assert all(edge in face.edges() for face in faces)
    sheets = edge.sheets()
    assert [type(s) for s in sheets] == [Sheet] and sheets[0].key == block.outer_shell.key


def test_vertexless_circle_edge():
    circle = load("vertexless_circle").edges()[0]
    for end in ("start", "end"):
        with pytest.raises(ValueError, match=f"^missing bounded edge for {circle.dart_id}$"):
            getattr(circle, end)
    assert circle.length == pytest.approx(2 * math.pi)
    assert type(circle.curve).__name__ == "Circle" and isinstance(circle.curve, Circle)
    assert circle.vertices() == [] and circle.faces() == []
    assert circle.model.dart_count == 2 and circle.darts() == [circle.dart_id, circle.reversed().dart_id]


def test_face_senses(block):
    for face in block.faces():
        flipped = face.reversed()
        assert flipped == face and same_surface(flipped.surface, face.surface)
        for u, v in ((0.25, 0.5), (1, 2), (-3, 0)):
            normal, opposite = face.normal_at(u, v), flipped.normal_at(u, v)
            assert (opposite.x, opposite.y, opposite.z) == (-normal.x, -normal.y, -normal.z)
        assert flipped.reversed().dart_id == face.dart_id


def test_face_reversal_forgets_the_handles_dart(block_model):
    face = block_model.faces()[2]
    seed = face.dart_id
    other_side = block_model.alpha(0, seed)
    same_side = block_model.alpha(1, other_side)
    for dart, sense in ((seed, seed), (same_side, seed), (other_side, other_side)):
        handle = block_model.face(dart)
        assert handle.dart_id == sense
        assert handle.reversed().reversed().dart_id == sense


def test_block_faces_point_outwards(block):
    normals = set()
    for face in block.faces():
        n = face.normal_at(0.5, 0.5)
        normals.add((round(n.x), round(n.y), round(n.z)))
    assert normals == {(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)}


def test_normal_at_arguments(block):
    face = block.faces()[0]
    assert isinstance(face.normal_at(1, 2), Vector)
    assert xyz(face.normal_at(1, 2)) == xyz(face.normal_at(u=1.0, v=2.0))
    with pytest.raises(TypeError, match="^argument 'u'"):
        face.normal_at("a", 0)
    with pytest.raises(TypeError, match="^argument 'v'"):
        face.normal_at(0, None)
    with pytest.raises(TypeError):
        face.normal_at(0)
    assert Face.normal_at.__text_signature__ == "($self, u, v)"
    assert Face.normal_at.__doc__ == (
        "The face's own normal at `(u, v)` on its surface: outward for a face of\n"
        "a solid, and opposite to `surface.normal_at(u, v)` where the face is\n"
        "reversed against its surface. `(u, v)` is not tested against the\n"
        "face's loops.")


def test_counter_clockwise_square_faces_up():
    square = load("unit_square").faces()[0]
    normal = square.normal_at(0.5, 0.5)
    assert (normal.x, normal.y, normal.z) == (0, 0, 1)
    assert isinstance(square.surface, Plane)


def test_face_loops():
    face = load("rectangle_with_hole").faces()[0]
    loops = face.loops()
    assert [type(loop) for loop in loops] == [Loop, Loop]
    assert loops[0] == face.outer_loop and loops[0].dart_id == face.outer_loop.dart_id
    inner = face.inner_loops()
    assert len(inner) == 1 and inner[0].dart_id == loops[1].dart_id
    edges = face.edges()
    assert len(edges) == 8 and edges[:4] == face.outer_loop.edges()
    assert len(face.vertices()) == 8
    square = load("unit_square").faces()[0]
    assert square.inner_loops() == [] and square.loops() == [square.outer_loop]


def test_face_without_outer_loop():
    side = [f for f in load("cylinder_r1_h2").faces() if isinstance(f.surface, Cylinder)][0]
    assert len(side.loops()) == 2
    with pytest.raises(ValueError, match=rf"^missing outer loop for {side.key.replace('(', '[(]').replace(')', '[)]')}$"):
        side.outer_loop


def test_isolated_face_keeps_its_surface(block):
    face = block.faces()[3]
    for handle in (face, face.reversed()):
        copy = handle.isolated()
        assert copy != handle and same_surface(copy.surface, handle.surface)
        n, m = copy.normal_at(0.5, 0.5), handle.normal_at(0.5, 0.5)
        assert (n.x, n.y, n.z) == (m.x, m.y, m.z)


def test_vertex_queries(block_model):
    vertex = corner(block_model, 1, 2, 3)
    assert repr(vertex) == f"Vertex(key={vertex.key}, point=(1, 2, 3))"
    assert isinstance(vertex.point, Point)
    assert len(vertex.edges()) == 3 and len(vertex.faces()) == 3
    assert all(vertex in edge.vertices() for edge in vertex.edges())
    assert all(vertex in face.vertices() for face in vertex.faces())
    assert len(vertex.sheets()) == 1
    copy = vertex.isolated()
    assert copy != vertex and xyz(copy.point) == xyz(vertex.point)


def test_vertex_of_a_lone_line():
    wire = load("segment_profile")
    vertex = wire.vertices()[0]
    assert vertex.faces() == [] and vertex.sheets() == []
    assert vertex.edges() == wire.edges()


TOPOLOGY_READERS = {
    Vertex: ["point", "edges", "faces", "sheets", "isolated", "__repr__"],
    Edge: ["start", "end", "length", "curve", "darts", "vertices", "faces", "sheets", "reversed", "isolated"],
    Solid: ["outer_shell", "inner_shells", "shells", "faces", "edges", "vertices", "face_count", "edge_count",
            "vertex_count", "isolated"],
}


def stale_handle(model, cls):
    lookup = {Vertex: (model.vertices, model.vertex), Edge: (model.edges, model.edge),
              Solid: (model.solids, model.solid)}[cls]
    (stale,) = [h for h in lookup[0]() if lookup[1](h.dart_id) != h]
    return stale


@pytest.mark.parametrize("cls", list(TOPOLOGY_READERS))
def test_stale_handles_fail_every_reader(cls):
    model = load("shadowed_cells")
    handle = stale_handle(model, cls)
    named = {Vertex: ("vertex", str(handle.dart_id)), Edge: ("edge", str(handle.dart_id)),
             Solid: ("solid", handle.key)}[cls]
    message = f"missing {named[0]} for {named[1]}"
    for name in TOPOLOGY_READERS[cls]:
        with pytest.raises(ValueError) as error:
            member = getattr(handle, name)
            if callable(member):
                member()
        assert str(error.value) == message, name
    assert handle.key and isinstance(handle.dart_id, int)
    assert handle == handle and hash(handle) == hash(handle)


def test_methods_carry_self_signatures():
    members = {
        Vertex: ["edges", "faces", "sheets"],
        Edge: ["darts", "vertices", "faces", "sheets", "reversed"],
        Face: ["inner_loops", "loops", "edges", "vertices", "reversed"],
        Solid: ["inner_shells", "shells", "faces", "edges", "vertices"],
    }
    for cls, names in members.items():
        for name in names:
            method = getattr(cls, name)
            assert method.__text_signature__ == "($self)", (cls, name)
            # The doc says what the method gives, apart from its signature.
            assert method.__doc__ and "($self" not in method.__doc__, (cls, name)
    with pytest.raises(TypeError):
        Edge.reversed(load("unit_square").faces()[0])
