"""A seeded campaign of solid Booleans that checks its own answers.

Each case is a pair of solids drawn from a family of placements: primitives
(block, cylinder, sphere, torus, and a block with every edge rounded) and
modeled solids (a disc swept along a line, a square frustum lofted between
two squares, a disc revolved part of a turn), a block and several block
tools given together, or a primitive with a hole drilled in it (the result
of a first Boolean) and a half space or a primitive; fuse, cut and
intersect run on it and
every answer is checked against truth that does not come from the kernel:
exact volumes where the family knows them, the volume identities of the
three operations, the classification of sample points against the
operands (by their formulas) and against the result, the count of solids,
a round trip through STEP text and a mesh. A case is named by its seed and
index; `python tests/python/boolean_campaign.py --seed S --case I` runs one
case again and prints what it found.

Run with `--cases N` (or `make campaign N=...`) for a table of families and
outcomes."""
import argparse
import math
import random
import re
import sys
import time
from collections import Counter, defaultdict
from dataclasses import dataclass, field

from vorel.core import Axis, Frame, Plane, Point, Vector, step_from_string, step_to_string
from vorel.core.measurement import solid_properties
from vorel.core.modeling import blend, booleans, edges, faces, loft, revolve, solids, sweep
from vorel.core.tessellation import tessellate

import campaign_volumes as exact

OPERATIONS = ("fuse", "cut", "intersect")
# Relative volume errors: above WRONG an answer is wrong; between EXACT and
# WRONG it is inexact (the curved faces' fitted boundaries).
EXACT = 1e-9
WRONG = 1e-6
# A closed mesh's volume lies this near the solid's, relative to the larger
# of the solid and the operands: the chords of curved faces at the default
# settings sag inside it (a torus's mesh encloses 0.8 % less than the torus).
MESH_VOLUME = 1e-2
# Sample points kept this far (times the pair's scale) from every boundary.
CLEARANCE = 1e-6
SAMPLES = 24

# Outcomes from worst to best; a case takes the worst of its findings.
OUTCOMES = ("crashed", "invalid", "wrong", "inexact", "step", "mesh", "refused", "ok")


# ---------------------------------------------------------------- placement

def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _unit(a):
    n = math.sqrt(_dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n)


IDENTITY = ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))


def rotation(axis, angle):
    """The rows of the rotation by `angle` (rad) about `axis`."""
    x, y, z = _unit(axis)
    c, s = math.cos(angle), math.sin(angle)
    t = 1.0 - c
    return ((t * x * x + c, t * x * y - s * z, t * x * z + s * y),
            (t * x * y + s * z, t * y * y + c, t * y * z - s * x),
            (t * x * z - s * y, t * y * z + s * x, t * z * z + c))


def random_rotation(rng):
    """A uniformly random rotation, from a random unit quaternion."""
    while True:
        q = [rng.gauss(0.0, 1.0) for _ in range(4)]
        n = math.sqrt(sum(v * v for v in q))
        if n > 1e-6:
            break
    w, x, y, z = (v / n for v in q)
    return ((1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)),
            (2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)),
            (2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)))


def _apply(m, v):
    return (_dot(m[0], v), _dot(m[1], v), _dot(m[2], v))


def _compose(a, b):
    """a after b."""
    cols = [_apply(a, (b[0][k], b[1][k], b[2][k])) for k in range(3)]
    return tuple(tuple(cols[k][i] for k in range(3)) for i in range(3))


MODELED = ("pipe", "frustum", "ring")


@dataclass
class Primitive:
    """A solid of one kind: its kind, sizes, and placement (origin and the
    rows of the matrix whose columns are the local x, y, z axes).

    Besides the primitives, three modeled kinds, each about its local z axis:
    a "pipe" (r, length), a disc swept from the origin along z; a "frustum"
    (bottom side, top side, height), lofted between two squares centred on
    the axis at heights 0 and height; a "ring" (R, r, angle), the disc of
    radius r centred at (R, 0, 0) in the xz plane revolved about z from the
    xz plane by angle (rad) the right-handed way."""
    kind: str
    sizes: tuple
    origin: tuple = (0.0, 0.0, 0.0)
    axes: tuple = IDENTITY

    def moved(self, turn=IDENTITY, shift=(0.0, 0.0, 0.0), factor=1.0):
        """The solid scaled by `factor` about the world origin, turned, then
        shifted."""
        origin = _apply(turn, tuple(factor * c for c in self.origin))
        # A ring's angle is no length.
        sizes = tuple(s if self.kind == "ring" and k == 2 else factor * s for k, s in enumerate(self.sizes))
        return Primitive(self.kind, sizes, tuple(o + s for o, s in zip(origin, shift)), _compose(turn, self.axes))

    def local(self, p):
        d = (p[0] - self.origin[0], p[1] - self.origin[1], p[2] - self.origin[2])
        return tuple(sum(self.axes[i][k] * d[i] for i in range(3)) for k in range(3))

    def world(self, q):
        return tuple(self.origin[i] + _dot(self.axes[i], q) for i in range(3))

    def frame(self):
        x = tuple(self.axes[i][0] for i in range(3))
        y = tuple(self.axes[i][1] for i in range(3))
        return Frame(Point(*self.origin), Vector(*x), Vector(*y))

    def axis(self, k):
        return tuple(self.axes[i][k] for i in range(3))

    def build(self):
        if self.kind in MODELED:
            return self._build_modeled()
        if self.kind == "rounded_block":
            block = solids.block(*self.sizes[:3], self.frame())
            target = blend.BlendTarget()
            for edge in block.edges():
                target.add_edge(edge)
            return blend.filleted_solid(block, target, self.sizes[3])
        return getattr(solids, self.kind)(*self.sizes, self.frame())

    def _build_modeled(self):
        s = self.sizes
        x, y, z = (Vector(*self.axis(k)) for k in range(3))
        if self.kind == "pipe":
            disc = faces.circle(s[0], Plane(Point(*self.origin), x, z))
            return sweep.face_along_edge(disc, edges.line(self.origin, self.world((0.0, 0.0, s[1]))))
        if self.kind == "frustum":
            def square(side, height):
                h = side / 2.0
                return faces.polygon([self.world((u, v, height)) for u, v in ((-h, -h), (h, -h), (h, h), (-h, h))])
            return loft.faces([square(s[0], 0.0), square(s[1], s[2])])
        disc = faces.circle(s[1], Plane(Point(*self.world((s[0], 0.0, 0.0))), x, y))
        return revolve.face(disc, Axis(Point(*self.origin), z), s[2])

    def volume(self):
        s = self.sizes
        if self.kind == "frustum":
            return s[2] / 3.0 * (s[0] * s[0] + s[0] * s[1] + s[1] * s[1])
        if self.kind == "ring":
            return s[2] * s[0] * math.pi * s[1] ** 2
        if self.kind == "block":
            return s[0] * s[1] * s[2]
        if self.kind == "rounded_block":
            # Each edge's straight run loses a square less a quarter disc,
            # each corner a cube less an eighth of a ball.
            r = s[3]
            return s[0] * s[1] * s[2] - (4.0 - math.pi) * r * r * (s[0] + s[1] + s[2] - 6.0 * r) \
                - (8.0 - 4.0 * math.pi / 3.0) * r ** 3
        if self.kind in ("cylinder", "pipe"):
            return math.pi * s[0] ** 2 * s[1]
        if self.kind == "sphere":
            return 4.0 / 3.0 * math.pi * s[0] ** 3
        return 2.0 * math.pi ** 2 * s[0] * s[1] ** 2

    def area(self):
        """The boundary's area, or None for the kinds not needed far away."""
        s = self.sizes
        if self.kind == "block":
            return 2.0 * (s[0] * s[1] + s[1] * s[2] + s[2] * s[0])
        if self.kind in ("cylinder", "pipe"):
            return 2.0 * math.pi * s[0] * (s[0] + s[1])
        if self.kind == "sphere":
            return 4.0 * math.pi * s[0] ** 2
        if self.kind == "torus":
            return 4.0 * math.pi ** 2 * s[0] * s[1]
        return None

    def distance(self, p):
        """The signed distance of `p` from the boundary, negative inside; for
        the frustum and the ring a bound under it that keeps its sign (the
        largest or least of the distances from the sets they are the common
        part or the union of)."""
        x, y, z = self.local(p)
        s = self.sizes
        if self.kind == "block":
            d = [max(-x, x - s[0]), max(-y, y - s[1]), max(-z, z - s[2])]
            return _box_distance(d)
        if self.kind == "rounded_block":
            # The distance from the block shrunk by the radius, less the radius.
            r = s[3]
            d = [abs(q - h / 2.0) - (h / 2.0 - r) for q, h in zip((x, y, z), s[:3])]
            return _box_distance(d) - r
        if self.kind in ("cylinder", "pipe"):
            return _box_distance([math.hypot(x, y) - s[0], max(-z, z - s[1])])
        if self.kind == "sphere":
            return math.sqrt(x * x + y * y + z * z) - s[0]
        if self.kind == "frustum":
            slope = (s[1] - s[0]) / (2.0 * s[2])
            sides = [(abs(q) - s[0] / 2.0 - slope * z) / math.sqrt(1.0 + slope * slope) for q in (x, y)]
            return max(-z, z - s[2], *sides)
        tube = math.hypot(math.hypot(x, y) - s[0], z) - s[1]
        if self.kind == "torus":
            return tube
        # The ring's sector between the start plane y = 0 and the end plane.
        start, end = -y, -math.sin(s[2]) * x + math.cos(s[2]) * y
        sector = max(start, end) if s[2] <= math.pi else min(start, end)
        return max(tube, sector)

    def distances(self, p):
        return (self.distance(p),)

    def local_box(self):
        s = self.sizes
        if self.kind in ("block", "rounded_block"):
            return (0.0, 0.0, 0.0), tuple(s[:3])
        if self.kind in ("cylinder", "pipe"):
            return (-s[0], -s[0], 0.0), (s[0], s[0], s[1])
        if self.kind == "sphere":
            return (-s[0],) * 3, (s[0],) * 3
        if self.kind == "frustum":
            h = max(s[0], s[1]) / 2.0
            return (-h, -h, 0.0), (h, h, s[2])
        r = s[0] + s[1]
        return (-r, -r, -s[1]), (r, r, s[1])

    def box(self):
        lo, hi = self.local_box()
        corners = [self.world((a, b, c)) for a in (lo[0], hi[0]) for b in (lo[1], hi[1]) for c in (lo[2], hi[2])]
        return (tuple(min(p[k] for p in corners) for k in range(3)),
                tuple(max(p[k] for p in corners) for k in range(3)))


