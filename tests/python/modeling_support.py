"""Reading results of the modeling functions back for the tests."""

import json
import math


def vertex_points(model):
    """The points of the model's live vertices, in key order."""
    document = json.loads(model.serialize())
    return [tuple(slot["value"]["point"]) for slot in document["vertices"] if slot["value"] is not None]


def close(a, b, tolerance=1e-9):
    return all(math.isclose(x, y, rel_tol=0.0, abs_tol=tolerance) for x, y in zip(a, b, strict=True))


def same_points(found, expected, tolerance=1e-9):
    """True when the two point lists agree up to order."""
    if len(found) != len(expected):
        return False
    remaining = list(expected)
    for point in found:
        match = next((p for p in remaining if close(point, p, tolerance)), None)
        if match is None:
            return False
        remaining.remove(match)
    return True


def assert_closed_and_oriented(positions, indices, digits=6):
    """Each undirected edge of the mesh, its points merged (rounded to
    `digits` decimals: more for a part far smaller than a mm), is used once
    in each direction."""
    keys = {}
    points = []
    for i in range(0, len(positions), 3):
        point = tuple(round(c, digits) for c in positions[i:i + 3])
        points.append(keys.setdefault(point, len(keys)))
    directed = {}
    for t in range(0, len(indices), 3):
        corners = [points[i] for i in indices[t:t + 3]]
        if len(set(corners)) < 3:
            continue
        for a, b in zip(corners, corners[1:] + corners[:1]):
            directed[(a, b)] = directed.get((a, b), 0) + 1
    assert directed
    for (a, b), count in directed.items():
        assert directed.get((b, a), 0) == count, (a, b)


def assert_boolean_answers(target, other, target_volume, other_volume, pieces, exact):
    """Fuses, cuts and intersects `target` with `other` (the common part
    refused as disconnected where `pieces`), checks the volume identities
    to `exact` of the larger operand and that every answer meshes closed,
    oriented and near its volume; returns the answers, their volumes and
    the common volume."""
    import pytest

    from boolean_campaign import MESH_VOLUME, closed_mesh_volume
    from vorel.core.measurement import solid_properties
    from vorel.core.modeling import booleans
    from vorel.core.tessellation import tessellate

    scale = max(target_volume, other_volume)
    results = {name: getattr(booleans, name)(target, other) for name in ("fuse", "cut")}
    if pieces:
        with pytest.raises(ValueError, match="disconnected solids"):
            booleans.intersect(target, other)
    else:
        results["intersect"] = booleans.intersect(target, other)
    volumes = {name: solid_properties(solid).amount for name, solid in results.items()}
    common = target_volume - volumes["cut"] if pieces else volumes["intersect"]
    assert volumes["fuse"] + common == pytest.approx(target_volume + other_volume, abs=exact * scale)
    assert volumes["cut"] + common == pytest.approx(target_volume, abs=exact * scale)
    for name, solid in results.items():
        mesh = tessellate(solid)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        # Every edge once each way between points of the same bits, the
        # enclosed volume within the meshes' sag.
        enclosed = closed_mesh_volume(mesh)
        assert enclosed is not None, name
        assert enclosed == pytest.approx(volumes[name], rel=MESH_VOLUME), name
    return results, volumes, common


def assert_exact_booleans(target, tool, exact, rel=1e-9, snapped=0.0, open_meshes=()):
    """Fuses, cuts and intersects `target` with `tool` (a solid or a list of
    tools). `exact` maps each
    operation's name to its exact volume, or to the text of the refusal it
    must give. Each answer is within `rel` of the exact volume (and within
    `snapped`, a volume a shift under the modeling tolerance may move),
    reads back from STEP with it and meshes closed and oriented near it,
    but for the operations named in `open_meshes`, whose meshes are known
    not to close: their tessellation must fail or give a mesh that does
    not close, so that the list is shortened once they do."""
    import pytest

    from boolean_campaign import MESH_VOLUME, closed_mesh_volume
    from vorel.core import step_from_string, step_to_string
    from vorel.core.measurement import solid_properties
    from vorel.core.modeling import booleans
    from vorel.core.tessellation import tessellate

    # A sliver's mesh is off by its curved sides' sag, large beside the
    # sliver but a hair beside the operands.
    tools = tool if isinstance(tool, list) else [tool]
    sag = 1e-12 * max(solid_properties(s).amount for s in [target, *tools])
    for name, answer in exact.items():
        function = getattr(booleans, name)
        if isinstance(answer, str):
            with pytest.raises(ValueError) as raised:
                function(target, tool)
            assert str(raised.value) == answer, name
            continue
        result = function(target, tool)
        assert solid_properties(result).amount == pytest.approx(answer, rel=rel, abs=snapped), name
        [back] = step_from_string(step_to_string(result), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(answer, rel=rel, abs=snapped), name
        if name in open_meshes:
            try:
                assert closed_mesh_volume(tessellate(result)) is None, name
            except ValueError:
                pass
            continue
        mesh = tessellate(result)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(answer, rel=MESH_VOLUME, abs=sag), name
