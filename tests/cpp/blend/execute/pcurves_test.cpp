/*
 * Checks the functions that keep pcurves in step with edges whose ends have moved. The tests move
 * a vertex or alter an edge directly in the model, call retrimmed_pcurve, and lift the ends of the
 * result back to space to compare them with the edge's own trimmed curve. On a plane the curve is
 * projected afresh, while on a cylinder the old one is kept and gets a new interval. Further tests
 * cover the refusals, the listing of an edge's darts by face, and the storing of a pcurve.
 */
#include "blend/execute/pcurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "blend/blend_fixtures.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/surface.h"
#include "topology/gmap.h"

namespace vorel::builders::blend::execute {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)
using geometry::dim2::TrimmedCurve2;
using topology::Dart;
using topology::Dim;

// The face `face` stores a pcurve under a dart of `edge`: that dart.
Dart pcurve_dart(const Model& model, EdgeKey edge, FaceKey face) {
    // An edge may have a dart on each of several faces; the first match is returned. If there is
    // none, the test is marked as failed and an empty dart comes back, so the caller still runs
    // on.
    for (const auto& [on, dart] : edge_face_darts(model, edge)) {
        if (on == face) return dart;
    }
    ADD_FAILURE() << "no pcurve of the edge on the face";
    return {};
}

// Here kind is the index of the surface's type within its variant. The tests pass 1 to pick the
// cylindrical wall at an edge where it meets a flat face.
FaceKey face_of_kind(const Model& model, std::size_t kind, EdgeKey edge) {
    for (const auto& [face, dart] : edge_face_darts(model, edge)) {
        if (model.faces().get(face)->surface.value.index() == kind) return face;
    }
    ADD_FAILURE() << "no such face at the edge";
    return {};
}

// The surface points at the two ends of `pcurve` on `face`.
std::pair<Point3, Point3> ends_on(const Model& model, FaceKey face, const TrimmedCurve2& pcurve) {
    const auto& surface = model.faces().get(face)->surface;
    const auto a = pcurve.point_at(0.0);
    const auto b = pcurve.point_at(1.0);
    return {surface.point_at(a.x, a.y), surface.point_at(b.x, b.y)};
}

