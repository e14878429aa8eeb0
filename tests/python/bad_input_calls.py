"""Calls of every public callable of vorel.core with bad values.

Imported by test_bad_input.py to list the groups of calls, and run as a
script (`python bad_input_calls.py GROUP FIRST`) to make the calls of one
group from the case numbered FIRST on, in a process of its own so that a
crash or a hang ends only that process. For each case the script prints a
line "start <n>" before the call and one JSON line after it; a case that
started without a JSON line is the one that crashed or hung.

The callables are found by walking the modules, so functions and classes
added later are called too. Arguments are chosen by parameter name (the
text signature's names): a good value for every parameter, then each bad
value in turn in one position. A class without a sample instance has its
methods left out; `uncovered_classes` names those.
"""

import faulthandler
import functools
import inspect
import json
import math
import sys
import types

import vorel.core as core

# Seconds one call may take before the process counts as hung.
HANG_SECONDS = 30.0

# The values no public callable may answer with a crash, a hang, the panic
# exception or a changed input model; (label, factory of the value).
HUGE = 100_000


def bad_values(samples):
    values = [
        ("nan", lambda: math.nan),
        ("inf", lambda: math.inf),
        ("-inf", lambda: -math.inf),
        ("zero", lambda: 0.0),
        ("negative", lambda: -1.0),
        ("1e300", lambda: 1e300),
        ("1e-300", lambda: 1e-300),
        ("negative int", lambda: -1),
        ("int beyond 64 bits", lambda: 2**70),
        ("text", lambda: "text"),
        ("None", lambda: None),
        ("empty list", lambda: []),
        ("huge list of points", lambda: [(0.0, 0.0, 0.0)] * HUGE),
        ("huge list of numbers", lambda: [1.0] * HUGE),
        ("point tuple of nan", lambda: (math.nan, 0.0, 0.0)),
        ("point tuple of 1e300", lambda: (1e300, -1e300, 1e300)),
        ("Point of inf", lambda: core.Point(math.inf, 0.0, 0.0)),
        ("Vector of nan", lambda: core.Vector(math.nan, 0.0, 0.0)),
        ("Vector of 1e300", lambda: core.Vector(1e300, 1e300, 0.0)),
        ("zero Vector", lambda: core.Vector(0.0, 0.0, 0.0)),
        ("face of another model", lambda: samples["other face"]),
        ("edge of another model", lambda: samples["other edge"]),
        ("solid of another model", lambda: samples["other solid"]),
    ]
    testing = getattr(core, "_testing", None)
    if testing is not None:
        values += [
            ("deleted face", lambda: testing.stale_face(samples["face"])),
            ("deleted edge", lambda: testing.stale_edge(samples["edge"])),
            ("deleted solid", lambda: testing.stale_solid(samples["solid"])),
            ("deleted profile", lambda: testing.stale_profile(samples["profile"])),
            ("deleted sheet", lambda: testing.stale_sheet(samples["sheet"])),
        ]
    return values


@functools.cache
def make_samples():
    """Good values, built once per process: handles on small models."""
    from vorel.core import Axis, Frame, Plane, Point, Rigid, Vector
    from vorel.core.modeling import edges, faces, profiles, solids, sweep

    block = solids.block(1.0, 2.0, 3.0)
    square = faces.square(1.0)
    line = edges.line((0.0, 0.0, 0.0), (1.0, 0.0, 0.0))
    profile = profiles.from_edges([line, edges.line((1.0, 0.0, 0.0), (1.0, 1.0, 0.0))])
    sheet = sweep.extrude_profile(profile, Vector(0.0, 0.0, 1.0))
    samples = {
        "solid": block,
        "face": square,
        "edge": line,
        "profile": profile,
        "sheet": sheet,
        "vertex": line.vertices()[0],
        "model": block.model,
        "other face": faces.rectangle(2.0, 1.0),
        "other edge": edges.line((0.0, 0.0, 1.0), (0.0, 1.0, 1.0)),
        "other solid": solids.block(1.0, 1.0, 1.0),
        "plane": Plane.xy(),
        "frame": Frame(Point(0.0, 0.0, 0.0), Vector(1.0, 0.0, 0.0), Vector(0.0, 1.0, 0.0)),
        "axis": Axis(Point(0.0, 0.0, 0.0), Vector(0.0, 0.0, 1.0)),
        "point": Point(1.0, 2.0, 3.0),
        "vector": Vector(0.0, 0.0, 1.0),
        "rigid": Rigid.identity(),
    }
    return samples


