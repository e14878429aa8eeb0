"""Booleans of block(2, 2, 2) against tilted cylinders placed where earlier
faults showed. The volumes of a tilted cylinder's parts have no closed form,
so each scene checks that all three Booleans succeed and agree within a
millionth: fuse + intersect = A + B and cut = A - intersect, with a common
part that is neither empty nor either whole operand."""
import math

import pytest

from vorel.core import Frame, Point, Vector
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans, solids

BLOCK_VOLUME = 8.0

# (origin, x direction, y direction, radius, height) of the cylinder.
SCENES = {
    # The plane section of the wall runs once around the cylinder; the part
    # of it past the wall's stored period crosses a cap circle there.
    "section past the wall's period": [
        ((1.266235186462625, -0.2786320595742411, 0.3530780529411577),
         (-0.3994925603590147, -0.11972081753235378, 0.9088853723474616),
         (-0.6677101432279274, -0.6413316980181966, -0.3779640429295327), 0.5160340481262904, 0.8043237003341739),
        ((-0.001790943517621546, 2.2238214898782838, 0.30441253869944906),
         (0.0709273792846397, 0.39094658526191156, -0.9176764540620316),
         (-0.052351923518870296, 0.9201844986558696, 0.38796876747661063), 0.3662547796303418, 1.7797291458882063),
        ((0.015642976377197138, 1.5182963242406253, -0.2512904677862734),
         (-0.237870583233588, -0.7895741390942819, -0.5656768198411849),
         (-0.9399621585160278, 0.33386464493580215, -0.07074983688872105), 0.8127759492704625, 2.3498666593017514),
        ((-0.21153661618731268, 1.0495040844813204, 1.6460944529063841),
         (0.5560518575440333, 0.2638438576807615, -0.7881578207985785),
         (-0.6469239740552101, -0.457965443435194, -0.6097188076579401), 0.5529466075829773, 0.5734622741068119),
        ((1.5224590427405924, 0.7988503633009487, 0.08235593495556881),
         (-0.53041062980983, -0.28184357303605406, 0.7995178322733083),
         (0.15834348450502783, 0.8935803703236334, 0.42004935744158), 0.919742615707825, 0.5452324591011793),
        ((1.2527553789105967, 2.2126053125433254, 1.5459464099049),
         (0.2821073551201836, -0.6258715649808408, -0.7271177513549837),
         (0.853950910560809, 0.5092317753763804, -0.10700860385681696), 0.8831539907381443, 2.974515037303953),
    ],
    # The cut joining the wall's two circles hangs at a corner where a
    # section chord starts; the corner keeps its vertex when the cut moves.
    "chord from the cut's corner": [
        ((0.24464911324194427, 1.7487304335692704, -0.4879731321378622),
         (-0.7287635847430479, -0.5230815914983433, 0.44191547403097653),
         (0.5938261500073372, -0.804124563072767, 0.02746253139270333), 0.41858055777034553, 1.9643452085073974),
        ((-0.20763707080736837, -0.09209341939799331, 0.150960823699412),
         (0.20064241084127069, -0.351299116808636, -0.9145116475481737),
         (0.21140683157551973, 0.9270264628275019, -0.30972421406911377), 0.48072839101614406, 1.9626852685134086),
        ((0.19691552634889542, 1.573397223756487, 2.3602766643360678),
         (0.6637368681344246, 0.3900908991380415, -0.638186853741739),
         (-0.3215045412491622, -0.6215921436560312, -0.7143234819752643), 0.3740839022828777, 0.5578118910657919),
    ],
}

CASES = [pytest.param(*row, id=f"{group} {k}") for group, rows in SCENES.items() for k, row in enumerate(rows)]


def volume(solid):
    return solid_properties(solid).amount


@pytest.mark.parametrize("origin, x_dir, y_dir, radius, height", CASES)
def test_block_and_tilted_cylinder_volumes_agree(origin, x_dir, y_dir, radius, height):
    frame = Frame(Point(*origin), Vector(*x_dir), Vector(*y_dir))
    tool_volume = math.pi * radius * radius * height
    fused, cut, common = (volume(function(solids.block(2, 2, 2), solids.cylinder(radius, height, frame)))
                          for function in (booleans.fuse, booleans.cut, booleans.intersect))
    assert 0 < common < min(BLOCK_VOLUME, tool_volume)
    assert fused + common == pytest.approx(BLOCK_VOLUME + tool_volume, rel=1e-6)
    assert cut == pytest.approx(BLOCK_VOLUME - common, rel=1e-6)
