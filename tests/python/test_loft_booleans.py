"""Solid Booleans of lofted solids (a cone frustum and a vase lofted through
coaxial discs, square frustums lofted through two squares) with blocks,
cylinders and balls: each answer matches the exact volume, integrated from
closed-form slice areas, meshes closed and reads back from its STEP text.
A wall lofted through discs closes on a seam edge (on the line through the
angle 0 of its circles) without wrapping; sections that cross it answer
too, those that go all round the wall and those that cross it and come
back (blocks, balls and cylinders over the seam). Pairs not yet answered
are refused cleanly and must never answer wrongly; a cut that leaves two
pieces is refused as disconnected."""
import math

import pytest

from campaign_volumes import disc_in_rectangle, integral, lens_area, segment_area
from boolean_campaign import MESH_VOLUME, closed_mesh_volume
from modeling_support import assert_boolean_answers, assert_closed_and_oriented
from vorel.core import Frame, Plane, Point, Vector, step_from_string, step_to_string
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans, faces, loft, solids
from vorel.core.tessellation import tessellate

# Relative to the operands' volumes; the walls' intersection curves are
# fitted, so answers on them are exact to about 1e-10.
EXACT = 1e-9
# The read-back of a STEP text, relative to the operands' volumes: the
# results with a ball read back up to 3e-9 off the answer.
STEP_READ_BACK = 1e-8


def _disc(r, z):
    return faces.circle(r, Plane(Point(0, 0, z), Vector(1, 0, 0), Vector(0, 0, 1)))


def _square(side, z, centre=(0.0, 0.0)):
    h = side / 2
    x, y = centre
    return faces.polygon([(x - h, y - h, z), (x + h, y - h, z), (x + h, y + h, z), (x - h, y + h, z)])


# The campaign frustum's bottom and top sides and its height.
_BOTTOM, _TOP, _HEIGHT = 1.5360194595142846, 1.3010042564149786, 0.46872569276832066

# Each lofted solid: its sections, its height range, and the shape of its
# slice at height z: ("disc", radius) or ("square", half side), about the
# z axis unless a third entry gives the slice's centre. Two sections skin a
# ruled wall; the vase's three equally spaced sections skin the quadratic
# profile r = 2 - (z - 1)^2 through them.
LOFTED = {
    "cone": (lambda: loft.faces([_disc(1, 0), _disc(0.5, 1)]), (0.0, 1.0), lambda z: ("disc", 1 - 0.5 * z)),
    "frustum": (lambda: loft.faces([_square(2, 0), _square(1, 1)]), (0.0, 1.0), lambda z: ("square", 1 - 0.5 * z)),
    "steep frustum": (lambda: loft.faces([_square(2, 0), _square(1, 1.5)]), (0.0, 1.5),
                      lambda z: ("square", 1 - z / 3)),
    # The steep frustum with a corner of its base at the origin: the
    # numbers of its sections' traces differ from the centred one's.
    "cornered frustum": (lambda: loft.faces([_square(2, 0, (1, 1)), _square(1, 1.5, (1, 1))]), (0.0, 1.5),
                         lambda z: ("square", 1 - z / 3, (1.0, 1.0))),
    # A frustum of the Boolean campaign's modeled family (seed 3, case 417)
    # in its own frame.
    "campaign frustum": (lambda: loft.faces([_square(_BOTTOM, 0), _square(_TOP, _HEIGHT)]), (0.0, _HEIGHT),
                         lambda z: ("square", (_BOTTOM + (_TOP - _BOTTOM) * z / _HEIGHT) / 2)),
    "vase": (lambda: loft.faces([_disc(1, 0), _disc(2, 1), _disc(1, 2)]), (0.0, 2.0),
             lambda z: ("disc", 2 - (z - 1) ** 2)),
    # Radii 1, 1.5, 1 at heights 0, 2, 4: the profile r = 1.5 - (z - 2)^2 / 8.
    "tall vase": (lambda: loft.faces([_disc(1, 0), _disc(1.5, 2), _disc(1, 4)]), (0.0, 4.0),
                  lambda z: ("disc", 1.5 - (z - 2) ** 2 / 8)),
    # Squares of sides 2, 3, 4 at heights 0, 1, 2: the sides grow linearly,
    # so each wall face is flat, but its parameters follow the three
    # sections' spacing, and a straight edge across it bends in its chart.
    "three squares": (lambda: loft.faces([_square(2, 0), _square(3, 1), _square(4, 2)]), (0.0, 2.0),
                      lambda z: ("square", 1 + z / 2)),
    # Squares of sides 2, 3, 4 at heights 0, 1, 2, the middle one moved 0.5
    # along y: each corner runs on the parabola through its three corners,
    # so the slice at z is the square of side 2 + z about (0, z (2 - z) / 2).
    # The corners on +y move further up to the middle square than on from
    # it, those on -y less far: the wall's faces between them are skinned
    # across columns whose chords part differently.
    "shifted squares": (lambda: loft.faces([_square(2, 0), _square(3, 1, (0.0, 0.5)), _square(4, 2)]), (0.0, 2.0),
                        lambda z: ("square", 1 + z / 2, (0.0, z * (2 - z) / 2))),
}

# A frustum's volume is h / 3 (A1 + A2 + sqrt(A1 A2)).
LOFTED_VOLUMES = {
    "cone": math.pi / 3 * (1 + 0.5 + 0.25),
    "frustum": 7 / 3,
    "steep frustum": 1.5 / 3 * (4 + 1 + 2),
    "cornered frustum": 1.5 / 3 * (4 + 1 + 2),
    "campaign frustum": _HEIGHT / 3 * (_BOTTOM ** 2 + _BOTTOM * _TOP + _TOP ** 2),
    "vase": 86 * math.pi / 15,
    # pi times the integral of (3/2 - t^2 / 8)^2 over t in [-2, 2]: 9 - 2 + 1/5.
    "tall vase": 7.2 * math.pi,
    # The integral of (2 + z)^2 over [0, 2].
    "three squares": 56 / 3,
    "shifted squares": 56 / 3,
}


def _placed(x, y, z):
    return Frame(Point(x, y, z), Vector(1, 0, 0), Vector(0, 1, 0))


def block(corner, size):
    """A block and its slice at z: ("rectangle", lo, hi) or None."""
    def slice_at(z):
        if not corner[2] <= z <= corner[2] + size[2]:
            return None
        return ("rectangle", corner[:2], (corner[0] + size[0], corner[1] + size[1]))

    return (lambda: solids.block(*size, _placed(*corner)), size[0] * size[1] * size[2], slice_at,
            (corner[2], corner[2] + size[2]))


def cylinder(centre, radius, z0, height):
    """An upright cylinder from height z0 and its slice at z: ("circle", centre, radius)."""
    def slice_at(z):
        return ("circle", centre, radius) if z0 <= z <= z0 + height else None

    return (lambda: solids.cylinder(radius, height, _placed(centre[0], centre[1], z0)),
            math.pi * radius ** 2 * height, slice_at, (z0, z0 + height))


def lying_cylinder(start, radius, axis, length=4.0):
    """A cylinder lying along the x or y axis from the centre `start` of an
    end disc, and its slice at z: ("rectangle", lo, hi) or None."""
    along = 0 if axis == "x" else 1
    across = 1 - along
    frames = {"x": (Vector(0, 1, 0), Vector(0, 0, 1)), "y": (Vector(0, 0, 1), Vector(1, 0, 0))}

    def slice_at(z):
        d = z - start[2]
        if abs(d) > radius:
            return None
        half = math.sqrt(radius ** 2 - d * d)
        lo, hi = list(start[:2]), list(start[:2])
        hi[along] += length
        lo[across] -= half
        hi[across] += half
        return ("rectangle", tuple(lo), tuple(hi))

    return (lambda: solids.cylinder(radius, length, Frame(Point(*start), *frames[axis])),
            math.pi * radius ** 2 * length, slice_at, (start[2] - radius, start[2] + radius))


