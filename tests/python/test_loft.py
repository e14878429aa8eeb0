import json
import math

import pytest

import vorel.core as core
from vorel.core import Face, Plane, Point, Sheet, Solid, Vector
from vorel.core.measurement import sheet_properties, solid_properties
from vorel.core.modeling import faces, loft, profiles, solids


def live(model, kind):
    return [slot["value"] for slot in json.loads(model.serialize())[kind] if slot["value"] is not None]


def square_profile(side, z):
    h = side / 2
    return profiles.polygon([(-h, -h, z), (h, -h, z), (h, h, z), (-h, h, z)])


def square_face(side, z):
    h = side / 2
    return faces.polygon([(-h, -h, z), (h, -h, z), (h, h, z), (-h, h, z)])


def degrees_v(model):
    return sorted({face["surface"]["Nurbs"]["degree_v"] for face in live(model, "faces") if "Nurbs" in face["surface"]})


def test_registration_and_metadata():
    assert loft.__all__ == ["profiles", "faces"]
    assert loft.profiles.__text_signature__ == "(sections, v_degree=None)"
    assert loft.profiles.__doc__ == "Skins an ordered sequence of profiles into one sheet."
    assert loft.faces.__text_signature__ == "(sections, v_degree=None)"
    assert loft.faces.__doc__ == "Skins an ordered sequence of faces into one solid, capped at both ends."


@pytest.mark.parametrize("count, v_degree, degree", [
    pytest.param(2, None, 1, id="two profiles"),
    pytest.param(3, None, 2, id="three profiles"),
    pytest.param(4, None, 3, id="four profiles"),
    pytest.param(5, None, 3, id="five profiles"),
    pytest.param(4, 2, 2, id="given degree"),
])
def test_profiles_skin_a_sheet_at_the_v_degree(count, v_degree, degree):
    sections = [square_profile(1 + (i % 2), i) for i in range(count)]
    before = [s.model.serialize() for s in sections]
    sheet = loft.profiles(sections, v_degree=v_degree)
    assert type(sheet) is Sheet
    assert degrees_v(sheet.model) == [degree]
    # The copies stay as wires; the sheet's four walls beside them, and
    # nothing else.
    assert len(sheet.model.profiles()) == count + 4 and len(sheet.model.sheets()) == 1
    assert len(live(sheet.model, "faces")) == 4
    assert [s.model.serialize() for s in sections] == before


def test_two_squares_loft_a_frustum_wall_of_exact_area():
    sheet = loft.profiles([square_profile(2, 0), square_profile(1, 1)])
    assert sheet_properties(sheet).amount == pytest.approx(6 * math.sqrt(1.25), rel=1e-9)


def holed_face():
    return faces.polygon_with_holes([(0, 0, 0), (4, 0, 0), (4, 4, 0), (0, 4, 0)],
                                    [[(1, 1, 0), (2, 1, 0), (2, 2, 0), (1, 2, 0)]])


@pytest.mark.parametrize("function, make, v_degree, text", [
    pytest.param(loft.profiles, lambda: [], None, "a loft needs at least 2 sections, got 0", id="no profile"),
    pytest.param(loft.profiles, lambda: [square_profile(1, 0)], None, "a loft needs at least 2 sections, got 1",
                 id="one profile"),
    pytest.param(loft.profiles, lambda: [square_profile(1, 0), square_profile(1, 1)], 0, "NURBS degree must be >= 1",
                 id="degree zero"),
    pytest.param(loft.profiles, lambda: [square_profile(1, 0), square_profile(1, 1)], 2,
                 "column 0 of 2 sections could not be skinned", id="degree too high"),
    pytest.param(loft.profiles, lambda: [square_profile(1, 0), profiles.polyline([(0, 0, 1), (1, 0, 1)])], None,
                 "profile 1 is not closed the way the run's first profile is", id="mixed closedness"),
    pytest.param(loft.faces, lambda: [square_face(1, 0)], None, "a loft needs at least 2 sections, got 1",
                 id="one face"),
    pytest.param(loft.faces, lambda: [square_face(1, 0), square_face(1, 1)], 0, "NURBS degree must be >= 1",
                 id="faces degree zero"),
    pytest.param(loft.faces, lambda: [holed_face(), square_face(1, 1)], None,
                 "a face with 1 inner loops has holes a loft cannot correspond", id="face with a hole"),
    pytest.param(loft.faces, lambda: [solids.sphere(1).faces()[0], square_face(1, 1)], None,
                 "a face with no outer loop names no section", id="sphere face"),
])
def test_lofts_refuse_with_the_loft_text(function, make, v_degree, text):
    sections = make()
    before = [section.model.serialize() for section in sections]
    with pytest.raises(ValueError) as raised:
        function(sections, v_degree)
    assert str(raised.value) == text
    assert [section.model.serialize() for section in sections] == before