def _box_distance(d):
    outside = math.sqrt(sum(max(v, 0.0) ** 2 for v in d))
    return outside if outside > 0.0 else max(d)


@dataclass(frozen=True)
class Tools:
    """Several primitives given together as the tools of one Boolean: the
    fuse and the cut take their union, the common part takes each as an
    operand of its own. `volume` is their union's (the family that draws
    them knows it)."""
    members: tuple
    union_volume: float

    def moved(self, turn=IDENTITY, shift=(0.0, 0.0, 0.0), factor=1.0):
        return Tools(tuple(m.moved(turn, shift, factor) for m in self.members), self.union_volume * factor ** 3)

    def build(self):
        return [m.build() for m in self.members]

    def volume(self):
        return self.union_volume

    def distances(self, p):
        return tuple(m.distance(p) for m in self.members)

    def box(self):
        boxes = [m.box() for m in self.members]
        return (tuple(min(b[0][k] for b in boxes) for k in range(3)),
                tuple(max(b[1][k] for b in boxes) for k in range(3)))


@dataclass(frozen=True)
class Drilled:
    """A primitive with a cylinder cut out of it, a hole through it or a
    blind one, as the target of a Boolean on a Boolean's result. Its volume
    is the drilled solid's as measured: the answers of the second Boolean
    are judged by the sample points and the volume identities."""
    base: Primitive
    drill: Primitive

    def build(self):
        return booleans.cut(self.base.build(), self.drill.build())

    def volume(self):
        return solid_properties(self.build()).amount

    def distance(self, p):
        # Inside the base and outside the drill; the magnitude is a bound
        # under the distance from the boundary that keeps its sign.
        return max(self.base.distance(p), -self.drill.distance(p))

    def distances(self, p):
        return (self.distance(p),)

    def box(self):
        return self.base.box()


# ---------------------------------------------------------------- cases

@dataclass
class Case:
    """One pair (its second operand a Primitive or Tools) and what the
    family knows of its answers: exact volumes and solid counts per
    operation (absent where unknown)."""
    family: str
    seed: int
    index: int
    a: Primitive
    b: Primitive
    volumes: dict = field(default_factory=dict)
    counts: dict = field(default_factory=dict)
    note: str = ""
    # The volume by which the operands' own rounding may move an exact
    # answer (far from the origin their faces stand a rounding step off).
    rounding: float = 0.0

    def name(self):
        return f"{self.family}-{self.seed}-{self.index}"


def _set_exact(case, common, counts=None):
    """The three volumes from the exact common volume of the operands."""
    va, vb = case.a.volume(), case.b.volume()
    case.volumes = {"fuse": va + vb - common, "cut": va - common, "intersect": common}
    if counts:
        case.counts = dict(counts)
    return case


def _size(rng, lo=0.1, hi=10.0):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


def _random_primitive(rng, kind=None):
    kind = kind or rng.choice(("block", "cylinder", "sphere", "torus"))
    if kind == "block":
        sizes = (_size(rng), _size(rng), _size(rng))
    elif kind == "cylinder":
        sizes = (_size(rng), _size(rng))
    elif kind == "sphere":
        sizes = (_size(rng),)
    else:
        minor = _size(rng, 0.1, 5.0)
        sizes = (minor * rng.uniform(1.2, 4.0), minor)
    return Primitive(kind, sizes)


def _centre(p):
    lo, hi = p.box()
    return tuple(0.5 * (lo[k] + hi[k]) for k in range(3))


def fam_random(rng, case):
    """Two random primitives, turned at random, the second's centre within
    the first's box."""
    a = _random_primitive(rng).moved(random_rotation(rng))
    b = _random_primitive(rng).moved(random_rotation(rng))
    lo, hi = a.box()
    target = tuple(rng.uniform(lo[k], hi[k]) for k in range(3))
    c = _centre(b)
    case.a, case.b = a, b.moved(shift=tuple(target[k] - c[k] for k in range(3)))
    return case


def fam_disjoint(rng, case):
    a = _random_primitive(rng).moved(random_rotation(rng))
    b = _random_primitive(rng).moved(random_rotation(rng))
    lo, hi = a.box()
    blo, bhi = b.box()
    gap = _size(rng, 0.01, 1.0)
    axis = rng.randrange(3)
    shift = [0.0, 0.0, 0.0]
    shift[axis] = hi[axis] + gap - blo[axis]
    case.a, case.b = a, b.moved(shift=tuple(shift))
    return _set_exact(case, 0.0, {"fuse": 2, "intersect": 0, "cut": 1})


def fam_contained(rng, case):
    """A small primitive well inside a large one: a block or a sphere holds
    any primitive whose box fits inside it with room."""
    outer = rng.choice(("block", "sphere"))
    inner = _random_primitive(rng).moved(random_rotation(rng))
    lo, hi = inner.box()
    extent = max(hi[k] - lo[k] for k in range(3))
    if outer == "block":
        side = extent * rng.uniform(1.2, 3.0)
        a = Primitive("block", (side, side * rng.uniform(1.0, 1.5), side * rng.uniform(1.0, 1.5)))
        alo, ahi = a.box()
        target = tuple(rng.uniform(alo[k] + 0.55 * extent, ahi[k] - 0.55 * extent) for k in range(3))
    else:
        a = Primitive("sphere", (extent * rng.uniform(1.0, 2.0),))
        target = (0.0, 0.0, 0.0)
    c = _centre(inner)
    b = inner.moved(shift=tuple(target[k] - c[k] for k in range(3)))
    case.a, case.b = a, b
    return _set_exact(case, b.volume(), {"fuse": 1, "intersect": 1, "cut": 1})


