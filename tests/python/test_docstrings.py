"""Every public name of vorel.core says what it is.

The walk finds whatever the modules hold when it runs, so functions and
classes added later are held to the same rule.
"""

import inspect
import types

import pytest

from bad_input_calls import public_classes, public_modules


def public_functions():
    found = {}
    for path, module in public_modules():
        for name in dir(module):
            value = getattr(module, name)
            if name.startswith("_") or isinstance(value, (type, types.ModuleType)) or not callable(value):
                continue
            found[f"{path}.{name}"] = value
    return found


def public_members():
    """Methods, static methods and properties of every public class."""
    found = {}
    for class_name, cls in public_classes().items():
        for name, member in vars(cls).items():
            if name.startswith("_"):
                continue
            if isinstance(member, staticmethod):
                member = getattr(cls, name)
            found[f"{class_name}.{name}"] = member
    return found


def missing_doc(value):
    doc = getattr(value, "__doc__", None)
    return not (isinstance(doc, str) and doc.strip())


def test_the_walk_finds_the_names_of_every_submodule():
    functions = public_functions()
    classes = public_classes()
    members = public_members()
    assert "vorel.core.modeling.solids.block" in functions
    assert "vorel.core.measurement.solid_properties" in functions
    assert "vorel.core.read_step" in functions
    assert {"Solid", "Face", "Point", "Plane", "MeasuredProperties", "Tessellation"} <= set(classes)
    assert {"Face.normal_at", "Frame.from_xy", "Point.x", "Edge.length"} <= set(members)
    assert not any(name.rsplit(".", 1)[-1].startswith("_") for name in functions)


@pytest.mark.parametrize(
    ("kind", "names"),
    [
        ("function", public_functions),
        ("class", public_classes),
        ("method or property", public_members),
    ],
)
def test_every_public_name_has_a_docstring(kind, names):
    undocumented = sorted(name for name, value in names().items() if missing_doc(value))
    assert undocumented == [], f"{kind}s without a docstring"


def test_signatures_stay_apart_from_the_docstrings():
    from vorel.core.modeling import solids

    assert solids.block.__text_signature__ == "(x, y, z, frame=None)"
    assert "corner" in solids.block.__doc__ and "(x, y, z" not in solids.block.__doc__
    assert inspect.signature(solids.block).parameters["frame"].default is None