def _dot(p, q):
    return sum(a * b for a, b in zip(p, q))


def _cross(p, q):
    return (p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0])


def _unit(v):
    length = math.sqrt(_dot(v, v))
    return tuple(c / length for c in v)


def _frame_about(centre, axis):
    """A frame at `centre` whose z axis is `axis`."""
    z = _unit(axis)
    x = _unit(_cross((1.0, 0.0, 0.0) if abs(z[0]) < 0.9 else (0.0, 1.0, 0.0), z))
    return Frame(Point(*centre), Vector(*x), Vector(*_cross(z, x)))


def ball(centre, radius, axis=(0.0, 0.0, 1.0)):
    """A ball whose poles lie along `axis` from its centre, and its slice at
    z: ("circle", centre, radius of the slice)."""
    def slice_at(z):
        d = z - centre[2]
        return ("circle", centre[:2], math.sqrt(radius ** 2 - d * d)) if abs(d) <= radius else None

    return (lambda: solids.sphere(radius, _frame_about(centre, axis)), 4 / 3 * math.pi * radius ** 3, slice_at,
            (centre[2] - radius, centre[2] + radius))


def ball_with_pole_at(pole, radius, axis, top):
    """A ball of `radius` whose top (or bottom) pole along `axis` is `pole`."""
    a = _unit(axis)
    side = -1.0 if top else 1.0
    return ball(tuple(p + side * radius * c for p, c in zip(pole, a)), radius, a)


def ball_between_poles(bottom, top):
    """The ball whose poles are the points `bottom` and `top`."""
    axis = tuple(t - b for t, b in zip(top, bottom))
    return ball(tuple((t + b) / 2 for t, b in zip(top, bottom)), math.sqrt(_dot(axis, axis)) / 2, axis)


