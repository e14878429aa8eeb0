"""Solid Booleans of discs and rings extruded along slanted directions (an
oblique cylinder or tube, whose walls are ruled: a circle moved along the
slant) with balls, blocks and cylinders placed across their walls, rims
and end faces. The three answers keep the volume identities
fuse + common = A + B and cut + common = A and mesh closed and oriented;
where the common part falls into pieces it is refused as disconnected and
fuse = cut + B stands for the identities. For balls, upright rods and
blocks square to the axes the common volume is also checked against the
integral of the areas of the slices: at height z the extrusion's slice is
the unit disc (less the disc of radius 0.5) moved along the slant, the
tool's a disc or a rectangle, their common area a lens or a disc in a
rectangle in closed form, split where that area's form changes. The
slanted walls have no STEP entity in this build, so only the answers of
upright extrusions, whose walls are cylinders, are written and read back."""
import math

import pytest

from boolean_campaign import MESH_VOLUME, closed_mesh_volume
from campaign_volumes import _half_chord_integral, disc_in_rectangle, integral, lens_area, sign_changes
from modeling_support import assert_boolean_answers, assert_closed_and_oriented
from vorel.core import Frame, Plane, Point, Vector, step_from_string, step_to_string
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans, edges, faces, profiles, solids, sweep
from vorel.core.tessellation import tessellate

# Relative to the larger operand's volume.
EXACT = 1e-9
OUTER = 1.0
INNER = 0.5


def _frame(origin, axes):
    x, y = axes if axes is not None else ((1, 0, 0), (0, 1, 0))
    return Frame(Point(*origin), Vector(*x), Vector(*y))


def _ball(r, centre, axes=None):
    """A ball; its slices are discs whatever way its poles point."""
    return solids.sphere(r, _frame(centre, axes)), 4.0 / 3.0 * math.pi * r**3, ("ball", r, centre)


def _rod(r, length, base, axes=None):
    """A cylinder from `base`; upright (its axis along z) without `axes`."""
    slices = ("rod", r, length, base) if axes is None else None
    return solids.cylinder(r, length, _frame(base, axes)), math.pi * r * r * length, slices


def _block(size, corner, axes=None):
    """A block from `corner`; square to the axes without `axes`."""
    slices = ("block", size, corner) if axes is None else None
    return solids.block(*size, _frame(corner, axes)), size[0] * size[1] * size[2], slices


def _common_volume(ring, slant, slices, outer=OUTER):
    """The volume of the tool inside the extrusion of the disc of radius
    `outer` (less the disc of radius INNER for a ring) along `slant`, from
    the areas of their slices between the heights where one of those areas
    changes its form: where the extrusion's circles start or stop meeting
    the tool's circle (d = R + rho or d = |R - rho|), or a side or a corner
    of its rectangle."""
    kx, ky, height = slant[0] / slant[2], slant[1] / slant[2], slant[2]
    radii = [(outer, 1.0)] + ([(INNER, -1.0)] if ring else [])
    kind = slices[0]
    if kind == "ball":
        _, r, (cx, cy, cz) = slices
        z0, z1 = cz - r, cz + r

        def reach(z):
            return (cx, cy), math.sqrt(max(0.0, r * r - (z - cz) ** 2))
    elif kind == "rod":
        _, r, length, (cx, cy, bz) = slices
        z0, z1 = bz, bz + length

        def reach(z):
            return (cx, cy), r
    else:
        _, (sx, sy, sz), (x0, y0, bz) = slices
        z0, z1 = bz, bz + sz
    z0, z1 = max(0.0, z0), min(height, z1)
    if z1 <= z0:
        return 0.0

    if kind == "block":
        lo, hi = (x0, y0), (x0 + sx, y0 + sy)

        def area(z):
            c = (kx * z, ky * z)
            return sum(sign * disc_in_rectangle(c, radius, lo, hi) for radius, sign in radii)

        conditions = []
        for radius, _ in radii:
            conditions += [lambda z, x=x, radius=radius: abs(kx * z - x) - radius for x in (lo[0], hi[0])]
            conditions += [lambda z, y=y, radius=radius: abs(ky * z - y) - radius for y in (lo[1], hi[1])]
            conditions += [lambda z, x=x, y=y, radius=radius: math.hypot(kx * z - x, ky * z - y) - radius
                           for x in (lo[0], hi[0]) for y in (lo[1], hi[1])]
    else:
        def distance(z):
            (cx, cy), _ = reach(z)
            return math.hypot(kx * z - cx, ky * z - cy)

        def area(z):
            _, rho = reach(z)
            return sum(sign * lens_area(radius, rho, distance(z)) for radius, sign in radii)

        conditions = []
        for radius, _ in radii:
            conditions.append(lambda z, radius=radius: distance(z) - radius - reach(z)[1])
            conditions.append(lambda z, radius=radius: distance(z) - abs(radius - reach(z)[1]))
    breaks = {z0, z1}
    if kind == "ball" and z0 < slices[2][2] < z1:
        breaks.add(slices[2][2])
    for condition in conditions:
        breaks.update(sign_changes(condition, z0, z1, samples=2000, halvings=100))
    z = sorted(breaks)
    scale = max(1.0, z1 - z0)
    return sum(integral(area, z[k], z[k + 1], 1e-15 * scale) for k in range(len(z) - 1))


def _target(ring, slant, outer=OUTER):
    base = Plane(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1))
    face = faces.annulus(outer, INNER, base) if ring else faces.circle(outer, base)
    area = math.pi * (outer**2 - (INNER**2 if ring else 0.0))
    return sweep.extrude_face(face, Vector(*slant)), area * slant[2]


def _volume(solid):
    return solid_properties(solid).amount


