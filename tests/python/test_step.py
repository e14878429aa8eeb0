import math
import os
import pathlib

import pytest

from vorel import core
from vorel.core import (Axis, Frame, Plane, Point, StepImport, Vector, read_step, step_from_string, step_to_string,
                        write_step)
from vorel.core.measurement import solid_properties
from vorel.core.modeling import booleans, edges, faces, loft, revolve, solids, sweep
from vorel.core.tessellation import tessellate

from boolean_campaign import MESH_VOLUME, closed_mesh_volume
from campaign_volumes import disc_in_rectangle, double_exponential_integral, integral, lens_area
from modeling_support import (assert_boolean_answers, assert_closed_and_oriented, assert_exact_booleans, close,
                              vertex_points)

DATA = pathlib.Path(__file__).resolve().parents[1] / "data" / "step"
SOLIDS = DATA / "solids.step"


def solids_text():
    return SOLIDS.read_text(encoding="utf-8")


def points(imported):
    return [vertex_points(solid.model) for solid in imported.solids]


@pytest.mark.parametrize("path", [str(SOLIDS), SOLIDS], ids=["str", "pathlib"])
def test_reading_the_corpus_file(path):
    imported = read_step(path, strict=True)
    assert isinstance(imported, StepImport)
    assert len(imported) == len(imported.solids) == 2
    assert imported.skipped == []
    assert repr(imported) == "StepImport(solids=2, skipped=0)"
    # The ball comes before the box with its void.
    ball, box = imported.solids
    assert len(ball.model.faces()) == 1
    assert len(box.model.faces()) == 12
    assert ball.model != box.model
    # Each read of a property builds new objects over the same models.
    assert imported.solids[0] is not imported.solids[0]
    assert imported.solids[0] == imported.solids[0]
    assert imported.solids[1].model == imported.solids[1].model
    assert imported.skipped is not imported.skipped


def test_file_and_text_read_alike():
    from_file = read_step(SOLIDS)
    from_text = step_from_string(solids_text())
    assert repr(from_file) == repr(from_text)
    assert points(from_file) == points(from_text)


def test_metres_scale_every_vertex_by_a_thousand():
    millimetres = step_from_string(solids_text())
    text = solids_text().replace("SI_UNIT(.MILLI.,.METRE.)", "SI_UNIT($,.METRE.)")
    assert text != solids_text()
    metres = step_from_string(text)
    for small, large in zip(points(millimetres), points(metres), strict=True):
        assert len(small) == len(large)
        for a, b in zip(small, large, strict=True):
            assert close([1000.0 * c for c in a], b, 1e-6)
    # The box's far corner lies 10 file units out along each axis.
    assert len(points(metres)[1]) == 16
    assert (10000.0, 10000.0, 10000.0) in points(metres)[1]
    assert (10.0, 10.0, 10.0) in points(millimetres)[1]


def overused_edge_text():
    # The box's outer shell names its first face three times, so each of that
    # face's edges has four uses.
    shell = "#153 = CLOSED_SHELL('',(#52,"
    text = solids_text()
    assert shell in text
    return text.replace(shell, "#153 = CLOSED_SHELL('',(#52,#52,#52,")


def test_an_overused_edge_is_skipped_or_refused():
    best = step_from_string(overused_edge_text())
    # The box is left out, the ball survives.
    assert len(best) == 1
    assert len(best.solids[0].model.faces()) == 1
    assert any(line.endswith(": NonManifoldEdge { uses: 4 }") and " on line " in line for line in best.skipped)
    assert repr(best) == f"StepImport(solids=1, skipped={len(best.skipped)})"
    with pytest.raises(ValueError) as refused:
        step_from_string(overused_edge_text(), strict=True)
    message = str(refused.value)
    assert message.startswith("STEP topology: ")
    assert message.endswith("is used by more than two faces")
    # The best-effort read records the same failure as its skip reason.
    assert any(message in line for line in best.skipped)


def test_strict_false_by_keyword_matches_the_default():
    assert repr(step_from_string(text=overused_edge_text(), strict=False)) == repr(
        step_from_string(overused_edge_text()))


@pytest.fixture
def files(tmp_path):
    invalid = tmp_path / "latin1.step"
    invalid.write_bytes(solids_text().encode("utf-8") + b"/* \xff */\n")
    empty = tmp_path / "empty.step"
    empty.write_bytes(b"")
    return {"invalid": invalid, "empty": empty, "missing": tmp_path / "missing.step", "directory": tmp_path}


READ_ERRORS = [
    # name, path key, exception, check of the text given the path as passed
    ("not utf-8", "invalid", OSError, lambda text, path: text == f"{path}: stream did not contain valid UTF-8"),
    ("missing", "missing", OSError, lambda text, path: text.startswith(f"{path}: ") and len(text) > len(path) + 2),
    ("directory", "directory", OSError, lambda text, path: text.startswith(f"{path}: ")),
    ("empty", "empty", ValueError,
     lambda text, path: text == "STEP syntax: line 1, column 1: expected the ISO-10303-21 start tag"),
]


@pytest.mark.parametrize("name,key,error,check", READ_ERRORS, ids=[row[0] for row in READ_ERRORS])
def test_read_step_failures(files, name, key, error, check):
    path = str(files[key])
    with pytest.raises(error) as raised:
        read_step(path)
    assert type(raised.value) is error or error is OSError
    assert check(str(raised.value), path), str(raised.value)


def test_read_step_refuses_a_path_with_a_nul():
    path = str(SOLIDS) + "\0.bak"
    with pytest.raises(OSError) as raised:
        read_step(path)
    assert str(raised.value) == f"{path}: path holds a NUL character"


def test_relative_paths_follow_the_working_directory(monkeypatch):
    monkeypatch.chdir(DATA)
    assert repr(read_step("solids.step")) == "StepImport(solids=2, skipped=0)"


def test_step_from_string_of_an_empty_text():
    with pytest.raises(ValueError) as raised:
        step_from_string("")
    assert str(raised.value) == "STEP syntax: line 1, column 1: expected the ISO-10303-21 start tag"


TYPE_ERRORS = [
    ("path int", lambda: read_step(3), "path"),
    ("path bytes", lambda: read_step(bytes(SOLIDS)), "path"),
    ("text bytes", lambda: step_from_string(solids_text().encode()), "text"),
    ("strict int", lambda: step_from_string(solids_text(), 1), "strict"),
    ("strict None", lambda: read_step(SOLIDS, strict=None), "strict"),
    ("solid", lambda: step_to_string("block"), "solid"),
    ("name", lambda: step_to_string(solids.block(1, 1, 1), name=3), "name"),
    ("path", lambda: write_step(solids.block(1, 1, 1), 3.5), "path"),
    ("write solid", lambda: write_step(None), "solid"),
]


