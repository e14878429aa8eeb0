/*
 * Checks the search for a chord: a chain of imprints that crosses a face from one boundary corner
 * to another. The SquareChords fixture builds a unit square face with its trim domain and corner
 * table, and its path() helper wires them into a ChordPath, whose follow() starts from one imprint
 * and returns either the cut or nothing. The walk keeps its steps and used marks, which must be
 * empty again after a failure. The remaining tests cover the helpers around the walk, which match
 * points and vertices to corners, pick out bounding loops and look up profiles.
 */
#include "builders/faces/chord_path.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "geometry/dim3/cylinder.h"
#include "model/views/cell_lookup.h"
#include "model/views/face.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using fixtures::segment2;
using fixtures::segment3;
using geometry::Point2;
using geometry::Point3;
using model::views::FaceTrimDomain;

constexpr double pi = std::numbers::pi;

// The committed unit square face, its trim domain and its corners in uv
// (without vertices), counter-clockwise from the origin in 3D.
class SquareChords : public ::testing::Test {
protected:
    void SetUp() override {
        EditSession session;
        face_ = fixtures::polygon_face(session, fixtures::unit_square());
        session.commit_and_expect_cells({4, 4, 1, 1});
        // The session ends with this function, so the model moves into the fixture first and the
        // trim domain is created from a view of that member.
        model_ = std::move(session.model());
        auto domain = FaceTrimDomain::create(model::views::Face(model_, face_, false), 1e-9);
        ASSERT_TRUE(domain.has_value());
        domain_.emplace(std::move(*domain));
        // The order of the square's points fixes the corner numbers used throughout: 0 at (0, 0),
        // 1 at (1, 0), 2 at (1, 1) and 3 at (0, 1).
        for (const auto& p : fixtures::unit_square()) corners_.push_back({uv(p), std::nullopt});
    }

    // The result of param_at is dereferenced unchecked, so p has to have parameters on the
    // surface; it need not lie inside the face.
    [[nodiscard]] Point2 uv(const Point3& p) const { return *model_.faces().get(face_)->surface.param_at(p); }
    // The imprint from the 3D point a to b, on the face.
    [[nodiscard]] FaceImprint imprint(Point3 a, Point3 b) const { return {segment3(a, b), segment2(uv(a), uv(b))}; }

    // Makes a path over the fixture's tables. Each call resets the shared ends_, so a test sets
    // end vertices after this call and before follow(), and finishes with one path before making
    // the next.
    [[nodiscard]] ChordPath path(const std::vector<FaceImprint>& imprints, std::size_t start,
                                 std::optional<double> reference = std::nullopt, bool branching = false,
                                 std::size_t budget = chord_walk_budget, std::vector<bool> cut = {}) {
        // The end-vertex table needs one entry for each imprint, as follow() throws when it is
        // shorter.
        ends_.assign(imprints.size(), {});
        return {imprints, corners_, ends_, *domain_, start, reference, branching, std::move(cut), {}, budget};
    }

    model::Model model_;
    topology::FaceKey face_;
    // Empty until SetUp, because the domain needs the finished face.
    std::optional<FaceTrimDomain> domain_;
    std::vector<BoundaryCorner> corners_;
    std::vector<ImprintEndVertices> ends_;
};

// The pieces of a cut as (imprint position, reversed).
std::vector<std::pair<std::size_t, bool>> shape(const FaceImprintCut& cut) {
    std::vector<std::pair<std::size_t, bool>> pieces;
    for (const auto& piece : cut.pieces) pieces.emplace_back(piece.index, piece.reversed);
    return pieces;
}

