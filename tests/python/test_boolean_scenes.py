"""Booleans of block(2, 2, 2) against tilted cylinders placed where earlier
faults showed. The volumes of a tilted cylinder's parts have no closed form,
so each scene checks that all three Booleans succeed and agree within a
millionth: fuse + intersect = A + B and cut = A - intersect, with a common
part that is neither empty nor either whole operand. Where the cylinder cuts
the block in two, the cut is refused as disconnected instead."""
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
    # A plane section once around the wall beside a section hanging from one
    # of its circles: the wall is cut along the second, then the band left
    # along the first.
    "section around the wall beside a tent": [
        ((1.4393165320002907, 0.7500516468952299, 1.2118108947331676),
         (-0.6203633939083284, 0.7753533319998116, 0.1182221216834231),
         (-0.5453522100422149, -0.3180933423261411, -0.775504734073143), 0.7492105045265605, 2.3285548729026795),
        ((2.4835756997785094, 0.19742152200343022, 0.8340923653590901),
         (0.1550455070833744, 0.918510564273044, -0.3637296166826033),
         (-0.5024909086658592, -0.24367381464952959, -0.8295335790444568), 0.5384135382100173, 1.8154748594514616),
        ((1.1873882658770052, 0.9183396608912573, 0.3533777339916402),
         (-0.7674530664458187, 0.36288334585098053, 0.5285181814345725),
         (0.14683878240173034, -0.7029764965716689, 0.6958896588185512), 0.7003459633798224, 2.35549678769914),
        ((0.2138938812756741, 1.1326876758878557, 0.6098654996442376),
         (0.9736481761006207, -0.019606745488668333, 0.22721092558958803),
         (0.0431961439137986, -0.9624071512643286, -0.26815400117517924), 0.32049313921881917, 2.087151645712971),
        ((1.5941992200245494, -0.19447492210438555, 0.4658979538637934),
         (0.8956611136912161, 0.44463087202017193, -0.009724045865379938),
         (0.06388826651094638, -0.15027244282556382, -0.9865781683827511), 0.38002227417830786, 0.8022983117757161),
        ((0.9438979549584414, 1.6621270568454536, 2.0699468317826524),
         (-0.5369008817055432, -0.556870831764009, 0.633744680414969),
         (-0.839274446378396, 0.4289276870915971, -0.33412489117467725), 0.8868764521882506, 2.749399999785731),
    ],
    # Two sections run from one circle of the wall to the other, each through
    # a corner of the block, in two pieces: the first joins the circles.
    "sections from circle to circle in pieces": [
        ((0.9213130425108367, -0.4290962671040388, 0.6596713142844095),
         (-0.1656103199090525, 0.9669240441503548, -0.1939874088273362),
         (0.5647990945183169, 0.2542429910635922, 0.785087564750791), 0.6357617308631236, 1.0514993700566915),
        ((0.20392130461311542, 1.6763955587238173, -0.2459593087505474),
         (0.30115476493576093, -0.9522123262387646, 0.0509656091442762),
         (0.7499466721506486, 0.20349583689806217, -0.6294199180954833), 0.8939358588695223, 2.009956322229278),
        ((-0.31975846811683095, 1.382023327032868, 0.8987512890901235),
         (0.7681365159936784, 0.036793280752586116, -0.6392280870616959),
         (0.2785539242949086, 0.8797174176165437, 0.3853634341786802), 0.49116407147196556, 1.281676652992277),
        ((0.738494117042483, 1.7422270022427568, -0.01813852603872801),
         (-0.1353183343887852, -0.48547496428731113, 0.8637146562542972),
         (0.8404092412804249, -0.5179600636596077, -0.15946686058299286), 0.9179210358116339, 0.8733184963945926),
    ],
    # A section leaves a face where it meets a circle or a block edge at a
    # small angle: the crossing of the fitted pcurves lies farther along the
    # edge than the contact tolerance, and is settled onto the exact point.
    "shallow crossing": [
        ((0.667487924829413, 0.7776084163109802, 0.715756215214957),
         (0.31992025342828906, 0.6186204943505107, -0.7176069365717622),
         (-0.4680217316602395, 0.7617359926801142, 0.44801108931519984), 0.7966146722294771, 2.1008885012381593),
        ((2.187783337335468, 2.364212795027035, 1.7046338694217775),
         (-0.7626348628526018, 0.5669334908028302, -0.31140726222731324),
         (0.3402195147069536, -0.05787654440674829, -0.9385632570157959), 0.43226738912734836, 0.7427555329972275),
    ],
    # Besides two sections from one circle of the wall to the other, a loop
    # of sections lies inside the wall: the circles are joined before the
    # loop becomes a hole. The cylinder cuts the block in two.
    "loop of sections inside the wall between two across it, cut in two": [
        ((0.9384688467703042, 0.6482503086468026, 0.01674322567631903),
         (0.7369447207731677, 0.33062925868869014, 0.5895733812033284),
         (-0.5502714930910251, 0.7999943717617121, 0.23918672421553377), 0.8572920957350527, 1.8928031181501264),
    ],
    # A section runs across the wall from one circle to the other in legs
    # that meet at points of the wall without a vertex, and the wall's circles
    # are joined elsewhere first: the legs are laid next to the joined wall's
    # corners as one chain, the middle ones by the same period as the ends.
    "chain across the joined wall": [
        ((1.9459775859730866, 1.3163871841906323, 0.5483502651600509),
         (0.1794563514984578, -0.8073622835547507, 0.5621045819063568),
         (0.8575823298016415, 0.4083510801151614, 0.3127330218905086), 0.5876344631291741, 1.6677565706954607),
        ((1.683028756621578, 0.3252665172805077, 1.8635179014947543),
         (-0.8229679393563022, 0.18214239286375647, 0.5380965708063068),
         (0.5634566278067024, 0.38241307732075536, 0.7323092699637014), 0.7032831728029212, 1.361847853605529),
        ((2.0919534090955456, 0.33526319354169143, 0.7458895516350958),
         (0.3000877779099085, 0.20280904270903602, 0.9321029008347403),
         (-0.1139749353223416, 0.9777608525243475, -0.17604950834674069), 0.7523949257087823, 1.788728582676946),
        ((1.0146351620726088, 0.11565576111589981, 2.409576167175482),
         (-0.9080733441315172, -0.2544808858751396, 0.33262934386792653),
         (0.08272684893844298, 0.6695845091752429, 0.7381143905501809), 0.9615415073847593, 1.7394118236396146),
    ],
    # The cylinder's axis lies almost in a block face, whose section is a
    # thin ellipse; a block edge meets it near a vertex, where the point's
    # angle on the ellipse must still be found for the section's pcurves to
    # end where the neighbouring section's begin.
    "block edge near the vertex of a thin ellipse": [
        ((0.9768973986751295, 1.4430047255265492, 0.632674635553039),
         (0.818077611367783, 0.026907796787530726, 0.5744780172041604),
         (0.574670292195442, -0.0772041905606443, -0.8147352749377438), 0.9900733529781454, 1.2633414809199404),
    ],
}

