import math

import pytest

from vorel.core import Rigid, Vector, tessellation
from vorel.core.modeling import solids, transform
from vorel.core.tessellation import Range, Tessellation, tessellate


@pytest.fixture(scope="module")
def cube():
    return solids.block(1, 1, 1)


@pytest.fixture(scope="module")
def cube_mesh(cube):
    return tessellate(cube)


def test_face_runs_tile_the_indices(cube_mesh):
    faces = cube_mesh.faces
    assert len(faces) == 6
    assert all(r.count % 3 == 0 and r.count > 0 for r in faces)
    starts = [r.start for r in faces]
    assert starts == [sum(r.count for r in faces[:i]) for i in range(len(faces))]
    assert sum(r.count for r in faces) == len(cube_mesh.indices)
    assert len(cube_mesh.positions) == len(cube_mesh.normals)
    assert len(cube_mesh.positions) % 3 == 0
    assert max(cube_mesh.indices) < len(cube_mesh.positions) // 3
    assert len({r.key for r in faces}) == 6


def test_edge_runs_follow_each_other_within_the_points(cube_mesh):
    edges = cube_mesh.edges
    assert len(edges) == 12
    position = 0
    for r in edges:
        assert r.start == position
        position += r.count
        assert 3 * (r.start + r.count) <= len(cube_mesh.edge_points)
    assert all(r.key.startswith("EdgeKey(") for r in edges)


def test_vertices_come_once_with_their_points(cube_mesh):
    assert len(cube_mesh.vertex_points) == 3 * len(cube_mesh.vertices) == 24
    assert len(set(cube_mesh.vertices)) == 8
    corners = {tuple(cube_mesh.vertex_points[i:i + 3]) for i in range(0, 24, 3)}
    assert corners == {(x, y, z) for x in (0.0, 1.0) for y in (0.0, 1.0) for z in (0.0, 1.0)}


def test_positions_lie_on_the_cube_and_normals_are_unit(cube_mesh):
    p, n = cube_mesh.positions, cube_mesh.normals
    for i in range(0, len(p), 3):
        assert all(-1e-12 <= c <= 1 + 1e-12 for c in p[i:i + 3])
        assert math.hypot(*n[i:i + 3]) == pytest.approx(1)


def test_equal_calls_compare_equal_and_reads_are_new(cube, cube_mesh):
    again = tessellate(shape=cube)
    assert again == cube_mesh
    assert not (again != cube_mesh)
    assert cube_mesh.positions is not cube_mesh.positions
    assert cube_mesh.faces[0] is not cube_mesh.faces[0]
    assert cube_mesh.faces[0] == cube_mesh.faces[0]
    assert cube_mesh.faces[0] != cube_mesh.faces[1]
    moved = tessellate(transform.moved_solid(cube, Rigid.translation(Vector(0, 0, 1))))
    assert moved != cube_mesh
    assert moved.indices == cube_mesh.indices


def test_comparisons_with_other_objects(cube_mesh):
    assert (cube_mesh == 1) is False
    assert cube_mesh != "mesh"
    with pytest.raises(TypeError):
        cube_mesh < cube_mesh
    with pytest.raises(TypeError):
        cube_mesh.faces[0] <= cube_mesh.faces[1]
    assert (cube_mesh.faces[0] == 0) is False


def test_range_repr(cube_mesh):
    for r in cube_mesh.faces + cube_mesh.edges:
        assert repr(r) == 'Range(key="%s", start=%d, count=%d)' % (r.key, r.start, r.count)
    assert repr(cube_mesh.faces[0]) == 'Range(key="FaceKey(1v1)", start=0, count=6)'


@pytest.mark.parametrize(
    ("pick", "faces", "edges", "vertices"),
    [
        (lambda m: m.sheets()[0], 6, 12, 8),
        (lambda m: m.faces()[0], 1, 4, 4),
        (lambda m: m.profiles()[0], 0, 4, 4),
        (lambda m: m.edges()[0], 0, 1, 2),
    ],
)
def test_each_kind_meshes_its_cells(cube, pick, faces, edges, vertices):
    mesh = tessellate(pick(cube.model))
    assert len(mesh.faces) == faces
    assert len(mesh.edges) == edges
    assert len(mesh.vertices) == vertices
    if faces == 0:
        assert mesh.positions == [] and mesh.normals == [] and mesh.indices == []


def test_curved_solids_mesh_with_closed_faces():
    for solid in (solids.sphere(1), solids.torus(2, 0.5), solids.cylinder(1, 2)):
        mesh = tessellate(solid)
        assert mesh.faces
        assert sum(r.count for r in mesh.faces) == len(mesh.indices)


@pytest.mark.parametrize(
    ("call", "text"),
    [
        (lambda: tessellate(1), "tessellate takes a Solid, Sheet, Face, Profile or Edge"),
        (lambda: tessellate(None), "tessellate takes a Solid, Sheet, Face, Profile or Edge"),
        (lambda: tessellate(), "tessellate() missing 1 required positional argument: 'shape'"),
        (lambda: tessellate(solids.block(1, 1, 1), 2), "tessellate() takes 1 positional arguments but 2 were given"),
        (lambda: Range(), "No constructor defined for Range"),
        (lambda: Tessellation(), "No constructor defined for Tessellation"),
    ],
)
def test_refusals(call, text):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == text


def test_members_and_classes():
    assert tessellation.__all__ == ["Range", "Tessellation", "tessellate"]
    assert Range.__module__ == "vorel" and Tessellation.__module__ == "vorel"
    assert Range.__doc__ == "The run of a buffer one face or edge owns, named by the cell's key."
    assert Tessellation.__doc__ == "A shape's mesh in three.js layout, every range and point keyed by its cell."
    assert tessellate.__text_signature__ == "(shape)"
    with pytest.raises(TypeError):
        hash(tessellate(solids.block(1, 1, 1)))
