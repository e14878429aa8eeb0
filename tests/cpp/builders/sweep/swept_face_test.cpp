/*
 * Sweeps whole faces along spines and checks the solids against topology counts, orientation and
 * volumes worked out by hand. A Section owns the model that the sweep edits in place, while the
 * spine helpers build curves in models of their own and hand over just the trimmed curves. `sweep`
 * runs the edit in one transaction, and the keys it returns for caps, walls and solid are then
 * looked up in the section's model. Refused sweeps are held to their exact error text and to a
 * model that serializes as it did before. Later tests go on to split the walls that a sweep made.
 */
#include "builders/sweep/swept_face.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/imprints.h"
#include "builders/faces/split.h"
#include "builders/sweep/sweep_plan.h"
#include "builders/wall_gap_fixtures.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "measure/integrate/face_integrals.h"
#include "measure/shell_orientation.h"
#include "model/model_json.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/profile.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "topology/gmap_fixtures.h"

namespace vorel::builders::sweep {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;
using model::Model;
using model::edit::ModelEdit;
using topology::FaceKey;

constexpr double pi = std::numbers::pi;

// A face alone in its committed model.
struct Section {
    // Held by value because the sweep changes it; `face` is a key into this model and has no
    // meaning in another.
    Model model;
    FaceKey face;
};

// The order of the points sets the way the face looks: counter-clockwise seen from +z gives a
// normal along +z. Tests use this to point a section along the spine or against it.
Section polygon_section(const std::vector<Point3>& points) {
    auto shape = modeling::polygon_with(points);
    EXPECT_TRUE(shape.has_value());
    return {std::move(shape->model), shape->key};
}

// Counter-clockwise about +z with sides of 2 * half, so square(1.0) has the area 4 used in the
// expected volumes.
std::vector<Point3> square(double half, const Vector3& offset = {}) {
    return {Point3{-half, -half, 0} + offset, Point3{half, -half, 0} + offset, Point3{half, half, 0} + offset,
            Point3{-half, half, 0} + offset};
}

// The trimmed curve of an edge alone in its model.
TrimmedCurve edge_curve(const model::views::Shape<model::views::EdgeTag>& shape) {
    const auto* attr = shape.model.edges().get(shape.key);
    // Reading from the edge's stored dart fixes the direction of the curve, and with it the
    // direction in which the spine is travelled.
    return model::views::EdgeCore(shape.model, shape.key, attr->dart).trimmed_curve();
}

// Returns a vector of one segment, so that a caller can sweep along it directly or append further
// segments to it.
std::vector<TrimmedCurve> line_spine(const Point3& a, const Point3& b) {
    auto line = modeling::line_with(a, b);
    EXPECT_TRUE(line.has_value());
    return {edge_curve(*line)};
}

// The trimmed curves of a profile's edges in walk order.
std::vector<TrimmedCurve> polyline_spine(const std::vector<Point3>& points) {
    auto profile = modeling::polyline_with(points);
    EXPECT_TRUE(profile.has_value());
    std::vector<TrimmedCurve> spine;
    const auto* attr = profile->model.profiles().get(profile->key);
    // The walk starts from the profile's own dart and each edge is read in walk order, so that a
    // segment ends where the next one starts, as the sweep demands at its junctions.
    for (const auto& edge : model::views::Profile(profile->model, attr->dart).edges()) {
        spine.push_back(edge.core().trimmed_curve());
    }
    return spine;
}

// The spine of the disc benchmark: a line of 10 up z, a quarter arc of
// radius 5 turning towards +x, a line of 10 along +x.
std::vector<TrimmedCurve> line_arc_line_spine() {
    // The frame's y axis is z cross x = (0, 0, 1). Angle 0 is therefore (0, 0, 10) with tangent
    // +z, and pi / 2 is (5, 0, 15) with tangent +x: the arc takes over from the first line and
    // hands on to the last without a turn at either junction.
    auto arc = modeling::arc_with(Frame::from_xz({5, 0, 10}, Vector3{-1, 0, 0}, Vector3{0, 1, 0}), 5.0, 0.0, pi / 2);
    EXPECT_TRUE(arc.has_value());
    auto spine = line_spine({0, 0, 0}, {0, 0, 10});
    spine.push_back(edge_curve(*arc));
    spine.push_back(line_spine({5, 0, 15}, {15, 0, 15}).front());
    return spine;
}

// Fixes the parallel frame and 8 samples per segment, leaving just the treatment of junctions to
// the caller.
SweepOptions with_transition(SweepTransition transition) { return {{SweepFrame::Parallel{}}, 8, transition}; }

// Runs the sweep in a transaction of its own on the section's model.
std::expected<SweptSolid, SweepError> sweep(Section& section, const std::vector<TrimmedCurve>& spine,
                                            const SweepOptions& options = {}) {
    // The lambda's result, error or solid, is the transaction's result. The section's model is the
    // one edited, so a Section serves for one sweep and every test row builds its own.
    return section.model.run_transaction(
        [&](ModelEdit& edit) { return add_swept_face_edit(edit, section.face, spine, options); });
}

double volume_of(const Model& model, topology::SolidKey solid) {
    const auto* attr = model.solids().get(solid);
    EXPECT_NE(attr, nullptr);
    // The volume is signed, so comparing it with a positive value also shows that the shell faces
    // outwards. A failed measurement yields 0, which then fails the caller's comparison as well.
    const auto measured = measure::integrate::signed_shell_volume(model, attr->outer_shell);
    EXPECT_TRUE(measured.has_value());
    return measured.value_or(0.0);
}

// The solid passes the manifold and orientation checks.
void expect_valid_solid(const Model& model, topology::SolidKey solid) {
    // The streamed text is evaluated only when the expectation fails, which is why it may call
    // error() without a check.
    const auto oriented = measure::validate_solid_orientation(model, solid);
    EXPECT_TRUE(oriented.has_value()) << "kind " << static_cast<int>(oriented.error().kind) << " at face "
                                      << oriented.error().face.debug();
}

TEST(SweptFace, SquareAlongANormalEdgeIsABoxWhicheverWayTheFaceLooks) {
    struct Case {
        const char* name;
        std::vector<Point3> corners;
        bool walls_reversed;
    };
    const std::vector<Case> cases{{"normal along the edge", square(1.0), false},
                                  {"normal against the edge", {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Section section = polygon_section(row.corners);
        // Kept to show later whether the sweep turned the section face round.
        const auto before = section.model.faces().get(section.face)->boundary;
        const auto swept = sweep(section, line_spine({0, 0, 0}, {0, 0, 5}));
        ASSERT_TRUE(swept.has_value()) << swept.error().display();
        const Model& model = section.model;
        EXPECT_EQ(swept->start_cap, section.face);
        EXPECT_EQ(swept->walls.size(), 4u);
        EXPECT_EQ(model.faces().size(), 6u);
        EXPECT_EQ(model.edges().size(), 12u);
        EXPECT_EQ(model.vertices().size(), 8u);
        expect_valid_solid(model, swept->solid);
        // Area 4 over a length of 5.
        EXPECT_NEAR(volume_of(model, swept->solid), 20.0, 1e-9);
        const auto normal = [&](FaceKey face) { return model::views::Face(model, face, false).normal_at(0.5, 0.5); };
        // Caps look out of the solid for both windings: the start cap against the spine and the
        // end cap along it.
        EXPECT_NEAR(normal(swept->start_cap).z, -1.0, 1e-12);
        EXPECT_NEAR(normal(swept->end_cap).z, 1.0, 1e-12);
        if (row.walls_reversed) {
            // A section looking against the spine already faces out of the solid, so it becomes
            // the start cap without being turned and keeps its boundary dart.
            EXPECT_EQ(model.faces().get(section.face)->boundary, before);
        }
        for (const FaceKey wall : swept->walls) {
            const auto& surface = model.faces().get(wall)->surface;
            const Vector3 oriented = normal(wall);
            // A wall's surface has u along the section edge and v along the spine. For the
            // counter-clockwise square the first edge runs along +x at y = -1, and x cross z = -y
            // points outwards. For the clockwise one it runs along +y at x = -1, and y cross z =
            // +x points inwards, so that wall must be used reversed.
            EXPECT_NEAR(dot(oriented, surface.normal_at(0.5, 0.5)), row.walls_reversed ? -1.0 : 1.0, 1e-12);
        }
    }
}

// A face whose one loop is a helix piece closed by a straight edge, built
// from raw edits.
Section helix_section() {
    builders::fixtures::EditSession session;
    auto& edit = session.edit();
    const auto helix = geometry::dim3::Helix::from_axis({{0, 0, 0}, {0, 0, 1}}, 1.0, 0.5);
    const Point3 a = helix.point_at(0.0);
    const Point3 b = helix.point_at(pi);
    const auto curved = builders::fixtures::free_edge(edit, a, b, helix);
    const auto straight = builders::fixtures::free_edge(edit, b, a);
    const auto d0 = session.model().edges().get(curved)->dart;
    const auto d2 = session.model().edges().get(straight)->dart;
    const auto& map = session.map();
    // Each free edge starts with loose ends. Linking the far end of one to the near end of the
    // other, at b and then at a, closes the two into a single loop.
    EXPECT_TRUE(edit.link(topology::Dim::One, map.alpha(topology::Dim::Zero, d0), d2).has_value());
    EXPECT_TRUE(edit.link(topology::Dim::One, map.alpha(topology::Dim::Zero, d2), d0).has_value());
    static_cast<void>(edit.add_profile_with_origin(d0, topology::edit::EditOrigin::fresh()));
    // The plane is nominal: the helix rises out of it and no pcurves are given. That is enough
    // here, since the face is used just to have its loop read and refused.
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_pcurves(geometry::dim3::Plane{Frame::xyz()},
                                                                                 d0, {}, {}),
                                                topology::edit::EditOrigin::fresh());
    return {std::move(session.model()), face};
}

TEST(SweptFace, ChecksRunInTheirFixedOrderAndLeaveTheModelAsItWas) {
    // Each row needs a section of its own, because the sweep is handed the row's model to edit.
    const auto square_face = [] { return polygon_section(square(1.0)); };
    auto circle = modeling::circle_edge_with(Frame::xyz(), 3.0);
    ASSERT_TRUE(circle.has_value());
    struct Case {
        const char* name;
        Section section;
        std::optional<FaceKey> face;
        std::vector<TrimmedCurve> spine;
        SweepOptions options;
        std::string text;
    };
    std::vector<Case> cases;
    {
        Section stale = square_face();
        // The same slot with a later version, so the index is in range but the key names no face.
        // The row's spine is empty as well, and the expected text shows that the face is checked
        // before the spine.
        const FaceKey key{stale.face.index, stale.face.version + 1};
        cases.push_back({"stale face", std::move(stale), key, {}, {}, "no face " + key.debug()});
    }
    cases.push_back({"no segment", square_face(), std::nullopt, {}, {}, "a sweep needs at least one spine segment"});
    // The rounded transition allows the right angles, which leaves the return to the first point
    // as the reason for refusal.
    cases.push_back({"closed polyline", square_face(), std::nullopt,
                     polyline_spine({{0, 0, 0}, {0, 0, 5}, {5, 0, 5}, {0, 0, 0}}),
                     with_transition(SweepTransition::Rounded),
                     "the spine closes, and a sweep round a closed spine has no ends to cap"});
    cases.push_back({"one circle",
                     square_face(),
                     std::nullopt,
                     {edge_curve(*circle)},
                     {},
                     "the spine closes, and a sweep round a closed spine has no ends to cap"});
    {
        auto spine = line_spine({0, 0, 0}, {0, 0, 5});
        // Starts 0.001 above the end of the first segment. Junctions count from 1, between the
        // first and the second segment.
        spine.push_back(line_spine({0, 0, 5.001}, {0, 0, 9}).front());
        cases.push_back({"gap", square_face(), std::nullopt, spine, {}, "spine segments do not meet at junction 1"});
    }
    cases.push_back({"turning under smooth",
                     square_face(),
                     std::nullopt,
                     polyline_spine({{0, 0, 0}, {0, 0, 5}, {5, 0, 5}}),
                     {},
                     "the spine turns 1.5707963267948966 radians at junction 1"});
    {
        Section helix = helix_section();
        // Read here for its error text, before the section is moved into the row. The spine of
        // that row also turns under the smooth transition, so matching this text shows that the
        // section is read before turns are judged.
        const auto loops = SweepPlan::read(helix.model, helix.face);
        ASSERT_FALSE(loops.has_value());
        cases.push_back({"helix section before a turning spine",
                         std::move(helix),
                         std::nullopt,
                         polyline_spine({{0, 0, 0}, {0, 0, 5}, {5, 0, 5}}),
                         {},
                         loops.error().display()});
    }
    // The parallel and the Frenet frame both need the section square to the spine at its start, so
    // the same tilt is tried with each; the axial frame accepts it, as the test after this one
    // shows.
    for (const SweepFrame& frame : {SweepFrame{SweepFrame::Parallel{}}, SweepFrame{SweepFrame::Frenet{}}}) {
        // Tilted by 30 degrees about x against the arc's start tangent +z.
        const double c = std::cos(pi / 6);
        const double s = std::sin(pi / 6);
        auto arc = modeling::arc_with(Frame::from_xz({5, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 1, 0}), 5.0, 0.0, pi / 2);
        ASSERT_TRUE(arc.has_value());
        cases.push_back({"tilted section",
                         polygon_section({{-1, -c, -s}, {1, -c, -s}, {1, c, s}, {-1, c, s}}),
                         std::nullopt,
                         {edge_curve(*arc)},
                         {frame, 8, SweepTransition::Smooth},
                         "the section normal is not parallel to the spine's first tangent"});
    }
    // The square lies in the plane y = 0, which contains the spine. It is paired with the axial
    // frame because that frame does not ask for a normal along the tangent, so the sweep gets as
    // far as the check on volume.
    cases.push_back({"axial along the face",
                     polygon_section({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}),
                     std::nullopt,
                     line_spine({0, 0, 0}, {0, 0, 5}),
                     {{SweepFrame::Axial{{{5, 0, 0}, {0, 1, 0}}}}, 8, SweepTransition::Smooth},
                     "the section lies along the spine and sweeps no volume"});
    // One more than the limit that the message states.
    cases.push_back({"too many samples",
                     square_face(),
                     std::nullopt,
                     line_arc_line_spine(),
                     {{SweepFrame::Parallel{}}, 1025, SweepTransition::Smooth},
                     "a sweep takes at most 1024 samples per segment, got 1025"});
    {
        Section mirrored = polygon_section({{1, -1, 0}, {3, -1, 0}, {3, 1, 0}, {1, 1, 0}});
        const auto loops = SweepPlan::read(mirrored.model, mirrored.face);
        ASSERT_TRUE(loops.has_value());
        // The spine turns towards +x at x = 0, so the whole section, from x = 1 to 3, is inside
        // the turn. The error names the first offending edge in loop order, and its key is taken
        // before the model moves into the row.
        const auto first = loops->front().edges.front().edge;
        cases.push_back(
            {"inside the turn", std::move(mirrored), std::nullopt, polyline_spine({{0, 0, 0}, {0, 0, 5}, {5, 0, 5}}),
             with_transition(SweepTransition::Rounded),
             "edge " + first.debug() + " lies inside the turn, so the rounded transition would self-intersect"});
    }
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Comparing the serialized text covers everything the format writes, not just cell counts.
        // It is taken before the sweep, and replacing the row's face key below does not touch the
        // model.
        const auto before = model::serialize_model(row.section.model);
        ASSERT_TRUE(before.has_value()) << before.error().display();
        if (row.face) row.section.face = *row.face;
        const auto swept = sweep(row.section, row.spine, row.options);
        ASSERT_FALSE(swept.has_value());
        EXPECT_EQ(swept.error().display(), row.text);
        const auto after = model::serialize_model(row.section.model);
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(*after, *before);
    }
}

TEST(SweptFace, AxialFrameSweepsATiltedSection) {
    const double c = std::cos(pi / 6);
    const double s = std::sin(pi / 6);
    Section section = polygon_section({{-1, -c, -s}, {1, -c, -s}, {1, c, s}, {-1, c, s}});
    auto arc = modeling::arc_with(Frame::from_xz({5, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 1, 0}), 5.0, 0.0, pi / 2);
    ASSERT_TRUE(arc.has_value());
    // The frame's axis is the arc's own axis, through (5, 0, 0) along y, so the section is carried
    // round it rigidly and keeps its tilt.
    const auto swept = sweep(section, {edge_curve(*arc)}, {{SweepFrame::Axial{{{5, 0, 0}, {0, 1, 0}}}}, 8, {}});
    ASSERT_TRUE(swept.has_value()) << swept.error().display();
    expect_valid_solid(section.model, swept->solid);
    // The section turns a quarter about the axis. Pappus holds for its
    // shadow on the plane through the axis and the start point, cos(30)
    // of its area, whose centroid lies 5 from the axis; the walls are
    // skinned through nine sections.
    EXPECT_NEAR(volume_of(section.model, swept->solid), 4.0 * c * 5.0 * pi / 2, 1e-3);
}

TEST(SweptFace, FaceWithAHoleSewsTheInnerWallsToEachOtherAndBothCaps) {
    const std::vector<Point3> outer{{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    // The hole is listed clockwise, opposite to the outer loop.
    const std::vector<std::vector<Point3>> holes{{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}};
    auto shape = modeling::polygon_with_holes_with(Frame::xyz(), outer, holes);
    ASSERT_TRUE(shape.has_value()) << shape.error().display();
    Section section{std::move(shape->model), shape->key};
    const auto swept = sweep(section, line_spine({0, 0, 0}, {0, 0, 3}));
    ASSERT_TRUE(swept.has_value()) << swept.error().display();
    EXPECT_EQ(swept->walls.size(), 8u);
    expect_valid_solid(section.model, swept->solid);
    EXPECT_NEAR(volume_of(section.model, swept->solid), (16.0 - 4.0) * 3.0, 1e-9);
    // Eight corners on either cap make 16 vertices; 8 edges on either cap and 8 between them make
    // 24 edges.
    EXPECT_EQ(section.model.vertices().size(), 16u);
    EXPECT_EQ(section.model.edges().size(), 24u);
}

// A loop of two edges joins the same two points twice: each wall is sewn
// to the cap edge it was swept from, told from the other by its points
// between the ends. The half disc's centroid lies 4 / (3 pi) off its
// diameter, away from the arc's axis; round the arc the skinned walls hold
// the volume to their fit.
TEST(SweptFace, HalfDiscSewsEachWallToItsOwnCapEdge) {
    const std::vector<TrimmedCurve> spines[] = {line_spine({0, 0, 10}, {0, 0, 20}), {line_arc_line_spine()[1]}};
    // Lengths travelled by the centroid: 10 on the line, and a quarter turn at radius 5 + 0.424 on
    // the arc, about 8.52. Multiplied by the half disc's area of pi / 2 they give the expected
    // volumes.
    const double paths[] = {10.0, (5.0 + 4.0 / (3.0 * pi)) * pi / 2};
    // Relative to the volume: the fit of the skinned walls round the arc.
    const double tolerances[] = {1e-9, 2e-5};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        // Runs from (0, 1, 10) over (-1, 0, 10) to (0, -1, 10), where the diameter takes over and
        // leads back. The half disc therefore lies at x < 0, on the far side of the spine from the
        // arc's axis at x = 5.
        auto arc = modeling::arc_with(Frame::from_xz({0, 0, 10}, Vector3{0, 1, 0}, Vector3{0, 0, 1}), 1.0, 0.0, pi);
        auto diameter = modeling::line_with({0, -1, 10}, {0, 1, 10});
        ASSERT_TRUE(arc.has_value() && diameter.has_value());
        const std::array edges{std::move(*arc), std::move(*diameter)};
        auto profile = modeling::profile_from_edges_with(edges);
        ASSERT_TRUE(profile.has_value());
        auto face = modeling::from_profile_with(*profile);
        ASSERT_TRUE(face.has_value());
        Section section{std::move(face->model), face->key};
        const auto swept = sweep(section, spines[k]);
        ASSERT_TRUE(swept.has_value()) << swept.error().display();
        expect_valid_solid(section.model, swept->solid);
        EXPECT_EQ(section.model.faces().size(), 4u);
        // Two edges on either cap and two along the spine. Sewing a wall to the wrong one of two
        // cap edges with equal ends would not show in this count, but in the solid's geometry.
        EXPECT_EQ(section.model.edges().size(), 6u);
        EXPECT_NEAR(volume_of(section.model, swept->solid), pi / 2 * paths[k], tolerances[k] * pi / 2 * paths[k]);
    }
}

TEST(SweptFace, DiscAlongLineArcLineSewsEachWallToItself) {
    auto disc = modeling::circle_with(Frame::xyz(), 1.0);
    ASSERT_TRUE(disc.has_value());
    Section section{std::move(disc->model), disc->key};
    const auto swept = sweep(section, line_arc_line_spine());
    ASSERT_TRUE(swept.has_value()) << swept.error().display();
    // One wall for the single closed edge on each of three segments. The tangents agree at both
    // junctions, so nothing is added there.
    EXPECT_EQ(swept->walls.size(), 3u);
    expect_valid_solid(section.model, swept->solid);
    // The arc's walls are skinned through nine sections.
    EXPECT_NEAR(volume_of(section.model, swept->solid), pi * (20.0 + 5.0 * pi / 2), 1e-2);
}

// A disc's wall closes on its seam without wrapping: the wall stores the
// seam's two uses at u = 0 and at u = 1, and a point of the seam inverted
// onto the wall lands at one of them. A cut of the seam (a Boolean's section
// crossing it) finds its image on both pcurves.
TEST(SweptFace, DiscWallSplitsAtItsSeam) {
    const std::vector<std::vector<TrimmedCurve>> spines{line_spine({0, 0, 0}, {0, 0, 5}), line_arc_line_spine()};
    for (std::size_t k = 0; k < spines.size(); ++k) {
        SCOPED_TRACE(k);
        auto disc = modeling::circle_with(Frame::xyz(), 1.0);
        ASSERT_TRUE(disc.has_value());
        Section section{std::move(disc->model), disc->key};
        const auto swept = sweep(section, spines[k]);
        ASSERT_TRUE(swept.has_value()) << swept.error().display();
        const double before = volume_of(section.model, swept->solid);
        // The seam of the first wall: its edge that runs up from the start cap.
        std::optional<topology::EdgeKey> seam;
        for (const auto& [key, attr] : section.model.edges()) {
            const auto curve = model::views::EdgeCore(section.model, key, attr.dart).trimmed_curve();
            const double z0 = curve.curve.point_at(curve.interval.start.value).z;
            const double z1 = curve.curve.point_at(curve.interval.end.value).z;
            // The circles start and end at the same height, which rules them out, and the seams of
            // later walls do not start at z = 0. What remains is the seam rising from the start
            // cap.
            if (std::abs(z1 - z0) > 1.0 && std::fmin(z0, z1) < 1e-9) seam = key;
        }
        ASSERT_TRUE(seam.has_value());
        // Both rounds use the same edge key, so it has to remain valid after the first split.
        for (const double fraction : {0.2, 0.8}) {
            const auto split = section.model.run_transaction([&](ModelEdit& edit) {
                return faces::split_face_edge_edit(edit, swept->walls.front(), *seam, fraction);
            });
            ASSERT_TRUE(split.has_value()) << "code " << static_cast<int>(split.error().code());
        }
        expect_valid_solid(section.model, swept->solid);
        // Splitting an edge adds a vertex without moving any geometry, so the volume may change by
        // rounding only.
        EXPECT_NEAR(volume_of(section.model, swept->solid), before, 1e-12 * before);
    }
}

// A section of the wall all the way round, as a plane across the pipe cuts
// it: a closed curve from the seam back to it, whose pcurve runs from one
// side of the wall's chart (u = 0) to the other (u = 1). It divides the wall
// into the part below and the part above.
TEST(SweptFace, DiscWallCutsAroundFromItsSeamBackToIt) {
    const std::vector<std::vector<TrimmedCurve>> spines{line_spine({0, 0, 0}, {0, 0, 5}), line_arc_line_spine()};
    constexpr double cut = 0.4;
    for (std::size_t k = 0; k < spines.size(); ++k) {
        SCOPED_TRACE(k);
        auto disc = modeling::circle_with(Frame::xyz(), 1.0);
        ASSERT_TRUE(disc.has_value());
        Section section{std::move(disc->model), disc->key};
        const auto swept = sweep(section, spines[k]);
        ASSERT_TRUE(swept.has_value()) << swept.error().display();
        const double before = volume_of(section.model, swept->solid);
        const FaceKey wall = swept->walls.front();
        const auto* nurbs = section.model.faces().get(wall)->surface.get_if<geometry::dim3::nurbs::NurbsSurface>();
        ASSERT_NE(nurbs, nullptr);
        // The wall's curve at constant v = 0.4, running once round the pipe as u goes from 0 to 1.
        const auto around = nurbs->isocurve_v(cut);
        ASSERT_TRUE(around.has_value());
        // The 3D curve and the pcurve share the interval from 0 to 1, and the pcurve is the line
        // from (0, 0.4) to (1, 0.4). Equal parameters thus mean the same point, which is what ties
        // the cut on the surface to the cut in space.
        const faces::FaceImprint
            imprint{TrimmedCurve{*around, {{0.0}, {1.0}}},
                    geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{{0.0, cut}, {1.0, 0.0}, 1.0}, {{0.0}, {1.0}}}};
        const auto split = section.model.run_transaction([&](ModelEdit& edit) {
            return faces::split_face_by_imprints_edit(edit, wall, std::span<const faces::FaceImprint>(&imprint, 1));
        });
        ASSERT_TRUE(split.has_value()) << "error kind " << split.error().value.index();
        ASSERT_EQ(split->size(), 1u);
        expect_valid_solid(section.model, swept->solid);
        EXPECT_NEAR(volume_of(section.model, swept->solid), before, 1e-12 * before);
        // Each point off the cut lies inside exactly one of the two parts.
        for (const double v : {cut / 2.0, (1.0 + cut) / 2.0}) {
            for (const double u : {0.1, 0.5, 0.9}) {
                int holders = 0;
                for (const FaceKey part : {split->front().face, split->front().new_face}) {
                    const auto domain = model::views::FaceTrimDomain::create(section.model.face_unchecked(part), 1e-9);
                    ASSERT_TRUE(domain.has_value());
                    holders += domain->classify({u, v}).is<model::views::TrimClassification::Inside>() ? 1 : 0;
                }
                // No holder would mean a gap between the two parts, and two holders an overlap.
                EXPECT_EQ(holders, 1) << u << ", " << v;
            }
        }
    }
}

// Lies wholly at x < 0, on the outer side of a spine that turns towards +x. Its area is 4 and its
// centroid is 2 from the spine, the two numbers behind the expected volumes below.
const std::vector<Point3> outside_section{{-3, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {-3, 1, 0}};
// Two runs of length 5 that meet at (0, 0, 5) in a quarter turn.
const std::vector<Point3> right_angle{{0, 0, 0}, {0, 0, 5}, {5, 0, 5}};

// The cubic Bezier spine from the origin, leaving it along +z, that bends
// out of every plane.
constexpr std::array<Point3, 4> bezier_controls{Point3{0, 0, 0}, Point3{0, 0, 12}, Point3{8, 6, 20}, Point3{16, 2, 30}};

TrimmedCurve bezier_spine() {
    namespace nurbs = geometry::dim3::nurbs;
    std::vector<nurbs::HPoint> points;
    for (const Point3& p : bezier_controls) points.push_back(nurbs::HPoint::from_cartesian(p, 1.0));
    auto polygon = nurbs::ControlPolygon::from_homogeneous(std::move(points));
    // Degree 3 with 4 control points takes 4 + 3 + 1 = 8 knots. Repeating each end knot four times
    // makes the curve start and end at its outer control points, so it leaves the origin along +z,
    // square to sections in the x-y plane.
    auto curve = nurbs::NurbsCurve::create(3, std::move(*polygon),
                                           *nurbs::KnotVector::create({0, 0, 0, 0, 1, 1, 1, 1}));
    return {geometry::dim3::Curve(std::move(*curve)), {{0.0}, {1.0}}};
}

// Along a spine that is no circle each wall is skinned through sampled
// sections; neighbouring walls pass through their common side's points at
// the same parameters, so they meet along the whole side within the length
// tolerance (1e-9 mm).
TEST(SweptFace, WallsAlongASplineMeetAlongTheirWholeCommonSides) {
    struct Row {
        const char* name;
        std::vector<Point3> corners;
    };
    const std::vector<Row> rows{
        {"square", square(1.0)},
        {"L", {{-1, -1, 0}, {2, -1, 0}, {2, 0, 0}, {0, 0, 0}, {0, 1.5, 0}, {-1, 1.5, 0}}},
        {"square off the spine", square(0.5, {0.8, 0.3, 0})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Section section = polygon_section(row.corners);
        const auto swept = sweep(section, {bezier_spine()});
        ASSERT_TRUE(swept.has_value()) << swept.error().display();
        expect_valid_solid(section.model, swept->solid);
        const auto [widest, shared] = fixtures::widest_gap_along_wall_edges(section.model);
        // There is one common side per corner of the section. Counting them guards the gap check,
        // which would pass with nothing to compare.
        EXPECT_EQ(shared, row.corners.size());
        EXPECT_LE(widest, 1e-9);
        // Four walls, or six, and two caps.
        topology::fixtures::expect_valid_with_cells(section.model.topology(),
                                                    {row.corners.size() * 2, row.corners.size() * 3,
                                                     row.corners.size() + 2, 1});
    }
}

TEST(SweptFace, RoundedJunctionTurnsTheSectionAboutTheCornerAxis) {
    Section section = polygon_section(outside_section);
    const auto swept = sweep(section, polyline_spine(right_angle), with_transition(SweepTransition::Rounded));
    ASSERT_TRUE(swept.has_value()) << swept.error().display();
    const Model& model = section.model;
    // Four walls for each of the two runs and four for the corner between them.
    ASSERT_EQ(swept->walls.size(), 12u);
    expect_valid_solid(model, swept->solid);
    std::size_t corner_walls = 0;
    for (const FaceKey wall : swept->walls) {
        const auto* revolution = model.faces().get(wall)->surface.get_if<geometry::dim3::SurfaceOfRevolution>();
        // The walls of the straight runs are not surfaces of revolution and are passed over, which
        // leaves those of the corner to be counted and checked.
        if (revolution == nullptr) continue;
        ++corner_walls;
        EXPECT_NEAR(revolution->axis.origin.x, 0.0, 1e-12);
        EXPECT_NEAR(revolution->axis.origin.z, 5.0, 1e-12);
        // The axis may point either way along y.
        EXPECT_NEAR(std::fabs(revolution->axis.direction.y), 1.0, 1e-12);
    }
    EXPECT_EQ(corner_walls, 4u);
    // Pappus for the corner: the area 4 turned a quarter at 2 from the axis.
    EXPECT_NEAR(volume_of(model, swept->solid), 40.0 + 4.0 * pi, 1e-7);
}

TEST(SweptFace, StraightJunctionCutsBothRunsInOneMitrePlane) {
    Section section = polygon_section(outside_section);
    const auto swept = sweep(section, polyline_spine(right_angle), with_transition(SweepTransition::Straight));
    ASSERT_TRUE(swept.has_value()) << swept.error().display();
    const Model& model = section.model;
    EXPECT_EQ(swept->walls.size(), 8u);
    expect_valid_solid(model, swept->solid);
    // Each run is a prism cut by the mitre plane x + z = 5; its centroid
    // line, 2 outside the spine, is 7 long on either side.
    EXPECT_NEAR(volume_of(model, swept->solid), 4.0 * (7.0 + 7.0), 1e-9);
    // Three rings of four: the start cap, the mitre and the end cap. The two runs share the
    // mitre's vertices, where separate ones would make 16.
    EXPECT_EQ(model.vertices().size(), 12u);
}

TEST(SweptFace, EdgeOnTheCornerAxisHasNoCornerWall) {
    Section section = polygon_section({{-2, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-2, 1, 0}});
    const auto swept = sweep(section, polyline_spine(right_angle), with_transition(SweepTransition::Rounded));
    ASSERT_TRUE(swept.has_value()) << swept.error().display();
    // Each run has 4 walls and the corner just 3. The edge at x = 0 stays in place during the
    // turn, so the walls of the two runs over it meet without a corner wall between them.
    EXPECT_EQ(swept->walls.size(), 11u);
    expect_valid_solid(section.model, swept->solid);
    // Pappus for the corner: area 4 at 1 from the axis.
    EXPECT_NEAR(volume_of(section.model, swept->solid), 40.0 + 2.0 * pi, 1e-7);
}

TEST(SweptFace, FarAndLargeSquaresBuildTheSameSolidScaled) {
    struct Case {
        const char* name;
        double scale;
        Vector3 offset;
    };
    const std::vector<Case> cases{{"at the origin", 1.0, {}},
                                  {"1e5 away", 1.0, {1e5, -1e5, 1e5}},
                                  {"a thousand times larger", 1e3, {}},
                                  {"larger and far away", 1e3, {1e8, 1e8, -1e8}}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Section section = polygon_section(square(row.scale, row.offset));
        const Point3 start = Point3{} + row.offset;
        // The spine starts at the same offset as the section and grows by the same factor, so each
        // row is the first box moved and scaled.
        const auto swept = sweep(section, line_spine(start, start + Vector3{0, 0, 5 * row.scale}));
        ASSERT_TRUE(swept.has_value()) << swept.error().display();
        expect_valid_solid(section.model, swept->solid);
        const double expected = 20.0 * row.scale * row.scale * row.scale;
        // Relative to the volume, which grows with the cube of the scale. An absolute bound could
        // not suit both 20 and 2e10.
        EXPECT_NEAR(volume_of(section.model, swept->solid), expected, 1e-9 * expected);
        EXPECT_EQ(section.model.faces().size(), 6u);
        EXPECT_EQ(section.model.vertices().size(), 8u);
    }
}

// The rounded sweep moved and scaled: its last cap and last walls come from
// motions with a rotation, whose rounding at these coordinates exceeds an
// absolute match of 1e-18 mm^2.
TEST(SweptFace, FarAndLargeRoundedSweepsBuildTheSameSolidScaled) {
    struct Case {
        const char* name;
        double scale;
        Vector3 offset;
    };
    const std::vector<Case> cases{{"1e5 away", 1.0, {1e5, -1e5, 1e5}},
                                  {"a thousand times larger", 1e3, {}},
                                  {"larger and far away", 1e3, {1e5, 1e5, -1e5}},
                                  {"larger and very far away", 1e3, {1e8, 3e7, -1e8}}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<Point3> corners;
        // Scaled about the origin first and moved afterwards. The spine goes through the same map,
        // which keeps the section's distance from the corner axis in proportion.
        for (const auto& p : outside_section) corners.push_back(Point3{} + row.scale * p.to_vector() + row.offset);
        std::vector<Point3> spine_points;
        for (const auto& p : right_angle) spine_points.push_back(Point3{} + row.scale * p.to_vector() + row.offset);
        Section section = polygon_section(corners);
        const auto swept = sweep(section, polyline_spine(spine_points), with_transition(SweepTransition::Rounded));
        ASSERT_TRUE(swept.has_value()) << swept.error().display();
        expect_valid_solid(section.model, swept->solid);
        const double expected = (40.0 + 4.0 * pi) * row.scale * row.scale * row.scale;
        // The unscaled sum of two runs and a rounded corner, 40 + 4 pi or about 52.6, times the
        // cube of the scale; the tolerance is relative for the same reason.
        EXPECT_NEAR(volume_of(section.model, swept->solid), expected, 1e-7 * expected);
    }
}

}  // namespace
}  // namespace vorel::builders::sweep