@pytest.mark.parametrize("name,call,parameter", TYPE_ERRORS, ids=[row[0] for row in TYPE_ERRORS])
def test_wrong_argument_types(name, call, parameter):
    with pytest.raises(TypeError, match=f"^argument '{parameter}': "):
        call()


def test_missing_and_surplus_arguments():
    with pytest.raises(TypeError):
        read_step()
    with pytest.raises(TypeError):
        step_from_string(solids_text(), False, 1)
    with pytest.raises(TypeError):
        read_step(SOLIDS, strictly=True)


def test_step_import_has_no_constructor():
    with pytest.raises(TypeError) as raised:
        StepImport()
    assert str(raised.value) == "No constructor defined for StepImport"


def test_step_import_class_metadata():
    assert StepImport.__module__ == "vorel"
    assert StepImport.__name__ == "StepImport"
    assert StepImport.__doc__.startswith("What one [`read_step`] produced.\n\n")
    assert StepImport.solids.__doc__ == "The solids the file yielded, in the order it named them."
    assert StepImport.skipped.__doc__ == "One line per thing that could not be carried across faithfully."
    imported = read_step(SOLIDS)
    for name in ("solids", "skipped"):
        with pytest.raises(AttributeError):
            setattr(imported, name, [])


FUNCTION_DOCS = [
    (write_step, "(solid, path=None, name=None)",
     "Writes a solid to a STEP file and returns the path it was written to."),
    (step_to_string, "(solid, name=None)", "Writes a solid as STEP text, without touching the filesystem."),
    (read_step, "(path, strict=False)",
     "Reads a STEP file into solids.\n\n"
     "Best-effort by default: a face that cannot be assembled is dropped and\n"
     "described in `skipped` rather than costing the file. Pass `strict=True` to\n"
     "turn each of those into a `ValueError` instead."),
    (step_from_string, "(text, strict=False)", "Reads STEP text into solids, without touching the filesystem."),
]


@pytest.mark.parametrize("function,signature,doc", FUNCTION_DOCS, ids=lambda v: getattr(v, "__name__", None))
def test_function_signatures_and_docs(function, signature, doc):
    assert function.__text_signature__ == signature
    assert function.__doc__ == doc
    assert function.__module__ == "vorel.core"


def block_corners(x, y, z):
    return [(a, b, c) for a in (0.0, x) for b in (0.0, y) for c in (0.0, z)]


def sorted_points(solid):
    return sorted(vertex_points(solid.model))


def test_a_block_survives_a_round_trip_through_text():
    text = step_to_string(solids.block(1, 2, 3))
    assert text.startswith("ISO-10303-21;\n")
    assert text.endswith("ENDSEC;\nEND-ISO-10303-21;\n")
    imported = step_from_string(text, strict=True)
    assert len(imported) == 1
    assert imported.skipped == []
    assert repr(imported) == "StepImport(solids=1, skipped=0)"
    assert imported.solids[0] is not imported.solids[0]
    assert sorted_points(imported.solids[0]) == sorted(block_corners(1.0, 2.0, 3.0))
    assert len(imported.solids[0].model.faces()) == 6
    # Metres in place of millimetres put every vertex a thousand times farther out.
    assert "SI_UNIT(.MILLI.,.METRE.)" in text
    metres = step_from_string(text.replace("SI_UNIT(.MILLI.,.METRE.)", "SI_UNIT($,.METRE.)"))
    assert sorted_points(metres.solids[0]) == sorted(block_corners(1000.0, 2000.0, 3000.0))


def _frame_along(origin, direction):
    """A frame at `origin` whose z axis runs along the unit `direction`."""
    dx, dy, dz = direction
    x = (-dy, dx, 0.0) if abs(dz) < 0.9 else (1.0, 0.0, 0.0)
    k = x[0] * dx + x[1] * dy + x[2] * dz
    x = tuple(a - k * b for a, b in zip(x, direction))
    n = math.sqrt(sum(a * a for a in x))
    x = tuple(a / n for a in x)
    y = (dy * x[2] - dz * x[1], dz * x[0] - dx * x[2], dx * x[1] - dy * x[0])
    return Frame(Point(*origin), Vector(*x), Vector(*y))


def _ring_three_quarters():
    """The disc of radius 0.125 about (0.5, 0, 0) in the xz plane turned
    three quarters about z, and its volume by Pappus."""
    disc = faces.circle(0.125, Plane(Point(0.5, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)))
    volume = 1.5 * math.pi * 0.5 * math.pi * 0.125**2
    return revolve.face(disc, Axis(Point(0, 0, 0), Vector(0, 0, 1)), 1.5 * math.pi), volume


def _square_frustum():
    """A square frustum lofted from side 0.25 at z = 0 to side 0.125 at
    z = 0.25, and its volume."""
    def square(side, z):
        h = side / 2
        return faces.polygon([(-h, -h, z), (h, -h, z), (h, h, z), (-h, h, z)])
    return loft.faces([square(0.25, 0.0), square(0.125, 0.25)]), 0.25 / 3 * (0.25**2 + 0.25 * 0.125 + 0.125**2)


def _half_turn_of_a_holed_square():
    """The square 1 <= x <= 4, 0 <= z <= 3 less the disc of radius 0.5 about
    (2.5, 0, 1.5) turned half a turn about z: half a ring of square section
    with a round tunnel, its volume by Pappus."""
    disc = faces.circle(0.5, Plane(Point(2.5, 0, 1.5), Vector(1, 0, 0), Vector(0, -1, 0)))
    [section] = booleans.cut_faces(faces.polygon([(1, 0, 0), (4, 0, 0), (4, 0, 3), (1, 0, 3)]), disc).faces()
    moment = 3 * 15 / 2 - 0.25 * math.pi * 2.5
    return revolve.face(section, Axis(Point(0, 0, 0), Vector(0, 0, 1)), math.pi), math.pi * moment


def _ball_across_the_tunnel():
    """A ball of radius 0.78 across the tunnel's top, poles along x."""
    return solids.sphere(0.78, Frame(Point(3.16, 0, 2.02), Vector(0, 1, 0), Vector(0, 0, 1)))


def _unit(v):
    n = math.sqrt(sum(a * a for a in v))
    return tuple(a / n for a in v)


def _drill_along_the_ring():
    """A drill across the ring's tube a quarter turn on, tilted 1.2 rad from
    z towards the tube's run, so that its section runs far along the tube."""
    c = math.sqrt(0.5)
    direction = _unit((-math.sin(1.2) * c, math.sin(1.2) * c, math.cos(1.2)))
    start = tuple(p - 0.25 * d for p, d in zip((0.5 * c, 0.5 * c, 0.025), direction))
    return solids.cylinder(0.075, 0.5, _frame_along(start, direction))


