import json
import math
import sys

import pytest

import vorel.core as core
from vorel.core import Model, _testing
from vorel.core.measurement import MeasuredProperties, solid_properties

from model_fixtures import load, text

PI = math.pi


def test_class_and_function_metadata():
    assert MeasuredProperties.__module__ == "vorel"
    assert MeasuredProperties.__name__ == "MeasuredProperties"
    with pytest.raises(TypeError, match="^No constructor defined for MeasuredProperties$"):
        MeasuredProperties()
    assert solid_properties.__text_signature__ == "(value)"
    assert MeasuredProperties.__doc__ == "" and solid_properties.__doc__ is None
    assert sys.modules["vorel.core.measurement"] is core.measurement
    assert core.measurement.__all__ == ["MeasuredProperties", "solid_properties"]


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
