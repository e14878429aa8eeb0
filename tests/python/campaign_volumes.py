"""Exact common volumes and areas of simple solids, from formulas and from
one-dimensional integrals of closed-form slice areas, for the Boolean
campaign (boolean_campaign.py)."""
import math
import sys

# Gauss-Legendre, 8 points on [-1, 1].
_NODES = (-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
          0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363)
_WEIGHTS = (0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
            0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763)


def _gauss(f, lo, hi):
    mid, half = 0.5 * (lo + hi), 0.5 * (hi - lo)
    return half * sum(w * f(mid + half * x) for x, w in zip(_NODES, _WEIGHTS))


def integral(f, lo, hi, tolerance, depth=0):
    """Gauss-Legendre halved until the halves agree within `tolerance`, or
    within the rounding of their sum, whose floor the halved tolerances of
    deep halves would otherwise pass under and split on to the depth limit
    everywhere: f may have a square-root end or a kink at the ends of
    [lo, hi]."""
    whole = _gauss(f, lo, hi)
    mid = 0.5 * (lo + hi)
    left, right = _gauss(f, lo, mid), _gauss(f, mid, hi)
    difference = abs(left + right - whole)
    rounding = 64.0 * sys.float_info.epsilon * (abs(left) + abs(right))
    if difference <= max(tolerance, rounding) or depth >= 30:
        return left + right
    return integral(f, lo, mid, 0.5 * tolerance, depth + 1) + integral(f, mid, hi, 0.5 * tolerance, depth + 1)


def _half_chord_integral(x, r, root=None):
    """The integral of sqrt(r^2 - s^2) for s from 0 to x, x clamped to [-r, r];
    `root` is sqrt(r^2 - x^2) where the caller knows it better than its
    rounded x tells: the angle is taken from both legs, since asin(x / r)
    near x = r turns an ulp of x into sqrt(2 ulp) of angle."""
    x = max(-r, min(r, x))
    if root is None:
        root = math.sqrt(max(0.0, r * r - x * x))
    return 0.5 * (x * root + r * r * math.atan2(x, root))


def _disc_below(x_top, y_top, r):
    """The area of the disc of radius r about the origin with x <= x_top and y <= y_top."""
    if r <= 0.0 or y_top <= -r or x_top <= -r:
        return 0.0
    x_top = min(r, x_top)
    if y_top >= r:
        return 2.0 * (_half_chord_integral(x_top, r) - _half_chord_integral(-r, r))
    # Over x in [-r, x_top]: the column of the disc below y_top. At the
    # chord's ends x = +-w the disc's half height is |y_top| exactly, which
    # w, rounded next to r for a chord near the centre, no longer tells.
    w = math.sqrt(r * r - y_top * y_top)

    def chord(x):
        return _half_chord_integral(x, r, abs(y_top) if abs(x) == w else None)

    def full(lo, hi):
        lo, hi = max(lo, -r), min(hi, x_top)
        return 2.0 * (chord(hi) - chord(lo)) if hi > lo else 0.0

    def cut(lo, hi):
        lo, hi = max(lo, -r), min(hi, x_top)
        if hi <= lo:
            return 0.0
        return y_top * (hi - lo) + chord(hi) - chord(lo)

    if y_top >= 0.0:
        return full(-r, -w) + cut(-w, w) + full(w, r)
    return cut(-w, w)


def disc_in_rectangle(c, r, lo, hi):
    """The area of the disc about c (x, y) of radius r inside the rectangle lo..hi."""
    def below(x, y):
        return _disc_below(x - c[0], y - c[1], r)

    return below(hi[0], hi[1]) - below(lo[0], hi[1]) - below(hi[0], lo[1]) + below(lo[0], lo[1])


def ball_in_box(c, r, lo, hi):
    """The volume of the ball about c of radius r inside the box lo..hi: the
    disc areas of its slices integrated between the heights where a slice
    starts or stops meeting a side or an edge of the box."""
    z0, z1 = max(lo[2], c[2] - r), min(hi[2], c[2] + r)
    if z1 <= z0:
        return 0.0
    breaks = {z0, z1}
    reaches = [(c[0] - x) ** 2 for x in (lo[0], hi[0])] + [(c[1] - y) ** 2 for y in (lo[1], hi[1])]
    reaches += [(c[0] - x) ** 2 + (c[1] - y) ** 2 for x in (lo[0], hi[0]) for y in (lo[1], hi[1])]
    for d2 in reaches:
        if d2 < r * r:
            h = math.sqrt(r * r - d2)
            breaks.update(z for z in (c[2] - h, c[2] + h) if z0 < z < z1)
    if z0 < c[2] < z1:
        breaks.add(c[2])
    z = sorted(breaks)

    def area(height):
        return disc_in_rectangle(c, math.sqrt(max(0.0, r * r - (height - c[2]) ** 2)), lo, hi)

    tolerance = 1e-15 * r ** 3
    return sum(integral(area, z[k], z[k + 1], tolerance) for k in range(len(z) - 1))