def _blocks(lo_a, hi_a, lo_b, hi_b):
    a = Primitive("block", tuple(h - l for l, h in zip(lo_a, hi_a)), tuple(lo_a))
    b = Primitive("block", tuple(h - l for l, h in zip(lo_b, hi_b)), tuple(lo_b))
    return a, b


def _turned(case, rng, turn=True):
    """The case's pair under one random rigid motion (volumes unchanged)."""
    if turn:
        m = random_rotation(rng)
        case.a, case.b = case.a.moved(m), case.b.moved(m)
    return case


def fam_flush_blocks(rng, case):
    """Blocks sharing a face, overlapping with one or more faces flush, or
    touching along a whole face."""
    sa = [_size(rng, 0.5, 5.0) for _ in range(3)]
    kind = rng.choice(("touching", "flush_one", "flush_two", "same_span"))
    lo_b, hi_b = [0.0] * 3, [0.0] * 3
    for k in range(3):
        lo_b[k] = rng.uniform(-0.5, 0.8) * sa[k]
        hi_b[k] = lo_b[k] + _size(rng, 0.2, 1.5) * sa[k]
    if kind == "touching":
        lo_b[0], hi_b[0] = sa[0], sa[0] + _size(rng, 0.2, 2.0)
    if kind in ("flush_one", "flush_two", "same_span"):
        # Flush with the floor, keeping the drawn height.
        lo_b[2], hi_b[2] = 0.0, hi_b[2] - lo_b[2]
    if kind in ("flush_two", "same_span"):
        hi_b[1] = sa[1]
    if kind == "same_span":
        lo_b[1] = 0.0
    case.a, case.b = _blocks((0, 0, 0), sa, lo_b, hi_b)
    case.note = kind
    common = _overlap(case.a, case.b)
    return _turned(_set_exact(case, common), rng)


def _overlap(a, b):
    """The common volume of two blocks placed without a turn."""
    v = 1.0
    for k in range(3):
        lo = max(a.origin[k], b.origin[k])
        hi = min(a.origin[k] + a.sizes[k], b.origin[k] + b.sizes[k])
        v *= max(0.0, hi - lo)
    return v


def fam_inside_flush(rng, case):
    """One solid inside another with a face flush: a block on a block's
    floor, a cylinder standing on a block's floor, coaxial cylinders on one
    floor (the thin one as target)."""
    kind = rng.choice(("block", "cylinder", "coaxial"))
    if kind == "block":
        sa = [_size(rng, 0.5, 5.0) for _ in range(3)]
        sb = [rng.uniform(0.2, 0.8) * s for s in sa]
        lo = [rng.uniform(0.05, 0.95 - sb[k] / sa[k]) * sa[k] for k in range(2)] + [0.0]
        case.a, case.b = _blocks((0, 0, 0), sa, lo, [lo[k] + sb[k] for k in range(3)])
    elif kind == "cylinder":
        side = _size(rng, 0.5, 5.0)
        r = rng.uniform(0.1, 0.4) * side
        case.a = Primitive("block", (side, side, side))
        case.b = Primitive("cylinder", (r, rng.uniform(0.2, 0.9) * side),
                           (rng.uniform(r * 1.1, side - 1.1 * r), rng.uniform(r * 1.1, side - 1.1 * r), 0.0))
    else:
        big = _size(rng, 0.5, 5.0)
        case.a = Primitive("cylinder", (big * rng.uniform(0.1, 0.6), big * rng.uniform(0.6, 1.4)))
        case.b = Primitive("cylinder", (big, big * rng.uniform(1.5, 2.5)))
        case.note = "coaxial"
        _set_exact(case, case.a.volume(), {"fuse": 1, "intersect": 1, "cut": 0})
        return _turned(case, rng)
    case.note = kind
    # The second lies inside the first.
    case.a, case.b = case.a, case.b
    return _turned(_set_exact(case, case.b.volume(), {"fuse": 1, "intersect": 1}), rng)


def fam_coaxial_cylinders(rng, case):
    ra, rb = _size(rng, 0.2, 5.0), _size(rng, 0.2, 5.0)
    ha, hb = _size(rng, 0.5, 5.0), _size(rng, 0.5, 5.0)
    start = rng.choice((rng.uniform(-hb, ha), 0.0, ha, -hb + rng.uniform(0, ha)))
    case.a = Primitive("cylinder", (ra, ha))
    case.b = Primitive("cylinder", (rb, hb), (0.0, 0.0, start))
    overlap = max(0.0, min(ha, start + hb) - max(0.0, start))
    case.note = "stack" if start in (ha, -hb) else ""
    return _turned(_set_exact(case, math.pi * min(ra, rb) ** 2 * overlap), rng)


def fam_parallel_cylinders(rng, case):
    ra, rb = _size(rng, 0.2, 5.0), _size(rng, 0.2, 5.0)
    d = rng.uniform(abs(ra - rb) * 1.01, (ra + rb) * 0.99)
    ha, hb = _size(rng, 0.5, 5.0), _size(rng, 0.5, 5.0)
    start = rng.uniform(-0.5 * hb, ha - 0.1)
    case.a = Primitive("cylinder", (ra, ha))
    case.b = Primitive("cylinder", (rb, hb), (d, 0.0, start))
    overlap = max(0.0, min(ha, start + hb) - max(0.0, start))
    return _turned(_set_exact(case, exact.lens_area(ra, rb, d) * overlap), rng)


def fam_tangent(rng, case):
    """A sphere or a cylinder touching a block's face from outside, at a
    point or along a line."""
    side = _size(rng, 0.5, 5.0)
    case.a = Primitive("block", (side, side, side))
    r = rng.uniform(0.1, 0.45) * side
    x, y = rng.uniform(r, side - r), rng.uniform(r, side - r)
    if rng.random() < 0.5:
        case.b = Primitive("sphere", (r,), (x, y, side + r))
        case.note = "point"
    else:
        # Axis along x, its wall touching the top face along a line.
        case.b = Primitive("cylinder", (r, side * 0.8), (side * 0.1, y, side + r), ((0, 0, 1), (0, 1, 0), (-1, 0, 0)))
        case.note = "line"
    return _turned(_set_exact(case, 0.0, {"intersect": 0, "cut": 1}), rng)


OFFSETS = (0.0, 1e-9, -1e-9, 1e-7, -1e-7, 1e-5, -1e-5)