def turned_disc(centre, x_dir, y_dir, radius, thickness):
    """A disc (a short cylinder) from the centre of its bottom, its frame's
    axes x_dir and y_dir, and its common volume with a square frustum about
    the z axis where the plane of one wall alone cuts it: the integral along
    the disc's axis of the area of its slices on the frustum's side of that
    plane."""
    axis = (x_dir[1] * y_dir[2] - x_dir[2] * y_dir[1], x_dir[2] * y_dir[0] - x_dir[0] * y_dir[2],
            x_dir[0] * y_dir[1] - x_dir[1] * y_dir[0])

    def common(lofted):
        _, (z0, z1), shape = LOFTED[lofted]
        half0, half1 = shape(z0)[1], shape(z1)[1]
        slope = (half1 - half0) / (z1 - z0)
        norm = math.hypot(1.0, slope)
        # Each bounding plane as its unit normal n and offset c, n.p + c
        # being the signed distance of p (positive outside).
        planes = [((sx / norm, sy / norm, -slope / norm), (-half0 + slope * z0) / norm)
                  for sx, sy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
        planes += [((0.0, 0.0, -1.0), z0), ((0.0, 0.0, 1.0), -z1)]
        cuts = []
        for n, c in planes:
            d0 = _dot(n, centre) + c
            rate = _dot(n, axis)
            reach = radius * math.sqrt(max(0.0, 1.0 - rate * rate))
            ends = (d0, d0 + rate * thickness)
            assert max(ends) + reach < 0.0 or min(ends) - reach < 0.0 < max(ends) + reach
            if max(ends) + reach >= 0.0:
                cuts.append((d0, rate, reach))
        if not cuts:
            return math.pi * radius ** 2 * thickness
        assert len(cuts) == 1, "more than one wall cuts the disc"
        d0, rate, reach = cuts[0]
        # The slice at t along the axis has its part on the frustum's side
        # beyond the chord (d0 + rate t) / sine from its centre, the sine of
        # the angle between the axis and the plane's normal; the plane
        # starts or stops meeting the slice where that reaches the radius.
        kinks = sorted({0.0, thickness} | {t for t in ((reach - d0) / rate, (-reach - d0) / rate)
                                           if 0.0 < t < thickness})
        sine = reach / radius

        def area(t):
            return segment_area(radius, (d0 + rate * t) / sine)

        return sum(integral(area, lo, hi, 1e-18) for lo, hi in zip(kinks, kinks[1:]))

    build = lambda: solids.cylinder(radius, thickness, Frame(Point(*centre), Vector(*x_dir), Vector(*y_dir)))
    return build, math.pi * radius ** 2 * thickness, None, None, common


def on_vase_wall(z, angle):
    """The (x, y) of the vase's wall, r = 2 - (z - 1)^2, at height z and the angle (rad)."""
    r = 2 - (z - 1) ** 2
    return r * math.cos(angle), r * math.sin(angle)


def vase_wall_point(z, angle):
    """The point of the vase's wall at height z and the angle (rad)."""
    return (*on_vase_wall(z, angle), z)


def ball_touching_vase(z, angle, radius, outside):
    """The ball of `radius` touching the vase's wall at height z and
    `angle` from outside or inside, its pole there and its pole axis along
    the wall's normal."""
    normal = _unit((math.cos(angle), math.sin(angle), 2 * (z - 1)))
    axis = tuple(-c for c in normal) if outside else normal
    return ball_with_pole_at(vase_wall_point(z, angle), radius, axis, True)


def _moved(cut, dx, dy):
    """The slice `cut` of a tool moved by (dx, dy)."""
    if cut[0] == "rectangle":
        _, lo, hi = cut
        return ("rectangle", (lo[0] + dx, lo[1] + dy), (hi[0] + dx, hi[1] + dy))
    _, centre, radius = cut
    return ("circle", (centre[0] + dx, centre[1] + dy), radius)


def _common_area(shape, tool):
    kind, size = shape[:2]
    if len(shape) > 2:
        tool = _moved(tool, -shape[2][0], -shape[2][1])
    if tool[0] == "rectangle":
        _, lo, hi = tool
        if kind == "disc":
            return disc_in_rectangle((0.0, 0.0), size, lo, hi)
        width = min(size, hi[0]) - max(-size, lo[0])
        depth = min(size, hi[1]) - max(-size, lo[1])
        return max(0.0, width) * max(0.0, depth)
    _, centre, radius = tool
    if kind == "disc":
        return lens_area(size, radius, math.hypot(*centre))
    return disc_in_rectangle(centre, radius, (-size, -size), (size, size))


def exact_common(lofted, tool):
    # A tool whose slices across z are no simple shapes gives its own common.
    if len(tool) > 4:
        return tool[4](lofted)
    _, (z0, z1), shape = LOFTED[lofted]
    _, _, slice_at, (t0, t1) = tool
    lo, hi = max(z0, t0), min(z1, t1)
    if hi <= lo:
        return 0.0

    def area(z):
        cut = slice_at(z)
        return 0.0 if cut is None else _common_area(shape(z), cut)

    # 1e-13 lies far under the answers' 1e-9; a tighter goal halves the
    # steps beside the kinks of a lens's area (where a ball's slice enters
    # the wall's) for minutes.
    return integral(area, lo, hi, 1e-13)


# The seed 3 case 417's disc in the campaign frustum's frame: the centre of
# its bottom, the axes x and y of its frame, its radius and thickness.
_DIPPING_DISC = ((-0.816116658734539, 0.31713006124742205, 0.3068291182655773),
                 (-0.8432485720687952, 0.5343110116282257, 0.05868209741275308),
                 (-0.5362955581802201, -0.8436691013164843, -0.02468849448633632),
                 0.12443698355679937, 0.003322428247487615)


def _dipping_disc(shift):
    """The dipping disc moved `shift` along -x, deeper through the wall -x."""
    (x, y, z), x_dir, y_dir, radius, thickness = _DIPPING_DISC
    return (x - shift, y, z), x_dir, y_dir, radius, thickness


# (lofted, name, tool, answered): a pair not yet answered may be refused;
# SPLIT marks a pair that answers whose cut leaves the lofted solid in two
# pieces, refused as disconnected.
SPLIT = "split"
CASES = [
    # A block over the top rim and through the wall, across neither seam.
    ("cone", "block over the rim", block((0.2, 0.3, 0.4), (1, 1, 1)), True),
    # A block through the wall where the wall's seam runs: the sections of
    # its bottom face and sides cross the seam and come back across it.
    ("cone", "block across the seam", block((0.5, -0.25, 0.1), (1, 0.5, 0.5)), True),
    # Blocks over the seam and the top or the bottom rim.
    ("cone", "block over the seam and the top", block((0.3, -0.2, 0.6), (1, 0.4, 1)), True),
    ("cone", "block over the seam and the bottom", block((0.6, -0.2, -0.5), (1, 0.4, 0.8)), True),
    # A slab through the wall all round, across the seam.
    ("cone", "slab", block((-2, -2, 0.3), (4, 4, 0.4)), SPLIT),
    ("cone", "slab over the top", block((-2, -2, 0.3), (4, 4, 1.4)), True),
    ("cone", "cylinder", cylinder((0.1, 0.0), 0.3, -1, 3), True),
    # A ball across the seam and through the top disc.
    ("cone", "ball", ball((0.5, 0.2, 0.8), 0.5), True),
    ("cone", "ball over the rim", ball((-0.4, 0.3, 0.9), 0.3), True),
    # Blocks whose top or bottom face lies in the plane of an end disc, the
    # wall ending on it along an arc of the disc's circle (across the seam
    # for the block at (0.3, -0.6)), and a slab that holds the whole top.
    ("cone", "block flush with the top", block((-0.2, 0.1, 0.4), (1, 1, 0.6)), True),
    ("cone", "block over a corner flush with the top", block((-0.9, -0.9, 0.4), (1, 1, 0.6)), True),
    ("cone", "block across the seam flush with the top", block((0.3, -0.6, 0.4), (1, 1, 0.6)), True),
    ("cone", "block across the seam flush with the bottom", block((0.3, -0.6, 0.0), (1, 1, 0.6)), True),
    ("cone", "slab flush with the top", block((-2, -2, 0.4), (4, 4, 0.6)), True),
    # Unit blocks with a corner at the bottom disc's centre, their bottom
    # faces in its plane: the planes of two sides touch the bottom circle
    # from outside the wall, each at one point (on the seam for the side
    # x = 1), where the wall lies within the tolerance of the plane along a
    # stretch of the circle a tenth of a micrometre long.
    ("cone", "unit block on the bottom disc's centre", block((0, 0, 0), (1, 1, 1)), True),
    ("cone", "unit block on the bottom disc's centre, towards -x and -y", block((-1, -1, 0), (1, 1, 1)), True),
    # A block through two slanted walls and the edge between them.
    ("frustum", "block over an edge", block((0.2, 0.3, 0.4), (1, 1, 1)), True),
    ("frustum", "low block over an edge", block((0.6, 0.55, 0.1), (1, 1, 0.2)), True),
    # A block through one slanted wall only.
    ("frustum", "block through a wall", block((0.5, -0.25, 0.1), (1, 0.5, 0.5)), True),
    # A block through one slanted wall and over the rim.
    ("frustum", "block through a wall and the rim", block((0.5, -0.25, 0.4), (1, 0.5, 1)), True),
    ("frustum", "cylinder", cylinder((0.1, 0.0), 0.3, -1, 3), True),
    ("frustum", "ball", ball((0.5, 0.2, 0.8), 0.5), True),
    # Balls centred outside a wall whose section's circle runs over a top
    # corner: one piece of it enters the wall through the slanted edge and
    # leaves through the top edge, with no edge of the ball's patches
    # crossing it, met only by the wall's own boundaries.
    ("frustum", "ball beside the wall -x over a top corner", ball((-0.993, -0.017, 0.451), 0.782), True),
    ("frustum", "ball beside the wall +y over a top corner", ball((0.159, 0.758, 0.677), 0.503), True),
    # A block whose side holds a stretch of a bottom edge: the frustum only
    # touches that side along the edge, with both of the edge's faces on one
    # side of it.
    ("steep frustum", "block touching a bottom edge", block((-1.02, -1.0, -0.73), (0.37, 0.53, 1.68)), True),
    # Blocks whose sides a slanted edge between two walls pierces, where the
    # sides' cuts across the two walls meet.
    ("steep frustum", "block pierced by a slanted edge", block((-2.45, 0.44, -0.87), (1.98, 0.33, 1.8)), True),
    ("steep frustum", "block over a corner, pierced", block((0.99, 0.43, -0.59), (0.86, 1.51, 1.67)), True),
    ("steep frustum", "block over another corner, pierced", block((0.91, -2.32, -0.6), (0.72, 1.55, 1.14)), True),
    ("steep frustum", "block over the top, pierced", block((-0.28, -0.38, 0.98), (0.84, 1.75, 1.08)), True),
    # An upright cylinder whose wall a slanted edge pierces twice.
    ("steep frustum", "cylinder pierced by a slanted edge", cylinder((0.88, -0.66), 0.23, -0.99, 4), True),
    # A ball across a slanted edge whose centre lies just outside one wall:
    # that wall's section runs round the ball's far side, past its pole, and
    # meets the other wall's where the surface's parameters run slow.
    ("steep frustum", "ball across a slanted edge", ball((0.65, 0.99, 0.55), 0.4), True),
    # Balls through a bottom edge or a slanted edge: each wall's section
    # ends on the edge, where the ball meets it.
    ("steep frustum", "ball through a bottom edge", ball((0.61, -0.18, 0.4), 0.7), True),
    ("steep frustum", "ball through a slanted edge", ball((1.41, -0.58, 0.72), 0.67), True),
    ("steep frustum", "ball over a wall, through a slanted edge", ball((-0.44, 1.49, 0.66), 0.95), True),
    ("steep frustum", "ball under a corner, through a slanted edge", ball((-0.2, -1.21, -0.41), 1.0), True),
    # Balls over a wall near a slanted edge whose sections are traced in
    # steps that vary fivefold: even knots with nearly as many controls as
    # points leave spans without points, a count that has no fit.
    ("cornered frustum", "ball under a wall", ball((0.99, 2.13, -0.81), 0.9), True),
    ("cornered frustum", "ball over a wall by a slanted edge", ball((-0.07, 2.37, 0.46), 0.67), True),
    # Balls whose bottom or top pole lies on a wall: the section runs
    # through the pole, out over the wall's edges or round the wall and
    # back to the pole.
    ("steep frustum", "ball with its pole on a wall", ball((-0.67, 0.38, 1.44), 0.45), True),
    ("steep frustum", "ball with its bottom pole on the wall +y", ball((0.2, 0.8, 1.1), 0.5), True),
    ("steep frustum", "ball with its bottom pole on the wall -y", ball((-0.4, -0.9, 0.65), 0.35), True),
    ("steep frustum", "ball with its top pole on the wall +x", ball((0.7, -0.3, 0.5), 0.4), True),
    ("steep frustum", "ball with its top pole on the wall -x", ball((-0.6, 0.1, 0.9), 0.3), True),
    ("steep frustum", "ball with its top pole on the wall -y", ball((0.2, -2 / 3, 0.75), 0.25), True),
    # Cylinders lying on the bottom face or under the top face, touching it
    # along a line: each side wall's section touches the face's edge there.
    ("steep frustum", "cylinder lying on the bottom", lying_cylinder((-1.82, -0.71, 0.57), 0.57, "x"), True),
    ("steep frustum", "cylinder lying under the top", lying_cylinder((-0.4, -1.72, 0.79), 0.71, "y"), True),
    # A thin disc, turned, whose bottom rim dips 4.6e-4 through a wall: the
    # section on the disc's wall is an arc whose top lies within 1e-8 of
    # a line the search splits the wall's patches along, and the patch
    # below it, off the wall but within the tolerance at a corner, was
    # split on into patches within the tolerance of the wall, taken to lie
    # in it.
    ("campaign frustum", "thin disc dipping through a wall", turned_disc(*_DIPPING_DISC), True),
    ("campaign frustum", "thin disc dipping through a wall, moved 1e-9", turned_disc(*_dipping_disc(1e-9)), True),
    ("vase", "block over a corner", block((0.2, 0.3, 0.4), (1, 1, 1)), True),
    ("vase", "block across the seam", block((1.5, -0.25, 0.5), (1, 0.5, 1)), True),
    # A bar through the wall on both sides, across the seam on one.
    ("vase", "bar through the seam and the far wall", block((-2.5, -0.2, 0.6), (5, 0.4, 0.5)), True),
    ("vase", "cylinder", cylinder((0.1, 0.0), 0.3, -1, 4), True),
    ("vase", "block flush with the top", block((-0.2, 0.1, 1.4), (1, 1, 0.6)), True),
    ("vase", "block across the seam flush with the top", block((0.3, -0.6, 1.4), (1, 1, 0.6)), True),
    ("vase", "block flush with the bottom", block((-0.2, 0.1, 0.0), (1, 1, 0.6)), True),
    ("vase", "block across the seam flush with the bottom", block((0.3, -0.6, 0.0), (1, 1, 0.6)), True),
    # Unit blocks with a corner at an end disc's centre, a face in its plane,
    # whose sides touch the end circle.
    ("vase", "unit block on the bottom disc's centre", block((0, 0, 0), (1, 1, 1)), True),
    ("vase", "unit block under the top disc's centre", block((-1, -1, 1), (1, 1, 1)), True),
    # A slab over the top whose sides' planes touch the wall's widest
    # circle below the slab, off the sides themselves.
    ("vase", "slab over the top by the widest circle", block((-2, -2, 1.5), (4, 4, 1)), True),
    # Balls whose top or bottom pole lies on the wall, beside the seam and
    # across it (the section, a loop through the pole, is cut at the seam
    # into pieces, two of which end on the pole), away from it, and with
    # both poles on the wall (two curves from pole to pole).
    ("vase", "ball with its top pole on the wall", ball((*on_vase_wall(1.7, 1.6), 1.2), 0.5), True),
    ("vase", "ball with its top pole on the wall by the seam", ball((*on_vase_wall(1.7, 0.1), 1.2), 0.5), True),
    ("vase", "ball with its top pole on the wall across the seam", ball((*on_vase_wall(1.7, -0.05), 1.2), 0.5),
     True),
    ("vase", "ball with its bottom pole on the wall by the seam", ball((*on_vase_wall(0.4, 6.2), 0.8), 0.4), True),
    ("vase", "ball with its bottom pole on the wall", ball((*on_vase_wall(0.4, 6.0), 0.8), 0.4), True),
    ("vase", "ball with both poles on the wall", ball((*on_vase_wall(1.6, 1.0), 1.0), 0.6), True),
    # Balls whose top or bottom pole lies on the seam edge, which crosses
    # the ball at its pole, where the ball's seam meridian meets it too.
    ("vase", "small ball with its top pole on the seam", ball((*on_vase_wall(0.8, 0.0), 0.5), 0.3), True),
    ("vase", "ball with its top pole on the seam", ball((*on_vase_wall(1.4, 0.0), 1.1), 0.3), True),
    ("vase", "ball with its top pole on the seam, low", ball((*on_vase_wall(0.4, 0.0), -0.1), 0.5), True),
    ("vase", "ball with its bottom pole on the seam", ball((*on_vase_wall(0.6, 0.0), 0.9), 0.3), True),
    ("vase", "small ball with its top pole on the wall by the seam", ball((*on_vase_wall(0.8, 0.1), 0.5), 0.3),
     True),
    # Balls whose bottom pole lies on the wall where it narrows to the top
    # disc and whose top pole lies on it where it widens from the bottom
    # disc, reaching past the disc's plane beside the disc: the section is
    # one loop through the pole, which on the ball's parameters runs from
    # the pole's line back to it and cuts off the piece beside the pole.
    ("vase", "ball with its bottom pole on the wall over the top", ball((*on_vase_wall(1.8, 1.6), 2.2), 0.4), True),
    ("vase", "small ball with its bottom pole on the wall over the top", ball((*on_vase_wall(1.9, 2.0), 2.0), 0.1),
     True),
    ("vase", "ball with its bottom pole on the wall near the top", ball((*on_vase_wall(1.7, 4.0), 2.0), 0.3), True),
    ("vase", "ball with its top pole on the wall under the bottom", ball((*on_vase_wall(0.2, 2.0), -0.2), 0.4), True),
    ("vase", "ball with its top pole on the wall under the bottom by the seam",
     ball((*on_vase_wall(0.2, 0.3), -0.2), 0.4), True),
    # Small balls whose top or bottom pole lies on the widest circle, where
    # the wall stands upright on the edge between two of its patches: a
    # march from the pole along one patch steps off it by a few tolerances
    # and comes back; the section is traced through the pole from the other.
    ("vase", "small ball with its top pole on the widest circle", ball((*on_vase_wall(1.0, 2.5), 0.8), 0.2), True),
    ("vase", "small ball with its top pole on the widest circle, nearer the seam",
     ball((*on_vase_wall(1.0, 0.7), 0.8), 0.2), True),
    ("vase", "small ball with its bottom pole on the widest circle", ball((*on_vase_wall(1.0, 3.0), 1.2), 0.2), True),
    # A ball with both poles on the wall beside the seam: the march into the
    # bottom pole stalls a nanometre short of it and lands on it.
    ("vase", "ball with both poles on the wall by the seam", ball((*on_vase_wall(1.6, 0.05), 1.0), 0.6), True),
    # Small balls whose pole lies on the seam edge where the wall leans
    # across the pole's tangent plane: the march's last point before the
    # pole lies a few of its gaps from it, its place round the pole blurred,
    # and a fit through it strays.
    ("vase", "small ball with its top pole on the seam, high", ball((*on_vase_wall(1.6, 0.0), 1.4), 0.2), True),
    ("vase", "small ball with its bottom pole on the seam, low", ball((*on_vase_wall(0.4, 0.0), 0.6), 0.2), True),
    # A small ball whose bottom pole lies on the wall at the height of a line
    # the seed search splits the wall's patches along: the line's circle
    # touches the ball at its pole.
    ("vase", "small ball with its bottom pole on the wall at a split line", ball((*on_vase_wall(1.5, 2.0), 1.7), 0.2),
     True),
    # Balls turned off the z axis with a pole, or both, on the wall or the
    # seam edge.
    ("vase", "turned ball with its bottom pole on the wall by the seam",
     ball_with_pole_at(vase_wall_point(1.4721, 0.0), 0.1391, (-0.2456, -0.6425, 0.7259), False), True),
    ("vase", "turned ball with its top pole on the wall by the seam",
     ball_with_pole_at(vase_wall_point(1.7677, 0.0833), 0.5974, (0.2858, 0.2726, 0.9187), True), True),
    ("vase", "turned ball with its top pole on the seam at a split line",
     ball_with_pole_at(vase_wall_point(0.5, 0.0), 0.3, (0.4, -0.3, 0.8), True), True),
    ("vase", "turned ball with both poles on the wall", ball_between_poles(vase_wall_point(0.5, 0.3),
                                                                          vase_wall_point(1.4, 0.1)), True),
    # Balls with a pole on the wall whose section, a loop from the pole
    # back to it, reaches the pole from either side a few nanometres short:
    # both ends of the loop take the wall's parameters of the pole itself.
    ("vase", "ball with its top pole on the wall, reaching under the bottom",
     ball_with_pole_at(vase_wall_point(0.2883, 3.3991), 0.4964, (0.0, 0.0, 1.0), True), True),
    ("vase", "large ball with its bottom pole on the wall",
     ball_with_pole_at(vase_wall_point(0.4336, 5.7986), 0.5992, (0.0, 0.0, 1.0), False), True),
    ("vase", "slightly turned ball with its bottom pole on the wall",
     ball_with_pole_at(vase_wall_point(0.6138, 3.0712), 0.1927, (0.0033, 0.002, 1.0), False), True),
    ("vase", "turned ball with its bottom pole on the wall",
     ball_with_pole_at(vase_wall_point(0.4983, 3.3126), 0.3604, (-0.317, -0.4708, 0.8233), False), True),
    # Turned balls with their bottom pole on the wall whose march into the
    # pole lands within the tolerance of it while its parameters stand short
    # of the pole's row: a step on from there comes back off the pole on
    # another meridian, and no fit of the loop follows that detour.
    ("vase", "turned ball with its bottom pole on the wall, landing short of the pole's row",
     ball_with_pole_at(vase_wall_point(0.5305, 4.7195), 0.4854, (-0.5508, 0.1641, 0.8184), False), True),
    ("vase", "smaller turned ball with its bottom pole on the wall, landing short of the pole's row",
     ball_with_pole_at(vase_wall_point(0.5305, 4.7195), 0.4594, (-0.5508, 0.1641, 0.8184), False), True),
    ("vase", "turned ball with its bottom pole on the wall farther from the seam, landing short of the pole's row",
     ball_with_pole_at(vase_wall_point(0.5305, 4.7168), 0.4854, (-0.5508, 0.1641, 0.8184), False), True),
    # Turned balls whose top or bottom pole lies on the seam edge: the loop
    # traced from the pole (or the section traced from the top edge, for the
    # ball reaching over the top) comes back onto it in steps that straddle
    # the pole and the seam through it, which cut there left a piece a
    # nanometre long.
    ("vase", "turned ball with its bottom pole on the seam",
     ball_with_pole_at(vase_wall_point(1.0493, 0.0), 0.2882, (0.5643, -0.7165, 0.4102), False), True),
    ("vase", "turned ball with its bottom pole on the seam, high",
     ball_with_pole_at(vase_wall_point(1.698, 0.0), 0.3024, (0.2082, -0.9157, 0.3438), False), True),
    ("vase", "turned ball with its bottom pole on the seam, low",
     ball_with_pole_at(vase_wall_point(0.6228, 0.0), 0.4047, (-0.62, 0.6032, 0.5018), False), True),
    ("vase", "turned ball with its top pole on the seam",
     ball_with_pole_at(vase_wall_point(0.6401, 0.0), 0.3818, (-0.411, -0.5196, 0.7491), True), True),
    ("vase", "small turned ball with its top pole on the seam, high",
     ball_with_pole_at(vase_wall_point(1.7795, 0.0), 0.1128, (0.0969, -0.7804, 0.6178), True), True),
    ("vase", "turned ball with its bottom pole on the seam, reaching over the top",
     ball_with_pole_at(vase_wall_point(1.7861, 0.0), 0.4614, (-0.1724, -0.8605, 0.4795), False), True),
    # Balls over the seam, beside it and centred on it.
    ("vase", "ball beside the seam", ball((1.5, 0.6, 1.2), 0.5), True),
    ("vase", "ball centred on the seam", ball((1.5, 0.0, 1.2), 0.5), True),
    ("vase", "ball across the seam", ball((1.8, 0.1, 1.0), 0.4), True),
    ("vase", "ball across the seam, low", ball((1.6, -0.3, 0.8), 0.6), True),
    # Balls whose top pole lies 3.3e-3 outside the wall, across the seam
    # and across the line at the angle 90 degrees: the patch that holds
    # the pole has a normal cone only about the ball's centre.
    ("vase", "ball", ball((1.5, 0.2, 1.2), 0.5), True),
    # Balls resting on the wall from inside below or above the widest
    # circle (the wall's least radius of curvature 1.05 at z = 0.6, 1.41 at
    # z = 0.5) and reaching through it higher up or lower down, where it
    # curves more tightly than the ball.
    ("vase", "ball resting on the wall low, through it higher up", ball_touching_vase(0.6, 1.0, 0.735, False), True),
    ("vase", "larger ball resting on the wall low, through it higher up", ball_touching_vase(0.6, 1.0, 0.84, False),
     True),
    ("vase", "ball resting on the seam low, through the wall higher up", ball_touching_vase(0.5, 0.0, 0.99, False),
     True),
    # A ball inside touching the wall at the widest circle with a radius
    # 0.99 of the wall's least radius of curvature 0.5 there: the curvatures
    # across the touch all but agree along the meridian.
    ("vase", "ball all but fitting the wall's curvature inside", ball_touching_vase(1.0, 0.3, 0.495, False), False),
    ("vase", "ball with its pole by the wall", ball((0.2, 1.5, 1.2), 0.5), True),
    ("vase", "ball off the seam", ball((-1.5, 0.6, 1.2), 0.5), True),
    ("tall vase", "slab all round", block((-2, -2, 1.5), (4, 4, 1)), SPLIT),
    # A slab whose top cuts the wall at its widest circle, where the wall
    # stands upright, and one over the top that cuts the wall once round.
    ("tall vase", "slab up to the widest circle", block((-2, -2, 1), (4, 4, 1)), SPLIT),
    ("tall vase", "slab over the top", block((-2, -2, 3.5), (4, 4, 1)), True),
    ("tall vase", "slab under the bottom", block((-2, -2, -1), (4, 4, 2.7)), True),
    ("tall vase", "slab flush with the top", block((-2, -2, 3.4), (4, 4, 0.6)), True),
    ("tall vase", "slab flush with the bottom", block((-2, -2, 0.0), (4, 4, 0.6)), True),
    ("tall vase", "block flush with the top", block((-0.2, 0.1, 3.4), (1, 1, 0.6)), True),
    ("tall vase", "block over the seam", block((1.2, -0.25, 1.5), (1, 0.5, 1)), True),
    ("tall vase", "ball over the seam", ball((1.5, 0.0, 2.0), 0.5), True),
    # Centred on the seam at the widest circle, where the wall stands upright.
    ("tall vase", "ball centred on the seam", ball((1.5, 0.0, 2.0), 0.4), True),
    # An upright cylinder whose wall crosses the seam twice, and cylinders
    # lying along x out through the wall round the seam, centred on it and
    # off it.
    ("tall vase", "cylinder across the seam", cylinder((1.5, 0.0), 0.3, 1, 2), True),
    ("tall vase", "lying cylinder through the seam", lying_cylinder((0.0, 0.0, 2.0), 0.3, "x"), True),
    ("tall vase", "lying cylinder by the seam", lying_cylinder((0.0, 0.1, 1.9), 0.3, "x"), True),
    # Blocks whose sides cut a flat wall face along straight edges that bend
    # in the face's chart: through the wall, across the corner line between
    # two wall faces, over the top rim, and a slab through the whole wall.
    ("three squares", "block through a wall", block((1, -0.5, 0.5), (1, 1, 1)), True),
    ("three squares", "block across the corner line +x +y", block((0.8, 0.8, 0.3), (1, 1, 1)), True),
    ("three squares", "thin block through a wall", block((1.2, -1.2, 0.2), (1, 0.3, 1.5)), True),
    ("three squares", "block over the top", block((1.4, -0.3, 1.5), (1, 0.6, 1)), True),
    ("three squares", "slab", block((-3, -3, 0.6), (6, 6, 0.5)), SPLIT),
    # Blocks across the corner lines between the wall's faces, where the
    # corners that lean out more towards the middle square meet those that
    # lean out less, over the top rim, and a slab through the whole wall.
    ("shifted squares", "block across the corner line +x +y", block((0.8, 0.8, 0.3), (1, 1, 1)), True),
    ("shifted squares", "block across the corner line -x -y", block((-1.8, -1.5, 0.5), (1, 1, 1)), True),
    ("shifted squares", "block across the corner line +x -y over the top",
     block((1.2, -2.6, 1.4), (1.5, 1.5, 1)), True),
    ("shifted squares", "slab", block((-3, -3, 0.6), (6, 6, 0.5)), SPLIT),
]

DISCONNECTED = "regularized Boolean result has 2 disconnected solids"


def _check_answer(result, volume, scale):
    got = solid_properties(result).amount
    assert abs(got - volume) <= EXACT * scale, (got, volume)
    mesh = tessellate(result)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    read = step_from_string(step_to_string(result)).solids
    assert len(read) == 1
    assert abs(solid_properties(read[0]).amount - got) <= STEP_READ_BACK * scale


@pytest.mark.parametrize("lofted, name, tool, answered", CASES, ids=[f"{c[0]}-{c[1]}" for c in CASES])
def test_booleans_of_lofted_solids_are_exact_closed_and_read_back(lofted, name, tool, answered):
    a = LOFTED[lofted][0]()
    b = tool[0]()
    va, vb = LOFTED_VOLUMES[lofted], tool[1]
    assert solid_properties(a).amount == pytest.approx(va, rel=1e-12, abs=0.0)
    common = exact_common(lofted, tool)
    assert common > 0.0
    exact = {"intersect": common, "fuse": va + vb - common, "cut": va - common}
    for op, volume in exact.items():
        try:
            result = getattr(booleans, op)(a, b)
        except ValueError as error:
            if answered == SPLIT and op == "cut":
                assert str(error) == DISCONNECTED
                continue
            assert not answered, (op, str(error))
            assert str(error) == "imprinting the target and tools[0] on each other failed", op
            continue
        assert not (answered == SPLIT and op == "cut"), "a cut in two pieces answered"
        _check_answer(result, volume, va + vb)


# How far (mm) a vertex of a lofted square's intersection with a block may
# lie outside either operand: the blocks' sides cut the walls along
# straight edges that bend in the walls' charts, and the meshes follow them
# there as closely as a curved edge's chords follow it (a few thousandths of
# a mm on these walls). Meshed along one chord across each chart, a face
# reached 0.05 to 0.09 mm past the edge, into the block's side.
INSIDE_REACH = 1e-2

SQUARE_BLOCKS = [c for c in CASES if c[0] in ("three squares", "shifted squares") and c[3] is True]


@pytest.mark.parametrize("lofted, name, tool, answered", SQUARE_BLOCKS,
                         ids=[f"{c[0]}-{c[1]}" for c in SQUARE_BLOCKS])
def test_intersections_of_lofted_squares_with_blocks_mesh_inside_both(lofted, name, tool, answered):
    make, (z0, z1), shape = LOFTED[lofted]
    mesh = tessellate(booleans.intersect(make(), tool[0]()))
    assert closed_mesh_volume(mesh) == pytest.approx(exact_common(lofted, tool), rel=MESH_VOLUME)
    t0, t1 = tool[3]
    p = mesh.positions
    for x, y, z in (p[k:k + 3] for k in range(0, len(p), 3)):
        assert max(z0, t0) - INSIDE_REACH <= z <= min(z1, t1) + INSIDE_REACH, (x, y, z)
        _, half, *centre = shape(min(max(z, z0), z1))
        cx, cy = centre[0] if centre else (0.0, 0.0)
        assert max(abs(x - cx), abs(y - cy)) <= half + INSIDE_REACH, (x, y, z)
        _, (x0, y0), (x1, y1) = tool[2](min(max(z, t0), t1))
        assert x0 - INSIDE_REACH <= x <= x1 + INSIDE_REACH and y0 - INSIDE_REACH <= y <= y1 + INSIDE_REACH, (x, y, z)


# Balls whose pole lies on the vase's wall with their pole axis along its
# normal, touching it at that point alone: from outside (radius 0.4) and
# from inside (radius 0.2, and up to 0.98 of the wall's least radius of
# curvature, 0.5 at the widest circle), at the widest circle and above and
# below it, and on the seam edge. The wall is a spline surface: the seed
# search alone never parts its normals from the ball's next to the touch,
# and where the ball inside nearly fits the wall's curvature the two stay
# close far from the touch, along the meridian. On the seam the touch may
# leave a vertex that splits the seam edge in two, which STEP must read
# back as one run along the bound where the wall closes.
VASE_TOUCHES = [
    pytest.param(1.0, 0.3, 0.4, True, id="outside at the widest circle"),
    pytest.param(1.0, 0.3, 0.2, False, id="inside at the widest circle"),
    pytest.param(1.0, 0.3, 0.4, False, id="inside at the widest circle, 0.8 of the curvature radius"),
    pytest.param(1.0, 0.3, 0.45, False, id="inside at the widest circle, 0.9 of the curvature radius"),
    pytest.param(1.0, 2.0, 0.4, True, id="outside at the widest circle, far from the seam"),
    pytest.param(1.0, 2.0, 0.2, False, id="inside at the widest circle, far from the seam"),
    pytest.param(1.0, 2.0, 0.475, False,
                 id="inside at the widest circle, far from the seam, 0.95 of the curvature radius"),
    pytest.param(1.0, 2.0, 0.49, False,
                 id="inside at the widest circle, far from the seam, 0.98 of the curvature radius"),
    pytest.param(0.6, 1.0, 0.4, True, id="outside below the widest circle"),
    pytest.param(0.6, 1.0, 0.2, False, id="inside below the widest circle"),
    pytest.param(1.4, 4.0, 0.4, True, id="outside above the widest circle"),
    pytest.param(1.4, 4.0, 0.2, False, id="inside above the widest circle"),
    pytest.param(1.0, 0.0, 0.4, True, id="outside on the seam at the widest circle"),
    pytest.param(1.0, 0.0, 0.2, False, id="inside on the seam at the widest circle"),
    pytest.param(1.0, 0.0, 0.45, False, id="inside on the seam at the widest circle, 0.9 of the curvature radius"),
    pytest.param(1.0, 0.0, 0.49, False, id="inside on the seam at the widest circle, 0.98 of the curvature radius"),
    pytest.param(0.5, 0.0, 0.4, True, id="outside on the seam, low"),
    pytest.param(0.5, 0.0, 0.2, False, id="inside on the seam, low"),
    pytest.param(1.4, 0.0, 0.4, True, id="outside on the seam, high"),
    pytest.param(1.4, 0.0, 0.2, False, id="inside on the seam, high"),
]


@pytest.mark.parametrize("z, angle, radius, outside", VASE_TOUCHES)
def test_balls_touching_the_vase_wall_at_a_pole(z, angle, radius, outside):
    tool = ball_touching_vase(z, angle, radius, outside)
    vase, ball_solid = LOFTED["vase"][0](), tool[0]()
    va, vb = LOFTED_VOLUMES["vase"], tool[1]
    common = exact_common("vase", tool)
    # The slice integral against the formula: nothing in common from
    # outside, the whole ball from inside.
    assert common == pytest.approx(0.0 if outside else vb, abs=EXACT * (va + vb))
    if outside:
        with pytest.raises(ValueError, match="regularized Boolean result is empty"):
            booleans.intersect(vase, ball_solid)
        with pytest.raises(ValueError, match=DISCONNECTED):
            booleans.fuse(vase, ball_solid)
        _check_answer(booleans.cut(vase, ball_solid), va - common, va + vb)
        return
    for op, volume in (("intersect", common), ("fuse", va + vb - common), ("cut", va - common)):
        _check_answer(getattr(booleans, op)(vase, ball_solid), volume, va + vb)


# A transition from the square of side 2 about the z axis up to the circle
# of radius 0.8, 1.5 above: its walls lean in from the square's sides, so a
# plane through a side's bottom edge holds that edge and, at its ends, one
# corner of each neighbouring wall, which leans away from it there. Blocks
# that only touch it so answer as the sums of the two (along a line alone
# the fuse is two solids); half spaces across it are checked against each
# other (the two halves make the whole) and the volume identities.
def _transition():
    return loft.faces([_square(2, 0.0), _disc(0.8, 1.5)])


TRANSITION_TOUCHES = [
    pytest.param((-1.0, -1.0, -0.5), (2.0, 2.0, 0.5), True, id="on a plate of its footprint"),
    pytest.param((-2.0, -2.0, -0.5), (4.0, 4.0, 0.5), True, id="on a wider plate"),
    pytest.param((-2.0, 1.0, -1.0), (4.0, 2.0, 3.0), False, id="beside a side, flush with its edge"),
    pytest.param((1.0, -1.0, -0.5), (1.0, 2.0, 0.5), False, id="beside a side, below its edge"),
]


@pytest.mark.parametrize("corner, size, face_to_face", TRANSITION_TOUCHES)
def test_a_transition_touching_a_block_along_its_bottom_edges(corner, size, face_to_face):
    a, b = _transition(), solids.block(*size, _placed(*corner))
    va, vb = solid_properties(a).amount, size[0] * size[1] * size[2]
    exact = {"fuse": va + vb if face_to_face else DISCONNECTED, "cut": va,
             "intersect": "regularized Boolean result is empty"}
    for op, volume in exact.items():
        if isinstance(volume, str):
            with pytest.raises(ValueError) as raised:
                getattr(booleans, op)(a, b)
            assert str(raised.value) == volume, op
            continue
        _check_answer(getattr(booleans, op)(a, b), volume, va + vb)


@pytest.mark.parametrize("axis", [0, 1])
@pytest.mark.parametrize("at", [-0.5, 0.0, 0.3])
def test_a_transition_cut_by_planes_along_its_sides(axis, at):
    """Each half space's box reaches past the square on the other three sides,
    its faces flush with the square's sides there."""
    a = _transition()
    va = solid_properties(a).amount

    def half(upper):
        lo, hi = [-1.0, -1.0, -1.0], [1.0, 1.0, 2.0]
        (lo if upper else hi)[axis] = at
        return solids.block(*(h - l for l, h in zip(lo, hi)), _placed(*lo))

    commons = []
    for upper in (True, False):
        b = half(upper)
        vb = solid_properties(b).amount
        common = booleans.intersect(a, b)
        vc = solid_properties(common).amount
        _check_answer(common, vc, va + vb)
        _check_answer(booleans.cut(a, b), va - vc, va + vb)
        _check_answer(booleans.fuse(a, b), va + vb - vc, va + vb)
        commons.append(vc)
    assert sum(commons) == pytest.approx(va, rel=EXACT, abs=0.0)


# Solids about the z axis for the meetings of a lofted wall and a cylinder
# wall on one circle: each is a builder, its height range and its slice at
# z, ("disc", r) or ("holed square", half side, hole radius).
def _coaxial_cone(r0, z0, r1, z1):
    return (lambda: loft.faces([_disc(r0, z0), _disc(r1, z1)]), (z0, z1),
            lambda z: ("disc", r0 + (r1 - r0) * (z - z0) / (z1 - z0)))


def _coaxial_cylinder(r, z0, z1):
    return (lambda: solids.cylinder(r, z1 - z0, _placed(0, 0, z0)), (z0, z1), lambda z: ("disc", r))


def _turned_cylinder(r, z0, z1, turn):
    """The cylinder about the z axis turned by `turn` (rad), its wall's seam
    at that angle."""
    c, s = math.cos(turn), math.sin(turn)
    frame = Frame(Point(0, 0, z0), Vector(c, s, 0), Vector(-s, c, 0))
    return (lambda: solids.cylinder(r, z1 - z0, frame), (z0, z1), lambda z: ("disc", r))


def _drilled_block(half, hole, height):
    def build():
        plate = solids.block(2 * half, 2 * half, height, _placed(-half, -half, 0))
        return booleans.cut(plate, solids.cylinder(hole, height))

    return (build, (0.0, height), lambda z: ("holed square", half, hole))


def _slice_area(cut):
    if cut[0] == "disc":
        return math.pi * cut[1] ** 2
    _, half, hole = cut
    return 4 * half * half - math.pi * hole ** 2


def _coaxial_common_area(a, b):
    if a[0] == "holed square":
        a, b = b, a
    if b[0] == "disc":
        return math.pi * min(a[1], b[1]) ** 2
    _, half, hole = b
    assert a[1] <= half
    return math.pi * (max(a[1], hole) ** 2 - hole ** 2)


def _coaxial_volume(solid, other=None):
    """The volume of `solid`, or of its common part with `other`, from its
    slice areas: quadratic in z but for a kink where two radii cross, which
    the halving of `integral` settles."""
    _, (z0, z1), slice_at = solid
    if other is None:
        return integral(lambda z: _slice_area(slice_at(z)), z0, z1, 1e-13)
    lo, hi = max(z0, other[1][0]), min(z1, other[1][1])
    if hi <= lo:
        return 0.0
    return integral(lambda z: _coaxial_common_area(slice_at(z), other[2](z)), lo, hi, 1e-13)


# A lofted wall and a cylinder wall that end on one circle or pass through
# it, crossing there at an angle. The circle lies on the boundary of a face
# of each over part of an edge's span only, where the search used to split
# the stretch on the face into ever smaller touching pieces; or it is the
# rim of one wall lying inside the other, which only that rim edge's whole
# turn lying in the wall divides. Each row: the target, the tool, and
# whether their fuse is one solid (not when they meet along the circle
# alone).
RIM_MEETINGS = [
    pytest.param(_coaxial_cone(2, 0, 5, 5), _coaxial_cylinder(2, -10, 0), True, id="countersink head on its shank"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 10, 1, 20), True,
                 id="cone on a cylinder of its base radius"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 8, 1, 20), True,
                 id="cone with its base on the cylinder's wall below the top"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 9.5, 1, 20), True,
                 id="cone with its base on the cylinder's wall just below the top"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 5, 1, 20), True,
                 id="cone with its base on the cylinder's wall half way up"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 10, 7, 15), True,
                 id="flaring cone on a cylinder of its base radius"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 9.5, 7, 15), True,
                 id="flaring cone with its base on the cylinder's wall just below the top"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 8, 7, 15), True,
                 id="flaring cone with its base on the cylinder's wall below the top"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 5, 7, 15), True,
                 id="flaring cone with its base on the cylinder's wall half way up"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(7, -5, 5, 2), True,
                 id="narrowing cone with its top on the cylinder's wall above the bottom"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(1, -10, 5, 2), True,
                 id="widening cone with its top on the cylinder's wall above the bottom"),
    pytest.param(_coaxial_cone(5, 0, 2, 5), _coaxial_cylinder(2, 5, 15), True,
                 id="pipe of the cone's top radius on top"),
    pytest.param(_coaxial_cone(5, 0, 2, 5), _coaxial_cylinder(2, 4.5, 15), True,
                 id="pipe of the cone's top radius reaching just into it"),
    pytest.param(_coaxial_cone(5, 0, 2, 5), _coaxial_cylinder(2, 3, 15), True,
                 id="pipe of the cone's top radius reaching into it"),
    pytest.param(_coaxial_cone(5, 0, 2, 5), _coaxial_cylinder(2, 1, 15), True,
                 id="pipe of the cone's top radius reaching deep into it"),
    pytest.param(_coaxial_cone(2, 0, 5, 5), _coaxial_cylinder(2, -10, 2), True,
                 id="shank of the countersink head's bottom radius reaching into it"),
    pytest.param(_drilled_block(10, 4, 10), _coaxial_cone(4, 0, 2, 15), False,
                 id="cone rising from a hole's bottom rim"),
] + [
    # The cylinder turned about its axis, its wall's seam a hair or more
    # beside the cone's: the rim runs along the wall's patches from just past
    # their starts.
    pytest.param(_turned_cylinder(5, 0, 10, turn), _coaxial_cone(5, 8, 7, 15), True,
                 id=f"flaring cone on the wall of a cylinder turned by {turn:g}")
    for turn in (1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-3, -1e-6)
]