# (ring, slant, tool, whether the common part falls into pieces)
CASES = {
    # Slanted farther than the disc is wide: a point high on the wall,
    # dropped square onto the disc's plane, lies round the circle from its
    # own angle. Inverted from there the wall's parameters landed a slant
    # away, and the sections' fits were refused.
    "disc along (1.2, -0.9, 1), block across the wall and the bottom face":
        (False, (1.2, -0.9, 1), lambda: _block((0.48643949975599066, 0.913328527856546, 0.37475418153218537),
                                               (-0.12213055224128133, -0.34920014718937836, 0.36353206330109356)),
         False),
    "disc along (2, 0, 1), block across the wall at both faces":
        (False, (2, 0, 1), lambda: _block((0.49716192595058684, 0.8170026905927632, 0.9723169410063928),
                                          (-0.32756760279243324, -0.1958993042364512, 0.3306851038524337)), False),
    "ring along (1.2, -0.9, 1), block across both walls":
        (True, (1.2, -0.9, 1), lambda: _block((0.5491740757229191, 0.38043462676996137, 0.9083314988667692),
                                              (-0.11104961210892017, -0.5708382180746798, 0.48009779285988097)),
         False),
    "disc along (1.2, -0.9, 1), turned ball across the wall and the bottom face":
        (False, (1.2, -0.9, 1),
         lambda: _ball(0.47871138618659237, (-0.033478440549047916, -0.043724585533178095, 0.606231357384009),
                       ((0.33318510867221157, -0.31387068155419307, 0.8890854169424852),
                        (0.10326570187835298, 0.9494401566400301, 0.2964786396604757))), False),
    "disc along (1.2, -0.9, 1), turned ball across the wall and the top face":
        (False, (1.2, -0.9, 1),
         lambda: _ball(0.8104161351087047, (1.019739414374266, -0.07808045629861915, 0.8086699760353668),
                       ((0.6113486627189423, 0.5086270469496325, -0.6062601254437385),
                        (0.22824619036661073, -0.8468704192883604, -0.4803271484285324))), False),
    "disc along (2, 0, 1), turned ball across the wall":
        (False, (2, 0, 1),
         lambda: _ball(0.8308624447288715, (0.6911083018775787, -0.670207422618526, 0.44583564600741765),
                       ((-0.7196386058536157, 0.5978163339826105, -0.3531797103298209),
                        (-0.6329672161166842, -0.3557209477589583, 0.6876155253097207))), False),
    "ring along (2, 0, 1), turned ball across both walls":
        (True, (2, 0, 1),
         lambda: _ball(0.9958241450710872, (1.4093639749922002, 1.148480437432659, 0.6697744140999),
                       ((-0.5310018650873339, 0.32320165959112196, -0.7833120109581604),
                        (0.6283905282497989, 0.7703462152906492, -0.1081297951228591))), False),
    "ring along (2, 0, 1), ball across the inner wall and the bottom face":
        (True, (2, 0, 1), lambda: _ball(0.8876909559499622, (-0.39463349855120644, -0.042881888041163,
                                                             0.38529467035181747)), False),
    "ring along (1.2, -0.9, 1), small turned ball across the outer wall":
        (True, (1.2, -0.9, 1),
         lambda: _ball(0.3620044785187979, (0.47421388291203315, -0.42191302919511875, 0.8625182282880219),
                       ((0.7877898498414305, 0.39471222392957167, 0.4728524217632686),
                        (-0.5561937513950804, 0.1260236356016708, 0.8214417533695281))), False),
    # Followed only as far as the fit's tolerance, these sections bounded
    # faces whose volumes missed the identities by a few 1e-9.
    "disc along (0.5, 0, 2), turned ball across the wall and the bottom face":
        (False, (0.5, 0, 2),
         lambda: _ball(0.4812991494892958, (1.3952342025738096, -0.5130110026357307, 0.14029172471332735),
                       ((-0.17059570448277458, -0.9548748869470264, -0.24312765348665977),
                        (-0.7404401238018333, -0.03856670711092609, 0.6710149269330346))), False),
    "disc along (2, 0, 1), ball across the wall below the bottom face":
        (False, (2, 0, 1), lambda: _ball(0.4344745477019455, (-0.13422985250793218, -0.0564240129454574,
                                                             -0.014389052394785995)), False),
    # The rod's section with the wall rises from the bottom rim and comes
    # back to it: its ends lie on the wall's end row, where settling the
    # trace refused points a rounding below it, and two traces of it from
    # different seeds stayed apart as two branches.
    "disc along (0, 0.3, 2), upright rod across the bottom rim":
        (False, (0, 0.3, 2), lambda: _rod(0.21008619732747189, 1.82677979026024,
                                          (-0.2071580544806091, -0.9725502772553218, -0.11265729039989245)), False),
    "ring along (0, 0.3, 2), upright rod across the inner wall's top rim":
        (True, (0, 0.3, 2), lambda: _rod(0.16625661896062438, 1.9491307192311815,
                                         (0.09045038808770567, 0.9292932261013224, 1.116998037239348)), False),
    "ring along (0, 0.3, 2), upright rod across the inner wall":
        (True, (0, 0.3, 2), lambda: _rod(0.27736704810064994, 1.1457599251533526,
                                         (-0.29449526138658366, -0.5997295720135718, 0.5009167847563225)), False),
    # Edges that cross the wall a rounding across its seam, or just below
    # its bottom row: clamped at the edge of the wall's parameters, the
    # search stalled beside a crossing that lies past it.
    "disc along (1.2, -0.9, 1), block across the wall's seam":
        (False, (1.2, -0.9, 1), lambda: _block((0.9806148219816417, 0.20764077701887196, 0.4280740490382898),
                                               (1.2949047615644993, -0.7660093416231264, 0.18804329459473423)),
         False),
    "ring along (1.2, -0.9, 1), block across the outer wall's seam at the bottom face":
        (True, (1.2, -0.9, 1), lambda: _block((0.5843425283572241, 0.6196989498687255, 0.3976867705643876),
                                              (1.0296837674714316, -0.647306909639906, 0.03067153387325)), False),
    "disc along (0.5, 0, 2), turned ball across the wall and the bottom face's rim":
        (False, (0.5, 0, 2),
         lambda: _ball(0.3926466703686143, (1.0839006866249532, -0.35920834383795097, 0.35795830118853467),
                       ((0.3181792480067127, -0.6152472614417991, -0.7212716363661122),
                        (-0.6284571715563931, -0.7065033643793531, 0.32541447361786663))), False),
    "ring along (1.2, -0.9, 1), large turned ball across both walls":
        (True, (1.2, -0.9, 1),
         lambda: _ball(0.9848351838542866, (0.11820606056242067, 0.09977680521939986, 0.5173023012516258),
                       ((-0.3537128221043346, 0.4664296718434015, -0.810759274201069),
                        (0.9051982758153411, 0.3890209875498789, -0.1711103524239567))), False),
    # A block's side a little off the inner wall's tangent plane at the top
    # rim cuts the wall in an arc 1e-3 (or 1e-4) deep that starts and ends
    # on the rim, crossing it a few hundredths of a radian off its tangent.
    # Seeded on the rim only to the fit tolerance, 3e-7 along it from the
    # crossings, the arc's traces from its two ends ended apart at both and
    # were kept as two sections.
    "ring along (0.5, 0.4, 2), block whose side cuts the inner wall 1e-3 deep at the top rim":
        (True, (0.5, 0.4, 2), lambda: _block((0.6, 0.6, 0.8), (0.19975, 0.8998, 1.599)), False),
    "ring along (0.5, 0, 2), block whose end cuts the inner wall 1e-3 deep at the top rim":
        (True, (0.5, 0, 2), lambda: _block((0.6, 0.6, 0.8), (0.39975, -0.3, 1.599)), False),
    "ring along (0, 0.3, 2), block whose side cuts the inner wall 1e-4 deep at the top rim":
        (True, (0, 0.3, 2), lambda: _block((0.6, 0.6, 0.8), (-0.3, 0.799985, 1.5999)), False),
    "ring along (0, 0.3, 2), block whose side cuts the inner wall 1e-5 deep at the top rim":
        (True, (0, 0.3, 2), lambda: _block((0.6, 0.6, 0.8), (-0.3, 0.7999985, 1.5999)), False),
    # 1e-6 deep, the sliver of the wall is 1.5e-7 across by 7.7e-4 in the
    # block's side, 5e-7 by 1.5e-3 in the wall's chart: less than the
    # clipping's area tolerance. Cut by the middle point of its rim, on the
    # line of the rim's ends, it had a flat triangle along the rim whose
    # chord was split into points the top face does not take.
    "ring along (0, 0.3, 2), block whose side cuts the inner wall 1e-6 deep at the top rim":
        (True, (0, 0.3, 2), lambda: _block((0.6, 0.6, 0.8), (-0.3, 0.79999985, 1.5999)), False),
    "ring along (0, 0.3, 2), block whose side cuts the inner wall 3e-7 deep at the top rim":
        (True, (0, 0.3, 2), lambda: _block((0.6, 0.6, 0.8), (-0.3, 0.799999955, 1.5999)), False),
    "ring along (0.5, 0.4, 2), block whose side cuts the inner wall 1e-6 deep at the top rim":
        (True, (0.5, 0.4, 2), lambda: _block((0.6, 0.6, 0.8), (0.19975, 0.8999998, 1.599)), False),
    "ring along (0.5, 0, 2), block whose end cuts the inner wall 1e-6 deep at the top rim":
        (True, (0.5, 0, 2), lambda: _block((0.6, 0.6, 0.8), (0.39999975, -0.3, 1.599)), False),
    # Turned tools: the identities and the meshes only. The block's plane
    # face crosses the inner wall along one section that leaves the face
    # at its corner and comes back within one patch of the wall, and the
    # piece that comes back had no seed.
    "ring along (0, 0.3, 2), turned block across the inner wall's top corner":
        (True, (0, 0.3, 2),
         lambda: _block((0.4651245830125566, 0.32046330628882685, 0.7260354461902261),
                        (-0.38409086771862677, 0.027331761064167653, 1.244394476588294),
                        ((-0.7335892885367848, 0.5083580253854034, 0.45101981527461465),
                         (0.35581903351609545, -0.27811334661267884, 0.892213977599302))), False),
    "ring along (0.5, 0.4, 2), turned flat block across the inner wall":
        (True, (0.5, 0.4, 2),
         lambda: _block((0.7071607879241883, 0.5900679093898324, 0.2190687909040513),
                        (0.8837310769546292, 0.2424440661070941, 0.9557766547193945),
                        ((-0.19809316733566246, 0.9363174492929194, 0.2899460832715741),
                         (0.5288751744804212, -0.14695198785246655, 0.8358804717688483))), False),
    "ring along (1.2, -0.9, 1), turned block across the outer wall":
        (True, (1.2, -0.9, 1),
         lambda: _block((0.6208304754843783, 0.849821231691184, 0.75084016137911),
                        (1.8213226947390877, 0.012145273522166988, 0.9202443024010559),
                        ((-0.14557515342091792, -0.8127138977559469, -0.5641843626872446),
                         (0.971556221983516, -0.22509372643208678, 0.07356168735173024))), False),
    "ring along (0, 0.3, 2), turned block across both walls":
        (True, (0, 0.3, 2),
         lambda: _block((0.47071481479355626, 0.9810914775112365, 0.7266437169532287),
                        (0.4165142422473689, 0.07974416915384325, 1.5443595505860401),
                        ((-0.7671186049100293, -0.14056903617529914, 0.6259148441039227),
                         (0.2781509160197674, -0.9520941873963745, 0.1270776386442616))), False),
    "ring along (2, 0, 1), turned block through the hole, in two pieces":
        (True, (2, 0, 1),
         lambda: _block((0.6150982026943208, 0.8319443597521441, 0.5607851952671123),
                        (-0.24972625405815996, -0.7080871857273688, 0.4488681653220415),
                        ((-0.13830323406038023, 0.8666008839917708, 0.4794529417086948),
                         (0.8339742960053269, 0.36301765933538177, -0.4155779741673998))), True),
    "ring along (0.5, 0.4, 2), turned rod across the outer wall":
        (True, (0.5, 0.4, 2),
         lambda: _rod(0.3567473740288428, 1.188700644158595,
                      (-0.6102119893156779, -1.0360282296537306, 0.5328447133386611),
                      ((-0.8305500560513607, 0.2519022578299175, 0.49672110574574097),
                       (0.5403729890197843, 0.5804140419609862, 0.6091933786839238))), False),
    "disc along (1.2, -0.9, 1), turned thin rod across the wall":
        (False, (1.2, -0.9, 1),
         lambda: _rod(0.18836922206368706, 1.1821904371732832,
                      (0.17278995038831768, -0.6128900573549241, 0.5323699241200223),
                      ((-0.7697143786485404, 0.6357242688848616, -0.058261730599936765),
                       (-0.57190022049539, -0.6461172470140857, 0.5054331220925903))), False),
    "disc along (1.2, -0.9, 1), turned rod across the wall":
        (False, (1.2, -0.9, 1),
         lambda: _rod(0.266698552671671, 0.9740764283989977,
                      (0.48997206353154354, 0.014996533754734531, 0.6830047217978223),
                      ((0.9362328415806551, 0.24083498716823132, 0.2558643689564643),
                       (0.3513215862942404, -0.6282810626524049, -0.6941441127864325))), False),
    "disc along (2, 0, 1), turned rod through the wall":
        (False, (2, 0, 1),
         lambda: _rod(0.326382175710768, 1.7425773263705908,
                      (0.37775901131393663, 0.08049150447699405, 0.37372917057710814),
                      ((-0.730896174169608, -0.5495305220248818, -0.4047307598234792),
                       (-0.6613280438588354, 0.4237365744226619, 0.6189446937347426))), False),
    # Turned rods whose section with a wall runs from the rod's top rim back
    # to it across the rod's seam, with a closed section inside the tongue
    # that this chord cuts off the rod's wall: the closed section's hole,
    # hung on the wall's bottom rim, went with that rim to the part it does
    # not lie in.
    "ring along (2, 0, 1), turned rod across both walls, its seam in the tongue":
        (True, (2, 0, 1),
         lambda: _rod(0.28817346279502365, 1.6216225759450156,
                      (1.3478255173418976, 1.1893746110462875, 1.261712252706034),
                      ((-0.9722751853198749, 0.2282470740327628, -0.050835393248064596),
                       (0.21753339958559403, 0.8030864585821855, -0.5547353964789499))), False),
    "ring along (0.5, 0, 2), turned rod across both walls, its seam in the tongue":
        (True, (0.5, 0, 2),
         lambda: _rod(0.27988154334786797, 2.008577355513198,
                      (1.1695972778754185, -1.0840109197765946, 1.5153772091964857),
                      ((-0.8781661720962285, -0.05873962959924129, -0.47473553701024024),
                       (-0.47553375606623755, -0.00044164595099643184, 0.8796973637509607))), False),
    "ring along (0.5, 0.4, 2), turned rod across both walls, its seam in the tongue":
        (True, (0.5, 0.4, 2),
         lambda: _rod(0.38733602734209993, 2.2805467102579424,
                      (-0.740117490203736, 1.1314949953779767, 1.8224818736783617),
                      ((-0.06616622582267641, 0.4267745805971857, -0.9019343035479241),
                       (0.9542336203881071, 0.29127080573683645, 0.0678197275607923))), False),
    # Balls whose pole lies within 1e-3 of an end face's plane: the circle
    # there passes the pole closely, its u on the ball turning by about half
    # a turn over a short stretch between two of its trace's samples, which
    # took the wrong way round (fits not accepted, or answers 2e-8 off).
    "ring along (0.5, 0.4, 2), ball with a pole by an end face":
        (True, (0.5, 0.4, 2),
         lambda: _ball(0.415815712466728, (0.9026341040518566, -0.01116404405179261, -0.17796510805755336),
                       ((0.6642321080199379, 0.11556882131223457, 0.7385387966897138),
                        (0.45325295087495093, 0.723381289754464, -0.5208466877655243))), False),
    "disc along (2, 0, 1), ball with a pole by an end face":
        (False, (2, 0, 1),
         lambda: _ball(0.684194656249101, (2.2650220096475637, 0.23491988246158874, 1.2295946227994412),
                       ((0.18672742017068622, -0.28010736106521567, 0.9416330160064912),
                        (-0.789432427067998, -0.6132912522367816, -0.025889824707216624))), False),
    "disc along (0, 0.3, 2), ball with a pole by an end face":
        (False, (0, 0.3, 2),
         lambda: _ball(0.8310563959181072, (0.47497626943789484, 1.4466421112535783, 2.3599064153093106),
                       ((-0.18446979529105165, -0.7781347257853365, 0.6003975709080248),
                        (-0.411797550427277, 0.6158679706509428, 0.6716616858124212))), False),
    "ring along (1.2, -0.9, 1), ball with a pole by an end face":
        (True, (1.2, -0.9, 1),
         lambda: _ball(0.8535708859435094, (0.3952645808790448, -0.8674073664719182, 0.6939549669495721),
                       ((-0.31854786561939724, 0.37982136817657924, 0.8684831521600163),
                        (0.17072093308409522, 0.9242178834383808, -0.34157820032838065))), False),
}