def fam_near_coincident(rng, case):
    """Two blocks whose facing faces are offset by 0, +-1e-9, +-1e-7 or
    +-1e-5 (times the size); a cylinder standing on a block likewise; a
    cylinder lying on a block; two coaxial tori of nearly one size; or a
    torus and its copy moved by a little."""
    side = _size(rng, 0.5, 5.0)
    offset = rng.choice(OFFSETS) * side
    if rng.random() < 0.6:
        sb = [side * rng.uniform(0.3, 0.9) for _ in range(3)]
        lo = [side * rng.uniform(0.0, 0.1), side * rng.uniform(0.0, 0.1), side + offset]
        case.a, case.b = _blocks((0, 0, 0), (side,) * 3, lo, [lo[k] + sb[k] for k in range(3)])
        common = _overlap(case.a, case.b)
        case.note = f"blocks {offset / side:g}"
    else:
        r = side * rng.uniform(0.1, 0.4)
        case.a = Primitive("block", (side, side, side))
        case.b = Primitive("cylinder", (r, side), (side / 2, side / 2, side + offset))
        common = math.pi * r * r * max(0.0, -offset)
        case.note = f"cylinder {offset / side:g}"
    case = _turned(_set_exact(case, common), rng)
    # A quarter of the cases (drawn after all the others, which they keep)
    # lay a cylinder along the block's top instead, sunk by 0, +-1e-9 or
    # 1e-5 (times the size): within the tolerance it touches the top along a
    # line, as when flush.
    if rng.random() < 0.25:
        r = side * rng.uniform(0.1, 0.4)
        depth = rng.choice((0.0, 1e-9, -1e-9, 1e-5)) * side
        case.a = Primitive("block", (side, side, side))
        case.b = Primitive("cylinder", (r, side * 0.8), (side * 0.1, side / 2, side + r - depth),
                           ((0, 0, 1), (0, 1, 0), (-1, 0, 0)))
        case.note = f"cylinder lying {depth / side:g}"
        if depth > 1e-7 * side:
            case = _set_exact(case, exact.segment_area(r, r - depth) * side * 0.8)
        else:
            case = _set_exact(case, 0.0, {"intersect": 0, "cut": 1})
        case = _turned(case, rng)
    # A fifth of the cases (drawn after all the others, which they keep) put
    # a torus against one about the same axis whose major radius or height
    # along the axis is off by 1e-5 to 1e-2 (times the size): they meet
    # along circles about the axis.
    if rng.random() < 0.2:
        minor = side * rng.uniform(0.1, 0.3)
        major = minor * rng.uniform(1.5, 3.0)
        offset = rng.choice((1e-5, -1e-5, 1e-3, -1e-3, 1e-2)) * (major + minor)
        major_b, height = (major + offset, 0.0) if rng.random() < 0.5 else (major, offset)
        case.a = Primitive("torus", (major, minor))
        case.b = Primitive("torus", (major_b, minor), (0.0, 0.0, height))
        case.note = f"coaxial tori {'major' if height == 0.0 else 'height'} {offset / (major + minor):g}"
        common = exact.coaxial_tori_common(major, minor, major_b, minor, height)
        case = _turned(_set_exact(case, common, {"fuse": 1, "intersect": 1, "cut": 1}), rng)
    # A sixth of the cases (drawn after all the others, which they keep) put
    # a torus against its copy moved by 1e-5 to 1e-1 (times the size) in a
    # direction at least 0.3 out of its plane: they cross along two loops
    # that run round the axis.
    if rng.random() < 1.0 / 6.0:
        minor = side * rng.uniform(0.1, 0.3)
        major = minor * rng.uniform(1.5, 3.0)
        length = math.exp(rng.uniform(math.log(1e-5), math.log(1e-1))) * (major + minor)
        turn = rng.uniform(0.0, 2.0 * math.pi)
        rise = rng.choice((-1.0, 1.0)) * rng.uniform(0.3, 1.0)
        flat = math.sqrt(1.0 - rise * rise)
        shift = (length * flat * math.cos(turn), length * flat * math.sin(turn), length * rise)
        case.a = Primitive("torus", (major, minor))
        case.b = Primitive("torus", (major, minor), shift)
        case.note = f"moved torus {length / (major + minor):.1e} rise {rise:.2f}"
        common = exact.moved_tori_common(major, minor, shift)
        case = _turned(_set_exact(case, common, {"fuse": 1, "intersect": 1, "cut": 1}), rng)
    return case


def fam_small_rotation(rng, case):
    """A block turned by 1e-9 to 1e-6 rad about an axis through its centre,
    overlapping another block."""
    angle = math.exp(rng.uniform(math.log(1e-9), math.log(1e-6))) * rng.choice((-1, 1))
    side = _size(rng, 0.5, 5.0)
    a = Primitive("block", (side, side, side))
    sb = [side * rng.uniform(0.3, 0.9) for _ in range(3)]
    lo = [side * rng.uniform(0.2, 0.6) for _ in range(3)]
    b = Primitive("block", tuple(sb), tuple(lo))
    axis = rng.choice(((1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, 1, 1), (0.3, -0.5, 0.8), (1, 2, 0)))
    c = _centre(b)
    turned = b.moved(shift=tuple(-v for v in c)).moved(rotation(axis, angle), c)
    case.a, case.b = a, turned
    case.note = f"{angle:.1e}"
    # The overlap of the unturned pair, to first order in the angle; the
    # identities and the samples hold the answer to the truth.
    return _turned(case, rng)


def fam_sliver(rng, case):
    """A block or a cylinder overlapping a block by a sliver of 1e-5 to
    1e-3 of its size."""
    side = _size(rng, 0.5, 5.0)
    depth = math.exp(rng.uniform(math.log(1e-5), math.log(1e-3))) * side
    case.a = Primitive("block", (side, side, side))
    if rng.random() < 0.5:
        sb = [side * rng.uniform(0.3, 0.9) for _ in range(3)]
        lo = [side * rng.uniform(0.0, 0.1), side * rng.uniform(0.0, 0.1), side - depth]
        case.b = Primitive("block", tuple(sb), tuple(lo))
        common = _overlap(case.a, case.b)
        case.note = f"block {depth / side:.0e}"
    else:
        r = side * rng.uniform(0.1, 0.4)
        length = side * 0.8
        case.b = Primitive("cylinder", (r, length), (side * 0.1, side / 2, side + r - depth),
                           ((0, 0, 1), (0, 1, 0), (-1, 0, 0)))
        common = exact.segment_area(r, r - depth) * length
        case.note = f"cylinder {depth / side:.0e}"
    return _turned(_set_exact(case, common), rng)


def fam_small_feature(rng, case):
    """A block 1e-3 of the other's size poking into its face, edge or corner."""
    side = _size(rng, 0.5, 5.0)
    small = side * rng.uniform(5e-4, 2e-3)
    case.a = Primitive("block", (side, side, side))
    where = rng.choice(("face", "edge", "corner"))
    lo = [rng.uniform(0.2, 0.8) * side for _ in range(3)]
    lo[2] = side - small / 2
    if where in ("edge", "corner"):
        lo[1] = side - small / 2
    if where == "corner":
        lo[0] = side - small / 2
    case.b = Primitive("block", (small,) * 3, tuple(lo))
    case.note = where
    return _turned(_set_exact(case, _overlap(case.a, case.b)), rng)


def _analytic(rng, case):
    """A pair with a closed-form common volume: a block corner in a sphere,
    a sphere or a cylinder through a block, a torus in a slab, two spheres."""
    side = _size(rng, 0.5, 5.0)
    kind = rng.choice(("corner", "ball", "cylinder", "torus", "spheres", "cap"))
    case.note = kind
    if kind == "corner":
        r = side * rng.uniform(0.1, 0.9)
        case.a, case.b = Primitive("block", (side,) * 3), Primitive("sphere", (r,), (side,) * 3)
        common = case.b.volume() / 8.0
    elif kind == "ball":
        r = side * rng.uniform(0.1, 0.7)
        c = tuple(rng.uniform(-0.3, 1.3) * side for _ in range(3))
        case.a, case.b = Primitive("block", (side,) * 3), Primitive("sphere", (r,), c)
        common = exact.ball_in_box(c, r, (0, 0, 0), (side,) * 3)
    elif kind == "cylinder":
        r = side * rng.uniform(0.05, 0.7)
        c = (rng.uniform(-0.3, 1.3) * side, rng.uniform(-0.3, 1.3) * side)
        z0 = rng.uniform(-1.5, 0.5) * side
        h = rng.uniform(0.3, 2.5) * side
        case.a, case.b = Primitive("block", (side,) * 3), Primitive("cylinder", (r, h), (c[0], c[1], z0))
        overlap = max(0.0, min(side, z0 + h) - max(0.0, z0))
        common = exact.disc_in_rectangle(c, r, (0, 0), (side, side)) * overlap
    elif kind == "torus":
        minor = side * rng.uniform(0.05, 0.3)
        major = minor * rng.uniform(1.3, 3.0)
        t = rng.uniform(0.1, 1.2) * minor
        shift = rng.uniform(-0.5, 0.5) * minor
        span = (major + minor) * 1.5
        case.a = Primitive("block", (2 * span, 2 * span, 2 * t), (-span, -span, shift - t))
        case.b = Primitive("torus", (major, minor))
        common = 2.0 * math.pi * major * exact.strip_area(minor, shift - t, shift + t)
    elif kind == "spheres":
        ra, rb = side * rng.uniform(0.2, 1.0), side * rng.uniform(0.2, 1.0)
        d = rng.uniform(abs(ra - rb) * 1.01, (ra + rb) * 0.99)
        case.a = Primitive("sphere", (ra,))
        case.b = Primitive("sphere", (rb,), (d, 0.0, 0.0)).moved(rotation((0, 0, 1), 0.0))
        common = exact.lens_volume(ra, rb, d)
    else:
        r = side * rng.uniform(0.2, 0.45)
        h = rng.uniform(-0.95, 0.95) * r
        case.a = Primitive("block", (side,) * 3)
        case.b = Primitive("sphere", (r,), (side / 2, side / 2, side + h))
        common = exact.cap_volume(r, r - h) if h > -r else 0.0
    # A turn of the sphere about its own centre respins its poles.
    if case.b.kind == "sphere":
        c = case.b.origin
        case.b = case.b.moved(shift=tuple(-v for v in c)).moved(random_rotation(rng), c)
    return _set_exact(case, common)


