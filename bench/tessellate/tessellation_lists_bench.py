"""Time to turn a tessellation record into Python lists, against the record's size.

The solids are prisms over a closed outline of n outward half circles, so the
mesh grows with n (every half circle is a curved face of its own). Reading a
list property converts the whole record afresh; the time per number read
should stay flat as n grows.

Run against a built module:
    PYTHONPATH=build/python .venv/bin/python bench/tessellate/tessellation_lists_bench.py
"""

import math
import time

from vorel.core import Plane, Point, Vector
from vorel.core.modeling import edges, faces, profiles, solids
from vorel.core.tessellation import tessellate


def scalloped_prism(sides: int, radius: float = 10.0, height: float = 5.0):
    corners = [(radius * math.cos(2 * math.pi * k / sides), radius * math.sin(2 * math.pi * k / sides))
               for k in range(sides)]
    arcs = []
    for k in range(sides):
        (x0, y0), (x1, y1) = corners[k], corners[(k + 1) % sides]
        half = math.hypot(x1 - x0, y1 - y0) / 2
        dx, dy = (x1 - x0) / (2 * half), (y1 - y0) / (2 * half)
        # Angle 0 at the side's start, pi at its end, bulging outward between.
        plane = Plane(Point((x0 + x1) / 2, (y0 + y1) / 2, 0), Vector(-dx, -dy, 0), Vector(0, 0, 1))
        arcs.append(edges.arc(plane, half, 0.0, math.pi))
    return solids.extruded(faces.from_profile(profiles.from_edges(arcs)), Vector(0, 0, 1), height)


def read_everything(mesh) -> int:
    numbers = 0
    for name in ("positions", "normals", "indices", "edge_points", "vertex_points"):
        numbers += len(getattr(mesh, name))
    numbers += len(mesh.faces) + len(mesh.edges) + len(mesh.vertices)
    return numbers


def best_time(action, repeats: int = 7) -> float:
    best = math.inf
    for _ in range(repeats):
        start = time.perf_counter()
        action()
        best = min(best, time.perf_counter() - start)
    return best


def main() -> None:
    print(f"{'sides':>6} {'faces':>6} {'numbers':>9} {'tessellate ms':>14} {'lists ms':>9} {'ns/number':>10}")
    for sides in (16, 64, 256, 1024):
        solid = scalloped_prism(sides)
        mesh = tessellate(solid)
        numbers = read_everything(mesh)
        meshing = best_time(lambda: tessellate(solid), repeats=3)
        lists = best_time(lambda: read_everything(mesh))
        print(f"{sides:>6} {len(solid.faces()):>6} {numbers:>9} {meshing * 1e3:>14.2f} "
              f"{lists * 1e3:>9.2f} {lists / numbers * 1e9:>10.1f}")


if __name__ == "__main__":
    main()