def _block_into_the_frustums_side():
    """A block whose corner stands in the frustum by its side facing +x,
    turned so that its faces cross that side and the one facing +y along
    slanted lines."""
    direction = _unit((math.cos(0.3) * math.cos(0.2), math.sin(0.3) * math.cos(0.2), math.sin(0.2)))
    return solids.block(0.1, 0.1, 0.1, _frame_along((0.09, 0.0, 0.06), direction))


# A drill across a turned ring's wall (a surface of revolution) and a block
# into a lofted frustum's sides (NURBS surfaces): walls whose points invert
# by iteration. Read back on pcurves fitted only to the file's uncertainty,
# the cuts came back 6e-9 and 1.5e-8 of the solid's volume off; with the
# sections of turned circles fitted only to the simplification budget, the
# ball's common part with the turned tunnel read back 1e-8 of its own
# volume off.
_CUT_WALLS = {
    "drill across a ring": (_ring_three_quarters, _drill_along_the_ring),
    "block into a frustum": (_square_frustum, _block_into_the_frustums_side),
    "ball across a turned tunnel": (_half_turn_of_a_holed_square, _ball_across_the_tunnel),
}


@pytest.mark.parametrize("name", list(_CUT_WALLS))
def test_booleans_of_turned_and_lofted_solids_read_back_with_their_volume(name):
    make, tool = _CUT_WALLS[name]
    solid, volume = make()
    answers = {op: getattr(booleans, op)(solid, tool()) for op in ("cut", "intersect")}
    amounts = {op: solid_properties(answer).amount for op, answer in answers.items()}
    assert amounts["cut"] + amounts["intersect"] == pytest.approx(volume, rel=1e-9)
    for op, answer in answers.items():
        [back] = step_from_string(step_to_string(answer), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(amounts[op], rel=2e-10), op


def _notched_drilled_drum(side):
    """A drum of radius 8 and height 8 about z, drilled along y by a rod of
    radius 1.5 at z = 5.5, its volume, and a rod of radius 1.1 along y at
    x = 2 side, z = 7.6 from y = -1 on, that notches the top rim over the
    hole's side toward it and misses the drill."""
    drill = solids.cylinder(1.5, 20.0, Frame(Point(0, -10, 5.5), Vector(0, 0, 1), Vector(1, 0, 0)))
    drilled = booleans.cut(solids.cylinder(8.0, 8.0), drill)
    tool = solids.cylinder(1.1, 16.0, Frame(Point(2.0 * side, -1, 7.6), Vector(0, 0, 1), Vector(1, 0, 0)))
    # Along y the drum's chord is 2 sqrt(64 - x^2) over the drill's disc.
    bore = integral(lambda x: 4.0 * math.sqrt(2.25 - x * x) * math.sqrt(64.0 - x * x), -1.5, 1.5, 1e-13)
    return drilled, 512.0 * math.pi - bore, tool


def _notch_volume():
    """The tool's part in the drum: over its disc below the top z = 8, the
    chord from y = -1 to the wall, sqrt(64 - x^2) + 1 (the disc lies in
    |x| <= 3.1); the top meets the disc where its half height is 0.4."""
    def height(x):
        s = math.sqrt(max(0.0, 1.21 - (x - 2.0) ** 2))
        return min(8.0, 7.6 + s) - (7.6 - s)

    def strip(x):
        return (math.sqrt(64.0 - x * x) + 1.0) * height(x)

    kink = math.sqrt(1.21 - 0.16)
    ends = [0.9, 2.0 - kink, 2.0 + kink, 3.1]
    return sum(integral(strip, a, b, 1e-13) for a, b in zip(ends, ends[1:]))


# A drum drilled across below its top, whose wall's seam the writer lays
# through the corner of a notch cut into the top rim over the hole's near
# side: the notch reaches down below the hole's top beside it, so the cut
# goes round the hole's far side. The answers read back with their volumes.
@pytest.mark.parametrize("side", [-1.0, 1.0], ids=["notch_at_minus_x", "notch_at_plus_x"])
def test_a_drilled_drum_notched_over_the_hole_reads_back(side):
    drilled, volume, tool = _notched_drilled_drum(side)
    assert solid_properties(drilled).amount == pytest.approx(volume, rel=1e-9)
    notch = _notch_volume()
    exact = {"fuse": volume + 16.0 * math.pi * 1.21 - notch, "cut": volume - notch}
    for op, truth in exact.items():
        answer = getattr(booleans, op)(drilled, tool)
        assert solid_properties(answer).amount == pytest.approx(truth, rel=1e-9), op
        [back] = step_from_string(step_to_string(answer), strict=True).solids
        assert solid_properties(back).amount == pytest.approx(truth, rel=1e-9), op


def _block_drilled_aslant():
    """A block 4.29 x 2.31 x 1.22 turned at random, drilled through its two
    end faces by a rod of radius 0.148 at 0.97 of a right angle to them, and
    its volume: the block's less the rod's over the end faces' distance,
    divided by the cosine."""
    along = (0.9864390320355946, -0.13289183540557037, -0.09632131726268059)
    block = solids.block(4.290362790276661, 2.305599899337756, 1.2216653787046583,
                         Frame(Point(0.0, 0.0, 0.0), Vector(*along),
                               Vector(-0.02410321138169956, 0.46320932141275106, -0.8859210798696617)))
    radius = 0.14841290170082558
    drill = solids.cylinder(radius, 17.161451161106644,
                            Frame(Point(9.676296837916695, -0.08860015977733937, -3.606911271978042),
                                  Vector(-0.2974166521800457, -0.8097726718719623, -0.5057781676736913),
                                  Vector(0.20472374807787144, -0.5715188478668505, 0.7946410469550987)))
    length = 4.290362790276661
    axis = (-0.932540359437039, 0.13279467768811604, 0.33575891886701614)
    cosine = abs(sum(a * b for a, b in zip(axis, along)))
    volume = length * 2.305599899337756 * 1.2216653787046583 - math.pi * radius**2 * length / cosine
    return booleans.cut(block, drill), volume


def _torus_across_the_bore():
    """A torus (radii 0.736 and 0.367) whose tube runs across the drilled
    hole near its exit, grazing the bore over more than a turn round it, and
    its volume."""
    major, minor = 0.7355453805202831, 0.3674374906321402
    frame = Frame(Point(1.9125140091194293, 1.07793732991272, -0.5728105059152886),
                  Vector(0.3217324490092258, 0.12665902797632758, -0.9383206924536076),
                  Vector(-0.8887031966848277, -0.3014872954877903, -0.3454157478483374))
    return solids.torus(major, minor, frame), 2.0 * math.pi**2 * major * minor**2


# The torus's tube cuts a hole into the bore's wall whose image spans more
# than a turn round the bore: no cut of the wall from rim to rim runs beside
# it along one line, and the copies of the hole a turn apart interleave.
# The answers read back from their texts with their volumes.
def test_a_bore_holed_over_more_than_a_turn_reads_back():
    drilled, volume = _block_drilled_aslant()
    torus, torus_volume = _torus_across_the_bore()
    assert solid_properties(drilled).amount == pytest.approx(volume, rel=1e-9)
    answers, amounts, _ = assert_boolean_answers(drilled, torus, volume, torus_volume, False, 1e-9)
    for op, answer in answers.items():
        _assert_reads_back_closed(answer, amounts[op], op)


def _assert_reads_back_closed(answer, volume, name, scale=0.0, volume_scale=0.0):
    """The answer's STEP text reads back as one solid of `volume` (to 1e-9
    of it, or of `volume_scale`) whose mesh is closed, oriented and near it:
    within a share of it, or of `scale` (an operand's volume, beside which a
    thin answer's chords sag)."""
    [back] = step_from_string(step_to_string(answer), strict=True).solids
    assert solid_properties(back).amount == pytest.approx(volume, rel=1e-9, abs=1e-9 * volume_scale), name
    mesh = tessellate(back)
    assert_closed_and_oriented(mesh.positions, mesh.indices, digits=9)
    enclosed = closed_mesh_volume(mesh)
    assert enclosed is not None, name
    assert enclosed == pytest.approx(volume, rel=MESH_VOLUME, abs=MESH_VOLUME * scale), name


def _frame(origin, x, y):
    return Frame(Point(*origin), Vector(*x), Vector(*y))



def _pipe_in_ball(radius, length, z, centre, ball_radius):
    """The common volume of the pipe of `radius` from the origin `length`
    along the unit `z` and the ball of `ball_radius` about `centre`: each
    slice across the pipe's axis is the lens of the pipe's disc and the
    ball's, integrated along the axis between the heights where the lens
    changes form."""
    along = sum(a * b for a, b in zip(centre, z))
    off_axis = math.sqrt(max(0.0, sum(a * a for a in centre) - along * along))

    def lens(t):
        return lens_area(radius, math.sqrt(max(0.0, ball_radius**2 - (t - along) ** 2)), off_axis)

    lo, hi = max(0.0, along - ball_radius), min(length, along + ball_radius)
    heights = [lo, hi]
    for slice_radius in (radius + off_axis, abs(radius - off_axis)):
        if 0.0 < slice_radius < ball_radius:
            reach = math.sqrt(ball_radius**2 - slice_radius**2)
            heights += [t for t in (along - reach, along + reach) if lo < t < hi]
    heights.sort()
    return sum(double_exponential_integral(lens, a, b) for a, b in zip(heights, heights[1:]))


# Pipes (a disc swept along its normal, so the wall's support has no
# period) and balls across them, as the Boolean campaign drew them: the
# pipe's radius, length and axes x and z (from the origin), the ball's
# radius and frame.
_BALLS_ACROSS_PIPES = {
    # A short, wide pipe and a ball across its wall and one end. Read back,
    # the common part's wall is bounded by pcurves fitted each to its own
    # edge's curve, which end a few 1e-9 apart in the chart at the vertices
    # where the ball's section meets the pipe's rim, though both are pinned
    # to one model point: its mesh must still close there.
    "ball across a short pipe's wall": (
        (1.8186283995928698, 0.9858601578854128, (-0.23932709459363966, 0.2755866034575669, 0.9310072855719703),
         (0.8110781531127383, 0.5838489974615518, 0.035673207122013495)),
        (0.7708726886974953,
         ((-0.38369127811660375, 1.247694134342542, -1.1004838077474497),
          (0.39511789655145146, 0.5325700456258144, -0.7484991612065267),
          (0.673915240827015, 0.3856691546804287, 0.6301567672485552)))),
    # A ball over a long pipe's end: read back, the ball's seam is dropped
    # and its chart's seam meets the loop at the vertex where the rim's arc
    # and the section meet, their fitted pcurves a period and some 4e-9
    # apart. The loop's bridge runs up that seam, over the pole and down its
    # other copy: both copies must run between images of one point, or
    # their slab points differ by a rounding and the ball's mesh opens
    # along them.
    "ball over a long pipe's end": (
        (0.8144933155700896, 7.221004675130213, (0.31286246272359564, 0.26022550697332136, -0.9134548510676402),
         (0.9476919044516631, -0.14954532805402376, 0.28198625692397594)),
        (1.2200988958255428,
         ((6.211983187735775, -1.8216457603893068, 1.9301048339177203),
          (0.21622784701488795, -0.30035564092248485, -0.9289951599127682),
          (0.24405618072576335, 0.9379258808044978, -0.24643786796403774)))),
}


# Each answer meets the volume of the pipe less, and plus, the slice
# integral of the common part and reads back into a solid of the answer's
# volume whose mesh is closed and oriented, each to 1e-9 of the larger
# operand: the fitted section curves bound the long pipe's answers some 1e-8
# off their exact volumes, and the read-back's fits again a little apart.
@pytest.mark.parametrize("name", list(_BALLS_ACROSS_PIPES))
def test_balls_across_pipes_read_back_closed(name):
    (radius, length, x, z), (ball_radius, ball_frame) = _BALLS_ACROSS_PIPES[name]
    pipe = sweep.face_along_edge(faces.circle(radius, Plane(Point(0.0, 0.0, 0.0), Vector(*x), Vector(*z))),
                                 edges.line((0.0, 0.0, 0.0), tuple(length * c for c in z)))
    ball = solids.sphere(ball_radius, _frame(*ball_frame))
    pipe_volume = math.pi * radius**2 * length
    ball_volume = 4.0 / 3.0 * math.pi * ball_radius**3
    common = _pipe_in_ball(radius, length, z, ball_frame[0], ball_radius)
    exact = {"fuse": pipe_volume + ball_volume - common, "cut": pipe_volume - common, "intersect": common}
    answers, amounts, measured = assert_boolean_answers(pipe, ball, pipe_volume, ball_volume, False, 1e-9)
    scale = max(pipe_volume, ball_volume)
    assert measured == pytest.approx(common, abs=1e-9 * scale)
    for op, answer in answers.items():
        assert amounts[op] == pytest.approx(exact[op], abs=1e-9 * scale), op
        _assert_reads_back_closed(answer, amounts[op], op, volume_scale=scale)


# A small torus whose tube runs out through a pipe's wall and its end disc
# beside the wall's seam, as the Boolean campaign drew it. The answers and
# their texts read back meet the volume identities with the exact volumes
# of pipe and torus, and each text reads back into a solid of its answer's
# volume: the curve of the section of tube and wall beside the seam ends
# 1.8e-10 mm past the wall's rim, where its images on the wall stop at the
# rim; fitted there to the file's uncertainty instead of the fine goal, it
# read the fuse and the cut back 1e-9 of their volumes short.
def test_a_torus_across_a_pipes_seam_reads_back_with_its_volume():
    radius, length = 0.26419545208918704, 1.4113639010724397
    x, z = (0.610676769610031, -0.17010490842476594, -0.7733939508351866), \
        (0.7869427265569423, 0.2392532213528973, 0.5687521790651769)
    pipe = sweep.face_along_edge(faces.circle(radius, Plane(Point(0.0, 0.0, 0.0), Vector(*x), Vector(*z))),
                                 edges.line((0.0, 0.0, 0.0), tuple(length * c for c in z)))
    major, minor = 0.23970333322486814, 0.09126013142636262
    torus = solids.torus(major, minor, _frame((1.2181576243831513, 0.28638340526693223, 0.8753810706869773),
                                              (7.642342987190798e-05, -0.03351064021144301, -0.9994383578550899),
                                              (-0.7104128955539258, 0.7033880413268048, -0.023638552179186145)))
    pipe_volume = math.pi * radius**2 * length
    torus_volume = 2.0 * math.pi**2 * major * minor**2
    answers, amounts, _ = assert_boolean_answers(pipe, torus, pipe_volume, torus_volume, False, 5e-11)
    back = {}
    for op, answer in answers.items():
        _assert_reads_back_closed(answer, amounts[op], op)
        [solid] = step_from_string(step_to_string(answer), strict=True).solids
        back[op] = solid_properties(solid).amount
        assert back[op] == pytest.approx(amounts[op], abs=1e-11 * pipe_volume), op
    assert back["fuse"] + back["intersect"] == pytest.approx(pipe_volume + torus_volume, abs=5e-11 * pipe_volume)
    assert back["cut"] + back["intersect"] == pytest.approx(pipe_volume, abs=5e-11 * pipe_volume)


# Blocks drilled aslant through, the drill's rims crossing block edges, and
# tori whose tubes cross the drilled holes, as the Boolean campaign drew
# them: the block's sizes and axes, the drill's radius, length and frame,
# the torus's radii and frame.
_DRILLED_BLOCKS_AND_TORI = {
    # The tube holes the bore's wall once; the writer's cut of the wall from
    # rim to rim runs along the bore, round the hole's side and on.
    "tube through the bore's wall": (
        (0.7762166622426098, 0.32129059519057096, 0.22661197435629402),
        ((0.8764437534965341, 0.3888040477435796, 0.2840383062460322),
         (-0.3351433843402942, 0.916141352892176, -0.21991801530076446)),
        (0.04211595843825456, 3.104866648970439),
        ((1.79321720723309, 0.577600875517019, 0.33167564465281796),
         (0.16980076901180535, -0.7078359196032085, -0.6856646481790354),
         (0.04933474036402041, -0.6887902684298236, 0.7232800629836185)),
        (0.14498296635972144, 0.04106113953351909),
        ((0.05890041617717724, 0.24094305140527178, 0.07460656838195315),
         (-0.8307232868532063, 0.39016505547240393, -0.39707688193600704),
         (-0.22005990471020812, -0.8853484241301982, -0.4095507370633203))),
    # The block's faces cross the tube twice, leaving a band of the torus
    # between two sections round the tube, one of them of four edges, and
    # the drill holes the band twice; the writer cuts the band from section
    # to section.
    "block across the tube": (
        (2.5591510286988166, 3.4920140897777325, 0.4989092359316837),
        ((0.047561132468552425, 0.04574789688708161, -0.9978201584497668),
         (-0.47620406081316424, 0.879158465478484, 0.017609231742737624)),
        (0.0306030995466997, 13.96805635911093),
        ((-2.9838294872673234, 1.9030825635847692, -7.772900522859586),
         (0.9459579573195394, 0.16515517313697925, -0.27908298366245654),
         (-0.1803065614797244, 0.9831729873743474, -0.029332930040477264)),
        (0.6314179117794783, 0.371140980079486),
        ((-1.142429034028448, 3.096899690153445, -0.996354920256359),
         (0.9265898062803841, 0.24340258208156298, 0.28668190374229735),
         (-0.18517789172965066, 0.9587805888202628, -0.21552014039535103))),
}


# Each answer's text reads back into a solid that meshes closed: the walls
# cut from rim to rim come back as faces between their rims with their
# holes, not with a stretch of the cut left hanging in them.
@pytest.mark.parametrize("name", list(_DRILLED_BLOCKS_AND_TORI))
def test_drilled_blocks_and_tori_read_back_closed(name):
    sizes, (x, y), (radius, length), drill_frame, (major, minor), torus_frame = _DRILLED_BLOCKS_AND_TORI[name]
    block = solids.block(*sizes, _frame((0.0, 0.0, 0.0), x, y))
    drilled = booleans.cut(block, solids.cylinder(radius, length, _frame(*drill_frame)))
    torus = solids.torus(major, minor, _frame(*torus_frame))
    # The drill crosses block edges, so the drilled volume is taken as
    # measured; the answers must agree with it and the torus's exact one.
    volume = solid_properties(drilled).amount
    assert volume < sizes[0] * sizes[1] * sizes[2]
    answers, amounts, _ = assert_boolean_answers(drilled, torus, volume, 2.0 * math.pi**2 * major * minor**2, False,
                                                 1e-9)
    for op, answer in answers.items():
        _assert_reads_back_closed(answer, amounts[op], op)


def _torus_cap_volume(major, minor, frame_axes, centre, normal, point):
    """The volume of the torus (radii `major`, `minor`, axes `frame_axes`
    about `centre`) on the side of the plane through `point` that `normal`
    points to: about the axis, each half plane at angle phi meets the tube's
    disc in a segment, whose area and first moment are closed forms, and
    the sum of its rho over the segment is integrated over phi."""
    def dot(u, v):
        return sum(a * b for a, b in zip(u, v))

    x, y, z = frame_axes
    offset = dot(normal, centre) - dot(normal, point)
    along_z, along_x, along_y = dot(normal, z), dot(normal, x), dot(normal, y)

    def rho_moment(phi):
        along_rho = math.cos(phi) * along_x + math.sin(phi) * along_y
        length = math.hypot(along_rho, along_z)
        # The chord's distance from the disc's centre, toward the side cut off.
        h = -(along_rho * major + offset) / length
        if h >= minor:
            return 0.0
        if h <= -minor:
            return major * math.pi * minor**2
        half = math.sqrt(minor**2 - h * h)
        area = minor**2 * math.acos(h / minor) - h * half
        return major * area + along_rho / length * 2.0 / 3.0 * half**3

    return integral(rho_moment, 0.0, 2.0 * math.pi, 1e-13)


# A plane across a torus leaves a band of the torus between two closed
# edges whose corners lie a hair apart along the tube: the writer's cut
# runs from one to the other nearly along the tube's circle, and its two
# copies a turn apart must be one seam, whichever side of a straight run
# along the circle rounding puts each.
def test_a_torus_cut_by_a_plane_reads_back_with_its_seam_used_twice():
    major, minor = 5.012360570488557, 3.6308556162312384
    axes = ((0.35067689793726453, 0.12701774087148043, 0.9278427704934727),
            (0.2850140800457085, 0.9292857836563542, -0.234935962487428),
            (-0.8920721312925296, 0.3468348681982554, 0.289677211345841))
    torus = solids.torus(major, minor, Frame(Point(0.0, 0.0, 0.0), Vector(*axes[0]), Vector(*axes[1])))
    side = 69.14572949375837
    corner = (19.706960360526114, 45.4552514249427, 22.933563137821167)
    block_axes = ((-0.34959435278604595, -0.19213515581839957, -0.9169884788800489),
                  (-0.2360458689761591, -0.9291112643751114, 0.2846657797322539),
                  (-0.9066786289746748, 0.31596889136419976, 0.27945934131941796))
    block = solids.block(side, side, side, Frame(Point(*corner), Vector(*block_axes[0]), Vector(*block_axes[1])))
    # The block's face through its corner crosses the torus; the others
    # lie far off it.
    common = _torus_cap_volume(major, minor, axes, (0.0, 0.0, 0.0), block_axes[2], corner)
    torus_volume = 2.0 * math.pi**2 * major * minor**2
    assert_exact_booleans(torus, block, {"fuse": torus_volume + side**3 - common, "cut": torus_volume - common,
                                         "intersect": common})


def _drilled_torus_volumes(major, minor, centre, radius, height):
    """The volumes of a torus about z (radii `major`, `minor`) drilled
    through along z by a rod of `radius` about `centre` (x, y), whole and
    below the plane z = `height`. The torus's meridian disc meets z <
    height in a segment of area r^2 acos(-h / r) + h sqrt(r^2 - h^2) at
    distance R from the axis; the rod takes, at each distance rho from the
    axis, an arc of the circle of radius rho times the tube's height there."""
    d = math.hypot(*centre)

    def arc(rho):
        return 2.0 * rho * math.acos(max(-1.0, min(1.0, (rho * rho + d * d - radius * radius) / (2.0 * rho * d))))

    def half(rho):
        return math.sqrt(max(0.0, minor * minor - (rho - major) ** 2))

    def rod(below):
        # rho = d - radius cos t: the arc's square-root ends at the rod's
        # sides become smooth.
        def strip(t):
            rho = d - radius * math.cos(t)
            s = half(rho)
            return arc(rho) * (max(0.0, min(s, height) + s) if below else 2.0 * s) * radius * math.sin(t)

        # Kinks where the plane leaves the tube's height and at the tube's
        # sides.
        reach = math.sqrt(max(0.0, minor * minor - height * height))
        kinks = (major - reach, major + reach, major - minor, major + minor)
        ends = sorted({0.0, math.pi, *(math.acos((d - x) / radius) for x in kinks if abs(d - x) < radius)})
        return sum(integral(strip, a, b, 1e-12) for a, b in zip(ends, ends[1:]))

    segment = minor**2 * math.acos(-height / minor) + height * math.sqrt(minor**2 - height**2)
    whole = 2.0 * math.pi**2 * major * minor**2 - rod(False)
    below = 2.0 * math.pi * major * segment - rod(True)
    return whole, below


# Tori drilled through along their axis, cut by a plane across the axis at
# `height` (a block's face, the block reaching far beyond the torus), as the
# Boolean campaign drew them: the torus's radii, the drill's centre,
# radius, bottom and length, the plane's height. The plane and the drill's
# wall bound the tube's lower part between the plane's two circles; the
# drill cuts the inner circle, and the answers' texts give that circle's
# face a pcurve fitted along it whose samples wobble about its row by
# 1e-11. Each answer reads back with its volume and meshes closed.
_DRILLED_TORI_UNDER_A_PLANE = {
    "drill across the inner circle": ((6.524377996542011, 1.6825058882757409),
                                      ((-6.377964522435213, 0.35370576146957844), 0.6469354966159134,
                                       -32.29321981596921, 65.65507107854202),
                                      1.5249331526730026),
}


def _assert_drilled_under_a_block_reads_back_closed(drilled, whole, block, block_volume, below):
    """The drilled solid has volume `whole`, `below` of it outside the block:
    each answer has its exact volume and reads back from STEP closed."""
    assert solid_properties(drilled).amount == pytest.approx(whole, rel=1e-9)
    exact = {"fuse": block_volume + below, "cut": below, "intersect": whole - below}
    for op, truth in exact.items():
        answer = getattr(booleans, op)(drilled, block)
        assert solid_properties(answer).amount == pytest.approx(truth, rel=1e-9), op
        _assert_reads_back_closed(answer, truth, op, whole)


@pytest.mark.parametrize("name", list(_DRILLED_TORI_UNDER_A_PLANE))
def test_drilled_tori_under_a_plane_read_back_closed(name):
    (major, minor), (centre, radius, bottom, length), height = _DRILLED_TORI_UNDER_A_PLANE[name]
    reach = 4.0 * (major + minor)
    drill = solids.cylinder(radius, length, Frame(Point(*centre, bottom), Vector(1, 0, 0), Vector(0, 1, 0)))
    drilled = booleans.cut(solids.torus(major, minor), drill)
    block = solids.block(2.0 * reach, 2.0 * reach, reach, Frame(Point(-reach, -reach, height), Vector(1, 0, 0),
                                                                Vector(0, 1, 0)))
    whole, below = _drilled_torus_volumes(major, minor, centre, radius, height)
    _assert_drilled_under_a_block_reads_back_closed(drilled, whole, block, 4.0 * reach**3, below)


# A torus about z (radii 233 and 87) drilled blind along z by a rod of
# radius 19.6 whose bottom lies inside the tube, under a half space whose
# face, tilted off z, crosses the tube and the hole above the bottom. Below
# the face the torus is a band wrapping round the axis between the face's
# two sections, each a closed edge whose corner lies away from where the
# writer's cut from rim to rim meets it; their pcurves part by more than
# 1e-9 in the chart there, and a corner stands 4e-7 mm off the torus at
# this size. The cut must still run into and out of each rim as one seam,
# led to each rim's corner once. Over the rod's disc the tube reaches past
# both the bottom and the face, so the rod takes the column from the bottom
# to the face, whose mean height over the disc is its height at the
# centre, and the column from the bottom to the tube's top, whose height
# depends on the distance from the axis alone.
def test_a_blind_drilled_torus_under_a_tilted_plane_reads_back_closed():
    major, minor = 233.40514078338742, 86.86964922356097
    centre, radius, bottom = (103.67143604724907, -174.0513470366933), 19.585769979219982, -13.761716660466208
    height, normal = 55.15051729080162, (-0.11413548957572088, 0.06302390264174766, 0.9914641081325707)
    drill = solids.cylinder(radius, 10.0 * minor + major, Frame(Point(*centre, bottom), Vector(1, 0, 0),
                                                                Vector(0, 1, 0)))
    drilled = booleans.cut(solids.torus(major, minor), drill)
    # The face passes through the point `height` along the normal from the
    # rod's axis at z = 0; the block lies on the normal's side of it.
    point = (centre[0] + height * normal[0], centre[1] + height * normal[1], height * normal[2])
    x = _unit((normal[2], 0.0, -normal[0]))
    y = (normal[1] * x[2] - normal[2] * x[1], normal[2] * x[0] - normal[0] * x[2], normal[0] * x[1] - normal[1] * x[0])
    reach = 4.0 * (major + minor)
    corner = tuple(point[k] - reach * (x[k] + y[k]) for k in range(3))
    block = solids.block(2.0 * reach, 2.0 * reach, reach, Frame(Point(*corner), Vector(*x), Vector(*y)))
    d = math.hypot(*centre)

    def arc(rho):
        return 2.0 * rho * math.acos(max(-1.0, min(1.0, (rho * rho + d * d - radius * radius) / (2.0 * rho * d))))

    def to_top(t):
        # rho = d - radius cos t smooths the arc's square-root ends.
        rho = d - radius * math.cos(t)
        return arc(rho) * (math.sqrt(minor * minor - (rho - major) ** 2) - bottom) * radius * math.sin(t)

    lowest_top = math.sqrt(minor**2 - max(abs(d - radius - major), abs(d + radius - major)) ** 2)
    assert lowest_top > max(abs(bottom), (height + radius * math.hypot(normal[0], normal[1])) / normal[2])
    whole = 2.0 * math.pi**2 * major * minor**2 - integral(to_top, 0.0, math.pi, 1e-8)
    below = _torus_cap_volume(major, minor, ((1, 0, 0), (0, 1, 0), (0, 0, 1)), (0.0, 0.0, 0.0),
                              tuple(-c for c in normal), point) - math.pi * radius**2 * (height / normal[2] - bottom)
    _assert_drilled_under_a_block_reads_back_closed(drilled, whole, block, 4.0 * reach**3, below)


# A ball of radius 9.485 drilled through along z by a rod of radius 1.939
# whose disc holds the poles, and a block over the ball's side that holes
# the band between the drill's two rims. The writer cuts the band from rim
# to rim round that hole, and the reader takes both stretches of the cut
# out again: the ball's face reads back with its two rims and its hole, not
# with a stretch from a rim to the hole left in it twice. The drilled
# ball's volume: the ball's less, over the rod's disc, the ball's height
# 2 sqrt(R^2 - x^2 - y^2). The answers keep the volume identities with it
# and the block's, and read back with their volumes, meshing closed.
def test_a_drilled_ball_holed_beside_its_rims_reads_back_closed():
    radius, rod = 9.48537092860323, 1.9386798400331264
    cx, cy = 1.0918835239202498, 0.8348542322787431
    drill = solids.cylinder(rod, 75.88296742882584, Frame(Point(cx, cy, -38.782048905164224), Vector(1, 0, 0),
                                                          Vector(0, 1, 0)))
    drilled = booleans.cut(solids.sphere(radius), drill)
    sizes = (3.6819299324594663, 13.05822831652965, 3.4944924596072493)
    block = solids.block(*sizes, Frame(Point(5.402929405300095, -3.6543808236754014, 5.334277471917292),
                                       Vector(1, 0, 0), Vector(0, 1, 0)))

    def column(theta):
        ex, ey = math.cos(theta), math.sin(theta)
        return integral(lambda r: 2.0 * r * math.sqrt(radius**2 - (cx + r * ex) ** 2 - (cy + r * ey) ** 2), 0.0, rod,
                        1e-13)

    volume = 4.0 / 3.0 * math.pi * radius**3 - integral(column, 0.0, 2.0 * math.pi, 1e-12)
    assert solid_properties(drilled).amount == pytest.approx(volume, rel=1e-9)
    answers, amounts, _ = assert_boolean_answers(drilled, block, volume, sizes[0] * sizes[1] * sizes[2], False, 1e-9)
    for op, answer in answers.items():
        _assert_reads_back_closed(answer, amounts[op], op)


# A block 3.7e6 mm on a side, turned, and a cylinder along its z axis whose
# disc crosses its faces x = 0 and y = side and which ends inside it: the
# edges along the cylinder are lines written from points millions of mm
# out, and read back they must still run through their vertices.
def test_lines_written_far_from_the_origin_read_back_through_their_vertices():
    x = (0.8622211324443416, -0.1293697234975276, -0.489732777551769)
    y = (0.3571061853137484, -0.5304330342991577, 0.7688406652453104)
    side = 3694358.624949999
    radius, length = 1748436.8651297274, 7939870.435252634
    base = (2989060.0215582745, 2522633.5302852476, 4552626.075773116)
    # The cylinder's base centre in the block's frame.
    z = (x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0])
    centre = tuple(sum(a * b for a, b in zip(base, axis)) for axis in (x, y, z))
    block = solids.block(side, side, side, _frame((0.0, 0.0, 0.0), x, y))
    cylinder = solids.cylinder(radius, length, _frame(base, x, y))
    height = min(centre[2] + length, side) - max(centre[2], 0.0)
    common = height * disc_in_rectangle(centre[:2], radius, (0.0, 0.0), (side, side))
    block_volume, cylinder_volume = side**3, math.pi * radius**2 * length
    exact = {"fuse": block_volume + cylinder_volume - common, "cut": block_volume - common, "intersect": common}
    for op, volume in exact.items():
        answer = getattr(booleans, op)(block, cylinder)
        assert solid_properties(answer).amount == pytest.approx(volume, rel=1e-9), op
        _assert_reads_back_closed(answer, volume, op)