@pytest.mark.parametrize("ring, slant, tool, pieces", list(CASES.values()), ids=list(CASES))
def test_an_oblique_extrusion_with_a_tool_across_its_wall(ring, slant, tool, pieces):
    target, target_volume = _target(ring, slant)
    assert _volume(target) == pytest.approx(target_volume, rel=EXACT)
    other, other_volume, slices = tool()
    scale = max(target_volume, other_volume)
    _, _, common = assert_boolean_answers(target, other, target_volume, other_volume, pieces, EXACT)
    assert 0.0 < common < min(target_volume, other_volume)
    if slices is not None:
        assert common == pytest.approx(_common_volume(ring, slant, slices), abs=EXACT * scale)


def _disc_of_two_arcs(slant):
    """The unit disc bounded by two half circles meeting at (0, +-1, 0),
    extruded along `slant`: its rims are two edges each, and so are its
    walls two faces."""
    base = Plane(Point(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1))
    arcs = [edges.arc(base, OUTER, start, start + math.pi) for start in (-math.pi / 2, math.pi / 2)]
    face = faces.from_profile(profiles.from_edges(arcs))
    return sweep.extrude_face(face, Vector(*slant)), math.pi * OUTER**2 * slant[2]


def _disc_of_one_circle(slant):
    """The unit disc bounded by one closed circle, extruded along `slant`:
    its rims are one edge each, whose one vertex is where the wall's seam
    meets the rim at (1, 0) of the base."""
    return _target(False, slant)