@pytest.mark.parametrize("call, error, name", [
    pytest.param(lambda: loft.profiles("ab"), TypeError, "sections", id="str sections"),
    pytest.param(lambda: loft.profiles(square_profile(1, 0)), TypeError, "sections", id="one handle"),
    pytest.param(lambda: loft.profiles([square_face(1, 0), square_face(1, 1)]), TypeError, "sections",
                 id="faces for profiles"),
    pytest.param(lambda: loft.faces([square_profile(1, 0), square_profile(1, 1)]), TypeError, "sections",
                 id="profiles for faces"),
    pytest.param(lambda: loft.profiles([square_profile(1, 0), square_profile(1, 1)], 1.5), TypeError, "v_degree",
                 id="float degree"),
    pytest.param(lambda: loft.faces([square_face(1, 0), square_face(1, 1)], v_degree="1"), TypeError, "v_degree",
                 id="str degree"),
    pytest.param(lambda: loft.profiles([square_profile(1, 0), square_profile(1, 1)], -1), OverflowError, None,
                 id="negative degree"),
])
def test_lofts_refuse_arguments_of_the_wrong_kind(call, error, name):
    with pytest.raises(error) as raised:
        call()
    if name is not None:
        assert name in str(raised.value)


def test_two_unit_squares_loft_a_unit_box():
    lower, upper = square_face(1, 0), square_face(1, 1)
    before = [lower.model.serialize(), upper.model.serialize()]
    solid = loft.faces((lower, upper))
    assert type(solid) is Solid
    assert solid_properties(solid).amount == pytest.approx(1.0, rel=1e-9)
    assert len(live(solid.model, "faces")) == 6
    assert [lower.model.serialize(), upper.model.serialize()] == before


def test_faces_loft_a_frustum_of_exact_volume():
    solid = loft.faces([square_face(2, 0), square_face(1, 1)])
    assert solid_properties(solid).amount == pytest.approx(7 / 3, rel=1e-9)


def test_the_same_face_given_twice_is_copied_twice():
    square = square_face(1, 0)
    before = square.model.serialize()
    try:
        loft.faces([square, square])
    except ValueError:
        pass
    assert square.model.serialize() == before
    assert type(square) is Face


def test_discs_loft_a_cylinder_and_a_skinned_vase():
    def disc(radius, z):
        return faces.circle(radius, Plane(Point(0, 0, z), Vector(1, 0, 0), Vector(0, 0, 1)))

    cylinder = loft.faces([disc(1, 0), disc(1, 1)])
    assert solid_properties(cylinder).amount == pytest.approx(math.pi, rel=1e-6)
    vase = loft.faces([disc(1, 0), disc(2, 1), disc(1, 2)])
    assert solid_properties(vase).amount == pytest.approx(86 * math.pi / 15, rel=1e-6)


@pytest.mark.parametrize("turn", [0.0, math.pi / 2, 2.0, -1.0], ids=["same frame", "quarter turn", "2 rad", "-1 rad"])
def test_discs_loft_a_frustum_whatever_angle_their_circles_start_at(turn):
    from vorel.core import step_from_string, step_to_string
    from vorel.core.tessellation import tessellate
    from boolean_campaign import closed_mesh_volume

    def disc(radius, z, angle):
        return faces.circle(radius, Plane(Point(0, 0, z), Vector(math.cos(angle), math.sin(angle), 0), Vector(0, 0, 1)))

    frustum = loft.faces([disc(1, 0, 0.0), disc(0.5, 1, turn)])
    volume = math.pi * (1 + 0.5 + 0.25) / 3
    assert solid_properties(frustum).amount == pytest.approx(volume, rel=1e-9)
    imported = step_from_string(step_to_string(frustum), strict=True)
    assert solid_properties(imported.solids[0]).amount == pytest.approx(volume, rel=1e-9)
    enclosed = closed_mesh_volume(tessellate(frustum))
    assert enclosed is not None and enclosed == pytest.approx(volume, rel=1e-2)


def lofted_solids():
    def disc(radius, z):
        return faces.circle(radius, Plane(Point(0, 0, z), Vector(1, 0, 0), Vector(0, 0, 1)))

    return {
        "box": loft.faces([square_face(1, 0), square_face(1, 1)]),
        "frustum": loft.faces([square_face(2, 0), square_face(1, 1)]),
        "waist": loft.faces([square_face(2, 0), square_face(1, 1), square_face(2, 2)]),
        "cylinder": loft.faces([disc(1, 0), disc(1, 1)]),
    }