def _frustum(r0, r1, height):
    return math.pi * height / 3 * (r0 * r0 + r0 * r1 + r1 * r1)


@pytest.mark.parametrize("solid, other, exact", [
    pytest.param(_coaxial_cone(5, 8, 7, 15), None, _frustum(5, 7, 7), id="a flaring cone"),
    pytest.param(_coaxial_cylinder(5, 0, 10), None, _frustum(5, 5, 10), id="a cylinder"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 8, 7, 15), _frustum(5, 5, 2),
                 id="a cylinder with a flaring cone on its wall"),
    pytest.param(_coaxial_cylinder(5, 0, 10), _coaxial_cone(5, 8, 1, 20), _frustum(5, 5 - 4 * 2 / 12, 2),
                 id="a cylinder with a narrowing cone on its wall"),
    pytest.param(_coaxial_cone(5, 0, 2, 5), _coaxial_cylinder(2, 3, 15), _frustum(2, 2, 2),
                 id="a cone with a pipe reaching into it"),
    # The radii cross at z = 10 / 3, where the slice area has a kink.
    pytest.param(_coaxial_cone(5, 0, 2, 5), _coaxial_cylinder(3, 0, 10),
                 _frustum(3, 3, 10 / 3) + _frustum(3, 2, 5 - 10 / 3), id="a cone and a cylinder whose radii cross"),
])
def test_coaxial_volumes_are_those_of_frustums(solid, other, exact):
    """The slice integral that the rim meetings are checked against gives the
    closed-form frustum volumes, across a kink of the common slice too."""
    assert _coaxial_volume(solid, other) == pytest.approx(exact, rel=1e-13, abs=0.0)