# The good value of a parameter, by its name; names not listed get 1.0.
def good_value(name, samples):
    handles = {"solid", "face", "edge", "profile", "sheet", "model", "plane", "frame", "axis"}
    if name in handles:
        return samples[name]
    table = {
        "target": samples["solid"],
        "tools": [samples["other solid"]],
        "shape": samples["solid"],
        "edges": [samples["edge"]],
        "points": [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)],
        "outer": [(0.0, 0.0, 0.0), (4.0, 0.0, 0.0), (4.0, 4.0, 0.0), (0.0, 4.0, 0.0)],
        "holes": [[(1.0, 1.0, 0.0), (2.0, 1.0, 0.0), (2.0, 2.0, 0.0)]],
        "start": (0.0, 0.0, 0.0),
        "end": (1.0, 1.0, 0.0),
        "origin": samples["point"],
        "point_to_locate": samples["point"],
        "point_to_project": samples["point"],
        "direction": samples["vector"],
        "offset": samples["vector"],
        "normal": samples["vector"],
        "x_dir": core.Vector(1.0, 0.0, 0.0),
        "y_dir": core.Vector(0.0, 1.0, 0.0),
        "z_dir": core.Vector(0.0, 0.0, 1.0),
        "motion": samples["rigid"],
        "other": samples["rigid"],
        "from": samples["frame"],
        "to": samples["frame"],
        "value": samples["point"],
        "text": "ISO-10303-21;",
        "serialized": samples["model"].serialize(),
        "path": "no-such-file.step",
        "name": "part",
        "strict": False,
        "fraction": 0.5,
        "start_angle": 0.0,
        "end_angle": 1.0,
        "inner_radius": 0.5,
        "outer_radius": 1.0,
        "major": 2.0,
        "minor": 0.5,
        "major_radius": 2.0,
        "minor_radius": 1.0,
        "dimension": 0,
        "dart": 0,
        "degree": 1,
        "kind": 0,
    }
    return table.get(name, 1.0)