def fam_analytic(rng, case):
    return _turned(_analytic(rng, case), rng)


def fam_sphere_pole(rng, case):
    """A sphere whose pole lies within 0.005 to 0.05 (times its radius) of a
    block face it crosses, on either side; or one centred on the face, its
    poles in the face's plane."""
    side = 2.0 * _size(rng, 0.5, 2.0)
    r = side * rng.uniform(0.15, 0.4)
    gap = rng.uniform(0.005, 0.05) * r * rng.choice((-1, 1))
    tilt = rng.uniform(0.0, 0.5)
    # Pole direction: the local z of the sphere, tilted from the face normal.
    axes = rotation((1, 0, 0), tilt)
    pole = _apply(axes, (0.0, 0.0, r))
    c = (rng.uniform(0.3, 0.7) * side - pole[0], rng.uniform(0.3, 0.7) * side - pole[1], side - pole[2] - gap)
    case.a = Primitive("block", (side,) * 3)
    case.note = f"{gap / r:+.3f}"
    # A third of the cases (drawn after the others, which they keep) put the
    # centre on the face, or up to 1e-5 of the side off it, and both poles
    # in its plane: the face cuts the sphere along a circle through them.
    if rng.random() < 1.0 / 3.0:
        offset = rng.choice((0.0, 1e-9, -1e-9, 1e-7, -1e-7, 1e-5, -1e-5)) * side
        axes = _compose(rotation((0, 0, 1), rng.uniform(0.0, 2.0 * math.pi)), rotation((1, 0, 0), math.pi / 2))
        c = (rng.uniform(0.45, 0.55) * side, rng.uniform(0.45, 0.55) * side, side + offset)
        case.note = f"poles in the face, {offset / side:+.0e} off"
    case.b = Primitive("sphere", (r,), c, axes)
    return _set_exact(case, exact.ball_in_box(c, r, (0, 0, 0), (side,) * 3))


def fam_far(rng, case):
    """A pair of the exact families moved 1e4 or 1e6 from the origin."""
    base = rng.choice((fam_flush_blocks, fam_contained, fam_analytic, fam_coaxial_cylinders))
    base(rng, case)
    distance = rng.choice((1e4, 1e6))
    direction = _unit((rng.gauss(0, 1), rng.gauss(0, 1), rng.gauss(0, 1)))
    shift = tuple(distance * v for v in direction)
    case.a, case.b = case.a.moved(shift=shift), case.b.moved(shift=shift)
    case.note = f"{base.__name__[4:]} at {distance:.0e}"
    case.rounding = rounding_volume(case.a, case.b)
    return case


def rounding_volume(a, b):
    """The volume swept by the faces of `a` and `b` moved by a rounding step
    of their largest coordinate (each coordinate of a placed point rounds by
    half a step in its frame's origin and again in the turned offset)."""
    areas = (a.area(), b.area())
    if None in areas:
        return 0.0
    step = math.ulp(max(abs(c) for box in (a.box(), b.box()) for corner in box for c in corner))
    return step * sum(areas)


def fam_scaled(rng, case):
    """A pair of the exact families scaled by 1e-3, 1e4 or 1e6 as a whole."""
    base = rng.choice((fam_flush_blocks, fam_contained, fam_analytic, fam_coaxial_cylinders, fam_inside_flush))
    base(rng, case)
    factor = rng.choice((1e-3, 1e4, 1e6))
    case.a, case.b = case.a.moved(factor=factor), case.b.moved(factor=factor)
    case.volumes = {k: v * factor ** 3 for k, v in case.volumes.items()}
    case.note = f"{base.__name__[4:]} x {factor:.0e}"
    return case


def fam_identical(rng, case):
    """A primitive with its copy, as it is or respun: turned about its own
    axis (or, for a block, onto itself)."""
    a = _random_primitive(rng).moved(random_rotation(rng))
    respun = rng.random() < 0.5
    b = a
    if respun:
        if a.kind == "block":
            c = _centre(a)
            axis = tuple(a.axes[i][0] for i in range(3))
            b = a.moved(shift=tuple(-v for v in c)).moved(rotation(axis, math.pi), c)
        else:
            axis = tuple(a.axes[i][2] for i in range(3))
            c = a.origin
            turn = rng.uniform(0.1, 6.0) if a.kind != "sphere" else None
            m = rotation(axis, turn) if turn is not None else random_rotation(rng)
            b = a.moved(shift=tuple(-v for v in c)).moved(m, c)
    case.a, case.b = a, b
    case.note = f"{a.kind} {'respun' if respun else 'copy'}"
    return _set_exact(case, a.volume(), {"fuse": 1, "intersect": 1, "cut": 0})


def fam_split(rng, case):
    """A slab through the middle of a block or a sphere: the cut leaves two
    solids."""
    side = _size(rng, 0.5, 5.0)
    t = side * rng.uniform(0.05, 0.3)
    z0 = side * rng.uniform(0.3, 0.6)
    if rng.random() < 0.5:
        case.a = Primitive("block", (side,) * 3)
        common = side * side * t
    else:
        case.a = Primitive("sphere", (side / 2,), (side / 2,) * 3)
        r = side / 2
        common = exact.slab_of_ball(r, z0 - r, z0 + t - r)
    case.b = Primitive("block", (side * 2, side * 2, t), (-side / 2, -side / 2, z0))
    case.note = case.a.kind
    return _turned(_set_exact(case, common, {"fuse": 1, "intersect": 1, "cut": 2}), rng)


