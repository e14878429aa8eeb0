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