# Sample instances of the classes whose methods and properties are called.
def instances(samples):
    from vorel.core import Axis, Frame, Plane, Point, Point2, Rigid, Vector, Vector2

    found = {
        "Solid": samples["solid"],
        "Face": samples["face"],
        "Edge": samples["edge"],
        "Profile": samples["profile"],
        "Sheet": samples["sheet"],
        "Vertex": samples["vertex"],
        "Model": samples["model"],
        "Shell": samples["solid"].outer_shell,
        "Loop": samples["face"].outer_loop,
        "Point": Point(1.0, 2.0, 3.0),
        "Vector": Vector(1.0, 2.0, 3.0),
        "Point2": Point2(1.0, 2.0),
        "Vector2": Vector2(1.0, 2.0),
        "Axis": samples["axis"],
        "Frame": samples["frame"],
        "Plane": Plane.xy(),
        "Rigid": Rigid.translation(Vector(1.0, 0.0, 0.0)),
    }
    from vorel.core.measurement import solid_properties
    from vorel.core.modeling import edges
    from vorel.core.tessellation import tessellate

    found["MeasuredProperties"] = solid_properties(samples["solid"])
    found["EdgeSplitResult"] = edges.split(samples["edge"], 0.5)
    mesh = tessellate(samples["face"])
    found["Tessellation"] = mesh
    found["Range"] = mesh.faces[0]
    for value in list(found.values()):
        for attribute in ("curve", "surface"):
            try:
                geometry = getattr(value, attribute, None)
            except Exception:  # noqa: BLE001 - a sample that cannot answer is left out
                geometry = None
            if geometry is not None:
                found.setdefault(type(geometry).__name__, geometry)
    testing = getattr(core, "_testing", None)
    frame = samples["frame"]
    if testing is not None:
        corners = [(x, y, 0.0, 1.0) for x in (0.0, 1.0) for y in (0.0, 1.0)]
        found.update(
            {
                "Circle": testing.circle(frame, 1.0),
                "Ellipse": testing.ellipse(frame, 2.0, 1.0),
                "Cylinder": testing.surface("cylinder", frame, 1.0),
                "Sphere": testing.surface("sphere", frame, 1.0),
                "Cone": testing.surface("cone", frame, 1.0, 0.5),
                "Torus": testing.surface("torus", frame, 2.0, 0.5),
                "RuledSurface": testing.ruled_line(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1)),
                "SurfaceOfRevolution": testing.revolved_line(Point(1, 0, 0), Point(1, 0, 1), samples["axis"]),
                "NurbsCurve": testing.nurbs_curve(1, [(0, 0, 0, 1), (1, 0, 0, 1)], [0, 0, 1, 1]),
                "NurbsSurface": testing.nurbs_surface(1, 1, corners, 2, 2, [0, 0, 1, 1], [0, 0, 1, 1]),
            }
        )
    makers = {
        "HealingReport": lambda: heal.solid(samples["solid"]).report,
        "StepImport": lambda: core.step_from_string(core.step_to_string(samples["solid"])),
        "FaceBooleanResult": lambda: booleans.fuse_faces(
            samples["face"], [faces.square(1.0, Plane(Point(0.5, 0.5, 0.0), Vector(1, 0, 0), Vector(0, 0, 1)))]
        ),
        "HealingResult": lambda: heal.solid(samples["solid"]),
    }
    from vorel.core.modeling import booleans, faces, heal

    for name, make in makers.items():
        try:
            found.setdefault(name, make())
        except Exception:  # noqa: BLE001 - a sample that cannot be made is listed as uncovered
            pass
    # Classes added later that construct from good values of their
    # parameters (option classes, for instance).
    for name, cls in public_classes().items():
        names = parameters(cls) if getattr(cls, "__text_signature__", None) else None
        if name in found or names is None:
            continue
        try:
            found[name] = cls(*[good_value(n, samples) for n in names])
        except Exception:  # noqa: BLE001
            pass
    return found


def parameters(callable_object):
    """The parameter names of the text signature, without `$self`."""
    signature = getattr(callable_object, "__text_signature__", None)
    if not signature:
        return None
    inner = signature.strip()[1:-1]
    names = []
    for part in inner.split(","):
        name = part.strip().split("=")[0].strip()
        if name and not name.startswith("$") and name not in ("/", "*"):
            names.append(name)
    return names


def public_modules():
    """vorel.core and its public submodules, each once, by dotted path
    ("vorel.core.modeling.solids"), in path order. The submodules' own
    `__name__` is their last part, so the path comes from the walk."""
    found = {}
    seen = set()
    pending = [("vorel.core", core)]
    while pending:
        path, module = pending.pop()
        if id(module) in seen:
            continue
        seen.add(id(module))
        found[path] = module
        for name in dir(module):
            value = getattr(module, name)
            if not name.startswith("_") and isinstance(value, types.ModuleType):
                pending.append((f"{path}.{name}", value))
    return sorted(found.items())


def public_classes():
    """Every public class of the modules, by name (each class once)."""
    classes = {}
    for _, module in public_modules():
        for name in dir(module):
            value = getattr(module, name)
            if not name.startswith("_") and isinstance(value, type) and not issubclass(value, BaseException):
                classes.setdefault(value.__name__, value)
    return classes


def group_names():
    names = [path for path, _ in public_modules()]
    names += ["class " + name for name in sorted(public_classes())]
    return names


def group_callables(group, samples, sample_instances):
    """(label, callable, parameter names) of the group's calls."""
    found = []
    if group.startswith("class "):
        cls = public_classes()[group[len("class "):]]
        if getattr(cls, "__text_signature__", None):
            found.append((cls.__name__ + "()", cls, parameters(cls)))
        instance = sample_instances.get(cls.__name__)
        for name in sorted(vars(cls)):
            if name.startswith("_"):
                continue
            member = inspect.getattr_static(cls, name)
            if isinstance(member, staticmethod):
                function = getattr(cls, name)
                found.append((f"{cls.__name__}.{name}", function, parameters(function)))
            elif instance is not None and callable(member):
                bound = getattr(instance, name)
                found.append((f"{cls.__name__}().{name}", bound, parameters(member)))
            elif instance is not None:
                found.append((f"{cls.__name__}().{name} (property)", None, name))
        return found
    module = dict(public_modules())[group]
    for name in sorted(dir(module)):
        value = getattr(module, name)
        if name.startswith("_") or isinstance(value, (type, types.ModuleType)) or not callable(value):
            continue
        found.append((f"{group}.{name}", value, parameters(value)))
    return found


