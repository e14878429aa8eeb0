/*
 * Turns polylines, rectangles, an arc and a circle about the z axis and checks the faces, edges
 * and sewing that come out. A test builds a shape that owns its model, passes it to `revolve`, and
 * then reads that same model, because the builder changes it in place. `revolve` opens, commits or
 * rolls back its own transaction, so none may be open on the model when it is called. Results are
 * judged by edge lengths, loop kinds, surface types, alpha_2 links and edge counts, and the last
 * test compares serialized text to show that a refusal changes nothing.
 */
#include "builders/revolve/profile_revolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "builders/revolve/revolve_fixtures.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/profile.h"
#include "modeling/edges.h"
#include "modeling/profiles.h"

namespace vorel::builders::revolve {
namespace {

using fixtures::loop_kinds;
using fixtures::run_committed;
using fixtures::serialized;
using fixtures::z_axis;
using geometry::Point3;
using geometry::Vector3;
using model::Model;
using topology::Dart;
using topology::Dim;
namespace dim3 = geometry::dim3;

constexpr double pi = std::numbers::pi;
// These three numbers must equal the variant indices that `loop_kinds` returns. Reordering the
// loop alternatives would change what the expected tables below mean.
constexpr std::size_t outer = 0;
constexpr std::size_t inner = 1;
constexpr std::size_t wrapping = 2;

using ProfileShape = model::views::Shape<model::views::ProfileTag>;

ProfileShape polyline(std::vector<Point3> points) {
    auto shape = modeling::polyline_with(points);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// Repeats the first corner at the end, so four corners become a path of five points that comes
// back to its start. `revolve` then reads the wire as closed. The list must not be empty. It is
// taken by value, so a table row passed in keeps its four corners.
ProfileShape rectangle(std::vector<Point3> corners) {
    corners.push_back(corners.front());
    return polyline(std::move(corners));
}

// The revolve as the Python function runs it: the faces, then a sheet on
// them with the profile as origin, in one transaction.
std::expected<ProfileRevolution, RevolveError> revolve(ProfileShape& shape, const geometry::Axis& axis, double angle) {
    // The dart and the closed flag are read before the transaction starts, and the lambda captures
    // both. The flag comes from the wire itself, so a test selects the open or closed case just by
    // the points it gives.
    const Dart dart = shape.model.profiles().get(shape.key)->dart;
    const bool closed = model::views::Profile(shape.model, dart).is_closed();
    return run_committed(shape.model, [&](model::edit::ModelEdit& edit) {
        auto faces = add_revolved_profile_faces(edit, dart, axis, closed, angle);
        // The sheet needs the seed of the built faces, so it is added after they succeed. The
        // value returned here is the faces' result alone: an error in it makes `run_committed`
        // roll back, and a value makes it commit.
        if (faces)
            static_cast<void>(edit.add_sheet_with_origin(faces->seed, topology::edit::EditOrigin::from(shape.key)));
        return faces;
    });
}

// Goes from the dart to the representative dart of its edge cell and looks the key up there, so
// two darts of one edge give equal keys. The cell must have a key, because the lookup is
// dereferenced without a test.
topology::EdgeKey edge_at(const Model& model, Dart dart) {
    return *model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
}

// The lengths of the edges of `face`, sorted.
std::vector<double> edge_lengths(const Model& model, topology::FaceKey face) {
    std::vector<double> lengths;
    for (const auto& edge : model::views::Face(model, face, false).edges()) {
        lengths.push_back(edge.core().trimmed_curve().length());
    }
    // Sorting frees the tests from the order in which a face walks its edges. They can name an
    // expected length by its rank.
    std::ranges::sort(lengths);
    return lengths;
}

void expect_faces_meet_their_points(const Model& model, const std::vector<topology::FaceKey>& faces) {
    for (const auto face : faces) fixtures::expect_pcurves_meet_their_points(model, face);
}

// Turns a segment of length 1 lying between radii 1 and 2, and recognises the swept circles by
// their lengths, which are radius times angle.
TEST(AddRevolvedProfileFaces, KeepsEachCurveWhereItStarts) {
    // A circle runs forward from the dart its record is kept at: kept at the
    // wrong end, a quarter circle would read as the three quarters left.
    for (const double angle : {pi / 2.0, 3.0 * pi / 2.0}) {
        SCOPED_TRACE(angle);
        auto shape = polyline({{1, 0, 0}, {2, 0, 0}});
        const auto result = revolve(shape, z_axis(), angle);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        ASSERT_EQ(result->faces.size(), 1u);
        const auto lengths = edge_lengths(shape.model, result->faces[0]);
        ASSERT_EQ(lengths.size(), 4u);
        // Both angles exceed 1, so the two straight sides sort first. For a quarter turn the four
        // lengths are 1, 1, 1.571 and 3.142; for three quarters they are 1, 1, 4.712 and 9.425. A
        // radius 1 circle read from its wrong end would swap 1.571 for 4.712.
        EXPECT_NEAR(lengths[0], 1.0, 1e-12);
        EXPECT_NEAR(lengths[1], 1.0, 1e-12);
        EXPECT_NEAR(lengths[2], angle, 1e-12);
        EXPECT_NEAR(lengths[3], 2.0 * angle, 1e-12);
        expect_faces_meet_their_points(shape.model, result->faces);
    }
}

TEST(AddRevolvedProfileFaces, SweepsAnArcWalkedAgainstItsCurveAlongItsOwnArc) {
    // The quarter arc from (4, 0, 0) to (3, 0, 1) about (3, 0, 0), walked
    // from (3, 0, 1) after the line that ends there.
    const auto frame = dim3::Frame::from_xy({3, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1});
    // The line ends where the arc's parameter ends, at (3, 0, 1), so the joined profile has to
    // walk the arc from pi/2 back to 0. That is the reversed case this test needs; a line ending
    // at (4, 0, 0) would walk the arc forwards.
    auto line = modeling::line_with({2, 0, 1}, {3, 0, 1});
    auto arc = modeling::arc_with(frame, 1.0, 0.0, pi / 2.0);
    ASSERT_TRUE(line.has_value() && arc.has_value());
    const std::vector edges{std::move(*line), std::move(*arc)};
    auto shape = modeling::profile_from_edges_with(edges);
    ASSERT_TRUE(shape.has_value());
    const auto result = revolve(*shape, z_axis(), pi / 2.0);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_EQ(result->faces.size(), 2u);
    // The line's face has edges of length 1, whatever the walk's direction.
    auto lengths = edge_lengths(shape->model, result->faces[0]);
    // The line's face has 1 as its shortest edge, while the arc's face has pi/2, about 1.571. A
    // shortest edge of 1 therefore means that the wrong face was picked, and the other is taken.
    // The test does not depend on the order of the two faces.
    if (std::fabs(lengths[0] - 1.0) < 1e-9) lengths = edge_lengths(shape->model, result->faces[1]);
    ASSERT_EQ(lengths.size(), 4u);
    // The arc and its turned copy, a quarter of the unit circle each; the
    // circles of radii 3 and 4 turned by a quarter.
    EXPECT_NEAR(lengths[0], pi / 2.0, 1e-9);
    EXPECT_NEAR(lengths[1], pi / 2.0, 1e-9);
    // A quarter turn at radius 3 gives 4.712 and one at radius 4 gives 6.283, so ascending order
    // puts them after the two arcs of 1.571.
    EXPECT_NEAR(lengths[2], 3.0 * pi / 2.0, 1e-9);
    EXPECT_NEAR(lengths[3], 2.0 * pi, 1e-9);
    expect_faces_meet_their_points(shape->model, result->faces);
}

// The first leg runs straight out from the axis and sweeps a plane; the second runs parallel to it
// and sweeps a cylinder of radius 2. Their common corner (2, 0, 0) sweeps the circle along which
// both faces must be sewn.
TEST(AddRevolvedProfileFaces, SewsTheFacesOfAnOpenProfileAlongTheirCircle) {
    auto shape = polyline({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}});
    // Counted before the turn, because `revolve` adds the new edges to this same model.
    const auto source_edges = shape.model.edges().size();
    const auto result = revolve(shape, z_axis(), pi / 2.0);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& model = shape.model;
    ASSERT_EQ(result->faces.size(), 2u);
    // A turn that stops short leaves a free side at its start and another at its end, and the
    // result lists one dart per profile edge for both.
    EXPECT_EQ(result->start_darts.size(), 2u);
    EXPECT_EQ(result->end_darts.size(), 2u);
    EXPECT_TRUE(model.faces().get(result->faces[0])->surface.is<dim3::Plane>());
    EXPECT_TRUE(model.faces().get(result->faces[1])->surface.is<dim3::Cylinder>());
    // One edge on the quarter circle of radius 2 bounds both faces.
    std::vector<topology::EdgeKey> shared;
    // Compares edge keys pair by pair. Two faces that merely touch would have separate records
    // with different keys, so a match proves that they share one edge.
    for (const auto& edge : model::views::Face(model, result->faces[0], false).edges()) {
        for (const auto& other : model::views::Face(model, result->faces[1], false).edges()) {
            if (edge.core().key() == other.core().key()) shared.push_back(edge.core().key());
        }
    }
    ASSERT_EQ(shared.size(), 1u);
    const auto* circle = model.edges().get(shared[0])->curve.get_if<dim3::Circle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_DOUBLE_EQ(circle->radius, 2.0);
    // No ring closure: the first face's start circle stays open.
    EXPECT_EQ(model.topology().alpha(Dim::Two, result->start_darts[0]), result->start_darts[0]);
    expect_faces_meet_their_points(model, result->faces);
    // The source wire stays beside the sheet; each face has four edges less
    // the one they share.
    EXPECT_EQ(model.edges().size(), source_edges + 7);

    // The first shape already carries its quarter turn, so the whole turn starts from a fresh one.
    // Here the end meets the start, no free sides remain, and both dart lists must come back
    // empty.
    auto whole = polyline({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}});
    const auto full = revolve(whole, z_axis(), 2.0 * pi);
    ASSERT_TRUE(full.has_value()) << full.error().display();
    EXPECT_EQ(full->faces.size(), 2u);
    EXPECT_TRUE(full->start_darts.empty());
    EXPECT_TRUE(full->end_darts.empty());
    expect_faces_meet_their_points(whole.model, full->faces);
}

// The four sides sweep, in walk order, the annulus at z = 0, the cylinder of radius 2, the annulus
// at z = 1 and the cylinder of radius 1. An annulus has an outer and an inner circle, while both
// circles of a cylinder wrap round its period.
TEST(AddRevolvedProfileFaces, ClosesTheRingOfAClosedProfile) {
    auto shape = rectangle({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}});
    const auto result = revolve(shape, z_axis(), 2.0 * pi);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto& model = shape.model;
    ASSERT_EQ(result->faces.size(), 4u);
    std::vector<std::vector<std::size_t>> kinds;
    for (const auto face : result->faces) kinds.push_back(loop_kinds(model, face));
    // The annuli list their outer loop first, whichever circle they start on.
    EXPECT_EQ(kinds, (std::vector<std::vector<std::size_t>>{{outer, inner},
                                                            {wrapping, wrapping},
                                                            {outer, inner},
                                                            {wrapping, wrapping}}));
    EXPECT_TRUE(model.faces().get(result->faces[1])->surface.is<dim3::Cylinder>());
    expect_faces_meet_their_points(model, result->faces);
    // The source wire and four circles, each shared by two faces; the cuts
    // are cells of their faces, not edges.
    EXPECT_EQ(model.edges().size(), 4u + 4u);
    const auto* first = model.faces().get(result->faces.front());
    const Dart first_start = first->boundary.loop_list()->front().seed();
    // The opposite of the open profile's check: a dart whose alpha_2 image is another dart has a
    // neighbour across its edge.
    EXPECT_NE(model.topology().alpha(Dim::Two, first_start), first_start);
}