def segment_area(r, a):
    """The area of the disc of radius r beyond the chord at distance a from its centre."""
    a = max(-r, min(r, a))
    return r * r * math.acos(a / r) - a * math.sqrt(r * r - a * a)


def strip_area(r, z0, z1):
    """The area of the disc of radius r about the origin with z0 <= z <= z1."""
    z0, z1 = max(-r, z0), min(r, z1)
    if z1 <= z0:
        return 0.0
    return 2.0 * (_half_chord_integral(z1, r) - _half_chord_integral(z0, r))


def lens_area(ra, rb, d):
    """The common area of two discs of radii ra, rb whose centres are d apart."""
    if d >= ra + rb:
        return 0.0
    if d <= abs(ra - rb):
        return math.pi * min(ra, rb) ** 2
    x = (d * d + ra * ra - rb * rb) / (2.0 * d)
    y = d - x
    return (ra * ra * math.acos(max(-1.0, min(1.0, x / ra))) - x * math.sqrt(max(0.0, ra * ra - x * x))
            + rb * rb * math.acos(max(-1.0, min(1.0, y / rb))) - y * math.sqrt(max(0.0, rb * rb - y * y)))


def double_exponential_integral(f, lo, hi, levels=7):
    """The integral of f over [lo, hi] by the tanh-sinh rule, which takes the
    square-root ends of a smooth integrand to full precision."""
    middle, half = 0.5 * (lo + hi), 0.5 * (hi - lo)

    def nodes(step, odd):
        total, k = 0.0, (1 if odd else 0)
        while k * step <= 4.0:
            t = k * step
            u = 0.5 * math.pi * math.sinh(t)
            weight = 0.5 * math.pi * math.cosh(t) / math.cosh(u) ** 2
            x = math.tanh(u)
            for sign in ((1.0,) if k == 0 else (1.0, -1.0)):
                if abs(sign * x) < 1.0:
                    total += weight * f(middle + half * sign * x)
            k += 2 if odd else 1
        return total

    step = 1.0
    total = nodes(step, False)
    for _ in range(levels):
        step /= 2.0
        total += nodes(step, True)
    return total * step * half


def coaxial_tori_common(major_a, minor_a, major_b, minor_b, height):
    """The common volume of two ring tori about one axis, the second's
    centre `height` along it from the first's: by Pappus, 2 pi times the
    first moment about the axis of the common area of their tube discs in
    a half plane through it, that area being one circular segment of each
    disc (or the smaller disc, or nothing)."""
    d = math.hypot(major_b - major_a, height)
    if d >= minor_a + minor_b:
        return 0.0
    if d <= abs(minor_a - minor_b):
        r, major = min((minor_a, major_a), (minor_b, major_b))
        return 2.0 * math.pi**2 * major * r * r
    along = (major_b - major_a) / d
    a = (d * d + minor_a * minor_a - minor_b * minor_b) / (2.0 * d)

    def moment(r, chord, major, sign):
        # The segment beyond the chord, times its centroid's distance from
        # the axis; the centroid lies 2 c^3 / (3 area) from the disc's centre.
        area = segment_area(r, chord)
        c = math.sqrt(r * r - chord * chord)
        return area * major + sign * along * 2.0 * c**3 / 3.0

    return 2.0 * math.pi * (moment(minor_a, a, major_a, 1.0) + moment(minor_b, d - a, major_b, -1.0))


def _overlap_moment(lo, hi, intervals):
    """The integral of rho over the parts of [lo, hi] inside the intervals."""
    total = 0.0
    for a, b in intervals:
        a, b = max(a, lo), min(b, hi)
        if b > a:
            total += 0.5 * (b * b - a * a)
    return total


def state_changes(state, lo, hi, samples=48, halvings=60):
    """The points of [lo, hi] where `state` (any value that compares) differs
    between neighbours of `samples` even samples, each settled by `halvings`
    bisection steps."""
    xs = [lo + (hi - lo) * i / samples for i in range(samples + 1)]
    values = [state(x) for x in xs]
    found = []
    for i in range(samples):
        a, b, sa = xs[i], xs[i + 1], values[i]
        if sa == values[i + 1]:
            continue
        for _ in range(halvings):
            m = 0.5 * (a + b)
            if state(m) == sa:
                a = m
            else:
                b = m
        found.append(0.5 * (a + b))
    return found


def sign_changes(f, lo, hi, samples=48, halvings=60):
    """The points of [lo, hi] where f changes sign between `samples` even
    samples, each settled by `halvings` bisection steps."""
    return state_changes(lambda x: f(x) < 0.0, lo, hi, samples, halvings)