@pytest.mark.parametrize("target, tool, fuses_in_one", RIM_MEETINGS)
def test_lofted_and_cylinder_walls_meeting_on_a_circle(target, tool, fuses_in_one):
    a, b = target[0](), tool[0]()
    va, vb = _coaxial_volume(target), _coaxial_volume(tool)
    assert solid_properties(a).amount == pytest.approx(va, rel=1e-12, abs=0.0)
    assert solid_properties(b).amount == pytest.approx(vb, rel=1e-12, abs=0.0)
    common = _coaxial_volume(target, tool)
    if common > 0.0:
        _check_answer(booleans.intersect(a, b), common, va + vb)
    else:
        with pytest.raises(ValueError, match="regularized Boolean result is empty"):
            booleans.intersect(a, b)
    if fuses_in_one:
        _check_answer(booleans.fuse(a, b), va + vb - common, va + vb)
    else:
        with pytest.raises(ValueError, match=DISCONNECTED):
            booleans.fuse(a, b)
    _check_answer(booleans.cut(a, b), va - common, va + vb)


# A wall lofted through a circle of radius 5, a square of side 8 10 above
# it and a circle of radius 3 10 above that: no closed form gives its
# slices. Its faces run between the square's corner lines, the face over
# the circles' seam (at the angle 0) skinned across arcs in two parts,
# the others across single arcs. Blocks across the corner lines beside the
# seam (at 45 and 315 degrees) and away from it, at the square's height
# and below it: the answers keep the volume identities, mesh closed near
# their volumes and read back from STEP.
DISC_SQUARE_DISC_BLOCKS = [
    pytest.param((2.5, 2.5, 2), (3, 3, 6), id="across the corner line at 45 degrees"),
    pytest.param((2.5, -5.5, 2), (3, 3, 6), id="across the corner line at 315 degrees"),
    pytest.param((-5.5, 2.5, 2), (3, 3, 6), id="across the corner line at 135 degrees"),
    pytest.param((3.0, 3.0, 9), (2, 2, 2), id="over the square's corner at 45 degrees"),
    pytest.param((2.0, -5.0, 3), (5, 6, 4), id="across the seam and the corner line at 315 degrees"),
]