// Turns a circle of radius 1 centred 3 away from the axis through a whole turn. The profile is a
// single closed edge, so the one band it sweeps has itself as its neighbour.
TEST(AddRevolvedProfileFaces, SewsTheBandOfAClosedCircleToItself) {
    const auto circle = modeling::circle_edge_with(dim3::Frame::from_xy({3, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}),
                                                   1.0);
    ASSERT_TRUE(circle.has_value());
    // The circle with a profile on its wire.
    Model source = circle->model.clone();
    const Dart seed = source.edges().get(circle->key)->dart;
    auto key = source.profile_key(seed);
    if (!key) {
        // `revolve` looks its profile up by key, so the wire needs a profile record. Where there
        // is none, it is added in a transaction that is committed here, before `run_committed`
        // starts the next one on the same model.
        source.start_transaction();
        model::edit::ModelEdit edit(source);
        key = edit.add_profile_with_origin(seed, topology::edit::EditOrigin::fresh());
        ASSERT_TRUE(source.commit_active_transaction().has_value());
    }
    ProfileShape profile(std::move(source), *key);
    ASSERT_TRUE(model::views::Profile(profile.model, seed).is_closed());
    const auto result = revolve(profile, z_axis(), 2.0 * pi);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_EQ(result->faces.size(), 1u);
    const auto& model = profile.model;
    const auto* band = model.faces().get(result->faces[0]);
    EXPECT_EQ(loop_kinds(model, result->faces[0]), (std::vector<std::size_t>{wrapping, wrapping}));
    const auto& loops = *band->boundary.loop_list();
    // The band has two wrapping loops, yet both seeds lead to the same edge key. That shows the
    // start and end of the closed profile were joined into one circle.
    EXPECT_EQ(edge_at(model, loops[0].seed()), edge_at(model, loops[1].seed()));
    fixtures::expect_pcurves_meet_their_points(model, result->faces[0]);
}