def fam_filleted(rng, case):
    """A block with every edge rounded, cut below a height through its
    straight middle by a larger block, holding a primitive inside its flat
    core, or against a random primitive placed at random."""
    sizes = [_size(rng, 0.5, 5.0) for _ in range(3)]
    r = min(sizes) * rng.uniform(0.05, 0.3)
    a = Primitive("rounded_block", (*sizes, r))
    x, y, z = sizes
    kind = rng.choice(("slab", "core", "random"))
    case.note = kind
    if kind == "slab":
        top = rng.uniform(r, z - r)
        margin = 0.5 * max(x, y)
        case.a = a
        case.b = Primitive("block", (x + 2 * margin, y + 2 * margin, top + margin), (-margin, -margin, -margin))
        # Between the rounded rims every level has the same section; the two
        # rounded ends share the rest alike.
        section = x * y - (4.0 - math.pi) * r * r
        end = 0.5 * (a.volume() - (z - 2 * r) * section)
        return _turned(_set_exact(case, end + (top - r) * section, {"fuse": 1, "intersect": 1, "cut": 1}), rng)
    inner = _random_primitive(rng).moved(random_rotation(rng))
    if kind == "core":
        lo, hi = inner.box()
        extent = max(hi[k] - lo[k] for k in range(3))
        inner = inner.moved(factor=(min(sizes) - 2 * r) * rng.uniform(0.3, 0.8) / extent)
        c = _centre(inner)
        case.a, case.b = a, inner.moved(shift=tuple(sizes[k] / 2 - c[k] for k in range(3)))
        return _turned(_set_exact(case, case.b.volume(), {"fuse": 1, "intersect": 1, "cut": 1}), rng)
    a = a.moved(random_rotation(rng))
    lo, hi = a.box()
    target = tuple(rng.uniform(lo[k], hi[k]) for k in range(3))
    c = _centre(inner)
    case.a, case.b = a, inner.moved(shift=tuple(target[k] - c[k] for k in range(3)))
    return case


def _union_volume(boxes):
    """The volume of the union of boxes (lo, hi) without a turn: the cells
    of the grid of their planes that lie in one of them."""
    planes = [sorted({box[end][k] for box in boxes for end in (0, 1)}) for k in range(3)]
    total = 0.0
    for x0, x1 in zip(planes[0], planes[0][1:]):
        for y0, y1 in zip(planes[1], planes[1][1:]):
            for z0, z1 in zip(planes[2], planes[2][1:]):
                c = (0.5 * (x0 + x1), 0.5 * (y0 + y1), 0.5 * (z0 + z1))
                if any(all(lo[k] < c[k] < hi[k] for k in range(3)) for lo, hi in boxes):
                    total += (x1 - x0) * (y1 - y0) * (z1 - z0)
    return total


def fam_shared_planes(rng, case):
    """A block and two or three blocks given together as the tools, all on
    one grid of planes a quarter of the block apart, so that the tools share
    planes with each other and with the block (flush, overlapping or
    touching); or the block's copies moved half its side along two axes."""
    side = _size(rng, 0.5, 5.0)
    grid = [side * k / 4.0 for k in range(-2, 7)]
    target = ((0.0, 0.0, 0.0), (side, side, side))
    if rng.random() < 0.25:
        steps = rng.sample(range(3), 2)
        boxes = [(tuple(0.5 * side * (k == s) for k in range(3)), tuple(side + 0.5 * side * (k == s) for k in range(3)))
                 for s in steps]
        case.note = "copies moved along two axes"
    else:
        boxes = []
        for _ in range(rng.choice((2, 3))):
            ends = [sorted(rng.sample(range(len(grid)), 2)) for _ in range(3)]
            boxes.append((tuple(grid[i] for i, _ in ends), tuple(grid[j] for _, j in ends)))
        case.note = f"{len(boxes)} tools on a grid"
    case.a = Primitive("block", target[1])
    tools = _union_volume(boxes)
    case.b = Tools(tuple(Primitive("block", tuple(h - l for l, h in zip(lo, hi)), lo) for lo, hi in boxes), tools)
    fused = _union_volume([target] + boxes)
    common = 1.0
    for k in range(3):
        common *= max(0.0, min(hi[k] for _, hi in [target] + boxes) - max(lo[k] for lo, _ in [target] + boxes))
    case.volumes = {"fuse": fused, "cut": fused - tools, "intersect": common}
    return _turned(case, rng)


def _inner_point(base, rng):
    """A point of `base` (in its own frame) away from its boundary."""
    s = base.sizes
    if base.kind == "block":
        return tuple(rng.uniform(0.2, 0.8) * h for h in s)
    angle = rng.uniform(0.0, 2.0 * math.pi)
    if base.kind == "cylinder":
        rho = rng.uniform(0.0, 0.6) * s[0]
        return (rho * math.cos(angle), rho * math.sin(angle), rng.uniform(0.2, 0.8) * s[1])
    if base.kind == "sphere":
        d = _unit(tuple(rng.gauss(0.0, 1.0) for _ in range(3)))
        return tuple(rng.uniform(0.0, 0.6) * s[0] * c for c in d)
    off = tuple(rng.uniform(-0.4, 0.4) * s[1] for _ in range(2))
    return ((s[0] + off[0]) * math.cos(angle), (s[0] + off[0]) * math.sin(angle), off[1])


def fam_drilled(rng, case):
    """A block, cylinder, ball or torus with a hole drilled through it or a
    blind one ending inside it, then cut, fused or intersected with a block
    whose face crosses it (as much as a half space) or with a primitive of
    about its size whose centre lies in its box. A third of the parts lie
    along the axes, their holes and faces along the axes too: holes then
    run through the seams of the curved faces."""
    aligned = rng.random() < 1.0 / 3.0
    base = _random_primitive(rng)
    lo, hi = base.box()
    extent = max(hi[k] - lo[k] for k in range(3))

    def turn():
        if not aligned:
            return random_rotation(rng)
        k = rng.randrange(3)
        return tuple(tuple(1.0 if i == (j + k) % 3 else 0.0 for j in range(3)) for i in range(3))

    p = base.world(_inner_point(base, rng))
    radius = -base.distance(p) * rng.uniform(0.2, 0.6)
    through = rng.random() < 0.5
    reach = 2.0 * extent
    start = -reach if through else 0.0
    drill = Primitive("cylinder", (radius, reach - start), (0.0, 0.0, start)).moved(turn(), p)
    part = Drilled(base, drill)
    if rng.random() < 0.6:
        side = 4.0 * extent
        q = tuple(rng.uniform(lo[k], hi[k]) for k in range(3))
        other = Primitive("block", (side, side, side), (-side / 2.0, -side / 2.0, 0.0)).moved(turn(), q)
        what = "a half space"
    else:
        other = _random_primitive(rng)
        olo, ohi = other.box()
        other = other.moved(turn(), factor=extent * _size(rng, 0.3, 1.0) / max(ohi[k] - olo[k] for k in range(3)))
        target = tuple(rng.uniform(lo[k], hi[k]) for k in range(3))
        c = _centre(other)
        other = other.moved(shift=tuple(target[k] - c[k] for k in range(3)))
        what = other.kind
    if not aligned:
        whole = random_rotation(rng)
        part = Drilled(base.moved(whole), drill.moved(whole))
        other = other.moved(whole)
    case.a, case.b = part, other
    case.note = f"{base.kind} drilled {'through' if through else 'blind'}{' along the axes' if aligned else ''}, {what}"
    return case


def _random_modeled(rng):
    kind = rng.choice(MODELED)
    if kind == "pipe":
        sizes = (_size(rng, 0.2, 5.0), _size(rng, 0.5, 10.0))
    elif kind == "frustum":
        bottom = _size(rng, 0.5, 10.0)
        sizes = (bottom, bottom * rng.uniform(0.1, 1.5), bottom * _size(rng, 0.2, 2.0))
    else:
        minor = _size(rng, 0.1, 5.0)
        sizes = (minor * rng.uniform(1.2, 4.0), minor, rng.uniform(0.2, 1.9) * math.pi)
    return Primitive(kind, sizes)


def fam_modeled(rng, case):
    """A swept pipe, a lofted frustum or a part turn of a disc, turned at
    random, with a primitive of a tenth of its size to about its size whose
    centre lies in its box."""
    a = _random_modeled(rng).moved(random_rotation(rng))
    b = _random_primitive(rng).moved(random_rotation(rng))
    lo, hi = a.box()
    blo, bhi = b.box()
    extent = max(hi[k] - lo[k] for k in range(3))
    b = b.moved(factor=extent * _size(rng, 0.1, 1.0) / max(bhi[k] - blo[k] for k in range(3)))
    target = tuple(rng.uniform(lo[k], hi[k]) for k in range(3))
    c = _centre(b)
    case.a, case.b = a, b.moved(shift=tuple(target[k] - c[k] for k in range(3)))
    case.note = f"{a.kind} and {b.kind}"
    return case