DISCS = {"one circle": _disc_of_one_circle, "two arcs": _disc_of_two_arcs}

# (disc, slant, where along it the ball's centre lies: 0 at the bottom
# rim's centre, 1 at the top's, the ball's radius). A ball of radius 1
# holds the rim: it meets the end face along the rim and the wall along it
# and along the rim's mirror image in the plane through the centre square
# to the slant, a curve that crosses the rim where the slant is square to
# the radius. The rim of one circle stayed one edge on the ball from
# crossing to crossing through the disc's vertex, where the spans of the
# sections meet. At the top rim the mirror curve's crossing with the rim
# was moved along the rim, which lies on the ball, off the curve. A ball of
# radius 1 - 1e-9 meets the end face along a circle 1e-9 inside the rim,
# within the tolerance of the rim's two arcs though of neither alone, and
# touches the wall along the rim. That circle was left on the end face as a
# closed section along its boundary, which no cut of the face could follow.
RIM_BALL_RADIUS = OUTER - 1e-9
DISC_RIM_BALLS = {
    f"{disc}, {way}, {rim} rim, radius {label}": (disc, slant, at, r)
    for disc in DISCS
    for way, slant in [("upright", (0, 0, 2)), ("along (0.3, 0.2, 1.5)", (0.3, 0.2, 1.5))]
    for rim, at in [("bottom", 0.0), ("top", 1.0)]
    for label, r in [("1", OUTER), ("1 + 1e-9", OUTER + 1e-9), ("1 - 1e-9", RIM_BALL_RADIUS)]
}


@pytest.mark.parametrize("disc, slant, at, r", list(DISC_RIM_BALLS.values()), ids=list(DISC_RIM_BALLS))
def test_a_ball_about_the_centre_of_a_discs_rim(disc, slant, at, r):
    target, target_volume = DISCS[disc](slant)
    centre = tuple(at * c for c in slant)
    ball = solids.sphere(r, _frame(centre, None))
    ball_volume = 4.0 / 3.0 * math.pi * r**3
    results, volumes, common = assert_boolean_answers(target, ball, target_volume, ball_volume, False, EXACT)
    expected = _common_volume(False, slant, ("ball", r, centre))
    assert common == pytest.approx(expected, abs=EXACT * target_volume)
    if slant[0] == slant[1] == 0:
        # Upright, the walls are cylinders, which STEP writes.
        for name, solid in results.items():
            back = step_from_string(step_to_string(solid), strict=True)
            assert len(back.solids) == 1, name
            assert _volume(back.solids[0]) == pytest.approx(volumes[name], rel=EXACT), name


# A slot (two half discs of radius 1 about (0, 0) and (3, 0) joined by the
# lines y = -1 and y = 1) extruded along SLOT_SLANT. The side y = -1 becomes
# a plane along the slant, tangent to the end's ruled wall along the seam
# from (3, -1, 0); SLOT_SEAM_POINT is the seam's middle.
SLOT_SLANT = (0.3, 0.2, 1.5)
SLOT_SEAM_POINT = (3.15, -0.9, 0.75)