NAMES = [
    # name argument, expected product name
    ({}, "vorel"),
    ({"name": None}, "vorel"),
    ({"name": "bracket"}, "bracket"),
]


@pytest.mark.parametrize("kwargs,product", NAMES, ids=["omitted", "None", "bracket"])
def test_the_name_names_product_and_file(tmp_path, kwargs, product):
    block = solids.block(1, 1, 1)
    text = step_to_string(block, **kwargs)
    path = write_step(block, tmp_path / "named.step", **kwargs)
    assert pathlib.Path(path).read_text(encoding="utf-8") == text
    assert f"PRODUCT('{product}','{product}','',(#" in text
    assert f"FILE_NAME('{product}'," in text


@pytest.fixture
def tmpdir_env(tmp_path, monkeypatch):
    directory = tmp_path / "out"
    directory.mkdir()
    monkeypatch.setenv("TMPDIR", str(directory))
    return directory


def unnamed_number(path, directory):
    prefix = f"vorel_{os.getpid()}_"
    name = pathlib.Path(path).name
    assert pathlib.Path(path).parent == directory
    assert name.startswith(prefix) and name.endswith(".step")
    return int(name[len(prefix):-len(".step")])


def test_unnamed_files_are_numbered_in_tmpdir(tmpdir_env):
    block = solids.block(1, 2, 3)
    first = write_step(block)
    second = write_step(block)
    assert isinstance(first, str)
    k = unnamed_number(first, tmpdir_env)
    assert unnamed_number(second, tmpdir_env) == k + 1
    assert pathlib.Path(first).read_text(encoding="utf-8") == step_to_string(block)
    assert repr(read_step(second)) == "StepImport(solids=1, skipped=0)"