void expect_near(const Point3& a, const Point3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

TEST(RetrimmedPcurve, OnAPlaneTheMovedEdgeIsProjectedAgain) {
    Model model = square_face();
    const EdgeKey bottom = edge_between(model, {0, 0, 0}, {1, 0, 0});
    const FaceKey face = (*model.faces().begin()).first;
    // Just the vertex's point changes. The edge's line stays as it was, but its trimmed stretch
    // follows the vertices and now ends at x = 0.75.
    model.edit_vertices().get(vertex_at(model, {1, 0, 0}))->point = Point3{0.75, 0, 0};
    const Dart dart = pcurve_dart(model, bottom, face);
    const auto pcurve = retrimmed_pcurve(model, bottom, face, dart);
    ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
    // The reference for both ends. It is taken with the same dart that was passed to
    // retrimmed_pcurve, so start is compared with start and end with end.
    const auto piece = model::views::EdgeCore(model, bottom, dart).trimmed_curve();
    const auto [start, end] = ends_on(model, face, *pcurve);
    expect_near(start, piece.curve.point_at(piece.interval.start.value));
    expect_near(end, piece.curve.point_at(piece.interval.end.value));
    // The absolute value is used because the dart may run along the edge in either direction.
    EXPECT_NEAR(std::abs(end.x - start.x), 0.75, 1e-12);
}

TEST(RetrimmedPcurve, OnACylinderTheOldCurveKeepsOnlyItsNewStretch) {
    Model model = slot_solid();
    const EdgeKey arc = edge_between(model, {2, 0, 0}, {3, 1, 0});
    const FaceKey wall = face_of_kind(model, 1, arc);
    const Dart dart = pcurve_dart(model, arc, wall);
    // A copy, so that the results can still be compared with it after the model is edited.
    const TrimmedCurve2 old = model.faces().get(wall)->pcurves.at(dart);

    // Unmoved ends come back to the old stretch, one of them found a whole
    // period away (the arc ends at angle 0 of its circle).
    const auto same = retrimmed_pcurve(model, arc, wall, dart);
    ASSERT_TRUE(same.has_value()) << same.error().display();
    // The curve has to be equal, not merely close: on this surface it is reused, and just the
    // interval may differ.
    EXPECT_EQ(same->curve, old.curve);
    EXPECT_NEAR(same->interval.start.value, old.interval.start.value, 1e-12);
    EXPECT_NEAR(same->interval.end.value, old.interval.end.value, 1e-12);

    // Move the arc's end back to the angle -pi/4 of its circle.
    const double c = std::cos(-std::numbers::pi / 4);
    const double s = std::sin(-std::numbers::pi / 4);
    // The arc lies on the circle of radius 1 about (2, 1) and runs from angle -pi/2 to 0. The new
    // end is about (2.707, 0.293, 0), which halves the arc and still lies on the cylinder.
    const Point3 moved{2 + c, 1 + s, 0};
    model.edit_vertices().get(vertex_at(model, {3, 1, 0}))->point = moved;
    const auto pcurve = retrimmed_pcurve(model, arc, wall, dart);
    ASSERT_TRUE(pcurve.has_value()) << pcurve.error().display();
    EXPECT_EQ(pcurve->curve, old.curve);
    const auto [start, end] = ends_on(model, wall, *pcurve);
    const auto piece = model::views::EdgeCore(model, arc, dart).trimmed_curve();
    expect_near(start, piece.curve.point_at(piece.interval.start.value));
    expect_near(end, piece.curve.point_at(piece.interval.end.value));
}

TEST(RetrimmedPcurve, RefusesWhatItCannotRetrim) {
    {
        SCOPED_TRACE("an end off the old pcurve");
        Model model = slot_solid();
        const EdgeKey arc = edge_between(model, {2, 0, 0}, {3, 1, 0});
        const FaceKey wall = face_of_kind(model, 1, arc);
        const Dart dart = pcurve_dart(model, arc, wall);
        auto* circle = std::get_if<geometry::dim3::Circle>(&model.edit_edges().get(arc)->curve.value);
        ASSERT_NE(circle, nullptr);
        // The edge's circle is now 0.001 larger than the arc the stored pcurve follows, so no
        // parameter of the old pcurve can match its ends.
        circle->radius = 1.001;
        const auto pcurve = retrimmed_pcurve(model, arc, wall, dart);
        ASSERT_FALSE(pcurve.has_value());
        EXPECT_EQ(pcurve.error().display(),
                  "edge " + arc.debug() + " is not supported: its moved end is not on its old pcurve");
    }
    {
        SCOPED_TRACE("no stored pcurve");
        Model model = slot_solid();
        const EdgeKey arc = edge_between(model, {2, 0, 0}, {3, 1, 0});
        const FaceKey wall = face_of_kind(model, 1, arc);
        const Dart dart = pcurve_dart(model, arc, wall);
        // On the cylinder the new pcurve is cut from the stored one, so with that erased there is
        // nothing to work from.
        model.edit_faces().get(wall)->pcurves.erase(dart);
        const auto pcurve = retrimmed_pcurve(model, arc, wall, dart);
        ASSERT_FALSE(pcurve.has_value());
        EXPECT_EQ(pcurve.error().display(),
                  "edge " + arc.debug() + " is not supported: it has no pcurve on a face its end moves on");
    }
    {
        SCOPED_TRACE("a helix on a plane");
        Model model = square_face();
        const EdgeKey bottom = edge_between(model, {0, 0, 0}, {1, 0, 0});
        const FaceKey face = (*model.faces().begin()).first;
        const Dart dart = pcurve_dart(model, bottom, face);
        // The plane case projects the edge's curve again, and a helix climbs out of the plane, so
        // the projection fails instead of giving a wrong curve.
        model.edit_edges().get(bottom)->curve = geometry::dim3::Helix{Frame::xyz(), 1.0, 1.0};
        const auto pcurve = retrimmed_pcurve(model, bottom, face, dart);
        ASSERT_FALSE(pcurve.has_value());
        EXPECT_EQ(pcurve.error().display(), "a blend pcurve could not be written");
    }
    {
        SCOPED_TRACE("a dart whose edge lost its key");
        Model model = square_face();
        const EdgeKey bottom = edge_between(model, {0, 0, 0}, {1, 0, 0});
        const FaceKey face = (*model.faces().begin()).first;
        const Dart dart = pcurve_dart(model, bottom, face);
        // The dart and its pcurve remain, while the record that holds the edge's curve is gone.
        // This is reported as an inconsistent surgery, not as an unsupported edge.
        static_cast<void>(model.edit_edges().remove(bottom));
        const auto pcurve = retrimmed_pcurve(model, bottom, face, dart);
        ASSERT_FALSE(pcurve.has_value());
        EXPECT_EQ(pcurve.error().display(), "the blend planned an inconsistent surgery: a surviving edge lost its key");
    }
}

TEST(EdgeFaceDarts, ListsTheDartsWhoseFacesHoldAPcurve) {
    Model model = box();
    const EdgeKey edge = edge_between(model, {0, 0, 0}, {1, 0, 0});
    const auto found = edge_face_darts(model, edge);
    std::set<FaceKey> faces;
    for (const auto& [face, dart] : found) {
        faces.insert(face);
        EXPECT_TRUE(model.faces().get(face)->pcurves.contains(dart));
        // Equal representatives mean that the dart lies in the same 1-cell as the edge's own dart,
        // whichever of its darts that is.
        EXPECT_EQ(model.cell_representative(dart, Dim::One),
                  model.cell_representative(model.edges().get(edge)->dart, Dim::One));
    }
    ASSERT_EQ(faces.size(), 2u);
    const FaceKey dropped = *faces.begin();
    for (const auto& [face, dart] : found) {
        // The face itself stays in the model and still borders the edge; it loses just the pcurve.
        // The second call must then leave it out, which shows that the stored pcurves decide the
        // list.
        if (face == dropped) model.edit_faces().get(face)->pcurves.erase(dart);
    }
    for (const auto& [face, dart] : edge_face_darts(model, edge)) EXPECT_NE(face, dropped);
}

TEST(WritePcurve, StoresUnderTheDartAndIgnoresAStaleFace) {
    Model model = square_face();
    const FaceKey face = (*model.faces().begin()).first;
    const EdgeKey bottom = edge_between(model, {0, 0, 0}, {1, 0, 0});
    const Dart dart = pcurve_dart(model, bottom, face);
    // This line need not match the edge: write_pcurve stores what it is given, replacing the
    // pcurve the dart already had.
    const TrimmedCurve2 line{geometry::dim2::Line2{{0, 0}, {0, 1}, 1.0},
                             {geometry::NativeParam{0}, geometry::NativeParam{2}}};
    write_pcurve(model, face, dart, line);
    EXPECT_EQ(model.faces().get(face)->pcurves.at(dart), line);
    const std::string before = serialized(model);
    // The key names no face of this model. The call must do nothing, neither fail nor add a face,
    // so the serialized text stays equal.
    write_pcurve(model, FaceKey{900, 1}, dart, line);
    EXPECT_EQ(serialized(model), before);
}

}  // namespace
}  // namespace vorel::builders::blend::execute
