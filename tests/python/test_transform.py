import math

import pytest

from vorel.core import Axis, Edge, Face, Point, Profile, Rigid, Sheet, Solid, Vector
from vorel.core.modeling import solids, transform

from modeling_support import close, same_points, vertex_points


@pytest.fixture
def block():
    return solids.block(1, 2, 3)


def test_translation_moves_every_vertex_and_leaves_the_input(block):
    before = block.model.serialize()
    moved = transform.moved_solid(block, Rigid.translation(Vector(1, 2, 3)))
    expected = [(x + 1, y + 2, z + 3) for x, y, z in vertex_points(block.model)]
    assert same_points(vertex_points(moved.model), expected)
    assert moved.model.solids() == [moved]
    assert block.model.serialize() == before


def test_rotation_about_the_origin_keeps_distances(block):
    motion = Rigid.rotation(Axis(Point(0, 0, 0), Vector(1, 1, 0)), 0.7)
    moved = transform.moved_solid(block, motion)
    original = sorted(math.dist(p, (0, 0, 0)) for p in vertex_points(block.model))
    found = sorted(math.dist(p, (0, 0, 0)) for p in vertex_points(moved.model))
    assert close(found, original)
    assert not same_points(vertex_points(moved.model), vertex_points(block.model))


def test_identity_gives_an_equal_copy_in_a_model_of_its_own(block):
    moved = transform.moved_solid(block, Rigid.identity())
    assert moved.model is not block.model
    assert moved != block
    assert same_points(vertex_points(moved.model), vertex_points(block.model))
    assert len(moved.model.faces()) == len(block.model.faces())


def test_moved_face_is_the_face_alone_with_its_boundary(block):
    face = block.model.faces()[0]
    moved = transform.moved_face(face, Rigid.translation(Vector(0, 0, 10)))
    assert isinstance(moved, Face)
    assert moved.model.faces() == [moved]
    assert moved.model.solids() == []
    assert len(moved.model.edges()) == 4
    expected = [(x, y, z + 10) for x, y, z in vertex_points(face.isolated().model)]
    assert same_points(vertex_points(moved.model), expected)


@pytest.mark.parametrize(
    ("function", "pick", "cls"),
    [
        (transform.moved_edge, lambda m: m.edges()[0], Edge),
        (transform.moved_profile, lambda m: m.profiles()[0], Profile),
        (transform.moved_sheet, lambda m: m.sheets()[0], Sheet),
    ],
)
def test_each_kind_is_copied_alone_and_moved(block, function, pick, cls):
    shape = pick(block.model)
    moved = function(shape, Rigid.translation(Vector(-1, 0, 0)))
    assert isinstance(moved, cls)
    assert moved.model is not block.model
    expected = [(x - 1, y, z) for x, y, z in vertex_points(shape.isolated().model)]
    assert same_points(vertex_points(moved.model), expected)


def test_moved_sheet_copies_the_sheet_alone(block):
    sheet = block.model.sheets()[0]
    moved = transform.moved_sheet(sheet, Rigid.identity())
    assert moved.model.sheets() == [moved]
    assert len(moved.model.faces()) == 6


@pytest.mark.parametrize(
    ("call", "text"),
    [
        (lambda b: transform.moved_solid(b.model.faces()[0], Rigid.identity()),
         "argument 'shape': 'Face' object cannot be converted to 'Solid'"),
        (lambda b: transform.moved_face(b, Rigid.identity()),
         "argument 'shape': 'Solid' object cannot be converted to 'Face'"),
        (lambda b: transform.moved_solid(b, Vector(1, 0, 0)),
         "argument 'motion': 'Vector' object cannot be converted to 'Rigid'"),
        (lambda b: transform.moved_edge(b.model.edges()[0]),
         "moved_edge() missing 1 required positional argument: 'motion'"),
        (lambda b: transform.moved_sheet(b.model.sheets()[0], Rigid.identity(), 1),
         "moved_sheet() takes 2 positional arguments but 3 were given"),
    ],
)
def test_argument_refusals(block, call, text):
    with pytest.raises(TypeError) as raised:
        call(block)
    assert str(raised.value) == text


def test_members_and_signatures():
    assert transform.__all__ == ["moved_edge", "moved_profile", "moved_face", "moved_sheet", "moved_solid"]
    for name in transform.__all__:
        assert getattr(transform, name).__text_signature__ == "(shape, motion)"