def moved_torus_common(major, minor, shift, major_b=None, minor_b=None):
    """The common volume of the ring torus about the z axis through the
    origin and its copy moved by `shift` (shorter than the tube's radius),
    or a torus of radii `major_b` and `minor_b` there about a parallel axis:
    the first moment about the axis of their common part of each half plane
    through the axis, integrated over z (the copy's cut by the half plane
    found by solving for rho exactly; z = mid + half sin(phi), which takes
    the square-root ends of the discs, and the integrand split where the
    two cuts' ends cross) and over the half plane's turn by the trapezoid
    rule, which converges geometrically on that smooth periodic integrand.
    Moved mostly in the plane (by 0.1 to 0.3, 5e-4 of it out of it), the
    sum has not settled by 4096 half planes and is a few 1e-9 of the
    torus's volume off."""
    mx, my, mz = shift
    major_b = major if major_b is None else major_b
    minor_b = minor if minor_b is None else minor_b
    lo, hi = max(-minor, mz - minor_b), min(minor, mz + minor_b)
    if hi <= lo:
        return 0.0
    mid, half = 0.5 * (lo + hi), 0.5 * (hi - lo)

    def moment(theta):
        h = mx * math.cos(theta) + my * math.sin(theta)
        k2 = mx * mx + my * my - h * h

        def ends(phi):
            z = mid + half * math.sin(phi)
            w = math.sqrt(max(0.0, minor * minor - z * z))
            w_moved = math.sqrt(max(0.0, minor_b * minor_b - (z - mz) ** 2))
            # rho - h lies between the roots of the copy's tube's inner and
            # outer circle, on either side of the copy's axis.
            inner = math.sqrt(max(0.0, (major_b - w_moved) ** 2 - k2))
            outer = math.sqrt(max(0.0, (major_b + w_moved) ** 2 - k2))
            return (major - w, major + w), ((h + inner, h + outer), (h - outer, h - inner))

        def integrand(phi):
            (a, b), intervals = ends(phi)
            return _overlap_moment(a, b, intervals) * half * math.cos(phi)

        cuts = [-0.5 * math.pi, 0.5 * math.pi]
        for i in range(2):
            for j in range(2):
                cuts += sign_changes(lambda phi: ends(phi)[0][i] - ends(phi)[1][0][j], cuts[0], cuts[1])
        cuts = sorted(cuts)
        return sum(integral(integrand, a, b, 1e-15 * major * minor * minor) for a, b in zip(cuts, cuts[1:]))

    steps = 32
    total = sum(moment(2.0 * math.pi * i / steps) for i in range(steps))
    while True:
        finer = total + sum(moment(2.0 * math.pi * (i + 0.5) / steps) for i in range(steps))
        steps *= 2
        settled = abs(finer / steps - total / (steps // 2)) <= 1e-14 * abs(finer / steps)
        total = finer
        if settled or steps >= 4096:
            return 2.0 * math.pi * total / steps


def moved_tori_common(major, minor, shift):
    """The common volume of the ring torus (major, minor) about the z axis
    and its copy moved by `shift` (less than 2 minor up): at height z the
    torus is an annulus of radii major -+ w about the axis and the copy one
    of radii major -+ v about its own (w, v the tube's half widths at z and
    z - dz), and two annuli share the lenses L(o, o') - L(o, i') - L(i, o')
    + L(i, i') of their outer and inner discs, in closed form; integrated
    over z in pieces split where a lens starts or ends."""
    dx, dy, dz = shift
    d = math.hypot(dx, dy)
    lo, hi = max(-minor, dz - minor), min(minor, dz + minor)
    if hi <= lo:
        return 0.0

    def radii(z):
        w = math.sqrt(max(0.0, minor * minor - z * z))
        v = math.sqrt(max(0.0, minor * minor - (z - dz) ** 2))
        return (major + w, major - w), (major + v, major - v)

    def area(z):
        (outer, inner), (outer_b, inner_b) = radii(z)
        return (lens_area(outer, outer_b, d) - lens_area(outer, inner_b, d) - lens_area(inner, outer_b, d)
                + lens_area(inner, inner_b, d))

    def lenses(z):
        # For each pair of discs: apart, one inside the other, or a lens.
        return tuple(0 if d >= a + b else 1 if d <= abs(a - b) else 2 for a in radii(z)[0] for b in radii(z)[1])

    heights = sorted({lo, hi} | set(state_changes(lenses, lo, hi, samples=400, halvings=80)))
    return sum(double_exponential_integral(area, a, b) for a, b in zip(heights, heights[1:]) if b > a)


def cap_volume(r, h):
    """The volume of the cap of height h (0..2r) of a ball of radius r."""
    h = max(0.0, min(2.0 * r, h))
    return math.pi * h * h * (3.0 * r - h) / 3.0


def slab_of_ball(r, z0, z1):
    """The volume of the ball of radius r about the origin with z0 <= z <= z1."""
    z0, z1 = max(-r, z0), min(r, z1)
    if z1 <= z0:
        return 0.0
    return math.pi * (r * r * (z1 - z0) - (z1 ** 3 - z0 ** 3) / 3.0)


def lens_volume(ra, rb, d):
    """The common volume of two balls of radii ra, rb whose centres are d apart:
    the two caps cut off by the plane of their common circle."""
    if d >= ra + rb:
        return 0.0
    if d <= abs(ra - rb):
        return 4.0 / 3.0 * math.pi * min(ra, rb) ** 3
    x = (d * d + ra * ra - rb * rb) / (2.0 * d)
    return cap_volume(ra, ra - x) + cap_volume(rb, rb - (d - x))
