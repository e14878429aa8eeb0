/*
 * Exercises the cutting of faces on periodic surfaces (cylinder wall, sphere, torus) along
 * imprinted curves that run once around an axis. Loose imprints are first joined end to end into
 * directed chains; the chains then cut the face in turn, a later chain cutting whichever piece
 * made so far holds it, and each cut is reported with its kept face, its new face and the imprint
 * ranges used. The outcomes told apart are a list of cuts, an empty list with the model untouched,
 * and an error. Session-based tests move a fixture's model into an EditSession, cut inside its
 * transaction, and then commit or roll back before the final cell counts are checked. Geometry is
 * judged through loop travel, pcurve levels, signed areas and trim domains.
 */
#include "builders/faces/ring_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "builders/builder_fixtures.h"
#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/polygon.h"
#include "builders/faces/ring_fixtures.h"
#include "builders/scaffold.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/unwrapped_face_domain.h"
#include "topology/edit/edit_event.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using fixtures::closed_face;
using fixtures::cylinder_wall;
using fixtures::wall_circle;
using geometry::Point2;
using geometry::dim2::Axis2;
using topology::Dart;
using topology::Dim;
using topology::FaceKey;
using topology::LoopDefinition;

constexpr double pi = std::numbers::pi;
// One full period in u on the surfaces used here, and in v on the torus as well. Travels and areas
// below are written as multiples of it.
constexpr double tau = 2.0 * pi;

// The whole circle once around the wall at `height`, along +u or against.
FaceImprint around(const geometry::dim3::Surface& surface, double height, bool forward = true) {
    // Swapping the two end angles is what turns the circle round: the same points are covered, but
    // the travel in u becomes -tau instead of tau.
    return forward ? wall_circle(surface, height, 0.0, tau) : wall_circle(surface, height, tau, 0.0);
}

// The coordinate along `axis` of the midpoint of the pcurve the face stores
// under `seed`.
double level_of(const model::Model& model, FaceKey face, Dart seed, Axis2 axis) {
    // The face has to exist, since the lookup result is dereferenced without a test. The midpoint
    // stands for the whole pcurve only where the level is constant along it, as on circles; on a
    // leaning link it is just the level halfway along.
    const auto& pcurves = model.faces().get(face)->pcurves;
    const auto found = pcurves.find(seed);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and NaN returned. NaN compares unequal to everything, so a caller's comparison
    // fails too instead of passing on a made-up level.
    EXPECT_NE(found, pcurves.end());
    if (found == pcurves.end()) return std::nan("");
    const auto mid = found->second.point_at(0.5);
    return axis == Axis2::U ? mid.x : mid.y;
}

// The heights of the two loops of a band, lower first.
std::pair<double, double> band_heights(const model::Model& model, FaceKey face) {
    // Each entry pairs a loop's seed dart with the axis it wraps. With other than two entries the
    // failure is recorded and a pair of zeros returned, so the indexing below stays in range.
    const auto wrapping = model.faces().get(face)->wrapping();
    EXPECT_EQ(wrapping.size(), 2u);
    if (wrapping.size() != 2) return {};
    // std::minmax returns references to its two temporary arguments. The declared return type
    // copies them into a pair of doubles before they die; keeping the result in an auto variable
    // here would leave dangling references.
    return std::minmax(level_of(model, face, wrapping[0].first, Axis2::V),
                       level_of(model, face, wrapping[1].first, Axis2::V));
}

// Checks that `face` is a band around u: exactly two wrapping loops, each
// with its pcurves, joined by one cut the face owns, and a boundary that
// unwraps into one chart with the signed area `area`.
void expect_band(const model::Model& model, FaceKey face, double area) {
    // The fatal assertions below leave only this helper, not the calling test, so a caller with
    // several faces still goes on to the next one. The trace names the face that failed.
    SCOPED_TRACE(::testing::Message() << "face " << face.debug());
    const auto* attr = model.faces().get(face);
    ASSERT_NE(attr, nullptr);
    const auto* loops = attr->boundary.loop_list();
    ASSERT_NE(loops, nullptr);
    ASSERT_EQ(loops->size(), 2u);
    for (const auto& loop : *loops) {
        const auto* wraps = std::get_if<topology::WrappingLoop>(&loop.value);
        ASSERT_NE(wraps, nullptr);
        EXPECT_EQ(wraps->axis, Axis2::U);
        // Only the size of the travel is fixed, because the two loops of a band run opposite ways
        // around the axis: one gives tau and the other -tau.
        EXPECT_NEAR(std::abs(loop_travel(model, attr->pcurves, loop.seed(), Axis2::U)), tau, 1e-12);
        // The loop is walked afresh from its seed on this face, and the walked darts are what the
        // search for the cut runs on. A seed that no longer lies on the boundary of the face fails
        // here.
        const auto walked = face_loop_at(model, face, loop.seed());
        ASSERT_TRUE(walked.has_value());
        const auto cut = scaffold::CutAttachment::on_loop(model, walked->darts());
        ASSERT_TRUE(cut.has_value());
        // Owners of edges are stored under one representative dart per edge. The dart found for
        // the cut may be another dart of the same edge, so it is mapped to the representative
        // first; looking it up directly could miss the entry.
        const auto& owners = model.embedding().cells[topology::index_of(Dim::One)];
        const auto owner = owners.find(model.topology().cell_representative(cut->first, Dim::One));
        ASSERT_NE(owner, owners.end());
        EXPECT_EQ(owner->second, topology::embedding::EntityOwner::face(face));
    }
    const auto view = model.face_unchecked(face);
    // Two loops enclose one region of the chart only once the cut between them joins them, so
    // unwrapping tests that the cut and the pcurves fit together, beyond each being present.
    EXPECT_TRUE(model::views::UnwrappedFaceDomain::of_face(view).has_value());
    const auto signed_area = view.boundary_signed_area();
    ASSERT_TRUE(signed_area.has_value());
    // The area is compared with its sign. A piece with the right extent but a boundary running the
    // wrong way round would give the negative value and fail.
    EXPECT_NEAR(*signed_area, area, 1e-9);
}

// The numbers of darts and faces and the logged events: what a stage that
// changes nothing leaves as it was.
std::array<std::size_t, 3> footprint(EditSession& session) {
    // The event count is the sensitive part: an edit that was made and then undone within the
    // stage could leave the dart and face counts as they were, but its logged events would still
    // show.
    return {session.map().dart_count(), session.model().faces().size(), session.event_count()};
}