def _unit(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def _slot(slant):
    lines = [edges.line((0, -1, 0), (3, -1, 0)), edges.line((3, 1, 0), (0, 1, 0))]
    arcs = [edges.arc(Plane(Point(cx, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1)), 1, start, start + math.pi)
            for cx, start in [(3, -math.pi / 2), (0, math.pi / 2)]]
    face = faces.from_profile(profiles.from_edges([lines[0], arcs[0], lines[1], arcs[1]]))
    return sweep.extrude_face(face, Vector(*slant)), (6 + math.pi) * slant[2]


# The block's frame about the seam: n along the slant, m the side's outward
# normal (square to n), t = n x m in the side's plane, pointing past the
# seam over the end's wall.
SLOT_N = _unit(SLOT_SLANT)
SLOT_M = _unit(_cross((1, 0, 0), SLOT_SLANT))
SLOT_M = SLOT_M if SLOT_M[1] < 0 else tuple(-c for c in SLOT_M)
SLOT_T = _cross(SLOT_N, SLOT_M)


def _below_the_end(a1):
    """The area between the side's line and the end's wall in the slot's
    section square to the slant, over a from 0 to `a1` along SLOT_T from
    the seam, b along -SLOT_M: the end's circle c(th) = (3 + cos th, sin th)
    projects to a(th) = tx cos th + ty (1 + sin th), b(th) = k (1 + sin th)
    (tx, ty, k the x and y parts of SLOT_T and -SLOT_M), and the area is the
    integral of b da from the seam's th = -pi/2 to where a = a1."""
    tx, ty, k = SLOT_T[0], SLOT_T[1], -SLOT_M[1]

    def antiderivative(th):
        return k * (tx * (math.cos(th) - th / 2 + math.sin(2 * th) / 4) + ty * (math.sin(th) + math.sin(th)**2 / 2))

    reach, turn = math.hypot(tx, ty), math.atan2(ty, tx)
    return antiderivative(turn - math.acos((a1 - ty) / reach)) - antiderivative(-math.pi / 2)


# (offset, y axis of block(1, 0.5, 0.5), common volume or None where the
# block only touches the slot). Each block runs 1 along the slant from half
# that before the seam point, its corner moved by the offset along -SLOT_T
# (its edge past the seam over the flat side). With y along t (its side
# square to the side's plane, through the seam) the block lies between the
# slot's end faces, so its common part is its 0.5 x 0.5 section square to
# the slant within the slot's section (less the part beyond the end's wall)
# times its length 1. With y along m (its side in the side's plane, outside
# the slot) it touches the side along the seam at offset 0 and lies on the
# side over a strip of the offset's width beyond it.
SEAM_BLOCKS = {
    "square to the side": [(0.0, SLOT_T), (1e-6, SLOT_T), (1e-5, SLOT_T), (1e-4, SLOT_T)],
    "in the side's plane": [(0.0, SLOT_M), (1e-5, SLOT_M), (1e-4, SLOT_M)],
}


@pytest.mark.parametrize("offset, y_axis", [row for rows in SEAM_BLOCKS.values() for row in rows],
                         ids=[f"{name}, offset {row[0]:g}" for name, rows in SEAM_BLOCKS.items() for row in rows])
def test_a_block_along_the_seam_of_an_oblique_slots_end(offset, y_axis):
    # The side's plane along the slant touches the end's ruled wall along a
    # ruling; the sections of the block's sides along the slant with that
    # wall are rulings too, traced before as a tangent march that failed.
    target, target_volume = _slot(SLOT_SLANT)
    assert _volume(target) == pytest.approx(target_volume, rel=EXACT)
    corner = tuple(p - 0.5 * n - offset * t for p, n, t in zip(SLOT_SEAM_POINT, SLOT_N, SLOT_T))
    block = solids.block(1, 0.5, 0.5, _frame(corner, (SLOT_N, y_axis)))
    block_volume = 0.25
    if y_axis is SLOT_T:
        common = 0.25 - _below_the_end(0.5 - offset)
        _, _, found = assert_boolean_answers(target, block, target_volume, block_volume, False, EXACT)
        assert found == pytest.approx(common, abs=EXACT * target_volume)
        return
    # The block only touches the slot: along the seam (two solids meeting
    # along a line) or on a strip of the side (one solid).
    if offset == 0.0:
        with pytest.raises(ValueError, match="2 disconnected solids"):
            booleans.fuse(target, block)
    else:
        assert _volume(booleans.fuse(target, block)) == pytest.approx(target_volume + block_volume,
                                                                       abs=EXACT * target_volume)
    assert _volume(booleans.cut(target, block)) == pytest.approx(target_volume, abs=EXACT * target_volume)
    with pytest.raises(ValueError, match="result is empty"):
        booleans.intersect(target, block)


def _ball_in_slot_slice(rho, centre, shift):
    """The area of the disc of radius rho about `centre` within the slot's
    section at a height, the stadium moved by `shift`: the rectangle
    [sx, 3 + sx] x [sy - 1, sy + 1] and the unit discs about (sx, sy) and
    (3 + sx, sy). Over x it is the overlap of the disc's chord with the
    stadium's, integrated in closed form between the x where an end of
    either chord changes its form: the ends of the discs, the rectangle's
    ends and the end discs' ends, where the disc's circle meets a side's
    line or an end's circle."""
    (cx, cy), (sx, sy) = centre, shift

    def half(x, x0, r):
        return math.sqrt(max(0.0, r * r - (x - x0) ** 2))

    def stadium(x):
        if sx <= x <= 3 + sx:
            return sy - 1, sy + 1
        h = half(x, sx if x < sx else 3 + sx, 1.0)
        return sy - h, sy + h

    def along_circle(x0, y0, r, sign):
        return lambda x: y0 * x + sign * _half_chord_integral(x - x0, r)

    breaks = {cx - rho, cx + rho, sx - 1, sx, 3 + sx, 4 + sx}
    for y in (sy - 1, sy + 1):
        if abs(y - cy) < rho:
            w = math.sqrt(rho * rho - (y - cy) ** 2)
            breaks.update({cx - w, cx + w})
    for ex in (sx, 3 + sx):
        d = math.hypot(ex - cx, sy - cy)
        if abs(rho - 1) < d < rho + 1:
            a = (d * d + rho * rho - 1) / (2 * d)
            h = math.sqrt(max(0.0, rho * rho - a * a))
            ux, uy = (ex - cx) / d, (sy - cy) / d
            breaks.update({cx + a * ux - h * uy, cx + a * ux + h * uy})
    xs = sorted(x for x in breaks if cx - rho <= x <= cx + rho)
    total = 0.0
    for x0, x1 in zip(xs, xs[1:]):
        m = 0.5 * (x0 + x1)
        lo, hi = stadium(m)
        h = half(m, cx, rho)
        if x1 <= x0 or min(hi, cy + h) <= max(lo, cy - h):
            continue
        end = sx if m < sx else 3 + sx
        inside = sx <= m <= 3 + sx
        # The upper and the lower end of the overlap: the disc's chord, a
        # side's line or an end's chord, and their antiderivatives in x.
        upper = (along_circle(cx, cy, rho, 1.0) if cy + h <= hi else
                 (lambda x: (sy + 1) * x) if inside else along_circle(end, sy, 1.0, 1.0))
        lower = (along_circle(cx, cy, rho, -1.0) if cy - h >= lo else
                 (lambda x: (sy - 1) * x) if inside else along_circle(end, sy, 1.0, -1.0))
        total += (upper(x1) - upper(x0)) - (lower(x1) - lower(x0))
    return total


def _ball_in_slot(r, centre, slant):
    """The volume of the ball within the slot extruded along `slant`: the
    slices' areas integrated in z between the heights where their form
    changes, where the ball's circle starts or stops meeting an end's
    circle or a side's line, or passes a rectangle's end."""
    kx, ky, height = slant[0] / slant[2], slant[1] / slant[2], slant[2]
    cx, cy, cz = centre
    z0, z1 = max(0.0, cz - r), min(height, cz + r)

    def reach(z):
        return math.sqrt(max(0.0, r * r - (z - cz) ** 2))

    def area(z):
        return _ball_in_slot_slice(reach(z), (cx, cy), (kx * z, ky * z))

    def distance(z, ex):
        return math.hypot(ex + kx * z - cx, ky * z - cy)

    conditions = []
    for ex in (0.0, 3.0):
        conditions += [lambda z, ex=ex: distance(z, ex) - 1 - reach(z),
                       lambda z, ex=ex: distance(z, ex) - abs(1 - reach(z)),
                       lambda z, ex=ex: abs(ex + kx * z - cx) - reach(z)]
    conditions += [lambda z, side=side: abs(ky * z + side - cy) - reach(z) for side in (-1.0, 1.0)]
    breaks = {z0, z1}
    if z0 < cz < z1:
        breaks.add(cz)
    for condition in conditions:
        breaks.update(sign_changes(condition, z0, z1, samples=400, halvings=100))
    z = sorted(breaks)
    return sum(integral(area, z[k], z[k + 1], 1e-15) for k in range(len(z) - 1))


# (slant, the ball's centre, its radius). The ball holds the rim of an end
# arc: it meets the end's ruled wall along that rim and along the rim's
# mirror image in the plane through its centre square to the slant, a
# circle that crosses the rim where the slant is square to the radius; the
# bottom or top face it meets along the full circle, of which the rim is
# half. Without a closed form the march along the rim stalled at the
# crossings and the seed search gave up on the rim lying on the ball; then
# the section left across the ball's cap from where its equator's loop
# closes was laid a period away from that loop, and the cap's part round
# the pole lost its pole. A radius 1e-6 off the rim's splits the two
# circles into two curves that pass each other within about 1.4e-3 where
# they crossed, one of them on the wall, which the seed search could not
# part there before its budget ran out.
SLOT_BALLS = {
    "end rim, slant (0.3, 0.2, 1.5)": ((0.3, 0.2, 1.5), (3, 0, 0), 1.0),
    "end rim, slant (0.3, 0, 1.5)": ((0.3, 0, 1.5), (3, 0, 0), 1.0),
    "end rim, slant (0, 0.3, 1.5)": ((0, 0.3, 1.5), (3, 0, 0), 1.0),
    "other end rim, slant (0.3, 0.2, 1.5)": ((0.3, 0.2, 1.5), (0, 0, 0), 1.0),
    "top end rim, slant (0.3, 0.2, 1.5)": ((0.3, 0.2, 1.5), (3.3, 0.2, 1.5), 1.0),
    "end rim, radius 1 + 1e-9": ((0.3, 0.2, 1.5), (3, 0, 0), 1.0 + 1e-9),
    "end rim, radius 1 + 1e-6": ((0.3, 0.2, 1.5), (3, 0, 0), 1.0 + 1e-6),
    "end rim, radius 1 - 1e-6": ((0.3, 0.2, 1.5), (3, 0, 0), 1.0 - 1e-6),
    "other end rim, radius 1 - 1e-6, slant (0.3, 0, 1.5)": ((0.3, 0, 1.5), (0, 0, 0), 1.0 - 1e-6),
    "top end rim, radius 1 + 1e-6, slant (0, 0.3, 1.5)": ((0, 0.3, 1.5), (3, 0.3, 1.5), 1.0 + 1e-6),
    "other end rim, radius 1 + 1e-6, slant (0.5, -0.2, 1)": ((0.5, -0.2, 1), (0, 0, 0), 1.0 + 1e-6),
    "top end rim, radius 1 - 1e-6, slant (0.5, -0.2, 1)": ((0.5, -0.2, 1), (3.5, -0.2, 1), 1.0 - 1e-6),
    # The mirror curve's crossings with the rim were moved along the rim,
    # which lies on the ball, off the curve.
    "end rim, slant (0.5, -0.2, 1)": ((0.5, -0.2, 1), (3, 0, 0), 1.0),
    "top end rim, slant (0.5, -0.2, 1)": ((0.5, -0.2, 1), (3.5, -0.2, 1), 1.0),
    "other end top rim, slant (0.5, -0.2, 1)": ((0.5, -0.2, 1), (0.5, -0.2, 1), 1.0),
}


def _rim_centre(slant, end_x, top):
    """The centre of the bottom or the top rim of the end arc about (end_x, 0)."""
    return (end_x + slant[0], slant[1], slant[2]) if top else (end_x, 0.0, 0.0)


# 1e-9 inside the rim the end face meets the ball along a circle within the
# tolerance of the end arc over half its turn: that half is cut off at the
# arc's ends and laid on the arc, and the ball's own copy of the circle,
# closed where its turn starts, is cut there as well. The wall's sections
# ending on the circle cut it on the ball first, where the mirror circle
# crosses the rim, and the edge across the circle's start stayed whole there
# while the end arc was cut. Along (0.3, 0, 1.5) the crossings fall on the
# arc's ends, where the wall's sections meet the end arc, which the ball
# then also had to be cut along besides the half of the circle on it.
SLOT_BALLS.update({
    f"{'top' if top else 'bottom'} rim of the ({end_x}, 0) end, radius 1 - 1e-9, slant {slant}":
        (slant, _rim_centre(slant, end_x, top), 1.0 - 1e-9)
    for slant in [(0.3, 0.2, 1.5), (0.3, 0, 1.5), (0, 0.3, 1.5), (0.5, -0.2, 1)]
    for end_x in (0, 3)
    for top in (False, True)
})


@pytest.mark.parametrize("slant, centre, r", list(SLOT_BALLS.values()), ids=list(SLOT_BALLS))
def test_a_ball_about_the_centre_of_an_oblique_slots_end_rim(slant, centre, r):
    target, target_volume = _slot(slant)
    ball = solids.sphere(r, _frame(centre, None))
    ball_volume = 4.0 / 3.0 * math.pi * r**3
    _, _, common = assert_boolean_answers(target, ball, target_volume, ball_volume, False, EXACT)
    assert common == pytest.approx(_ball_in_slot(r, centre, slant), abs=EXACT * target_volume)


def _turned(v, k, angle):
    """v turned by `angle` (rad) about the unit vector k."""
    c, s = math.cos(angle), math.sin(angle)
    kv, along = _cross(k, v), _dot(k, v)
    return tuple(v[i] * c + kv[i] * s + k[i] * along * (1 - c) for i in range(3))


def _seam_frame(slant):
    """SLOT_N, SLOT_M, SLOT_T and SLOT_SEAM_POINT for the slot along `slant`."""
    n = _unit(slant)
    m = _unit(_cross((1, 0, 0), slant))
    m = m if m[1] < 0 else tuple(-c for c in m)
    return n, m, _cross(n, m), tuple(p + 0.5 * s for p, s in zip((3, -1, 0), slant))


def _area_before(polygon, level):
    """The area of the convex polygon [(u, v)] with v <= level."""
    kept = []
    for p, q in zip(polygon, polygon[1:] + polygon[:1]):
        if p[1] <= level:
            kept.append(p)
        if (p[1] - level) * (q[1] - level) < 0:
            r = (level - p[1]) / (q[1] - p[1])
            kept.append((p[0] + r * (q[0] - p[0]), level))
    return 0.5 * abs(sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(kept, kept[1:] + kept[:1])))