def uncovered_classes():
    samples = make_samples()
    sample_instances = instances(samples)
    result = []
    for name, cls in sorted(public_classes().items()):
        has_members = any(
            not member.startswith("_") and not isinstance(inspect.getattr_static(cls, member), staticmethod)
            for member in vars(cls)
        )
        if has_members and name not in sample_instances:
            result.append(name)
    return result


def cases(group):
    """(label, callable, factory of the argument list) of one group; a
    property read is a call of `getattr` on (instance, name)."""
    samples = make_samples()
    sample_instances = instances(samples)
    bad = bad_values(samples)
    result = []
    for label, function, names in group_callables(group, samples, sample_instances):
        if function is None:
            # A property: read it on the sample and on the deleted copy.
            instance = sample_instances[label.split("(")[0]]
            result.append((label, getattr, lambda i=instance, n=names: [i, n]))
            stale = stale_copy(instance, samples)
            if stale is not None:
                result.append((label + " of a deleted cell", getattr, lambda i=stale, n=names: [i, n]))
            continue
        names = names or []
        good = [good_value(name, samples) for name in names]
        if not names:
            result.append((label + " with a surplus argument", function, lambda: [1.0]))
            result.append((label, function, lambda: []))
        else:
            result.append((label + " without arguments", function, lambda: []))
        for position, name in enumerate(names):
            for bad_label, make in bad:

                def arguments(g=good, p=position, m=make):
                    values = list(g)
                    values[p] = m()
                    return values

                result.append((f"{label} with {name}={bad_label}", function, arguments))
    return result


def stale_copy(instance, samples):
    testing = getattr(core, "_testing", None)
    if testing is None:
        return None
    maker = {
        "Face": testing.stale_face,
        "Edge": testing.stale_edge,
        "Solid": testing.stale_solid,
        "Profile": testing.stale_profile,
        "Sheet": testing.stale_sheet,
    }.get(type(instance).__name__)
    return maker(instance) if maker else None


def reached_models(objects):
    """Every model the objects reach, directly, as a handle's model, or in a
    list, by identity."""
    found = {}
    pending = list(objects)
    while pending:
        value = pending.pop()
        if isinstance(value, (list, tuple)) and len(value) < 1000:
            pending.extend(value)
            continue
        model = value if isinstance(value, core.Model) else None
        if model is None:
            try:
                model = getattr(value, "model", None)
            except Exception:  # noqa: BLE001 - a deleted cell may refuse even this
                model = None
        if isinstance(model, core.Model):
            found.setdefault(id(model), model)
    return list(found.values())


def run(group, first):
    faulthandler.enable()
    all_cases = cases(group)
    for index in range(first, len(all_cases)):
        label, function, make_arguments = all_cases[index]
        arguments = make_arguments()
        receiver = getattr(function, "__self__", None)
        models = reached_models(arguments + ([receiver] if receiver is not None else []))
        before = [model.serialize() for model in models]
        print(f"start {index}", flush=True)
        faulthandler.dump_traceback_later(HANG_SECONDS, exit=True)
        outcome = {"index": index, "label": label}
        try:
            function(*arguments)
            outcome["raised"] = None
        except BaseException as error:  # noqa: BLE001 - the panic exception derives from BaseException
            outcome["raised"] = type(error).__name__
            outcome["message"] = str(error)
        finally:
            faulthandler.cancel_dump_traceback_later()
        outcome["changed"] = [repr(m) for m, text in zip(models, before, strict=True) if m.serialize() != text]
        print(json.dumps(outcome), flush=True)
    print("end", flush=True)


if __name__ == "__main__":
    run(sys.argv[1], int(sys.argv[2]))