// Compares the joined chains link by link with a table. In these rows a chain starts with the
// lowest imprint not yet used and takes its direction from it, so a following imprint is turned to
// fit and never the first. No model is edited here.
TEST(WrappingChains, JoinsImprintsEndToStartReversingThoseStoredTheOtherWay) {
    auto band = cylinder_wall();
    // A reference into the band's own model, which stays valid because this test, unlike those
    // that open a session, never moves that model away.
    const auto& surface = band.model.faces().get(band.wall)->surface;
    struct Row {
        const char* name;
        // The order matters: the expected links name imprints by their position in this list.
        std::vector<FaceImprint> imprints;
        // Per chain, per link: (index, reversed).
        std::vector<std::vector<std::pair<std::size_t, bool>>> chains;
        // The signed travel in u of each chain, the sum over its links. A chain need not go all
        // the way round to be returned; deciding whether it does is left to the split.
        std::vector<double> travels;
    };
    // In the fourth row the first imprint runs from tau to pi, so the second, stored from 0 to pi,
    // is turned to run from pi to 0 and the travel is -pi - pi = -tau. In the fifth, imprint 0
    // ends at u = pi and height 0.5, where imprint 2 starts; imprint 1 lies at height 0.25, meets
    // neither, and forms a chain of its own with travel pi.
    const Row rows[] = {
        {"one whole circle", {around(surface, 0.5)}, {{{0, false}}}, {tau}},
        {"two halves stored head to tail",
         {wall_circle(surface, 0.5, 0.0, pi), wall_circle(surface, 0.5, pi, tau)},
         {{{0, false}, {1, false}}},
         {tau}},
        {"the second half stored the other way",
         {wall_circle(surface, 0.5, 0.0, pi), wall_circle(surface, 0.5, tau, pi)},
         {{{0, false}, {1, true}}},
         {tau}},
        {"both halves against u",
         {wall_circle(surface, 0.5, tau, pi), wall_circle(surface, 0.5, 0.0, pi)},
         {{{0, false}, {1, true}}},
         {-tau}},
        {"a later imprint joins before an earlier one that does not meet",
         {wall_circle(surface, 0.5, 0.0, pi), wall_circle(surface, 0.25, 0.0, pi), wall_circle(surface, 0.5, pi, tau)},
         {{{0, false}, {2, false}}, {{1, false}}},
         {tau, pi}},
        {"two separate chains",
         {around(surface, 0.25), around(surface, 0.75, false)},
         {{{0, false}}, {{1, false}}},
         {tau, -tau}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto chains = wrapping_chains(row.imprints);
        ASSERT_EQ(chains.size(), row.chains.size());
        for (std::size_t c = 0; c < chains.size(); ++c) {
            const auto& links = chains[c].links;
            ASSERT_EQ(links.size(), row.chains[c].size());
            for (std::size_t k = 0; k < links.size(); ++k) {
                const auto [index, reversed] = row.chains[c][k];
                EXPECT_EQ(links[k].index, index);
                const auto& stored = row.imprints[index];
                // A link carries the imprint as the chain runs through it, so for a turned link
                // both the curve and the pcurve are compared against the reversed copy.
                EXPECT_EQ(links[k].imprint, reversed ? stored.reversed() : stored);
                // The range always refers to the imprint as it was stored, so a turned link goes
                // from 1 to 0. The extra parentheses keep the macro from splitting its arguments
                // at the comma inside the braces.
                EXPECT_EQ(links[k].range, (reversed ? std::pair{1.0, 0.0} : std::pair{0.0, 1.0}));
            }
            EXPECT_NEAR(chains[c].travel(), row.travels[c], 1e-12);
        }
    }
}

// Cuts the wall at half height and checks which loops each half gets, which way they run and which
// parts of the imprints were used. The results must not depend on whether the circle runs along u
// or against it, or on how many pieces it comes in.
TEST(RingSplit, OneCircleAroundABandMakesTwoBands) {
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> pieces;  // (u0, u1) arcs at height 0.5
        std::vector<std::pair<double, double>> ranges;
        // Numbers of vertices, edges, faces and volumes after the cut. The wall's model starts at
        // {2, 3, 3, 1}; a whole circle adds a vertex, a face and two edges, namely the circle and
        // a second cut, as each half needs its own. Two halves add one more vertex and edge, at u
        // = pi, giving {4, 6, 4, 1}.
        std::array<std::size_t, 4> cells;
    };
    const Row rows[] = {
        {"a whole circle along u", {{0.0, tau}}, {{0.0, 1.0}}, {3, 5, 4, 1}},
        {"a whole circle against u", {{tau, 0.0}}, {{0.0, 1.0}}, {3, 5, 4, 1}},
        {"two halves, the second stored the other way", {{0.0, pi}, {tau, pi}}, {{0.0, 1.0}, {1.0, 0.0}}, {4, 6, 4, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        // Measured before the model is moved into the session. The wall is tau around and 1 high,
        // so the size of its area is tau; the sign is kept for comparing the halves later.
        const double wall_area = *band.model.face_unchecked(band.wall).boundary_signed_area();
        ASSERT_NEAR(std::abs(wall_area), tau, 1e-9);
        EditSession session(std::move(band.model));
        // Held by value, so the imprints are built from a surface that does not change or move
        // while the split edits the stored faces.
        const auto surface = session.model().faces().get(band.wall)->surface;
        std::vector<FaceImprint> imprints;
        for (const auto& [u0, u1] : row.pieces) imprints.push_back(wall_circle(surface, 0.5, u0, u1));

        const auto splits = split_ring_face_by_wrapping_chains(session.edit(), band.wall, imprints);
        ASSERT_TRUE(splits.has_value());
        ASSERT_EQ(splits->size(), 1u);
        const auto& split = splits->front();
        // The cut face keeps its key and becomes one of the two pieces; only the other piece gets
        // a new key.
        EXPECT_EQ(split.face, band.wall);
        ASSERT_EQ(split.sections.size(), row.ranges.size());
        for (std::size_t k = 0; k < row.ranges.size(); ++k) {
            // Sections follow the order of the chain. Here that is also the input order, so
            // section k must name imprint k, and its range shows whether the chain ran through the
            // stored imprint forwards or backwards.
            EXPECT_EQ(split.sections[k].imprint, k);
            EXPECT_EQ(split.sections[k].range, row.ranges[k]);
        }

        const auto& model = session.model();
        const auto& kept = *model.faces().get(band.wall)->boundary.loop_list();
        const auto& made = *model.faces().get(split.new_face)->boundary.loop_list();
        ASSERT_EQ(kept.size(), 2u);
        ASSERT_EQ(made.size(), 2u);
        // In both pieces the loop taken over from the old wall comes first and the section second.
        // Later cuts depend on this order, because the first loop decides which side of a cut
        // keeps the key.
        EXPECT_EQ(kept[0], LoopDefinition::wrapping(band.bottom.seed(), Axis2::U));
        EXPECT_EQ(made[0], LoopDefinition::wrapping(band.top.seed(), Axis2::U));
        // The section kept with the bottom loop runs against it.
        const auto& kept_pcurves = model.faces().get(band.wall)->pcurves;
        // A negative product means that the two travels have opposite signs, without fixing which
        // loop goes along u. This has to hold for the circle given in either direction.
        EXPECT_LT(loop_travel(model, kept_pcurves, kept[1].seed(), Axis2::U) *
                      loop_travel(model, kept_pcurves, kept[0].seed(), Axis2::U),
                  0.0);
        EXPECT_EQ(band_heights(model, band.wall), (std::pair{0.0, 0.5}));
        EXPECT_EQ(band_heights(model, split.new_face), (std::pair{0.5, 1.0}));

        session.commit_and_expect_cells(row.cells);
        // A cut at height 0.5 halves the wall, so each piece must have half its signed area, with
        // the sign unchanged. This is read after the commit, from the model in its final state.
        for (const FaceKey face : {split.face, split.new_face}) expect_band(session.model(), face, wall_area / 2.0);
    }
}

// Follows three cuts given out of height order through the pieces they make. It pins down both the
// choice of the band to cut and which side of each cut keeps the old key, since the pieces are
// found by following keys from one split to the next.
TEST(RingSplit, EachChainCutsTheBandThatHoldsItsMeanHeight) {
    auto band = cylinder_wall();
    const double wall_area = *band.model.face_unchecked(band.wall).boundary_signed_area();
    EditSession session(std::move(band.model));
    const auto surface = session.model().faces().get(band.wall)->surface;
    // Out of height order, the last one in two halves on from u = pi, the
    // second stored the other way.
    const std::vector<FaceImprint> imprints = {around(surface, 0.25), around(surface, 0.75, false),
                                               wall_circle(surface, 0.5, pi, tau),
                                               wall_circle(surface, 0.5, 3 * pi, tau)};
    // The last two imprints join into one chain from pi to tau and, with the second turned, on to
    // 3 pi. That is one whole lap even though it does not start at u = 0, so four imprints give
    // three splits.
    const auto splits = split_ring_face_by_wrapping_chains(session.edit(), band.wall, imprints);
    ASSERT_TRUE(splits.has_value());
    ASSERT_EQ(splits->size(), 3u);
    const auto& s = *splits;
    // 0.25 cuts the wall, 0.75 the upper part [0.25, 1], whose first loop is
    // the wall's top, and 0.5 the part [0.25, 0.75] made then. A cut face
    // keeps its first loop.
    EXPECT_EQ(s[0].face, band.wall);
    EXPECT_EQ(s[1].face, s[0].new_face);
    EXPECT_EQ(s[2].face, s[1].new_face);
    EXPECT_EQ(s[0].sections.size(), 1u);
    EXPECT_EQ(s[1].sections.front().imprint, 1u);
    ASSERT_EQ(s[2].sections.size(), 2u);
    EXPECT_EQ(s[2].sections[0].imprint, 2u);
    EXPECT_EQ(s[2].sections[1].imprint, 3u);
    // Imprint 3 is stored from 3 pi back to tau while the chain runs up in u, so it is used from
    // its end to its start.
    EXPECT_EQ(s[2].sections[1].range, (std::pair{1.0, 0.0}));
    const auto& model = session.model();
    // The cut at 0.25 leaves [0, 0.25] to the wall and makes [0.25, 1]. That band lists the top
    // loop first, so the cut at 0.75 leaves it [0.75, 1] and makes [0.25, 0.75], which lists the
    // loop at 0.25 first. The cut at 0.5 therefore leaves it [0.25, 0.5] and makes [0.5, 0.75].
    EXPECT_EQ(band_heights(model, band.wall), (std::pair{0.0, 0.25}));
    EXPECT_EQ(band_heights(model, s[0].new_face), (std::pair{0.75, 1.0}));
    EXPECT_EQ(band_heights(model, s[1].new_face), (std::pair{0.25, 0.5}));
    EXPECT_EQ(band_heights(model, s[2].new_face), (std::pair{0.5, 0.75}));
    // From {2, 3, 3, 1}, each of the two whole circles adds a vertex, two edges and a face, and
    // the chain of two halves adds two vertices, three edges and a face: 2 + 1 + 1 + 2 = 6
    // vertices, 3 + 2 + 2 + 3 = 10 edges and 3 + 3 = 6 faces.
    session.commit_and_expect_cells({6, 10, 6, 1});
    for (const FaceKey face : {band.wall, s[0].new_face, s[1].new_face, s[2].new_face}) {
        expect_band(session.model(), face, wall_area / 4.0);
    }
}

// Input that the ring split does not apply to must come back as success with an empty list, not as
// an error, and must leave no trace in the model. Some rows spoil the imprints, the others the
// loops of the wall.
TEST(RingSplit, LeavesFacesThatAreNoRingUnchanged) {
    struct Row {
        const char* name;
        // The imprints on the wall; the wall's loops rewritten first when set.
        std::vector<FaceImprint> (*imprints)(const geometry::dim3::Surface&);
        std::optional<std::vector<LoopDefinition>> (*loops)(const fixtures::Band&);
    };
    // An empty optional means that the wall keeps its own loops. The rows hold functions rather
    // than values because the surface and the band are built anew for each row.
    const auto unchanged = [](const fixtures::Band&) { return std::optional<std::vector<LoopDefinition>>{}; };
    const auto one_circle = [](const geometry::dim3::Surface& surface) {
        return std::vector<FaceImprint>{around(surface, 0.5)};
    };
    const Row rows[] = {
        {"no imprints", [](const geometry::dim3::Surface&) { return std::vector<FaceImprint>{}; }, unchanged},
        {"half way around",
         [](const geometry::dim3::Surface& surface) {
             return std::vector<FaceImprint>{wall_circle(surface, 0.5, 0, pi)};
         },
         unchanged},
        {"a whole circle and a chain half way around",
         [](const geometry::dim3::Surface& surface) {
             // One full circle is not enough: a chain that stops half way round keeps the whole
             // set from being applied, including the circle at 0.25 that could be cut by itself.
             return std::vector<FaceImprint>{around(surface, 0.25), wall_circle(surface, 0.5, 0, pi)};
         },
         unchanged},
        {"around a little more than once",
         [](const geometry::dim3::Surface& surface) {
             // The test for a whole lap is strict enough to turn down an excess of 1e-8 in u.
             return std::vector<FaceImprint>{wall_circle(surface, 0.5, 0, tau + 1e-8)};
         },
         unchanged},
        {"a first chain outside the band",
         [](const geometry::dim3::Surface& surface) {
             // The wall spans heights 0 to 1, so the first chain at 1.5 has no band to cut and the
             // second is not tried either. Only a first chain is passed over in this way; a later
             // one that fits nowhere, after a cut has been made, is an error.
             return std::vector<FaceImprint>{around(surface, 1.5), around(surface, 0.5)};
         },
         unchanged},
        {"a chain on the band's loop",
         [](const geometry::dim3::Surface& surface) { return std::vector<FaceImprint>{around(surface, 1.0)}; },
         unchanged},
        {"one wrapping loop", one_circle,
         [](const fixtures::Band& band) {
             // The top loop keeps its darts and is only relabelled as an outer loop, which leaves
             // a single loop that wraps.
             return std::optional(std::vector{band.bottom, LoopDefinition::outer(band.top.seed())});
         }},
        {"wrapping loops around different axes", one_circle,
         [](const fixtures::Band& band) {
             return std::optional(std::vector{band.bottom, LoopDefinition::wrapping(band.top.seed(), Axis2::V)});
         }},
        {"a third loop that is no hole", one_circle,
         [](const fixtures::Band& band) {
             return std::optional(std::vector{band.bottom, band.top, LoopDefinition::outer(band.top.seed())});
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        const auto loops = row.loops(band);
        EditSession session(std::move(band.model));
        if (loops) {
            session.model().edit_faces().get(band.wall)->set_boundary(*loops, band.bottom.seed());
        }
        // Taken after the loops were rewritten, so the comparison covers what the split does and
        // not the preparation of the row.
        const auto before = footprint(session);
        const auto surface = session.model().faces().get(band.wall)->surface;
        const auto splits = split_ring_face_by_wrapping_chains(session.edit(), band.wall, row.imprints(surface));
        ASSERT_TRUE(splits.has_value());
        EXPECT_TRUE(splits->empty());
        EXPECT_EQ(footprint(session), before);
        // Rolling back also undoes the rewritten loops, so the model that is checked last is the
        // plain wall again, with its original cells.
        session.model().rollback_transaction();
        model::fixtures::expect_valid_with_cells(session.map(), {2, 3, 3, 1});
    }
}

// The imprint crosses the unit square from edge to edge and would divide it, but a plane has no
// axis to run around, so this split must leave it alone.
TEST(RingSplit, LeavesASurfaceWithoutPeriodUnchanged) {
    EditSession session;
    const auto face = fixtures::polygon_face(session, fixtures::unit_square());
    session.commit_and_expect_cells({4, 4, 1, 1});
    // The model is moved into a second session after the commit, so the split runs in a
    // transaction separate from the one that built the square, and the footprint is measured
    // within it.
    EditSession split(std::move(session.model()));
    const auto before = footprint(split);
    const std::vector<FaceImprint> imprints = {fixtures::flat_imprint({0.5, 0.0}, {0.5, 1.0})};
    const auto splits = split_ring_face_by_wrapping_chains(split.edit(), face, imprints);
    ASSERT_TRUE(splits.has_value());
    EXPECT_TRUE(splits->empty());
    EXPECT_EQ(footprint(split), before);
    split.commit_and_expect_cells({4, 4, 1, 1});
}

constexpr double sphere_radius = 2.0;

geometry::dim3::Surface sphere() { return geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), sphere_radius}; }

// The circle of latitude `v` on the sphere, once around along +u or against.
FaceImprint latitude(double v, bool forward) {
    // The circle lies in the plane z = r sin v with radius r cos v. For v = 0.5 and r = 2 that is
    // z = 0.959 and radius 1.755, and 0.959 squared plus 1.755 squared gives 4 again. The frame's
    // x and z axes make the circle start at u = 0 and turn along +u, in step with the pcurve. The
    // level must stay strictly between -pi / 2 and pi / 2, where the radius is positive.
    const auto frame = geometry::dim3::Frame::from_xz({0, 0, sphere_radius * std::sin(v)}, geometry::Vector3{1, 0, 0},
                                                      geometry::Vector3{0, 0, 1});
    const FaceImprint imprint{{geometry::dim3::Circle{geometry::dim3::Plane{frame}, sphere_radius * std::cos(v)},
                               {{0.0}, {tau}}},
                              fixtures::segment2({0.0, v}, {tau, v})};
    return forward ? imprint : imprint.reversed();
}

// A whole sphere has no loops to start from, so one latitude gives two caps instead of two bands.
// The side above the latitude keeps the key whichever way the imprint runs.
TEST(RingSplit, OneLatitudeCutsAWholeSphereIntoTwoCaps) {
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "along u" : "against u");
        auto sphere_face = closed_face(sphere(), {2, 1, 1, 1});
        EditSession session(std::move(sphere_face.model));
        const FaceKey face = sphere_face.face;
        const std::vector<FaceImprint> imprints = {latitude(0.5, forward)};
        const auto splits = split_ring_face_by_wrapping_chains(session.edit(), face, imprints);
        ASSERT_TRUE(splits.has_value());
        ASSERT_EQ(splits->size(), 1u);
        const auto& split = splits->front();
        EXPECT_EQ(split.face, face);
        ASSERT_EQ(split.sections.size(), 1u);
        EXPECT_EQ(split.sections[0].imprint, 0u);
        EXPECT_EQ(split.sections[0].range, (std::pair{0.0, 1.0}));

        const auto& model = session.model();
        // Fatal assertions inside the lambda leave only the lambda, so the second cap is still
        // checked when the first one fails.
        const auto expect_cap = [&](FaceKey key, geometry::dim2::DomainSide side) {
            const auto* attr = model.faces().get(key);
            ASSERT_NE(attr, nullptr);
            const auto* loops = attr->boundary.loop_list();
            ASSERT_NE(loops, nullptr);
            ASSERT_EQ(loops->size(), 1u);
            const auto* cap = std::get_if<topology::CappingLoop>(&(*loops)[0].value);
            ASSERT_NE(cap, nullptr);
            EXPECT_EQ(cap->axis, Axis2::U);
            EXPECT_EQ(cap->side, side);
            // The latitude is a single edge, so one pcurve is the whole boundary of the cap. It
            // has no second loop, and hence no cut with pcurves of its own.
            ASSERT_EQ(attr->pcurves.size(), 1u);
            EXPECT_NEAR(level_of(model, key, cap->seed, Axis2::V), 0.5, 1e-12);
            // The high cap's loop runs along +u, the low cap's against it.
            const double travel = loop_travel(model, attr->pcurves, cap->seed, Axis2::U);
            EXPECT_NEAR(travel, side == geometry::dim2::DomainSide::High ? tau : -tau, 1e-12);
        };
        expect_cap(face, geometry::dim2::DomainSide::High);
        expect_cap(split.new_face, geometry::dim2::DomainSide::Low);
        session.commit_and_expect_cells({3, 2, 3, 2});
    }
}