def _seam_block_common(slant, corner, axes, sizes):
    """The volume of the block (corner, axes (x, y, z), sizes) inside the
    slot along `slant`, the block having one axis along the side's normal m.
    The slot is its section square to the slant moved along the slant, so
    its slice at depth b below the side (b along -m, a along t from the seam,
    c along n) is a <= w(b), the end's wall at a(th) = tx cos th + ty (1 +
    sin th) for b = k (1 + sin th) as in _below_the_end, and the block's a
    rectangle in (c, a): the integral over th of its area with a <= a(th)
    times db/dth = k cos th, split where a(th) passes a corner."""
    n, m, t, seam_point = _seam_frame(slant)
    tx, ty, k = t[0], t[1], -m[1]
    rel = tuple(p - s for p, s in zip(corner, seam_point))
    edges = [tuple(c * size for c in axis) for axis, size in zip(axes, sizes)]
    deep = max(range(3), key=lambda i: abs(_dot(axes[i], m)))
    u, v = (edges[i] for i in range(3) if i != deep)
    c0 = (_dot(rel, n), _dot(rel, t))
    polygon = [(c0[0] + a * _dot(u, n) + b * _dot(v, n), c0[1] + a * _dot(u, t) + b * _dot(v, t))
               for a, b in ((0, 0), (1, 0), (1, 1), (0, 1))]
    depths = sorted(-_dot(rel, m) - s * _dot(edges[deep], m) for s in (0, 1))
    b0, b1 = max(0.0, depths[0]), depths[1]
    if b1 <= b0:
        return 0.0
    reach, turn = math.hypot(tx, ty), math.atan2(ty, tx)

    def a_of(th):
        return tx * math.cos(th) + ty * (1 + math.sin(th))

    def th_of_a(a):
        return turn - math.acos((a - ty) / reach)

    lo, hi = math.asin(b0 / k - 1), math.asin(b1 / k - 1)
    breaks = sorted({lo, hi} | {th_of_a(p[1]) for p in polygon if a_of(lo) < p[1] < a_of(hi)})
    return sum(integral(lambda th: _area_before(polygon, a_of(th)) * k * math.cos(th), x0, x1, 1e-15)
               for x0, x1 in zip(breaks, breaks[1:]))