TEST_F(SquareChords, FollowsImprintsFromCornerToCorner) {
    const Point3 centre{0.5, 0.5, 0};
    const Point3 c0{0, 0, 0};
    const Point3 c1{1, 0, 0};
    const Point3 c2{1, 1, 0};
    struct Row {
        std::string name;
        std::vector<FaceImprint> imprints;
        bool branching;
        // No value means that the walk must find no chord, and then the end below is not looked
        // at.
        std::optional<std::vector<std::pair<std::size_t, bool>>> pieces;
        std::size_t end;
    };
    // At the centre, the three-way row offers two ways on, and a walk that may not branch gives up
    // there. With branching it tries imprints by position, so imprint 1 leads to corner 2 before
    // imprint 2 is looked at. In the dead-end row imprint 1 stops at (0.7, 0.2), so the walk backs
    // out and takes imprint 2 backwards to corner 1.
    const std::vector<Row> rows = {
        {"one diagonal", {imprint(c0, c2)}, false, {{{0, false}}}, 2},
        {"two meeting inside, the second backwards",
         {imprint(c0, centre), imprint(c2, centre)},
         false,
         {{{0, false}, {1, true}}},
         2},
        {"three meeting inside",
         {imprint(c0, centre), imprint(centre, c2), imprint(centre, c1)},
         false,
         std::nullopt,
         0},
        {"three meeting inside, branching",
         {imprint(c0, centre), imprint(centre, c2), imprint(centre, c1)},
         true,
         {{{0, false}, {1, false}}},
         2},
        {"branching past a dead end",
         {imprint(c0, centre), imprint(centre, {0.7, 0.2, 0}), imprint(c1, centre)},
         true,
         {{{0, false}, {2, true}}},
         1},
        // The loop from the centre back to it would make the chord touch
        // itself there: the walk turns off it to corner 2.
        {"branching past a loop back to a point passed",
         {imprint(c0, centre), imprint(centre, {0.8, 0.5, 0}), imprint({0.8, 0.5, 0}, {0.5, 0.2, 0}),
          imprint({0.5, 0.2, 0}, centre), imprint(centre, c2)},
         true,
         {{{0, false}, {4, false}}},
         2},
        {"leaving the face", {imprint(c0, {0.5, -0.5, 0}), imprint({0.5, -0.5, 0}, c1)}, false, std::nullopt, 0},
        {"along the boundary decides nothing", {imprint(c0, c1)}, false, std::nullopt, 0},
        {"ending inside", {imprint(c0, centre)}, false, std::nullopt, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto walk = path(row.imprints, 0, std::nullopt, row.branching);
        // Each row sets out from corner 0 along imprint 0 in its stored direction.
        const auto cut = walk.follow(0, false);
        if (!row.pieces) {
            EXPECT_FALSE(cut.has_value());
            // A walk that found nothing leaves the path as it was.
            EXPECT_TRUE(walk.steps().empty());
            for (std::size_t i = 0; i < row.imprints.size(); ++i) EXPECT_FALSE(walk.is_used(i));
            continue;
        }
        ASSERT_TRUE(cut.has_value());
        EXPECT_EQ(shape(*cut), *row.pieces);
        EXPECT_EQ(cut->start, 0u);
        EXPECT_EQ(cut->end, row.end);
        EXPECT_EQ(cut->pieces, walk.steps());
        for (const auto& piece : cut->pieces) {
            const auto& stored = row.imprints[piece.index];
            // A reversed piece already carries the turned imprint, so whoever uses the cut must
            // not turn it a second time.
            EXPECT_EQ(piece.imprint, piece.reversed ? stored.reversed() : stored);
        }
    }
}

// Two imprints from corners 0 and 3 to the centre, an arc from there to
// the middle of the square's right side, and one on to corner 2: with the
// arc not yet cut, the walk from corner 0 runs along it (branching at the
// centre, the arc comes before the way to corner 3); once a chord made the
// arc an edge, the walk takes the other way, and from corner 2 it finds
// nothing past the arc.
TEST_F(SquareChords, NeverTakesAnImprintThatAnEarlierChordCut) {
    const Point3 centre{0.5, 0.5, 0};
    const Point3 right{1, 0.5, 0};
    // By position these are corner 0 to the centre, the arc, corner 3 to the centre, and the
    // side's middle to corner 2. That middle point is not in the corner table, so a walk that
    // reaches it goes on.
    const std::vector<FaceImprint> imprints = {imprint({0, 0, 0}, centre), imprint(centre, right),
                                               imprint({0, 1, 0}, centre), imprint(right, {1, 1, 0})};
    struct Row {
        std::string name;
        std::vector<bool> cut;
        std::size_t start_corner;
        std::size_t first;
        bool reversed;
        std::optional<std::vector<std::pair<std::size_t, bool>>> pieces;
    };
    // From corner 2 the walk takes imprint 3 backwards to the side's middle, where the cut arc is
    // the sole way on. The last row shows that the imprint a walk starts with is held to the same
    // rule.
    const std::vector<Row> rows = {
        {"nothing cut", {}, 0, 0, false, {{{0, false}, {1, false}, {3, false}}}},
        {"the arc cut", {false, true, false, false}, 0, 0, false, {{{0, false}, {2, true}}}},
        {"the arc cut, from corner 2", {false, true, false, false}, 2, 3, true, std::nullopt},
        {"the first imprint cut", {true, false, false, false}, 0, 0, false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto walk = path(imprints, row.start_corner, std::nullopt, true, chord_walk_budget, row.cut);
        const auto cut = walk.follow(row.first, row.reversed);
        if (!row.pieces) {
            EXPECT_FALSE(cut.has_value());
            continue;
        }
        ASSERT_TRUE(cut.has_value());
        EXPECT_EQ(shape(*cut), *row.pieces);
    }
}

TEST_F(SquareChords, EndsAtTheCornerThatHoldsTheImprintsEndVertex) {
    // A made-up vertex on corner 3 wins over the nearer corner 2.
    const topology::VertexKey vertex{9, 1};
    corners_[3].vertex = vertex;
    const std::vector<FaceImprint> imprints = {imprint({0, 0, 0}, {1, 1, 0})};
    auto walk = path(imprints, 0);
    // The pair holds the vertices at the imprint's stored start and end. It is set here because
    // path() has just cleared the table.
    ends_[0] = {std::nullopt, vertex};
    const auto cut = walk.follow(0, false);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->end, 3u);
    // Walked backwards the imprint ends at its start, which has no vertex.
    auto back = path(imprints, 2);
    ends_[0] = {std::nullopt, vertex};
    const auto reversed = back.follow(0, true);
    ASSERT_TRUE(reversed.has_value());
    // With no vertex at that end, position decides, and the imprint's start lies on corner 0.
    EXPECT_EQ(reversed->end, 0u);
}

TEST_F(SquareChords, ClosesAtItsStartCornerOnlyAgainstTheReferenceOrientation) {
    const Point3 c0{0, 0, 0};
    const Point3 a{0.5, 0.2, 0};
    const Point3 b{0.2, 0.5, 0};
    const std::vector<FaceImprint> imprints = {imprint(c0, a), imprint(a, b), imprint(b, c0)};
    // The turning sense of the triangle in uv.
    const auto p = uv(c0);
    const auto q = uv(a);
    const auto r = uv(b);
    // Measured in the square's x and y this is (0.5 * 0.5 - 0.2 * 0.2) / 2 = 0.105. The surface's
    // parameters may turn the other way, so the rows take the sign from the computed value instead
    // of assuming it.
    const double area = ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2.0;
    // With an area near zero, the same and the opposite sense could not be told apart.
    ASSERT_GT(std::abs(area), 0.01);
    struct Row {
        std::string name;
        std::optional<double> reference;
        bool found;
    };
    // A chord that returns to its own start corner needs a reference to be judged against, and
    // must turn the other way from it.
    const std::vector<Row> rows = {
        {"no reference", std::nullopt, false},
        {"same sense", area, false},
        {"opposite sense", -area, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto walk = path(imprints, 0, row.reference);
        const auto cut = walk.follow(0, false);
        ASSERT_EQ(cut.has_value(), row.found);
        if (cut) {
            EXPECT_EQ(cut->start, 0u);
            EXPECT_EQ(cut->end, 0u);
            EXPECT_EQ(cut->pieces.size(), 3u);
        }
    }
    // A path that comes back without enclosing anything is refused whatever
    // the reference.
    const std::vector<FaceImprint> there_and_back = {imprint(c0, a), imprint(a, c0)};
    // Out to a and back encloses no area, so neither sign of the reference may let it pass.
    EXPECT_FALSE(path(there_and_back, 0, -1.0).follow(0, false).has_value());
    EXPECT_FALSE(path(there_and_back, 0, 1.0).follow(0, false).has_value());
}

TEST_F(SquareChords, JudgesAChordNearerTheBoundaryThanThePolylineToleranceByItsFarthestSample) {
    // Boundary points a tenth of the polylines' sampling tolerance from the
    // corner (1, 0): a chord between them cuts a small corner off the face;
    // one bent out through (1 + d, -d) leaves it.
    const double d = 0.1 * domain_->effective_tolerance();
    // The offset must still be far larger than the trim tolerance, or the points around the corner
    // would count as one.
    ASSERT_GT(d, 100.0 * domain_->tolerance());
    const Point3 below{1 - d, 0, 0};
    const Point3 beside{1, d, 0};
    corners_.push_back({uv(below), std::nullopt});
    corners_.push_back({uv(beside), std::nullopt});
    // The two added corners come last: the walk starts at the first of them and should end at the
    // next, start + 1.
    const std::size_t start = corners_.size() - 2;
    const Point3 out{1 + d, -d, 0};
    struct Row {
        std::string name;
        std::vector<FaceImprint> imprints;
        bool found;
    };
    // All these points lie within the sampling tolerance of the boundary, so being near it says
    // nothing about the side. The second row passes through a point beyond the corner (1, 0), and
    // that farthest point has to decide.
    const std::vector<Row> rows = {
        {"across the corner inside", {imprint(below, beside)}, true},
        {"round the corner outside", {imprint(below, out), imprint(out, beside)}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto walk = path(row.imprints, start);
        const auto cut = walk.follow(0, false);
        ASSERT_EQ(cut.has_value(), row.found);
        if (cut) {
            EXPECT_EQ(cut->end, start + 1);
        }
    }
}

TEST_F(SquareChords, WalksLongChainsWithoutTheCallStackAndWithinItsBudget) {
    // A walk that recursed once per imprint would go ten thousand calls deep here.
    constexpr std::size_t count = 10'000;
    std::vector<FaceImprint> imprints;
    for (std::size_t k = 0; k < count; ++k) {
        const double s = static_cast<double>(k) / count;
        const double t = static_cast<double>(k + 1) / count;
        // Every other piece is stored backwards.
        auto piece = imprint({s, s, 0}, {t, t, 0});
        // Pieces at odd positions are turned, so the walk has to take them backwards to keep going
        // up the diagonal.
        imprints.push_back(k % 2 == 0 ? piece : piece.reversed());
    }
    auto walk = path(imprints, 0);
    const auto cut = walk.follow(0, false);
    ASSERT_TRUE(cut.has_value());
    ASSERT_EQ(cut->pieces.size(), count);
    EXPECT_EQ(cut->end, 2u);
    EXPECT_TRUE(cut->pieces[1].reversed);
    EXPECT_FALSE(cut->pieces[2].reversed);

    // A budget of 100 cannot cover the ten thousand pieces, so the walk gives up although a chord
    // exists.
    auto short_walk = path(imprints, 0, std::nullopt, false, 100);
    EXPECT_FALSE(short_walk.follow(0, false).has_value());
    EXPECT_TRUE(short_walk.steps().empty());
    EXPECT_FALSE(short_walk.is_used(0));
    // Giving up has to clear the marks further along the chain as well as the first one.
    EXPECT_FALSE(short_walk.is_used(50));
}

TEST_F(SquareChords, RefusesPositionsOutsideItsTables) {
    const std::vector<FaceImprint> imprints = {imprint({0, 0, 0}, {1, 1, 0})};
    auto walk = path(imprints, 0);
    // There is one imprint, at position 0, so position 1 is out of range and must throw instead of
    // reporting that no chord was found.
    EXPECT_THROW(static_cast<void>(walk.follow(1, false)), std::exception);
    // An end-vertex table shorter than the imprint list.
    const std::vector<ImprintEndVertices> no_ends;
    // Built directly because path() sizes the table to fit. Construction succeeds, and the
    // mismatch is reported by follow().
    ChordPath short_ends(imprints, corners_, no_ends, *domain_, 0, std::nullopt, false);
    EXPECT_THROW(static_cast<void>(short_ends.follow(0, false)), std::exception);
}

TEST(SnapBoundaryCornerOn, SnapsToTheNearestCornerWithinToleranceAcrossPeriods) {
    // On a cylinder u is an angle that repeats after 2 pi, while v runs along the axis and does
    // not repeat.
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 1.0};
    // Corners 1 and 2 lie 4e-10 apart, close enough for one point to be within tolerance of both.
    const std::vector<BoundaryCorner> corners = {{{0.0, 0.0}, std::nullopt},
                                                 {{pi, 0.0}, std::nullopt},
                                                 {{pi + 4e-10, 0.0}, std::nullopt},
                                                 {{pi, 1.0}, std::nullopt}};
    struct Row {
        std::string name;
        Point2 uv;
        std::optional<std::size_t> corner;
    };
    // The point at -4 pi + 5e-10 wraps to 5e-10 and takes corner 0. The point at pi - 1e-10 is
    // 1e-10 from corner 1 and 5e-10 from corner 2, so it takes corner 1. At pi + 3e-10 the
    // distances are 3e-10 and 1e-10, so corner 2 wins although corner 1 comes first.
    const std::vector<Row> rows = {
        {"a period away", {2 * pi, 0.0}, 0},
        {"two periods below", {-4 * pi + 5e-10, 0.0}, 0},
        {"first of two within tolerance", {pi - 1e-10, 0.0}, 1},
        {"a later strictly nearer one", {pi + 3e-10, 0.0}, 2},
        {"too far", {pi, 0.5}, std::nullopt},
        {"not periodic in v", {pi, 1.0 + 2 * pi}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(snap_boundary_corner_on(cylinder, corners, row.uv), row.corner);
    }
}

TEST(CornerOfEnd, TakesTheCornerOfTheEndsVertexNearestTheEnd) {
    // A loop along both sides of a seam passes its vertices twice, at each
    // side's parameters (u = 0 and u = 1 here).
    const topology::VertexKey low{3, 1};
    const topology::VertexKey high{4, 1};
    // Vertex low sits at corners 1 and 4 and vertex high at corners 2 and 3, once for each side of
    // the seam.
    const std::vector<BoundaryCorner> corners = {{{0.0, 0.0}, std::nullopt}, {{1.0, 0.4}, low},
                                                 {{1.0, 0.6}, high},         {{0.0, 0.6}, high},
                                                 {{0.0, 0.4}, low},          {{0.5, 1.0}, std::nullopt}};
    struct Row {
        std::string name;
        std::optional<topology::VertexKey> vertex;
        Point2 end;
        std::optional<std::size_t> corner;
    };
    // With a vertex given, its corners alone compete and the nearest wins at whatever distance:
    // (0.6, 0.4) is 0.4 from corner 1 and 0.6 from corner 4. Without one, the end has to lie on a
    // corner, as (0.5, 1.0) does on corner 5.
    const std::vector<Row> rows = {
        {"far side first in the loop", low, {1.0, 0.4}, 1},
        {"near side later in the loop", low, {0.0, 0.4}, 4},
        {"upper vertex, far side", high, {1.0, 0.6}, 2},
        {"upper vertex, near side", high, {0.0, 0.6}, 3},
        // The vertex decides even where the end lies off both its corners.
        {"vertex away from the end", low, {0.6, 0.4}, 1},
        {"no vertex, a corner at the end", std::nullopt, {0.5, 1.0}, 5},
        {"no vertex, no corner", std::nullopt, {0.5, 0.5}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(corner_of_end(corners, row.vertex, row.end), row.corner);
    }
}

TEST(BoundingLoops, KeepsEveryLoopButTheInnerOnesInOrder) {
    using topology::Dart;
    using topology::LoopDefinition;
    const std::vector<LoopDefinition> loops = {LoopDefinition::inner(Dart{1}),
                                               LoopDefinition::wrapping(Dart{2}, geometry::dim2::Axis2::U),
                                               LoopDefinition::outer(Dart{3}), LoopDefinition::inner(Dart{4}),
                                               LoopDefinition::capping(Dart{5}, geometry::dim2::Axis2::V,
                                                                       geometry::dim2::DomainSide::High)};
    // The inner loops at positions 0 and 3 drop out; wrapping, outer and capping loops bound the
    // face and keep their order.
    EXPECT_EQ(bounding_loops(loops), (std::vector<LoopDefinition>{loops[1], loops[2], loops[4]}));
}

TEST_F(SquareChords, MakesCornersFromTheVertexAndReportsAMissingPcurve) {
    const auto* attr = model_.faces().get(face_);
    const topology::Dart seed = attr->outer_unchecked();
    const auto corner = boundary_corner_at(model_, face_, seed);
    ASSERT_TRUE(corner.has_value());
    const auto vertex = model::views::vertex_at(model_, seed);
    ASSERT_TRUE(vertex.has_value());
    EXPECT_EQ(corner->vertex, vertex);
    // The corner's position comes from the pcurve, so it must agree with the vertex's 3D point
    // brought into the surface's parameters.
    EXPECT_LE(distance(corner->uv, uv(model_.vertices().get(*vertex)->point)), 1e-12);
    // The corner of a use whose pcurve is gone.
    const auto held = attr->pcurves.contains(seed) ? seed : model_.topology().alpha(topology::Dim::Zero, seed);
    model_.edit_faces().get(face_)->pcurves.erase(held);
    // The error names the dart that was asked about, even when the lost pcurve was stored under
    // its alpha_0 partner.
    EXPECT_EQ(boundary_corner_at(model_, face_, seed).error(),
              FaceImprintSplitError(FaceImprintSplitError::MissingPcurve{face_, seed}));
    // The answer is true when the given profile belongs to one of the listed darts; a missing key
    // or an empty list gives false.
    EXPECT_TRUE(has_profile_among(model_, model_.profile_key(seed), std::vector{seed}));
    EXPECT_FALSE(has_profile_among(model_, std::nullopt, std::vector{seed}));
    EXPECT_FALSE(has_profile_among(model_, model_.profile_key(seed), {}));
}

}  // namespace
}  // namespace vorel::builders::faces