// The rectangle stands in the plane y = 1, which does not contain the axis. Its corners lie at
// radii sqrt(2) and sqrt(5), and its level sides do not point at the axis, so they sweep no flat
// annulus. The pcurves must still meet the vertices for a part turn and for a closed one.
TEST(AddRevolvedProfileFaces, MeetsItsVerticesOffThePlanesOfTheAxis) {
    for (const double angle : {pi / 2.0, 2.0 * pi}) {
        SCOPED_TRACE(angle);
        auto shape = rectangle({{1, 1, 0}, {2, 1, 0}, {2, 1, 1}, {1, 1, 1}});
        const auto result = revolve(shape, z_axis(), angle);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        expect_faces_meet_their_points(shape.model, result->faces);
    }
}

TEST(AddRevolvedProfileFaces, RefusesAndLeavesTheModelAsItWas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A `{}` in the refusal marks where the key of the offending edge belongs, since that key is
    // known only once the shape is built. In both rows that use it, the profile's first side is
    // the offending one: (0, 0, 0) to (1, 0, 0) touches the axis, and (0, 0, 1) to (0, 0, 0) lies
    // on it.
    const struct {
        const char* name;
        std::vector<Point3> corners;
        bool closed;
        double angle;
        std::string refusal;
    } rows[] = {
        {"corner on the axis",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
         true,
         pi / 2.0,
         "Edge {} touches the revolution axis; apex faces are not supported yet"},
        {"side on the axis",
         {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}},
         true,
         2.0 * pi,
         "Edge {} lies on the revolution axis and sweeps no area"},
        {"open profile by NaN", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}}, false, nan, "revolve angle must be finite, got NaN"},
        {"closed profile by -inf",
         {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}},
         true,
         -std::numeric_limits<double>::infinity(),
         "revolve angle must be finite, got -inf"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto shape = row.closed ? rectangle(row.corners) : polyline(row.corners);
        // The text is taken after the shape is built and before the turn, so it covers just what
        // `revolve` could change.
        const auto before = serialized(shape.model);
        // The result is declared first because the no-throw check wraps an assignment. Its initial
        // error is one that no row expects, so it could not pass for the real refusal.
        std::expected<ProfileRevolution, RevolveError> result = std::unexpected(RevolveError::NonPlanarProfile{});
        ASSERT_NO_THROW(result = revolve(shape, z_axis(), row.angle));
        ASSERT_FALSE(result.has_value());
        std::string refusal = row.refusal;
        if (const auto at = refusal.find("{}"); at != std::string::npos) {
            // The edge first in walk order, from the profile's dart.
            const Dart dart = shape.model.profiles().get(shape.key)->dart;
            // Replaces the two characters of the mark. The angle rows have no mark and keep their
            // text as it stands.
            refusal.replace(at, 2, edge_at(shape.model, dart).debug());
        }
        EXPECT_EQ(result.error().display(), refusal);
        EXPECT_EQ(serialized(shape.model), before);
    }
}

}  // namespace
}  // namespace vorel::builders::revolve
