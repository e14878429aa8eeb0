import json
import math
import sys

import pytest

import vorel.core as core
from vorel.core import Model, _testing
from vorel.core.measurement import (
    MeasuredProperties,
    edge_properties,
    face_properties,
    profile_properties,
    sheet_properties,
    solid_properties,
)

from vorel.core.modeling import edges, profiles

from model_fixtures import load, text

PI = math.pi
MEASURES = (edge_properties, profile_properties, face_properties, sheet_properties, solid_properties)


def assert_measured(properties, amount, centroid, diagonal, off_diagonal=(0.0, 0.0, 0.0)):
    """Amount, centroid and the symmetric inertia (xx, yy, zz; xy, xz, yz)."""
    assert type(properties) is MeasuredProperties
    assert properties.amount == pytest.approx(amount, rel=1e-10)
    assert properties.centroid.as_tuple() == pytest.approx(centroid, rel=1e-10, abs=1e-10)
    inertia = properties.inertia
    assert isinstance(inertia, list) and len(inertia) == 9
    expected = [[diagonal[0], off_diagonal[0], off_diagonal[1]],
                [off_diagonal[0], diagonal[1], off_diagonal[2]],
                [off_diagonal[1], off_diagonal[2], diagonal[2]]]
    scale = max(map(abs, diagonal))
    for i in range(3):
        for j in range(3):
            assert inertia[3 * i + j] == inertia[3 * j + i]
            assert inertia[3 * i + j] == pytest.approx(expected[i][j], rel=1e-10, abs=1e-10 * scale)


def test_class_and_function_metadata():
    assert MeasuredProperties.__module__ == "vorel"
    assert MeasuredProperties.__name__ == "MeasuredProperties"
    with pytest.raises(TypeError, match="^No constructor defined for MeasuredProperties$"):
        MeasuredProperties()
    for function in MEASURES:
        assert function.__text_signature__ == "(value)"
        assert function.__doc__ and "(value)" not in function.__doc__
    assert MeasuredProperties.__doc__.startswith("A measured length, area or volume")
    assert sys.modules["vorel.core.measurement"] is core.measurement
    assert core.measurement.__all__ == ["MeasuredProperties", "edge_properties", "profile_properties",
                                        "face_properties", "sheet_properties", "solid_properties"]


# Closed forms: the unit block, the ball of radius 2 about (1, 2, 3) and the
# cylinder of radius 1 and height 3 about the z axis.
SOLIDS = [
    pytest.param("block_solid", 1.0, (0.5, 0.5, 0.5), (1 / 6, 1 / 6, 1 / 6), id="unit block"),
    pytest.param("sphere_solid", 4 / 3 * PI * 8, (1.0, 2.0, 3.0), (8 * PI * 32 / 15,) * 3, id="ball"),
    pytest.param("cylinder_solid", 3 * PI, (0.0, 0.0, 1.5),
                 (3 * PI * (3 + 9) / 12, 3 * PI * (3 + 9) / 12, 3 * PI / 2), id="cylinder"),
]


@pytest.mark.parametrize("name, amount, centroid, diagonal", SOLIDS)
def test_solids_measure_their_closed_forms(name, amount, centroid, diagonal):
    model = load(name)
    before = model.serialize()
    properties = solid_properties(model.solids()[0])
    assert type(properties) is MeasuredProperties
    assert properties.amount == pytest.approx(amount, rel=1e-10)
    assert properties.centroid.as_tuple() == pytest.approx(centroid, rel=1e-10, abs=1e-10)
    inertia = properties.inertia
    assert isinstance(inertia, list) and len(inertia) == 9
    for i in range(3):
        for j in range(3):
            expected = diagonal[i] if i == j else 0.0
            assert inertia[3 * i + j] == pytest.approx(expected, rel=1e-10, abs=1e-10 * max(diagonal))
    # Each read builds a new value; the model is untouched.
    assert properties.inertia is not inertia and properties.centroid is not properties.centroid
    assert model.serialize() == before


def test_value_may_be_passed_by_keyword():
    model = load("block_solid")
    assert solid_properties(value=model.solids()[0]).amount == pytest.approx(1.0, rel=1e-10)


def test_only_a_solid_is_measured():
    block = load("block_solid")
    for wrong in (block.faces()[0], block.sheets()[0], 3, None):
        with pytest.raises(TypeError, match="value"):
            solid_properties(wrong)
    with pytest.raises(TypeError):
        solid_properties()


def test_a_solid_whose_key_is_not_live_is_missing():
    model = load("block_solid")
    before = model.serialize()
    with pytest.raises(ValueError, match="^missing solid$"):
        solid_properties(_testing.stale_solid(model.solids()[0]))
    assert model.serialize() == before


def without_pcurves(name):
    """The model `name` with the pcurves of its first face that has any removed."""
    document = json.loads(text(name))
    for slot in document["faces"]:
        if slot["value"] is not None and slot["value"]["pcurves"]:
            slot["value"]["pcurves"] = {}
            break
    return Model.deserialize(json.dumps(document))


def test_a_face_that_cannot_be_unwrapped_is_named():
    model = without_pcurves("cylinder_solid")
    before = model.serialize()
    with pytest.raises(ValueError, match=r"^face FaceKey\(\d+v\d+\) has no readable parameter-space boundary: .+"):
        solid_properties(model.solids()[0])
    assert model.serialize() == before


def first(kind):
    return lambda model: getattr(model, kind)()[0]