# Scenes refused today with a clean ValueError: the classification of one
# fragment stays ambiguous in every ray direction it tries. A refusal is
# allowed to pass; a wrong volume is not. None is refused since the trim
# polylines follow pcurves that cross their chords at the middle.
REFUSED = set()
REFUSAL = pytest.mark.xfail(raises=ValueError, strict=False,
                            reason="a fragment's classification is refused as ambiguous")
CASES = [pytest.param(*row, "cut in two" in group, id=f"{group} {k}",
                      marks=REFUSAL if f"{group} {k}" in REFUSED else ())
         for group, rows in SCENES.items() for k, row in enumerate(rows)]


def volume(solid):
    return solid_properties(solid).amount


@pytest.mark.parametrize("origin, x_dir, y_dir, radius, height, cut_in_two", CASES)
def test_block_and_tilted_cylinder_volumes_agree(origin, x_dir, y_dir, radius, height, cut_in_two):
    frame = Frame(Point(*origin), Vector(*x_dir), Vector(*y_dir))
    tool_volume = math.pi * radius * radius * height

    def run(function):
        return function(solids.block(2, 2, 2), solids.cylinder(radius, height, frame))

    fused, common = volume(run(booleans.fuse)), volume(run(booleans.intersect))
    assert 0 < common < min(BLOCK_VOLUME, tool_volume)
    assert fused + common == pytest.approx(BLOCK_VOLUME + tool_volume, rel=1e-6)
    if cut_in_two:
        with pytest.raises(ValueError, match="2 disconnected solids"):
            run(booleans.cut)
    else:
        assert volume(run(booleans.cut)) == pytest.approx(BLOCK_VOLUME - common, rel=1e-6)
