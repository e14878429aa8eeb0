import importlib
import sys

import vorel.core as core

MODELING_CHILDREN = [
    "booleans", "blend", "edges", "profiles", "revolve", "sweep",
    "transform", "faces", "heal", "loft", "solids",
]


def test_reimport_yields_the_identical_module():
    modeling = core.modeling
    removed = {k: sys.modules.pop(k) for k in list(sys.modules)
               if k == "vorel.core" or k.startswith("vorel.core.")}
    try:
        again = importlib.import_module("vorel.core")
        assert again is core
        assert again.modeling is modeling
    finally:
        sys.modules.update(removed)


def test_submodules_have_short_names_and_dotted_keys():
    booleans = core.modeling.booleans
    assert booleans.__name__ == "booleans"
    assert sys.modules["vorel.core.modeling.booleans"] is booleans
    assert sys.modules["vorel.core.measurement"] is core.measurement
    assert sys.modules["vorel.core.tessellation"] is core.tessellation


def test_modeling_lists_its_children_in_order():
    assert core.modeling.__all__ == MODELING_CHILDREN
    for name in MODELING_CHILDREN:
        assert getattr(core.modeling, name).__name__ == name


def test_core_all_is_in_registration_order():
    names = core.__all__
    assert names.index("measurement") < names.index("modeling") < names.index("tessellation")


CORE_MEMBERS = [
    "write_step", "step_to_string", "read_step", "step_from_string", "StepImport",
    "Point2", "Vector2", "Point", "Vector", "Axis", "Frame", "Rigid", "Line", "Circle",
    "Ellipse", "Helix", "NurbsCurve", "Plane", "Cylinder", "Sphere", "Cone", "Torus",
    "RuledSurface", "SurfaceOfRevolution", "NurbsSurface", "measurement", "modeling",
    "tessellation", "Model", "Solid", "Shell", "Sheet", "Profile", "Face", "Loop", "Edge",
    "Vertex", "_to_tcv_json",
]


def test_core_members_follow_the_fixed_order():
    # Members land one subsystem at a time; those present keep the final order.
    names = core.__all__
    assert len(names) == len(set(names))
    assert names == [name for name in CORE_MEMBERS if name in names]
    for name in names:
        assert getattr(core, name) is not None