# The families of primitives, in the order whose draw names the cases of
# seed 1 that the tests keep.
PRIMITIVE_FAMILIES = {
    "random": fam_random,
    "disjoint": fam_disjoint,
    "contained": fam_contained,
    "flush_blocks": fam_flush_blocks,
    "inside_flush": fam_inside_flush,
    "coaxial_cylinders": fam_coaxial_cylinders,
    "parallel_cylinders": fam_parallel_cylinders,
    "tangent": fam_tangent,
    "near_coincident": fam_near_coincident,
    "small_rotation": fam_small_rotation,
    "sliver": fam_sliver,
    "small_feature": fam_small_feature,
    "analytic": fam_analytic,
    "sphere_pole": fam_sphere_pole,
    "split": fam_split,
    "far": fam_far,
    "scaled": fam_scaled,
    "identical": fam_identical,
    "filleted": fam_filleted,
}
# The families of pairs, in the order whose draw names the cases kept
# before the tools came; then the family of several tools.
PAIR_FAMILIES = {**PRIMITIVE_FAMILIES, "modeled": fam_modeled}
FAMILIES = {**PAIR_FAMILIES, "shared_planes": fam_shared_planes, "drilled": fam_drilled}


def make_case(seed, index, families=FAMILIES):
    """Case `index` of the campaign of `seed` drawn from `families`: its
    family and pair. The random family draws a quarter of the cases, the
    others share the rest."""
    rng = random.Random(seed * 1_000_003 + index)
    names = list(families)
    weights = [(len(names) - 1) / 3 if name == "random" else 1.0 for name in names]
    family = rng.choices(names, weights)[0]
    case = Case(family, seed, index, None, None)
    return families[family](rng, case)


# ---------------------------------------------------------------- checks

@dataclass
class Answer:
    """What one operation gave: a solid with its volume, an empty result,
    a refusal for disconnected solids, another refusal, or a crash."""
    kind: str  # "solid", "empty", "disconnected", "refused", "crashed"
    solid: object = None
    volume: float = None
    count: int = None
    text: str = ""


DISCONNECTED = re.compile(r"regularized Boolean result has (\d+) disconnected solids")
EMPTY = "regularized Boolean result is empty"


def run_operation(name, a, b):
    try:
        result = getattr(booleans, name)(a, b)
    except ValueError as error:
        text = str(error)
        # A refused pair names its reason as the cause.
        cause = error.__cause__
        while cause is not None:
            text += f": {cause}"
            cause = cause.__cause__
        if text == EMPTY:
            return Answer("empty", volume=0.0, count=0, text=text)
        m = DISCONNECTED.fullmatch(text)
        if m:
            return Answer("disconnected", count=int(m.group(1)), text=text)
        return Answer("refused", text=text)
    except (KeyboardInterrupt, SystemExit):
        raise
    except BaseException as error:  # the panic exception is not an Exception
        return Answer("crashed", text=f"{type(error).__name__}: {error}")
    return Answer("solid", solid=result, count=1)


def _relative(value, truth, scale):
    return abs(value - truth) / scale


@dataclass
class Report:
    case: Case
    findings: list = field(default_factory=list)  # (outcome, operation, detail)
    answers: dict = field(default_factory=dict)
    seconds: dict = field(default_factory=dict)

    def add(self, outcome, operation, detail):
        self.findings.append((outcome, operation, detail))

    def outcome(self):
        kinds = {f[0] for f in self.findings}
        return next((o for o in OUTCOMES if o in kinds), "ok")


def _samples(case, rng):
    """Points of the pair's joint box clear of both boundaries, with their
    membership in each operand."""
    alo, ahi = case.a.box()
    blo, bhi = case.b.box()
    lo = [min(alo[k], blo[k]) for k in range(3)]
    hi = [max(ahi[k], bhi[k]) for k in range(3)]
    scale = math.dist(lo, hi)
    points = []
    for _ in range(SAMPLES * 4):
        p = tuple(rng.uniform(lo[k], hi[k]) for k in range(3))
        da, db = case.a.distance(p), case.b.distances(p)
        if min(abs(da), *(abs(d) for d in db)) > CLEARANCE * scale:
            points.append((p, da < 0.0, min(db) < 0.0, max(db) < 0.0))
        if len(points) == SAMPLES:
            break
    return points


# Whether a point inside or outside the target, the union of the tools and
# every tool lies inside each answer.
MEMBERSHIP = {
    "fuse": lambda ia, ib, every: ia or ib,
    "cut": lambda ia, ib, every: ia and not ib,
    "intersect": lambda ia, ib, every: ia and every,
}


def check_solid(report, op, answer, points, scale_volume, exact=None):
    """Validation, volume, membership, STEP and mesh of one solid answer;
    `exact` is the family's volume for it, where known."""
    from vorel.core import _testing

    solid = answer.solid
    try:
        _testing.checked_shells(solid)
    except ValueError as error:
        report.add("invalid", op, str(error))
        return
    try:
        answer.volume = solid_properties(solid).amount
    except ValueError as error:
        report.add("invalid", op, f"does not measure: {error}")
        return
    if not (answer.volume > 0.0):
        report.add("invalid", op, f"volume {answer.volume}")
        return
    expected = [MEMBERSHIP[op](*inside) for _, *inside in points]
    if points:
        try:
            got = _testing.classify_points(solid, [p for p, *_ in points])
        except ValueError as error:
            report.add("refused", op, f"point classification: {error}")
            got = None
        if got is not None:
            wrong = [(p, g) for (p, *_), g, e in zip(points, got, expected) if (g == "inside") != e]
            if wrong:
                p, g = wrong[0]
                report.add("wrong", op, f"{len(wrong)} sample points misplaced, e.g. {p} {g}")
    try:
        imported = step_from_string(step_to_string(solid)).solids
        if len(imported) != 1:
            report.add("step", op, f"STEP text reads back as {len(imported)} solids")
        else:
            back = solid_properties(imported[0]).amount
            # A read-back that meets the exact volume where the answer only
            # comes near it (reported as inexact) kept the solid: the text
            # holds the exact curves the answer's fitted boundaries miss.
            faithful = exact is not None and _relative(back, exact, scale_volume) <= EXACT
            if _relative(back, answer.volume, scale_volume) > EXACT and not faithful:
                report.add("step", op, f"STEP volume {back!r} for {answer.volume!r}")
            # The solid read back must mesh as the answer does.
            elif closed_mesh_volume(tessellate(imported[0])) is None:
                report.add("step", op, "the solid read back from STEP meshes open")
    except (KeyboardInterrupt, SystemExit):
        raise
    except BaseException as error:
        report.add("step", op, f"STEP round trip: {type(error).__name__}: {error}")
    try:
        mesh = tessellate(solid)
        if not mesh.indices:
            report.add("mesh", op, "empty mesh")
        else:
            enclosed = closed_mesh_volume(mesh)
            if enclosed is None:
                report.add("mesh", op, "the mesh is open")
            # The chords sag by a share of the solid meshed, which for a fuse
            # is larger than either operand.
            elif _relative(enclosed, answer.volume, max(scale_volume, abs(answer.volume))) > MESH_VOLUME:
                report.add("mesh", op, f"the mesh encloses {enclosed!r} for {answer.volume!r}")
    except (KeyboardInterrupt, SystemExit):
        raise
    except BaseException as error:
        report.add("mesh", op, f"{type(error).__name__}: {error}")