@pytest.mark.parametrize("corner, size", DISC_SQUARE_DISC_BLOCKS)
def test_blocks_across_the_corner_lines_of_a_wall_through_a_circle_a_square_and_a_circle(corner, size):
    a = loft.faces([_disc(5, 0), _square(8, 10), _disc(3, 20)])
    b = solids.block(*size, _placed(*corner))
    va, vb = solid_properties(a).amount, size[0] * size[1] * size[2]
    mesh = tessellate(a)
    assert closed_mesh_volume(mesh) == pytest.approx(va, rel=MESH_VOLUME)
    results, volumes, _ = assert_boolean_answers(a, b, va, vb, False, EXACT)
    for op, result in results.items():
        read = step_from_string(step_to_string(result)).solids
        assert len(read) == 1, op
        assert abs(solid_properties(read[0]).amount - volumes[op]) <= STEP_READ_BACK * (va + vb), op


def _square_turned(side, z, turn):
    """The square of `side` about the z axis at height z, its corners at
    the angles turn + 45, 135, 225 and 315 degrees."""
    r = side / math.sqrt(2)
    corners = [turn + math.pi / 4 * k for k in (5, 7, 1, 3)]
    return faces.polygon([(r * math.cos(a), r * math.sin(a), z) for a in corners])


def _duct_with_pipe(turn, circle_on_top):
    """A duct lofted from a square of side 20 to a disc of radius 6, 20
    apart, the square turned by `turn` (rad), and a pipe of the disc's
    radius 20 long on the disc, away from the duct, and its volume."""
    if circle_on_top:
        duct = lambda: loft.faces([_square_turned(20, 0, turn), _disc(6, 20)])
        pipe = lambda: solids.cylinder(6, 20, _placed(0, 0, 20))
    else:
        duct = lambda: loft.faces([_disc(6, 0), _square_turned(20, 20, turn)])
        pipe = lambda: solids.cylinder(6, 20, _placed(0, 0, -20))
    return duct, pipe, math.pi * 36 * 20


