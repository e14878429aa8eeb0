"""Booleans on a torus with a blind hole drilled into it (the result of a
first Boolean) against a cylinder or a torus that crosses the hole's
wall. The answers are held to the volume identities and to the
same region reached by the other order of the two cuts, with the torus's
own volume from its formula."""
import math

import pytest

import boolean_campaign as campaign
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans


def volume(solid):
    return solid_properties(solid).amount


def torus_volume(major, minor):
    return 2.0 * math.pi**2 * major * minor**2


def drilled_pair(seed, index):
    """The torus, its drill and the tool of a drilled campaign case."""
    case = campaign.make_case(seed, index, {"drilled": campaign.fam_drilled})
    assert case.a.base.kind == "torus"
    return case.a.base, case.a.drill, case.b


# A torus (R 6.90, r 2.47) drilled blind (radius 0.96) and a cylinder
# (radius 1.78) across the hole near its bottom, the axes 39.5 degrees
# apart and 0.02 from meeting; a torus (R 4.50, r 1.27) drilled blind
# (radius 0.48) and a torus (R 2.58, r 1.56) that takes in the hole's wall
# from its mouth two thirds of the way down.
PAIRS = {
    "cylinder across the hole": (10, 154),
    "torus over the mouth": (10, 58),
}


@pytest.mark.parametrize("seed, index", PAIRS.values(), ids=PAIRS.keys())
def test_a_tool_across_a_blind_hole_keeps_the_identities(seed, index):
    base, drill, tool = drilled_pair(seed, index)
    whole = base.build()
    assert volume(whole) == pytest.approx(torus_volume(*base.sizes), rel=1e-9)
    drilled = booleans.cut(whole, drill.build())
    other = tool.build()
    va, vb = volume(drilled), tool.volume()
    got = {op: volume(getattr(booleans, op)(drilled, other)) for op in campaign.OPERATIONS}
    scale = max(va, vb)
    assert got["fuse"] + got["intersect"] == pytest.approx(va + vb, abs=1e-9 * scale)
    assert got["cut"] + got["intersect"] == pytest.approx(va, abs=1e-9 * scale)
    # The torus less the tool and the drill, by inclusion and exclusion
    # over the undrilled torus's common parts with each.
    with_tool = volume(booleans.intersect(whole, other))
    with_drill = torus_volume(*base.sizes) - va
    with_both = with_tool - got["intersect"]
    left = torus_volume(*base.sizes) - with_tool - with_drill + with_both
    assert got["cut"] == pytest.approx(left, abs=1e-9 * scale)


def test_cutting_the_tool_first_then_the_drill_leaves_the_same_region():
    # The torus less the cylinder, then less the drill: the region is the
    # torus less both, whichever goes first, and the drill's part outside
    # the cylinder is what the second cut takes away.
    base, drill, tool = drilled_pair(10, 154)
    whole, hole, other = base.build(), drill.build(), tool.build()
    drilled_volume = volume(booleans.cut(whole, hole))
    with_tool = volume(booleans.intersect(whole, other))
    with_both = with_tool - volume(booleans.intersect(booleans.cut(whole, hole), other))
    exact = torus_volume(*base.sizes) - with_tool - (torus_volume(*base.sizes) - drilled_volume) + with_both
    first_tool = booleans.cut(booleans.cut(whole, other), hole)
    assert volume(first_tool) == pytest.approx(exact, abs=1e-9 * torus_volume(*base.sizes))


@pytest.mark.parametrize("operation", ["cut", "intersect"])
def test_answers_across_a_blind_hole_read_back_from_step(operation):
    # The cylinder crosses the hole near its bottom, its axis 0.02 from the
    # hole's: the answer written as STEP text must read back as one solid
    # of the same volume.
    from vorel.core import step_from_string, step_to_string

    base, drill, tool = drilled_pair(10, 154)
    drilled = booleans.cut(base.build(), drill.build())
    answer = getattr(booleans, operation)(drilled, tool.build())
    imported = step_from_string(step_to_string(answer)).solids
    assert len(imported) == 1
    assert volume(imported[0]) == pytest.approx(volume(answer), abs=1e-9 * torus_volume(*base.sizes))