// Guards the side test for chains that pass the same u several times, where comparing a point with
// just one pass would put it on the wrong side.
TEST(RingSplit, CapsOfAChainRunningBackPastItsEndsShareTheSphereWithoutOverlap) {
    // The chain climbs from (0, 0) to (7, 0.6), past a whole turn, and runs
    // back down to (2 pi, 0): near u = 0.5 the chain passes three times, at
    // v = 0.04 (its start), 0.42 (its way back) and 0.58 (its climb), so
    // (0.5, 0.3) lies above it and (0.5, 0.5) below. The caps' trim domains
    // hold every point away from the chain exactly once.
    const geometry::dim3::Surface surface = sphere();
    // The curve in space is the straight segment between the two surface points, while the pcurve
    // is straight in (u, v). The two agree at their ends, which is what joins the links.
    const auto piece = [&](Point2 a, Point2 b) {
        return FaceImprint{fixtures::segment3(surface.point_at(a.x, a.y), surface.point_at(b.x, b.y)),
                           fixtures::segment2(a, b)};
    };
    auto sphere_face = closed_face(surface, {2, 1, 1, 1});
    EditSession session(std::move(sphere_face.model));
    const std::vector<FaceImprint> imprints = {piece({0.0, 0.0}, {7.0, 0.6}), piece({7.0, 0.6}, {tau, 0.0})};
    const auto splits = split_ring_face_by_wrapping_chains(session.edit(), sphere_face.face, imprints);
    ASSERT_TRUE(splits.has_value());
    ASSERT_EQ(splits->size(), 1u);
    // One vertex and one edge more than the {3, 2, 3, 2} that a single latitude gives, because
    // this chain has two links.
    session.commit_and_expect_cells({4, 3, 3, 2});

    const auto& model = session.model();
    const auto domain_of = [&](FaceKey face) {
        auto domain = model::views::FaceTrimDomain::create(model::views::Face(model, face, false), 1e-9);
        EXPECT_TRUE(domain.has_value());
        return std::move(*domain);
    };
    const auto upper = domain_of(sphere_face.face);
    const auto lower = domain_of(splits->front().new_face);
    const auto is_inside = [](const model::views::FaceTrimDomain& domain, Point2 uv) {
        return domain.classify(uv).is<model::views::TrimClassification::Inside>();
    };
    EXPECT_TRUE(is_inside(upper, {0.5, 0.3}));
    EXPECT_FALSE(is_inside(lower, {0.5, 0.3}));
    EXPECT_TRUE(is_inside(lower, {0.5, 0.5}));
    EXPECT_FALSE(is_inside(upper, {0.5, 0.5}));
    for (int i = 0; i < 40; ++i) {
        for (int j = -12; j <= 12; ++j) {
            // The samples lie half a step off u = 0 and go from -1.2 to 1.2 in v, short of the
            // poles at about 1.571 either way.
            const Point2 uv{tau * (i + 0.5) / 40.0, 0.1 * j};
            // Points within 0.02 of either boundary are skipped, since the side there can hinge on
            // tolerance. The distance is asked of both domains, so neither one alone decides what
            // is left out.
            if (upper.boundary_distance(uv) < 0.02 || lower.boundary_distance(uv) < 0.02) continue;
            SCOPED_TRACE(testing::Message() << "(" << uv.x << ", " << uv.y << ")");
            // Unequal answers mean that exactly one cap holds the point. An overlap would give
            // true twice and a gap false twice, so both fail here.
            EXPECT_NE(is_inside(upper, uv), is_inside(lower, uv));
        }
    }
}