def test_a_planted_file_or_link_is_passed_over(tmpdir_env, tmp_path):
    block = solids.block(1, 2, 3)
    k = unnamed_number(write_step(block), tmpdir_env)
    planted = tmpdir_env / f"vorel_{os.getpid()}_{k + 1}.step"
    planted.write_text("keep me")
    target = tmp_path / "target.txt"
    target.write_text("keep me too")
    linked = tmpdir_env / f"vorel_{os.getpid()}_{k + 2}.step"
    linked.symlink_to(target)
    written = write_step(block)
    assert unnamed_number(written, tmpdir_env) == k + 3
    assert planted.read_text() == "keep me"
    assert target.read_text() == "keep me too"
    assert linked.is_symlink()


def test_unnamed_files_give_up_after_a_hundred_taken_names(tmpdir_env):
    block = solids.block(1, 2, 3)
    k = unnamed_number(write_step(block), tmpdir_env)
    for n in range(k + 1, k + 101):
        (tmpdir_env / f"vorel_{os.getpid()}_{n}.step").write_text("taken")
    with pytest.raises(OSError) as raised:
        write_step(block)
    last = tmpdir_env / f"vorel_{os.getpid()}_{k + 100}.step"
    assert str(raised.value).startswith(f"{last}: ")
    assert all(p.read_text() == "taken" for p in tmpdir_env.glob("vorel_*") if p.name != f"vorel_{os.getpid()}_{k}.step")
    # The counter moved past every name tried.
    assert unnamed_number(write_step(block), tmpdir_env) == k + 101