def _slice_length(corner, edges, level):
    """The length of the parallelogram (corner, edges) in (c, b) along the
    line b = level."""
    points = [corner, tuple(p + e for p, e in zip(corner, edges[0])),
              tuple(p + e + f for p, e, f in zip(corner, *edges)), tuple(p + f for p, f in zip(corner, edges[1]))]
    crossings = [p[0] + (level - p[1]) / (q[1] - p[1]) * (q[0] - p[0])
                 for p, q in zip(points, points[1:] + points[:1]) if min(p[1], q[1]) <= level <= max(p[1], q[1])
                 and q[1] != p[1]]
    return max(crossings) - min(crossings) if crossings else 0.0


def _tilted_seam_block_common(slant, corner, axes, sizes):
    """The volume of the block (corner, axes (x, y, z), sizes) inside the
    slot along `slant`, the block having one axis along the side's
    direction t, so that it is a range [a0, a1] along t (a from the seam)
    times a parallelogram in (c, b) (c along n, b along -m, the depth below
    the side). Away from the slot's end faces the slot's slice at depth b is
    a <= w(b) as in _seam_block_common, so the volume is the integral over
    b of the parallelogram's length at b times the part of [a0, a1] below
    w(b), taken over th with b = k (1 + sin th), split at the corners'
    depths and where w passes a0 and a1."""
    n, m, t, seam_point = _seam_frame(slant)
    tx, ty, k = t[0], t[1], -m[1]
    rel = tuple(p - s for p, s in zip(corner, seam_point))
    edges = [tuple(c * size for c in axis) for axis, size in zip(axes, sizes)]
    across = max(range(3), key=lambda i: abs(_dot(axes[i], t)))
    a0, a1 = sorted(_dot(rel, t) + s * _dot(edges[across], t) for s in (0, 1))
    section = [(_dot(e, n), -_dot(e, m)) for i, e in enumerate(edges) if i != across]
    start = (_dot(rel, n), -_dot(rel, m))
    reach, turn = math.hypot(tx, ty), math.atan2(ty, tx)

    def a_of(th):
        return tx * math.cos(th) + ty * (1 + math.sin(th))

    def th_of_b(b):
        return math.asin(min(1.0, b / k - 1))

    def th_of_a(a):
        return turn - math.acos((a - ty) / reach)

    depths = [start[1] + i * section[0][1] + j * section[1][1] for i in (0, 1) for j in (0, 1)]
    lo, hi = th_of_b(max(0.0, min(depths))), th_of_b(max(0.0, max(depths)))
    breaks = sorted({lo, hi} | {th_of_b(b) for b in depths if b > 0.0}
                    | {th_of_a(a) for a in (a0, a1) if a_of(lo) < a < a_of(hi)})

    def slice_volume(th):
        below = min(max(a_of(th) - a0, 0.0), a1 - a0)
        return _slice_length(start, section, k * (1 + math.sin(th))) * below * k * math.cos(th)

    return sum(integral(slice_volume, x0, x1, 1e-16) for x0, x1 in zip(breaks, breaks[1:]))


# (slant, y axis "t" or "m" as in SEAM_BLOCKS, offset along -t, turn about m
# in rad) for blocks whose face in the side's plane overlaps the side over
# a strip or a sliver narrower than the Boolean's tolerance (about 6e-9 mm
# for these operands). Their sides along the seam fall into one span there,
# so the overlap is a touch along the seam: the blocks across the side
# answer their exact common part, those lying on the side touch the slot
# along a line. Across the upright slot's side, turned farther about m,
# the block's face through the seam and its far face lie 1e-5 rad or less
# off the wall's axis and cut the wall in ellipses 1e5 radii long and more,
# of which only the parts along the block matter; turned back, the block's
# edge along the seam leaves it over the wall, on which it lies within
# 1e-10 mm.
SUB_TOLERANCE_SEAM_BLOCKS = [(slant, y_axis, offset, turn)
                             for slant in (SLOT_SLANT, (0.0, 0.0, 1.5)) for y_axis in ("t", "m")
                             for offset, turn in ((1e-9, 0.0), (3e-9, 0.0), (0.0, 1e-9))]
SUB_TOLERANCE_SEAM_BLOCKS += [((0.0, 0.0, 1.5), "t", 0.0, turn) for turn in (1e-7, -1e-7, 1e-6, -1e-6, -1e-5)]


@pytest.mark.parametrize("slant, y_axis, offset, turn", SUB_TOLERANCE_SEAM_BLOCKS,
                         ids=[f"slant {row[0]}, y along {row[1]}, offset {row[2]:g}, turn {row[3]:g}"
                              for row in SUB_TOLERANCE_SEAM_BLOCKS])
def test_a_block_on_the_side_within_the_tolerance_of_the_seam(slant, y_axis, offset, turn):
    target, target_volume = _slot(slant)
    n, m, t, seam_point = _seam_frame(slant)
    axes = (_turned(n, m, turn), _turned(t if y_axis == "t" else m, m, turn))
    axes += (_cross(*axes),)
    corner = tuple(p - 0.5 * a - offset * b for p, a, b in zip(seam_point, n, t))
    block = solids.block(1, 0.5, 0.5, _frame(corner, axes[:2]))
    common = _seam_block_common(slant, corner, axes, (1, 0.5, 0.5))
    if y_axis == "t":
        _, _, found = assert_boolean_answers(target, block, target_volume, 0.25, False, EXACT)
        assert found == pytest.approx(common, abs=EXACT * target_volume)
        return
    assert common == 0.0
    with pytest.raises(ValueError, match="2 disconnected solids"):
        booleans.fuse(target, block)
    assert _volume(booleans.cut(target, block)) == pytest.approx(target_volume, abs=EXACT * target_volume)
    with pytest.raises(ValueError, match="result is empty"):
        booleans.intersect(target, block)


