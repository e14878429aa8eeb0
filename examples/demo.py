"""A short tour of what vorel offers so far."""

import math
import os
import sys
import tempfile

import vorel.core as core
from vorel.core import Axis, Frame, Point, Rigid, Vector, read_step, write_step
from vorel.core.measurement import solid_properties
from vorel.core.modeling import blend, booleans, faces, heal, revolve, solids, transform
from vorel.core.tessellation import tessellate


def main() -> None:
    print("vorel.core loaded from", core.__file__)
    print("members:", ", ".join(core.__all__))
    print("modeling:", ", ".join(core.modeling.__all__))
    print("sys.modules keys:", len([k for k in sys.modules if k.startswith("vorel.core.")]))

    frame = Frame(Point(1, 2, 3), Vector(1, 1, 0), Vector(-1, 1, 0))
    print("frame z_dir:", frame.z_dir, "x_dir:", frame.x_dir)
    local = frame.coordinates_of(Point(2, 3, 3))
    print("local coordinates of (2, 3, 3):", local)

    turn = Rigid.rotation(Axis(Point(0, 0, 0), Vector(0, 0, 1)), math.pi / 2)
    shift = Rigid.translation(Vector(10, 0, 0))
    both = turn.compose(shift)
    print("turn then shift moves (1, 0, 0) to", both.apply(Point(1, 0, 0)))
    print("and back again:", both.inverse().apply(both.apply(Point(1, 0, 0))))

    try:
        Frame(Point(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0))
    except ValueError as error:
        print("refused frame:", error)

    block = solids.block(10, 20, 5)
    cylinder = solids.cylinder(3, 8, Frame(Point(5, 10, 5), Vector(1, 0, 0), Vector(0, 1, 0)))
    print("block:", block, "with", len(block.model.faces()), "faces")
    print("cylinder:", cylinder, "with", len(cylinder.model.faces()), "faces")
    for name, solid, volume in (("block", block, 10 * 20 * 5), ("cylinder", cylinder, math.pi * 3 * 3 * 8)):
        properties = solid_properties(solid)
        print(f"{name} volume {properties.amount:.6f} (expected {volume:.6f}), centroid {properties.centroid}")
    raised = transform.moved_solid(block, Rigid.translation(Vector(0, 0, 100)))
    print("moved block lives in its own model:", raised.model is not block.model)
    healed = heal.solid(block)
    print("healing the block changed", healed.report.changes, "cells in", healed.report.iterations, "iteration(s)")

    with tempfile.TemporaryDirectory() as directory:
        path = write_step(block, os.path.join(directory, "block.step"), name="block")
        imported = read_step(path)
        print("STEP round trip:", imported)
        print("volume written:", solid_properties(block).amount,
              "read back:", solid_properties(imported.solids[0]).amount)

    mesh = tessellate(cylinder)
    points = [mesh.positions[i:i + 3] for i in range(0, len(mesh.positions), 3)]
    low = [min(p[k] for p in points) for k in range(3)]
    high = [max(p[k] for p in points) for k in range(3)]
    print("cylinder mesh:", len(mesh.indices) // 3, "triangles within", low, "to", high)

    boolean_tour()
    revolve_tour()
    blend_tour()

    try:
        solids.torus(1, 2)
    except ValueError as error:
        print("refused torus:", error)


def placed(x, y, z):
    return Frame(Point(x, y, z), Vector(1, 0, 0), Vector(0, 1, 0))


def boolean_tour() -> None:
    """A block with a boss fused on top and a hole cut through, measured at each step."""
    block = solids.block(10, 20, 5)
    boss = solids.cylinder(3, 8, placed(5, 14, 2))  # 3 inside the block, 5 above it
    hole = solids.cylinder(2, 7, placed(5, 5, -1))  # through the block's height of 5
    fused = booleans.fuse(block, boss)
    part = booleans.cut(fused, hole)
    for name, solid, expected in (("block", block, 1000.0),
                                  ("block + boss", fused, 1000.0 + 45 * math.pi),
                                  ("block + boss - hole", part, 1000.0 + 25 * math.pi)):
        print(f"{name}: volume {solid_properties(solid).amount:.6f} (expected {expected:.6f})")


def revolve_tour() -> None:
    """A square section turned a whole turn about the z axis into a ring."""
    section = faces.polygon([(1, 0, 0), (2, 0, 0), (2, 0, 1), (1, 0, 1)])
    ring = revolve.face(section, Axis(Point(0, 0, 0), Vector(0, 0, 1)), 2 * math.pi)
    volume = solid_properties(ring).amount
    expected = 3 * math.pi
    print(f"revolved ring: volume {volume:.6f} (expected {expected:.6f})")
    if abs(volume - expected) > 1e-6 * expected:
        sys.exit("the revolved ring's volume is wrong")


def blend_tour() -> None:
    """A 2 x 2 x 2 block with every edge rounded by 0.2."""
    block = solids.block(2, 2, 2)
    target = blend.BlendTarget()
    for edge in block.edges():
        target.add_edge(edge)
    rounded = blend.filleted_solid(block, target, 0.2)
    volume = solid_properties(rounded).amount
    expected = 896 / 125 + 76 * math.pi / 375
    print(f"filleted block: {len(rounded.faces())} faces, volume {volume:.12f} (expected {expected:.12f})")
    if abs(volume - expected) > 1e-9 * expected:
        sys.exit("the filleted block's volume is wrong")


if __name__ == "__main__":
    main()