def test_a_given_path_is_created_or_truncated(tmp_path):
    block = solids.block(1, 2, 3)
    target = tmp_path / "given.step"
    target.write_text("x" * 100000)
    assert write_step(block, target) == str(target)
    assert target.read_text(encoding="utf-8") == step_to_string(block)
    assert write_step(block, path=str(target)) == str(target)
    assert target.read_text(encoding="utf-8") == step_to_string(block)


def test_relative_output_paths_follow_the_working_directory(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    assert write_step(solids.block(1, 1, 1), "relative.step") == "relative.step"
    assert repr(read_step(tmp_path / "relative.step")) == "StepImport(solids=1, skipped=0)"


def test_write_step_path_failures(tmp_path, tmpdir_env):
    block = solids.block(1, 2, 3)
    missing = str(tmp_path / "no" / "such" / "dir.step")
    with pytest.raises(OSError) as raised:
        write_step(block, missing)
    assert str(raised.value).startswith(f"{missing}: ")
    nul = str(tmp_path / "cut\0here.step")
    with pytest.raises(OSError) as raised:
        write_step(block, nul)
    assert str(raised.value) == f"{nul}: path holds a NUL character"
    assert not (tmp_path / "cut").exists()
    assert list(tmp_path.glob("cut*")) == []


def test_a_stale_solid_is_refused_before_any_file(tmpdir_env):
    block = solids.block(1, 2, 3)
    stale = core._testing.stale_solid(block)
    with pytest.raises(ValueError) as raised:
        step_to_string(stale)
    assert str(raised.value) == f"STEP topology: solid {stale.key} is not registered in this map"
    k = unnamed_number(write_step(block), tmpdir_env)
    with pytest.raises(ValueError) as raised:
        write_step(stale)
    assert str(raised.value).endswith("is not registered in this map")
    # No file was made and no number was used up.
    assert len(list(tmpdir_env.iterdir())) == 1
    assert unnamed_number(write_step(block), tmpdir_env) == k + 1


def test_step_members_open_core():
    assert core.__all__[:5] == ["write_step", "step_to_string", "read_step", "step_from_string", "StepImport"]


NEVER_ENDING_WRITER = """
import sys
with open(sys.argv[1], "wb") as stream:
    try:
        while True:
            stream.write(b"this is not an exchange structure\\n" * 1024)
    except BrokenPipeError:
        pass
"""


def test_a_stream_that_never_ends_is_read_only_until_it_cannot_be_step(tmp_path):
    import subprocess
    import sys

    message = "STEP syntax: line 1, column 1: expected the ISO-10303-21 start tag"
    if os.path.exists("/dev/zero"):
        with pytest.raises(ValueError) as raised:
            read_step("/dev/zero")
        assert str(raised.value) == message
    pipe = tmp_path / "pipe.step"
    os.mkfifo(pipe)
    writer = subprocess.Popen([sys.executable, "-c", NEVER_ENDING_WRITER, str(pipe)], stderr=subprocess.DEVNULL)
    try:
        with pytest.raises(ValueError) as raised:
            read_step(pipe)
        assert str(raised.value) == message
    finally:
        writer.kill()
        writer.wait()


def test_a_file_whose_start_cannot_be_step_still_reports_bytes_that_are_not_utf8(tmp_path):
    path = tmp_path / "binary.step"
    path.write_bytes(b"\xff\xfe" + b"\x00" * 200_000)
    with pytest.raises(OSError) as raised:
        read_step(path)
    assert str(raised.value) == f"{path}: stream did not contain valid UTF-8"