# (slant, y axis "t" or "m" as in SEAM_BLOCKS, turn about t in rad) for
# blocks from the seam point turned about the side's direction square to
# the slant, so that their face on the side tilts off it about the corner
# on the seam: a positive turn lifts its far end 1e-7 to 1e-4 mm off the
# side, a negative one sinks it into the slot as far. That face crosses the
# end's ruled wall near the seam at the turn's small angle, in an ellipse
# 1e4 to 1e7 radii long of which only a short arc lies on the wall, and the
# block's edge along the slant crosses the wall there too. Lying on the side
# (y along m) and lifted, the block touches the slot along its corner's edge
# on the seam only. Lifted across the side by 1e-7 or 1e-6 rad, the block's
# side through the seam keeps a triangle outside the slot no wider than the
# lift, under the probes' clearance; sunk lying on it by 1e-7 rad, the
# common sliver's end face is as thin. Such a face takes the verdict of the
# face across an edge whose middle lies half the lift off both the side and
# the wall, many tolerances. (Sunk by 1e-6 rad the sliver answers as well,
# but its mesh, two chords across the wall at its far end, encloses 3 %
# less than it.)
TILTED_SEAM_BLOCKS = [(SLOT_SLANT, "t", turn) for turn in (-1e-7, -1e-6, -1e-5, -1e-4, 1e-7, 1e-6, 1e-5, 1e-4)]
TILTED_SEAM_BLOCKS += [(SLOT_SLANT, "m", turn) for turn in (-1e-7, -1e-5, -1e-4, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4)]


@pytest.mark.parametrize("slant, y_axis, turn", TILTED_SEAM_BLOCKS,
                         ids=[f"slant {row[0]}, y along {row[1]}, turn {row[2]:g}" for row in TILTED_SEAM_BLOCKS])
def test_a_block_tilted_off_the_side_about_the_seam(slant, y_axis, turn):
    target, target_volume = _slot(slant)
    n, m, t, seam_point = _seam_frame(slant)
    axes = (_turned(n, t, turn), _turned(t if y_axis == "t" else m, t, turn))
    axes += (_cross(*axes),)
    corner = tuple(p - 0.5 * a for p, a in zip(seam_point, n))
    block = solids.block(1, 0.5, 0.5, _frame(corner, axes[:2]))
    common = _tilted_seam_block_common(slant, corner, axes, (1, 0.5, 0.5))
    if common > 0.0:
        _, _, found = assert_boolean_answers(target, block, target_volume, 0.25, False, EXACT)
        assert found == pytest.approx(common, abs=EXACT * target_volume)
        return
    with pytest.raises(ValueError, match="2 disconnected solids"):
        booleans.fuse(target, block)
    assert _volume(booleans.cut(target, block)) == pytest.approx(target_volume, abs=EXACT * target_volume)
    with pytest.raises(ValueError, match="result is empty"):
        booleans.intersect(target, block)


# A disc of radius 3 extruded along (3, 0, 10) and blocks 3 high, square to
# the axes, whose side x = X ends their top or bottom face where that
# face's plane z = Z meets the wall farthest out: the section there is the
# circle of radius 3 about (0.3 Z, 0), reaching x = 0.3 Z + 3 at the wall's
# seam, and the intersection search widens a face d wide in x by d / 100 on
# each side, so X + d / 100 = 0.3 Z + 3 puts the circle's end on the edge of
# the widened face, or a rounding past it. Marched from a seed there, the
# circle came back to that edge in ever shorter steps, stopped on it short
# of the seed and was marched round the other way as well: a section round
# twice, whose pieces inside the face overlapped and left an open loop.
SLAB_RADIUS = 3.0
SLAB_SLANT = (3.0, 0.0, 10.0)


def _slab(side, top, offset=0.0):
    """The block 10 x 10 x 3 about y = 0 whose side is x = `side` and top
    z = `top` + `offset`."""
    return (10.0, 10.0, 3.0), (side - 10.0, -5.0, top + offset - 3.0)


# (size, corner, whether the cut falls in two: a block across the whole
# disc in y parts the extrusion unless the wall pokes out past a side from
# below the block to above it)
SLABS = {
    "slab, side x = 5, top z = 7": (*_slab(5.0, 7.0), True),
    "slab, side x = 5, top z = 7 + 1e-9": (*_slab(5.0, 7.0, 1e-9), True),
    "slab, side x = 5, top z = 7 - 1e-9": (*_slab(5.0, 7.0, -1e-9), True),
    "slab, side x = 5, top z = 7 + 3e-8": (*_slab(5.0, 7.0, 3e-8), True),
    "slab, side x = 4.85, top z = 6.5": (*_slab(4.85, 6.5), True),
    "slab, side x = 5.15, top z = 7.5": (*_slab(5.15, 7.5), True),
    "slab 20 wide, side x = 5, top z = 22 / 3": ((20.0, 20.0, 3.0), (-15.0, -10.0, 22.0 / 3.0 - 3.0), True),
    "block 6 x 8, side x = 5, top z = 2.06 / 0.3": ((6.0, 8.0, 3.0), (-1.0, -4.0, 2.06 / 0.3 - 3.0), True),
    "slab, side x = 4.4, bottom z = 5": (*_slab(4.4, 8.0), False),
}


@pytest.mark.parametrize("size, corner, cut_in_two", list(SLABS.values()), ids=list(SLABS))
def test_a_block_whose_face_ends_where_the_section_reaches_farthest(size, corner, cut_in_two):
    # The slanted wall has no STEP entity in this build: the answers are
    # checked by their volumes and meshes only.
    target, target_volume = _target(False, SLAB_SLANT, SLAB_RADIUS)
    assert _volume(target) == pytest.approx(target_volume, rel=EXACT)
    block, block_volume, slices = _block(size, corner)
    expected = _common_volume(False, SLAB_SLANT, slices, SLAB_RADIUS)
    scale = max(target_volume, block_volume)
    if not cut_in_two:
        _, _, common = assert_boolean_answers(target, block, target_volume, block_volume, False, EXACT)
        assert common == pytest.approx(expected, abs=EXACT * scale)
        return
    with pytest.raises(ValueError, match="2 disconnected solids"):
        booleans.cut(target, block)
    exact = {"fuse": target_volume + block_volume - expected, "intersect": expected}
    for name, volume in exact.items():
        solid = getattr(booleans, name)(target, block)
        assert _volume(solid) == pytest.approx(volume, abs=EXACT * scale), name
        mesh = tessellate(solid)
        assert_closed_and_oriented(mesh.positions, mesh.indices)
        assert closed_mesh_volume(mesh) == pytest.approx(volume, rel=MESH_VOLUME), name