# Square-to-circle ducts with a pipe of the circle's radius on the circle's
# disc: the discs coincide, and the duct's wall meets the pipe's along their
# shared rim, leaning in. The duct's wall splits its rim at the square's
# corners and the pipe's at its seam, so each edge of one runs on a face of
# the other over part of its span, and an edge of the duct's rim runs over
# the pipe's seam.
DUCT_PIPES = [
    pytest.param(0.0, True, id="square to circle, pipe on top"),
    pytest.param(math.pi / 4, True, id="square turned by 45 degrees, pipe on top"),
    pytest.param(0.3, True, id="square turned by 0.3, pipe on top"),
    pytest.param(0.0, False, id="circle to square, pipe below"),
]


@pytest.mark.parametrize("turn, circle_on_top", DUCT_PIPES)
def test_pipe_touching_a_transition_duct_face_to_face(turn, circle_on_top):
    make_duct, make_pipe, vb = _duct_with_pipe(turn, circle_on_top)
    duct, pipe = make_duct(), make_pipe()
    assert solid_properties(pipe).amount == pytest.approx(vb, rel=1e-12, abs=0.0)
    va = solid_properties(duct).amount
    with pytest.raises(ValueError, match="regularized Boolean result is empty"):
        booleans.intersect(duct, pipe)
    _check_answer(booleans.fuse(duct, pipe), va + vb, va + vb)
    _check_answer(booleans.cut(duct, pipe), va, va + vb)