# Closed forms of the lower-dimensional measures: the unit rod along x, the
# rod from (0, 0, 0) to (1, 0.5, 0) read as a profile, the unit circle, the
# unit square lamina and the surface of the unit cube (six unit squares).
ROD = 1.25 ** 1.5 / 12
CELLS = [
    pytest.param(edge_properties, "line_edge", first("edges"), 1.0, (0.5, 0, 0), (0, 1 / 12, 1 / 12),
                 (0, 0, 0), id="edge"),
    pytest.param(edge_properties, "vertexless_circle", first("edges"), 2 * PI, (0, 0, 0), (PI, PI, 2 * PI),
                 (0, 0, 0), id="vertexless circle"),
    pytest.param(profile_properties, "segment_profile", first("profiles"), 1.25 ** 0.5, (0.5, 0.25, 0),
                 (ROD * 0.25 / 1.25, ROD * 1 / 1.25, ROD), (-ROD * 0.5 / 1.25, 0, 0), id="profile"),
    pytest.param(face_properties, "unit_square", first("faces"), 1.0, (0.5, 0.5, 0), (1 / 12, 1 / 12, 1 / 6),
                 (0, 0, 0), id="face"),
    pytest.param(sheet_properties, "block_solid", first("sheets"), 6.0, (0.5, 0.5, 0.5), (5 / 3, 5 / 3, 5 / 3),
                 (0, 0, 0), id="sheet"),
]


@pytest.mark.parametrize("function, name, cell, amount, centroid, diagonal, off_diagonal", CELLS)
def test_cells_measure_their_closed_forms(function, name, cell, amount, centroid, diagonal, off_diagonal):
    model = load(name)
    before = model.serialize()
    properties = function(value=cell(model))
    assert_measured(properties, amount, centroid, diagonal, off_diagonal)
    assert properties.centroid is not properties.centroid
    assert model.serialize() == before


def test_a_made_edge_and_its_profile_measure_alike():
    edge = edges.line((0, 0, 0), (10, 0, 0))
    assert_measured(edge_properties(edge), 10.0, (5, 0, 0), (0, 1000 / 12, 1000 / 12))
    assert_measured(profile_properties(profiles.from_edge(edge)), 10.0, (5, 0, 0), (0, 1000 / 12, 1000 / 12))


def test_a_profile_of_one_edge_measures_as_its_edge():
    model = load("segment_profile")
    edge = edge_properties(model.edges()[0])
    profile = profile_properties(model.profiles()[0])
    assert profile.amount == pytest.approx(edge.amount, rel=1e-12)
    assert profile.centroid.as_tuple() == pytest.approx(edge.centroid.as_tuple(), rel=1e-12)
    assert profile.inertia == pytest.approx(edge.inertia, rel=1e-12, abs=1e-15)


WRONG_CLASS = [
    (edge_properties, "faces", "Face", "Edge"),
    (profile_properties, "edges", "Edge", "Profile"),
    (face_properties, "sheets", "Sheet", "Face"),
    (sheet_properties, "faces", "Face", "Sheet"),
]


@pytest.mark.parametrize("function, kind, given, wanted", WRONG_CLASS)
def test_a_cell_of_another_class_is_refused(function, kind, given, wanted):
    model = load("registered_block")
    wrong = getattr(model, kind)()[0]
    message = f"argument 'value': '{given}' object cannot be converted to '{wanted}'"
    with pytest.raises(TypeError, match=f"^{message}$"):
        function(wrong)
    with pytest.raises(TypeError, match="value"):
        function(None)


STALE = [
    (edge_properties, "edges", _testing.stale_edge, "missing edge"),
    (profile_properties, "profiles", _testing.stale_profile, "missing profile"),
    (face_properties, "faces", _testing.stale_face, "missing face"),
    (sheet_properties, "sheets", _testing.stale_sheet, "missing sheet"),
]


@pytest.mark.parametrize("function, kind, stale, message", STALE)
def test_a_cell_whose_key_is_not_live_is_missing(function, kind, stale, message):
    model = load("registered_block")
    before = model.serialize()
    with pytest.raises(ValueError, match=f"^{message}$"):
        function(stale(getattr(model, kind)()[0]))
    assert model.serialize() == before


def without_vertices(name):
    """The model `name` with every vertex record removed."""
    document = json.loads(text(name))
    document["vertices"] = [{"value": None, "version": slot["version"] + slot["version"] % 2} for slot in document["vertices"]]
    return Model.deserialize(json.dumps(document))


def test_an_unbounded_edge_is_named():
    model = without_vertices("line_edge")
    with pytest.raises(ValueError, match=r"^edge EdgeKey\(1v1\) has an unbounded parameter interval$"):
        edge_properties(model.edges()[0])


def open_cylinder_text():
    """The STEP text of a radius-1 cylinder of height 2 without one of its
    planar faces."""
    import re

    from vorel.core.modeling import solids

    text = core.step_to_string(solids.cylinder(1.0, 2.0))
    planes = set(re.findall(r"#(\d+)\s*=\s*PLANE\(", text))
    faces = dict(re.findall(r"#(\d+)\s*=\s*ADVANCED_FACE\('[^']*',\([^)]*\),#(\d+)", text))
    planar = sorted(face for face, surface in faces.items() if surface in planes)
    shell = re.search(r"CLOSED_SHELL\('[^']*',\(([^)]*)\)\)", text)
    kept = [ref for ref in shell.group(1).split(",") if ref.strip() != f"#{planar[-1]}"]
    return text[: shell.start(1)] + ",".join(kept) + text[shell.end(1) :]


def test_a_solid_whose_shell_is_open_is_never_returned_to_be_measured():
    # A best-effort read reports the open shell rather than returning a
    # solid whose volume would mean nothing; the measurement's own refusal
    # of an open shell is tested on the kernel.
    imported = core.step_from_string(open_cylinder_text())
    assert imported.solids == []
    assert imported.skipped