@pytest.mark.parametrize("name", ["box", "frustum", "waist", "cylinder"])
def test_lofted_solids_read_back_from_step_with_their_volume(name):
    from vorel.core import step_from_string, step_to_string

    solid = lofted_solids()[name]
    imported = step_from_string(step_to_string(solid), strict=True)
    assert len(imported.solids) == 1
    # The circles' pcurves on the cylinder's rational side kink where its
    # quarters meet; the read follows them within the file's uncertainty.
    assert imported.skipped == []
    assert solid_properties(imported.solids[0]).amount == pytest.approx(solid_properties(solid).amount, rel=1e-9)


def test_booleans_take_a_lofted_box_as_an_operand():
    from vorel.core import Frame
    from vorel.core.modeling import booleans

    box = loft.faces([square_face(1, 0), square_face(1, 1)])
    block = solids.block(1, 1, 1, Frame(Point(0.2, 0.3, 0.4), Vector(1, 0, 0), Vector(0, 1, 0)))
    # The overlap is 0.3 x 0.2 x 0.6.
    common = solid_properties(booleans.intersect(box, block)).amount
    fused = solid_properties(booleans.fuse(box, block)).amount
    cut = solid_properties(booleans.cut(box, block)).amount
    assert common == pytest.approx(0.036, rel=1e-9)
    assert fused + common == pytest.approx(2.0, rel=1e-9)
    assert cut == pytest.approx(1.0 - 0.036, rel=1e-9)


@pytest.mark.parametrize("name", ["box", "frustum"])
def test_lofted_solids_of_flat_sections_tessellate_into_closed_oriented_meshes(name):
    from vorel.core.tessellation import tessellate

    mesh = tessellate(lofted_solids()[name])
    welded = {}
    flat = mesh.positions
    points = [tuple(round(c, 9) for c in flat[i:i + 3]) for i in range(0, len(flat), 3)]
    ids = [welded.setdefault(p, len(welded)) for p in points]
    uses = {}
    for i in range(0, len(mesh.indices), 3):
        a, b, c = (ids[j] for j in mesh.indices[i:i + 3])
        for edge in ((a, b), (b, c), (c, a)):
            uses[edge] = uses.get(edge, 0) + 1
    # Every directed edge once, and its reverse once: closed and oriented.
    assert all(count == 1 and uses.get((v, u)) == 1 for (u, v), count in uses.items())


def _polygon_area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2


def _prismatoid_volume(bottom, top, height):
    """h / 6 (A0 + 4 Am + A1): exact for a wall ruled between matched
    corners, whose sections' areas are quadratic in the height."""
    middle = [((x0 + x1) / 2, (y0 + y1) / 2) for (x0, y0), (x1, y1) in zip(bottom, top)]
    return height / 6 * (_polygon_area(bottom) + 4 * _polygon_area(middle) + _polygon_area(top))


def _moved(points, index, dx, dy):
    moved = list(points)
    x, y = moved[index]
    moved[index] = (x + dx, y + dy)
    return moved


BOTTOM = [(-1.0, -1.0), (1.0, -1.0), (1.0, 1.0), (-1.0, 1.0)]
TOP = [(-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)]
# A corner of one section moved a little off the corner of the other that
# the loft matches it with: the first corner (where the sections' chains
# start) or the third, of the bottom cap or of the top, along x or y.
NEAR_CORNERS = [
    (f"{which} corner {index} of the {end} moved {e:g} along {axis}", end, index, axis, e)
    for end in ("bottom", "top")
    for index, which in ((0, "first"), (2, "third"))
    for axis in ("x", "y")
    for e in (3e-9, 1e-8, 3e-8, 1e-7, 1e-6)
]


@pytest.mark.parametrize("name, end, index, axis, e", NEAR_CORNERS, ids=[row[0] for row in NEAR_CORNERS])
def test_sections_whose_corners_nearly_meet_loft_an_exact_closed_solid(name, end, index, axis, e):
    from modeling_support import assert_closed_and_oriented
    from vorel.core import step_from_string, step_to_string
    from vorel.core.tessellation import tessellate

    dx, dy = (e, 0.0) if axis == "x" else (0.0, e)
    bottom = _moved(BOTTOM, index, dx, dy) if end == "bottom" else BOTTOM
    top = _moved(TOP, index, dx, dy) if end == "top" else TOP
    solid = loft.faces([faces.polygon([(x, y, 0.0) for x, y in bottom]),
                        faces.polygon([(x, y, 1.0) for x, y in top])])
    volume = solid_properties(solid).amount
    assert volume == pytest.approx(_prismatoid_volume(bottom, top, 1.0), rel=1e-12, abs=0.0)
    mesh = tessellate(solid)
    assert_closed_and_oriented(mesh.positions, mesh.indices)
    read = step_from_string(step_to_string(solid)).solids
    assert len(read) == 1
    assert solid_properties(read[0]).amount == pytest.approx(volume, rel=1e-9, abs=0.0)