def closed_mesh_volume(mesh):
    """The volume a mesh encloses, or None when it is not one closed surface
    wound one way: every directed edge between points with the same bits
    must occur once, and once the other way."""
    positions = mesh.positions
    points = [tuple(positions[k:k + 3]) for k in range(0, len(positions), 3)]
    ids = {}
    vertex = [ids.setdefault(p, len(ids)) for p in points]
    # Volumes taken about a point of the mesh: about the origin, the triple
    # products of a solid far from it cancel away every digit.
    ox, oy, oz = points[0] if points else (0.0, 0.0, 0.0)
    points = [(x - ox, y - oy, z - oz) for x, y, z in points]
    uses = {}
    volume = 0.0
    indices = mesh.indices
    for t in range(0, len(indices), 3):
        a, b, c = (indices[t + k] for k in range(3))
        (ax, ay, az), (bx, by, bz), (cx, cy, cz) = points[a], points[b], points[c]
        volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0
        for edge in ((vertex[a], vertex[b]), (vertex[b], vertex[c]), (vertex[c], vertex[a])):
            uses[edge] = uses.get(edge, 0) + 1
    if any(n != 1 or uses.get((v, u)) != 1 for (u, v), n in uses.items()):
        return None
    return volume


def check_volume(report, op, got, truth, scale_volume, what, rounding=0.0):
    """Reports `got` wrong or inexact against `truth`; `rounding` is the
    volume the operands' own rounding allows besides."""
    error = _relative(got, truth, scale_volume)
    if error > WRONG:
        report.add("wrong", op, f"{what} {got!r}, exact {truth!r} ({error:.1e} relative)")
    elif error > EXACT + rounding / scale_volume:
        report.add("inexact", op, f"{what} {got!r}, exact {truth!r} ({error:.1e} relative)")


def run_case(case, checks=True):
    """Runs the three operations of `case` and checks every answer."""
    report = Report(case)
    rng = random.Random(case.seed * 7919 + case.index)
    va, vb = case.a.volume(), case.b.volume()
    scale_volume = max(va, vb)
    points = _samples(case, rng)
    try:
        a, b = case.a.build(), case.b.build()
    except ValueError as error:
        report.add("refused", "build", str(error))
        return report
    for op in OPERATIONS:
        start = time.perf_counter()
        answer = run_operation(op, a, b)
        report.seconds[op] = time.perf_counter() - start
        report.answers[op] = answer
        if answer.kind == "crashed":
            report.add("crashed", op, answer.text)
            continue
        if answer.kind == "refused":
            report.add("refused", op, answer.text)
            continue
        if answer.kind == "solid" and checks:
            check_solid(report, op, answer, points, scale_volume, case.volumes.get(op))
        # The picture: every sample inside means a result exists.
        insiders = sum(MEMBERSHIP[op](*inside) for _, *inside in points)
        if answer.kind == "empty" and insiders:
            report.add("wrong", op, f"empty, but {insiders} sample points lie inside")
        known = case.counts.get(op)
        if known is not None and answer.count is not None and known != answer.count:
            report.add("wrong", op, f"{answer.count} solids, expected {known}")
        if op in case.volumes and answer.volume is not None:
            check_volume(report, op, answer.volume, case.volumes[op], scale_volume, "volume", case.rounding)
    vol = {op: ans.volume for op, ans in report.answers.items()}
    # With several tools the common part is every operand's, and the
    # identities of a pair do not hold: the family's exact volumes judge.
    if all(vol.get(op) is not None for op in OPERATIONS) and not isinstance(case.b, Tools):
        check_volume(report, "identity", vol["fuse"] + vol["intersect"], va + vb, scale_volume, "fuse + intersect",
                     2.0 * case.rounding)
        check_volume(report, "identity", vol["cut"] + vol["intersect"], va, scale_volume, "cut + intersect",
                     2.0 * case.rounding)
    return report


# ---------------------------------------------------------------- table

def refusal_reason(text):
    """A refusal text without the keys and numbers that differ per case."""
    text = re.sub(r"\b\w+Key\(\d+v\d+\)", "K", text)
    text = re.sub(r"[-+]?\d[\d.e+-]*", "N", text)
    return text


def print_table(reports, out=sys.stdout):
    families = sorted({r.case.family for r in reports})
    counts = {f: Counter(r.outcome() for r in reports if r.case.family == f) for f in families}
    width = max(len(f) for f in families + ["family"])
    print(f"{'family':<{width}} " + " ".join(f"{o:>8}" for o in OUTCOMES) + f" {'cases':>6}", file=out)
    for f in families:
        row = " ".join(f"{counts[f][o]:>8}" for o in OUTCOMES)
        print(f"{f:<{width}} {row} {sum(counts[f].values()):>6}", file=out)
    total = Counter(r.outcome() for r in reports)
    print(f"{'all':<{width}} " + " ".join(f"{total[o]:>8}" for o in OUTCOMES) + f" {len(reports):>6}", file=out)
    reasons = defaultdict(Counter)
    for r in reports:
        for outcome, op, detail in r.findings:
            if outcome in ("refused", "step", "mesh"):
                reasons[(outcome, refusal_reason(detail))][f"{r.case.family}/{op}"] += 1
    if reasons:
        print("\nrefusals and known failures by reason (family/operation: operations):", file=out)
        for (outcome, reason), where in sorted(reasons.items(), key=lambda kv: -sum(kv[1].values())):
            listed = ", ".join(f"{k}: {v}" for k, v in where.most_common())
            print(f"  [{outcome}] {reason}\n      {listed}", file=out)
    times = sorted(((t, r, op) for r in reports for op, t in r.seconds.items()), key=lambda x: x[0])
    if times:
        slowest, r, op = times[-1]
        print(f"\nBooleans: {len(times)}, median {1e3 * times[len(times) // 2][0]:.1f} ms, "
              f"slowest {1e3 * slowest:.0f} ms ({r.case.family} case {r.case.index} {op}, "
              f"{r.answers[op].kind})", file=out)


def print_failures(reports, out=sys.stdout, worst=("crashed", "invalid", "wrong", "inexact")):
    for r in reports:
        bad = [f for f in r.findings if f[0] in worst]
        if bad:
            c = r.case
            print(f"{c.family} seed {c.seed} case {c.index} ({c.note}): {c.a} with {c.b}", file=out)
            for outcome, op, detail in bad:
                print(f"    {outcome} {op}: {detail}", file=out)
            print(f"    again: python tests/python/boolean_campaign.py --seed {c.seed} --case {c.index}", file=out)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cases", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--case", type=int, help="run this one case and print its findings")
    parser.add_argument("--family", help="only the cases of this family")
    parser.add_argument("--quiet", action="store_true", help="no list of failing cases")
    parser.add_argument("--primitives", action="store_true",
                        help="draw from the families of primitives alone, as the kept cases of seed 1 were")
    parser.add_argument("--pairs", action="store_true",
                        help="draw from the families of pairs alone, as the later kept cases were")
    args = parser.parse_args(argv)
    families = PRIMITIVE_FAMILIES if args.primitives else PAIR_FAMILIES if args.pairs else FAMILIES
    if args.case is not None:
        report = run_case(make_case(args.seed, args.case, families))
        c = report.case
        print(f"{c.family} seed {c.seed} case {c.index} ({c.note})\n  {c.a}\n  {c.b}")
        print(f"  exact volumes: {c.volumes}  counts: {c.counts}")
        for op, answer in report.answers.items():
            print(f"  {op}: {answer.kind} volume {answer.volume!r} {answer.text}")
        for outcome, op, detail in report.findings:
            print(f"  {outcome} {op}: {detail}")
        print(f"  outcome: {report.outcome()}")
        return 0 if report.outcome() not in ("crashed", "invalid", "wrong") else 1
    reports = []
    start = time.perf_counter()
    for index in range(args.cases):
        case = make_case(args.seed, index, families)
        if args.family and case.family != args.family:
            continue
        reports.append(run_case(case))
    print(f"seed {args.seed}, {len(reports)} cases in {time.perf_counter() - start:.0f} s\n")
    print_table(reports)
    if not args.quiet:
        print()
        print_failures(reports)
    bad = sum(r.outcome() in ("crashed", "invalid", "wrong") for r in reports)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