TEST(RingSplit, LaterLatitudesCutTheCapOrBandThatHoldsThem) {
    // The first latitude cuts the sphere into caps; each later one cuts the
    // piece that holds it, a cap into a band and a cap on the same side, a
    // band into two bands.
    struct Row {
        const char* name;
        std::vector<double> latitudes;
    };
    const Row rows[] = {
        {"the lower latitude first", {-0.5, 0.5}},
        {"the upper latitude first", {0.5, -0.5}},
        {"a band cut again", {-0.5, 0.5, 0.0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sphere_face = closed_face(sphere(), {2, 1, 1, 1});
        EditSession session(std::move(sphere_face.model));
        std::vector<FaceImprint> imprints;
        // Levels above the equator run along +u and the others against it, so the chains in a row
        // differ in direction as well as in height.
        for (const double v : row.latitudes) imprints.push_back(latitude(v, v > 0.0));
        const auto splits = split_ring_face_by_wrapping_chains(session.edit(), sphere_face.face, imprints);
        ASSERT_TRUE(splits.has_value());
        ASSERT_EQ(splits->size(), row.latitudes.size());
        std::vector<FaceKey> pieces = {sphere_face.face};
        for (std::size_t k = 0; k < splits->size(); ++k) {
            ASSERT_EQ((*splits)[k].sections.size(), 1u);
            EXPECT_EQ((*splits)[k].sections[0].imprint, k);
            // With the original key this lists every piece once: a cut keeps the key of the piece
            // it divides and adds one new key.
            pieces.push_back((*splits)[k].new_face);
        }
        const std::size_t n = row.latitudes.size();
        // Further latitudes each add a vertex, two edges and a face. One gives {3, 2, 3, 2}, two
        // give {4, 4, 4, 2} and three give {5, 6, 5, 2}.
        session.commit_and_expect_cells({2 + n, 2 * n, 2 + n, 2});

        // Each piece is two caps or a band between neighbouring latitudes,
        // and every level between them lies in exactly one.
        const auto& model = session.model();
        std::size_t caps = 0;
        for (const FaceKey piece : pieces) {
            const auto* loops = model.faces().get(piece)->boundary.loop_list();
            ASSERT_NE(loops, nullptr);
            const bool cap = loops->size() == 1 && std::holds_alternative<topology::CappingLoop>(loops->front().value);
            caps += cap ? 1 : 0;
            if (!cap) {
                EXPECT_EQ(model.faces().get(piece)->wrapping().size(), 2u);
            }
        }
        // The number of caps stays at two however many latitudes there are, as a cut inside a cap
        // leaves one cap on the pole's side and turns the rest into a band.
        EXPECT_EQ(caps, 2u);
        // These levels lie at least 0.25 from every latitude used. For latitudes -0.5 and 0.5, the
        // level -1.2 falls in the lower cap, -0.25 and 0.25 in the band, and 0.75 and 1.2 in the
        // upper cap.
        for (const double v : {-1.2, -0.25, 0.25, 0.75, 1.2}) {
            std::size_t holding = 0;
            for (const FaceKey piece : pieces) {
                const auto domain = model::views::FaceTrimDomain::create(model::views::Face(model, piece, false), 1e-9);
                ASSERT_TRUE(domain.has_value());
                holding += domain->classify({1.0, v}).is<model::views::TrimClassification::Inside>() ? 1 : 0;
            }
            EXPECT_EQ(holding, 1u) << v;
        }
    }
}

// Here the starting face is a cap made and committed earlier, rather than a closed face cut within
// the same call.
TEST(RingSplit, LatitudesInsideACapCutItIntoBandsAndACap) {
    // The equator cuts the sphere into two caps first. Latitudes inside one
    // cap then cut it as they would have cut the whole sphere: a band from
    // the equator and a cap beyond the last latitude, with the same cells as
    // the sphere cut by all the latitudes at once, and each level of the cap
    // in exactly one piece, none on the other cap's side.
    struct Row {
        const char* name;
        bool upper;
        std::vector<double> latitudes;
    };
    const Row rows[] = {
        {"the upper cap, the near latitude first", true, {0.4, 0.8}},
        {"the upper cap, the far latitude first", true, {0.8, 0.4}},
        {"the lower cap", false, {-0.5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sphere_face = closed_face(sphere(), {2, 1, 1, 1});
        EditSession caps(std::move(sphere_face.model));
        const std::vector<FaceImprint> equator = {latitude(0.0, true)};
        const auto halves = split_ring_face_by_wrapping_chains(caps.edit(), sphere_face.face, equator);
        ASSERT_TRUE(halves.has_value());
        ASSERT_EQ(halves->size(), 1u);
        caps.commit_and_expect_cells({3, 2, 3, 2});
        // The equator leaves the original key to the upper cap and gives the new key to the lower
        // one, so the row's side decides which of the two is cut and which must stay as it is.
        const FaceKey cap = row.upper ? sphere_face.face : halves->front().new_face;
        const FaceKey other = row.upper ? halves->front().new_face : sphere_face.face;

        // The face keys found above are used again after the move, since they name faces of the
        // model and not of a session.
        EditSession session(std::move(caps.model()));
        std::vector<FaceImprint> imprints;
        for (const double v : row.latitudes) imprints.push_back(latitude(v, v > 0.0));
        const auto splits = split_ring_face_by_wrapping_chains(session.edit(), cap, imprints);
        ASSERT_TRUE(splits.has_value());
        ASSERT_EQ(splits->size(), row.latitudes.size());
        std::vector<FaceKey> pieces = {cap};
        for (std::size_t k = 0; k < splits->size(); ++k) {
            ASSERT_EQ((*splits)[k].sections.size(), 1u);
            EXPECT_EQ((*splits)[k].sections[0].imprint, k);
            pieces.push_back((*splits)[k].new_face);
        }
        // The equator counts as one more latitude. Two latitudes in a cap make n = 3 and so {5, 6,
        // 5, 2}, the same as a whole sphere cut by three.
        const std::size_t n = row.latitudes.size() + 1;
        session.commit_and_expect_cells({2 + n, 2 * n, 2 + n, 2});

        const auto& model = session.model();
        std::size_t bands = 0;
        for (const FaceKey piece : pieces) bands += model.faces().get(piece)->wrapping().size() == 2 ? 1 : 0;
        // k latitudes divide the cap into k + 1 pieces, and just one of these still reaches the
        // pole, which leaves k bands.
        EXPECT_EQ(bands, row.latitudes.size());
        // Mirrors the sample levels, so that one list serves both the upper and the lower cap.
        const double side = row.upper ? 1.0 : -1.0;
        for (const double v : {0.2, 0.6, 1.0, 1.4}) {
            std::size_t holding = 0;
            for (const FaceKey piece : pieces) {
                const auto domain = model::views::FaceTrimDomain::create(model::views::Face(model, piece, false), 1e-9);
                ASSERT_TRUE(domain.has_value());
                holding += domain->classify({1.0, side * v}).is<model::views::TrimClassification::Inside>() ? 1 : 0;
                // A hit on the wrong side counts 10. There are at most three pieces, so hits on
                // the right side can never add up to that: a total of 1 means one hit on the right
                // side and none on the wrong one, while one of each would give 11.
                holding += domain->classify({1.0, -side * v}).is<model::views::TrimClassification::Inside>() ? 10 : 0;
            }
            EXPECT_EQ(holding, 1u) << v;
        }
        const auto domain = model::views::FaceTrimDomain::create(model::views::Face(model, other, false), 1e-9);
        ASSERT_TRUE(domain.has_value());
        // The cap that was not cut must still hold its own side, here at level 0.6 away from the
        // equator.
        EXPECT_TRUE(domain->classify({1.0, -side * 0.6}).is<model::views::TrimClassification::Inside>());
    }
}

// A closed face without loops still needs a whole lap. Half a latitude or half a circle around a
// torus bounds nothing, so it must give an empty list rather than an error.
TEST(RingSplit, ClosedFacesThatNoChainRunsOnceAroundAreLeftUnchanged) {
    const geometry::dim3::Surface torus = geometry::dim3::Torus{geometry::dim3::Frame::xyz(), 3.0, 1.0};
    struct Row {
        const char* name;
        geometry::dim3::Surface surface;
        std::vector<FaceImprint> imprints;
        // Used twice, for building the closed face and for checking it after the commit, since
        // nothing may have changed between.
        std::array<std::size_t, 4> cells;
    };
    const auto torus_imprint = [&](Point2 a, Point2 b) {
        return FaceImprint{fixtures::segment3(torus.point_at(a.x, a.y), torus.point_at(b.x, b.y)),
                           fixtures::segment2(a, b)};
    };
    const Row rows[] = {
        {"half a latitude of a sphere", sphere(), {FaceImprint{latitude(0.5, true)}.trimmed(0.0, 0.5)}, {2, 1, 1, 1}},
        {"half a circle around a torus", torus, {torus_imprint({0.0, 0.5}, {pi, 0.5})}, {1, 2, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = closed_face(row.surface, row.cells);
        EditSession session(std::move(fixture.model));
        const auto before = footprint(session);
        const auto splits = split_ring_face_by_wrapping_chains(session.edit(), fixture.face, row.imprints);
        ASSERT_TRUE(splits.has_value());
        EXPECT_TRUE(splits->empty());
        EXPECT_EQ(footprint(session), before);
        session.commit_and_expect_cells(row.cells);
    }
}

constexpr double torus_major = 3.0;
constexpr double torus_minor = 1.0;

geometry::dim3::Surface torus() {
    return geometry::dim3::Torus{geometry::dim3::Frame::xyz(), torus_major, torus_minor};
}

// The whole circle of the torus at `level` once around `axis`: around the
// torus's axis at v = level (along U), or around the tube at u = level
// (along V); along +axis or against it.
FaceImprint torus_circle(Axis2 axis, double level, bool forward) {
    using geometry::Vector3;
    const auto circle = [&]() -> geometry::dim3::Circle {
        if (axis == Axis2::U) {
            // The circle at tube angle `level` lies at height sin(level) and has radius 3 +
            // cos(level). For level 0.5 that is height 0.479 and radius 3.878.
            const auto frame = geometry::dim3::Frame::from_xz({0, 0, torus_minor * std::sin(level)}, Vector3{1, 0, 0},
                                                              Vector3{0, 0, 1});
            return {geometry::dim3::Plane{frame}, torus_major + torus_minor * std::cos(level)};
        }
        const Vector3 radial{std::cos(level), std::sin(level), 0.0};
        // The centre lies on the tube's centre line at angle `level`, and the circle starts at the
        // outermost point, where v = 0. With this normal, normal x radial is (0, 0, 1), so the
        // circle first climbs in z as v does. The opposite normal would run it against v and out
        // of step with the pcurve.
        const auto frame = geometry::dim3::Frame::from_xz(geometry::Point3{torus_major * radial.x,
                                                                           torus_major * radial.y, 0.0},
                                                          radial, Vector3{std::sin(level), -std::cos(level), 0.0});
        return {geometry::dim3::Plane{frame}, torus_minor};
    }();
    const auto pcurve = axis == Axis2::U ? fixtures::segment2({0.0, level}, {tau, level})
                                         : fixtures::segment2({level, 0.0}, {level, tau});
    const FaceImprint imprint{{circle, {{0.0}, {tau}}}, pcurve};
    return forward ? imprint : imprint.reversed();
}

// The chain of four straight links once around the axis U from u = start
// along the line through (0, level) that leans `lean` turns across (V) per
// lap, winding round the tube as it winds round the axis; along +u or
// against it.
std::vector<FaceImprint> torus_leaning_chain(double start, double level, double lean, bool forward) {
    const geometry::dim3::Surface surface = torus();
    std::vector<FaceImprint> links;
    for (int k = 0; k < 4; ++k) {
        const auto at = [&](int j) {
            const double u = start + tau * j / 4.0;
            // The lean is applied to u itself and not to the distance from the start, so chains
            // with different starts still lie on the line through (0, level). With start -pi,
            // level 0.5 and lean -1, v runs from 0.5 + pi down to 0.5 - pi.
            return Point2{u, level + lean * u};
        };
        const FaceImprint link{fixtures::segment3(surface.point_at(at(k).x, at(k).y),
                                                  surface.point_at(at(k + 1).x, at(k + 1).y)),
                               fixtures::segment2(at(k), at(k + 1))};
        links.push_back(forward ? link : link.reversed());
    }
    // Turning each link round is only half of the reversal. Without reversing their order too, the
    // links would no longer follow one another end to start.
    if (!forward) std::ranges::reverse(links);
    return links;
}

// A whole torus has no pole to close a cap: its first chain opens it into a
// band from one side of the chain to the other a whole turn across, and each
// later chain cuts the band that holds it, moved by whole turns between its
// loops. The pieces tile the torus's chart: every one a band about the
// chain's axis with a positive turn, and every point in exactly one.
TEST(RingSplit, ChainsAroundAWholeTorusOpenItIntoABandAndCutThatBand) {
    struct Row {
        const char* name;
        Axis2 axis;
        std::vector<std::pair<double, bool>> chains;  // level, along +axis
        // Per piece in split order, its extent across the axis.
        std::vector<double> widths;
        // The untouched torus has {1, 2, 1, 1}. A chain of four links has three more vertices and
        // edges than a whole circle, so two such chains give 3 + 6 = 9 vertices and 6 + 6 = 12
        // edges where two circles give {3, 6, 3, 2}.
        std::array<std::size_t, 4> cells;
        // Turns across per lap of chains of four links that wind round both
        // ways (around U only), none for whole circles.
        double lean = 0.0;
    };
    // With circles at 2 and then 0.5, the opened band is [2, 8.283]. The second circle cuts it at
    // 0.5 + tau = 6.783, so the kept piece is 4.783 wide and the new one 1.5. With 0.5 and then 4,
    // the band [0.5, 6.783] is cut at 4 into widths 3.5 and 2.783. The widths in a row add up to
    // tau.
    const Row rows[] = {
        {"a circle around the axis", Axis2::U, {{0.5, true}}, {tau}, {2, 4, 2, 2}},
        {"a circle around the axis against u", Axis2::U, {{0.5, false}}, {tau}, {2, 4, 2, 2}},
        {"a circle around the tube", Axis2::V, {{0.5, true}}, {tau}, {2, 4, 2, 2}},
        {"a circle around the tube against v", Axis2::V, {{0.5, false}}, {tau}, {2, 4, 2, 2}},
        // The second lies below the first: it is cut a turn up, inside the
        // band [2, 2 + 2 pi].
        {"two circles around the axis, the lower last",
         Axis2::U,
         {{2.0, true}, {0.5, false}},
         {0.5 + tau - 2.0, 1.5},
         {3, 6, 3, 2}},
        {"two circles around the tube", Axis2::V, {{0.5, true}, {4.0, true}}, {3.5, tau - 3.5}, {3, 6, 3, 2}},
        // The second chain's middle lies below the band [2, 2 + 2 pi] but its
        // image a lap along u lies inside it a turn lower: the chain belongs
        // a turn up all the same.
        {"two chains winding round both ways, the lower last",
         Axis2::U,
         {{2.0, true}, {0.5, false}},
         {0.5 + tau - 2.0, 1.5},
         {9, 12, 3, 2},
         -1.0},
        {"two chains winding round both ways against v",
         Axis2::U,
         {{0.5, true}, {4.0, true}},
         {3.5, tau - 3.5},
         {9, 12, 3, 2},
         1.0},
    };
    const Axis2 axes[] = {Axis2::U, Axis2::V};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = closed_face(torus(), {1, 2, 1, 1});
        EditSession session(std::move(fixture.model));
        std::vector<FaceImprint> imprints;
        for (const auto& [level, forward] : row.chains) {
            if (row.lean == 0.0) {
                imprints.push_back(torus_circle(row.axis, level, forward));
                continue;
            }
            // Each later chain starts half a lap further back, so that its
            // middle lies off the first band's chart, beside an image of it.
            const std::size_t chains_before = imprints.size() / 4;
            const double start = -pi * static_cast<double>(chains_before);
            for (auto& link : torus_leaning_chain(start, level, row.lean, forward)) imprints.push_back(std::move(link));
        }
        // Chains within one row have the same number of links, 1 for circles and 4 for leaning
        // chains, so an even division gives the links per chain.
        const std::size_t links = imprints.size() / row.chains.size();
        const auto splits = split_ring_face_by_wrapping_chains(session.edit(), fixture.face, imprints);
        ASSERT_TRUE(splits.has_value());
        ASSERT_EQ(splits->size(), row.chains.size());
        // Opening divides nothing; each later chain adds a face.
        EXPECT_EQ(splits->front().face, fixture.face);
        EXPECT_EQ(splits->front().new_face, fixture.face);
        std::vector<FaceKey> pieces = {fixture.face};
        for (std::size_t k = 0; k < splits->size(); ++k) {
            ASSERT_EQ((*splits)[k].sections.size(), links);
            // Integer division turns an imprint's position into the number of its chain: with four
            // links, imprints 4 to 7 give 1. The order of the links within a chain is left open.
            for (const auto& section : (*splits)[k].sections) EXPECT_EQ(section.imprint / links, k);
            // The first split names the same face twice, so adding its new face would list that
            // piece double and spoil the totals and the tiling check below.
            if (k > 0) pieces.push_back((*splits)[k].new_face);
        }
        session.commit_and_expect_cells(row.cells);

        const auto& model = session.model();
        // Picks the other axis: for chains around U (index 0) the extent is measured along V, and
        // the other way round.
        const Axis2 across = axes[row.axis == Axis2::U ? 1 : 0];
        double total = 0.0;
        std::vector<model::views::FaceTrimDomain> domains;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            SCOPED_TRACE(k);
            const auto wrapping = model.faces().get(pieces[k])->wrapping();
            ASSERT_EQ(wrapping.size(), 2u);
            EXPECT_EQ(wrapping[0].second, row.axis);
            EXPECT_EQ(wrapping[1].second, row.axis);
            // The seeds of leaning loops lie at other places along the axis.
            const double width = std::abs(level_of(model, pieces[k], wrapping[1].first, across) -
                                          level_of(model, pieces[k], wrapping[0].first, across));
            if (row.lean == 0.0) {
                EXPECT_NEAR(width, row.widths[k], 1e-12);
            }
            const auto area = model.face_unchecked(pieces[k]).boundary_signed_area();
            ASSERT_TRUE(area.has_value());
            // The extent across the axis is the same at every place along it, even for leaning
            // loops, since both lean alike. The area is thus tau times the width, which checks the
            // leaning rows where the width above is not compared. It must be positive whichever
            // way the chains ran.
            EXPECT_NEAR(*area, tau * row.widths[k], 1e-9);
            total += *area;
            auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(pieces[k]), 1e-9);
            ASSERT_TRUE(domain.has_value());
            domains.push_back(std::move(*domain));
        }
        // The chart of the torus is tau by tau, so this total rules out lost or doubled area,
        // though not a piece lying in the wrong place; the sample points cover that.
        EXPECT_NEAR(total, tau * tau, 1e-9);
        for (const double a : {0.3, 2.9, 5.0}) {
            for (const double b : {0.1, 1.0, 3.0, 6.2}) {
                std::size_t holding = 0;
                for (const auto& domain : domains) {
                    // The bands may reach past tau, so a sample can belong to one through an image
                    // a turn away. In the band [2, 8.283], the level 0.1 is held as 0.1 + tau =
                    // 6.383.
                    holding += domain.classify({a, b}).is<model::views::TrimClassification::Inside>() ? 1 : 0;
                }
                EXPECT_EQ(holding, 1u) << a << ", " << b;
            }
        }
    }
}

// Covers both ways to the same error: a key that names no face, and a face that exists but no
// longer has the two loops a band needs.
TEST(RingSplit, ReportsAMissingFace) {
    auto band = cylinder_wall();
    EditSession session(std::move(band.model));
    const auto surface = session.model().faces().get(band.wall)->surface;
    const std::vector<FaceImprint> imprints = {around(surface, 0.5)};
    // An index well past the three faces of the fixture, so that the lookup finds nothing.
    const FaceKey dead{band.wall.index + 7, 1};
    EXPECT_EQ(split_ring_face_by_wrapping_chains(session.edit(), dead, imprints).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingFace{dead}));

    // A band that lost a loop by the time it is cut.
    session.model().edit_faces().get(band.wall)->set_boundary({band.bottom}, band.bottom.seed());
    // The chain is built by hand and passed to the single-chain function. The function that takes
    // imprints would find just one wrapping loop and return an empty list without reaching this
    // error.
    WrappingChain chain{{{imprints[0], 0, {0.0, 1.0}}}, Axis2::U};
    EXPECT_EQ(split_ring_face_by_wrapping_chain(session.edit(), band.wall, chain).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingFace{band.wall}));
    // A returned error does not undo the rewritten boundary by itself, so it is rolled back before
    // the wall is compared with its original cells.
    session.model().rollback_transaction();
    model::fixtures::expect_valid_with_cells(session.map(), {2, 3, 3, 1});
}

// A square loop on the wall about (u, v) = (centre, 0.5), registered as a
// profile, its pcurves added to the wall's; its seed and its edge uses.
struct WallSquare {
    Dart seed;
    std::vector<Dart> uses;
};

// Needs an open session, because it adds a polygon to the model and pcurves to the wall. The
// square is not yet joined to any loop of the wall; callers do that with cuts where they need it.
WallSquare wall_square(EditSession& session, FaceKey wall, double centre) {
    const std::vector<Point2> corners = {{centre - 0.2, 0.4},
                                         {centre + 0.2, 0.4},
                                         {centre + 0.2, 0.6},
                                         {centre - 0.2, 0.6}};
    auto* record = session.model().edit_faces().get(wall);
    std::vector<geometry::Point3> points;
    for (const auto& c : corners) points.push_back(record->surface.point_at(c.x, c.y));
    const auto profile = add_polygon_edit(session.edit(), points);
    EXPECT_TRUE(profile.has_value());
    const Dart seed = session.model().profiles().get(*profile)->dart;
    const auto uses = walked_loop(session.model(), seed);
    EXPECT_EQ(uses.size(), 4u);
    // Looked up again, because adding the polygon edited the model after the first lookup and a
    // pointer into the stored faces should not be carried across that.
    record = session.model().edit_faces().get(wall);
    for (std::size_t k = 0; k < uses.size(); ++k) {
        // The walk starts at the seed and follows the order in which the corners were given, so
        // use k gets the side from corner k to the next one. The remainder closes the square: side
        // 3 runs from corner 3 back to corner 0.
        record->pcurves.insert_or_assign(uses[k], fixtures::segment2(corners[k], corners[(k + 1) % 4]));
    }
    return {seed, uses};
}

// Both rows name a square as the second wrapping loop of the wall, although it does not go round
// it, and differ only in how it hangs on the rest. The error must tell a loop that cannot be found
// on the face from one whose cut is not unique.
TEST(RingSplit, ReportsASecondLoopOffTheFaceOrWithoutItsOneCut) {
    struct Row {
        const char* name;
        // Whether the square is joined to the top loop and to a second
        // square.
        bool joined;
        bool loop_not_on_face;
    };
    const Row rows[] = {
        {"a second loop on no boundary of the face", false, true},
        {"a second loop with two cuts", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto band = cylinder_wall();
        EditSession session(std::move(band.model));
        const auto square = wall_square(session, band.wall, 1.0);
        if (row.joined) {
            const auto other = wall_square(session, band.wall, 3.0);
            // The first cut joins the square to the wall's boundary, so the square can be reached
            // from the face. The second, from the opposite corner to another square, gives it two
            // cuts, and there is then no single one to carry over to a piece.
            ASSERT_TRUE(scaffold::cut_between_loops(session.edit(), band.wall, band.top.seed(), square.uses[0]));
            ASSERT_TRUE(scaffold::cut_between_loops(session.edit(), band.wall, square.uses[2], other.seed));
        }
        session.model().edit_faces().get(band.wall)->set_boundary({band.bottom,
                                                                   LoopDefinition::wrapping(square.seed, Axis2::U)},
                                                                  band.bottom.seed());
        const auto surface = session.model().faces().get(band.wall)->surface;
        // The chain at 0.25 keeps clear of the squares, which span heights 0.4 to 0.6, so the
        // error comes from the loops and not from curves that cross.
        const WrappingChain chain{{{around(surface, 0.25), 0, {0.0, 1.0}}}, Axis2::U};
        const auto split = split_ring_face_by_wrapping_chain(session.edit(), band.wall, chain);
        ASSERT_FALSE(split.has_value());
        if (row.loop_not_on_face) {
            EXPECT_EQ(split.error(),
                      FaceImprintSplitError(FaceImprintSplitError::LoopNotOnFace{band.wall, square.seed}));
        } else {
            EXPECT_EQ(split.error(),
                      FaceImprintSplitError(FaceImprintSplitError::NoCutAttachment{band.wall, square.seed}));
        }
        session.model().rollback_transaction();
        model::fixtures::expect_valid_with_cells(session.map(), {2, 3, 3, 1});
    }
}

// Once a first chain has been cut, a chain that fits nowhere can no longer be passed over quietly:
// the model has changed, so the call must fail and the caller's transaction has to undo the cut.
TEST(RingSplit, ALaterChainOutsideEveryBandIsNotRealized) {
    auto band = cylinder_wall();
    auto& model = band.model;
    // A full copy of the wall's record, not a reference, so it still shows the old state after the
    // cut and the rollback.
    const auto wall_before = *model.faces().get(band.wall);
    const auto darts_before = model.topology().dart_count();
    const auto revision = model.revision();
    const auto surface = wall_before.surface;
    // The first chain cuts the wall; the second, two halves above it, starts
    // with imprint 1 and fits neither band.
    const std::vector<FaceImprint> imprints = {around(surface, 0.5), wall_circle(surface, 1.5, 0.0, pi),
                                               wall_circle(surface, 1.5, pi, tau)};
    // The transaction is run by the model here and not by an EditSession, so the rollback follows
    // from the error that the callback returns, with no explicit call.
    const auto splits = model.run_transaction(
        [&](model::edit::ModelEdit& edit) { return split_ring_face_by_wrapping_chains(edit, band.wall, imprints); });
    ASSERT_FALSE(splits.has_value());
    // The error names the face passed in, not the piece being searched at that moment, and the
    // failing chain by its first imprint.
    EXPECT_EQ(splits.error(), FaceImprintSplitError(FaceImprintSplitError::ImprintNotRealized{band.wall, 1}));
    // Rolled back: the first cut is gone with the rest.
    EXPECT_EQ(model.revision(), revision);
    EXPECT_EQ(model.topology().dart_count(), darts_before);
    EXPECT_EQ(model.faces().size(), 3u);
    // Equal counts alone would not show a changed boundary or pcurve, so the whole record of the
    // wall is compared as well.
    EXPECT_EQ(*model.faces().get(band.wall), wall_before);
    model::fixtures::expect_valid_with_cells(model.topology(), {2, 3, 3, 1});
}

}  // namespace
}  // namespace vorel::builders::faces
