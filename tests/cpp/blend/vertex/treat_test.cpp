#include "blend/vertex/treat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blend/vertex/corner_cut.h"
#include "blend/vertex/corner_fixtures.h"
#include "blend/vertex/mitre.h"
#include "blend/vertex/run_out.h"
#include "blend/vertex/smooth.h"
#include "blend/vertex/trihedral.h"

namespace vorel::builders::blend::vertex::treat {
namespace {

using builders::blend::fixtures::edge_between;
using builders::blend::fixtures::serialized;
using builders::blend::fixtures::vertex_at;
using corner_fixtures::corner_of;
using corner_fixtures::Selected;
using geometry::Point3;
using network::NetworkVertex;

// The treatment of the network vertex at `at`, with the amount of the
// corner's sections.
std::expected<blend::VertexBlend, BlendError> treated(const corner_fixtures::Corner& corner, const Point3& at,
                                                      double amount, BlendKind kind) {
    return treat_vertex(corner.model, corner.network, corner.vertex_at(at), corner.sections, amount, kind);
}

// The ring of the vertex at `at` started at the slot of `edge`.
std::vector<network::RingSlot> ring_at(const corner_fixtures::Corner& corner, const Point3& at,
                                       topology::EdgeKey edge) {
    const auto& ring = corner.network.vertices[corner.vertex_at(at)].ring;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        if (ring[k].edge_key == edge) return NetworkVertex::ring_from(ring, k);
    }
    ADD_FAILURE() << "no slot on the edge";
    return ring;
}

// The box [0, 1] x [0, 2] x [0, 3] with the edges from the origin towards
// `others` chamfered by 0.25.
std::unique_ptr<corner_fixtures::Corner> chamfered_box(const std::vector<Point3>& others) {
    auto box = corner_fixtures::box_of(1, 2, 3);
    auto selected = corner_fixtures::edges_from(box, {0, 0, 0}, others, 0.25);
    return corner_of(std::move(box), std::move(selected), {}, BlendKind::Bevel);
}

// One, two or three chamfered edges at a box corner: the dispatch runs the
// run-out from the one blended slot, the mitre from the first of two
// neighbouring blended slots, the trihedral on the ring as it is.
TEST(TreatVertex, ChoosesTheTreatmentByTheBlendedEdgesAroundABoxCorner) {
    const Point3 x{1, 0, 0};
    const Point3 y{0, 2, 0};
    const Point3 z{0, 0, 3};
    struct Row {
        const char* name;
        std::vector<Point3> others;
    };
    const std::vector<Row> rows{
        {"x alone", {x}},    {"y alone", {y}},    {"z alone", {z}},         {"x and y", {x, y}},
        {"y and z", {y, z}}, {"z and x", {z, x}}, {"all three", {x, y, z}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto corner = chamfered_box(row.others);
        const std::string before = serialized(corner->model);
        const std::size_t index = corner->vertex_at({0, 0, 0});
        const auto context = corner->context(index);
        const auto result = treated(*corner, {0, 0, 0}, 0.25, BlendKind::Bevel);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        std::expected<blend::VertexBlend, BlendError> direct = std::unexpected(BlendError::EmptyTarget{});
        if (row.others.size() == 1) {
            direct = run_out::run_out(context, ring_at(*corner, {0, 0, 0}, corner->network.edges[0].key));
            EXPECT_EQ(result->ends.size(), 1u);
            EXPECT_EQ(result->landings.size(), 2u);
        } else if (row.others.size() == 2) {
            // The two blended slots are neighbours; the one the other
            // follows comes first.
            const auto& ring = corner->network.vertices[index].ring;
            std::size_t first = 0;
            while (!(ring[first].edge && ring[(first + 1) % 3].edge)) ++first;
            direct = mitre::mitre(context, NetworkVertex::ring_from(ring, first));
            EXPECT_EQ(result->ends.size(), 2u);
            EXPECT_EQ(result->landings.size(), 1u);
        } else {
            direct = trihedral::close_trihedral(context);
            EXPECT_EQ(result->ends.size(), 3u);
        }
        ASSERT_TRUE(direct.has_value()) << direct.error().display();
        EXPECT_EQ(*result, *direct);
        EXPECT_EQ(serialized(corner->model), before);
    }
}

struct Refusal {
    const char* name;
    std::unique_ptr<corner_fixtures::Corner> (*corner)();
    Point3 at;
    BlendKind kind;
    // The error for the treated vertex's key.
    BlendError (*error)(topology::VertexKey);
    const char* display;
};

std::unique_ptr<corner_fixtures::Corner> four_faces_one_edge() {
    auto model = corner_fixtures::box_with_split_top();
    auto selected = corner_fixtures::edges_from(model, {0, 0, 3}, {{1, 0, 3}}, 0.25);
    return corner_of(std::move(model), std::move(selected), {}, BlendKind::Bevel);
}

std::unique_ptr<corner_fixtures::Corner> four_faces_cut() {
    auto model = corner_fixtures::box_with_split_top();
    const auto at = vertex_at(model, {0, 0, 3});
    return corner_of(std::move(model), {}, {at}, BlendKind::Bevel);
}

std::unique_ptr<corner_fixtures::Corner> cut_cube_corner() {
    auto cube = corner_fixtures::box_of(1, 1, 1);
    const auto at = vertex_at(cube, {0, 0, 0});
    return corner_of(std::move(cube), {}, {at}, BlendKind::Bevel);
}

// A corner registered to be cut, then told it is not: a vertex without a
// blended edge around it.
std::unique_ptr<corner_fixtures::Corner> unmarked_corner() {
    auto corner = cut_cube_corner();
    for (auto& vertex : corner->network.vertices) vertex.corner_cut = false;
    return corner;
}

// The inner corner of an L-shaped block, its concave upright edge and the
// convex floor edges beside it.
std::unique_ptr<corner_fixtures::Corner> inner_corner(const std::vector<Point3>& others) {
    const std::array<Point3, 6> outline{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}};
    auto face = modeling::polygon_with(outline).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, {0, 0, 2}).has_value());
    auto selected = corner_fixtures::edges_from(face.model, {1, 1, 0}, others, 0.25);
    return corner_of(std::move(face.model), std::move(selected), {}, BlendKind::Round);
}

std::unique_ptr<corner_fixtures::Corner> convex_meets_concave() { return inner_corner({{2, 1, 0}, {1, 1, 2}}); }
std::unique_ptr<corner_fixtures::Corner> convex_pair_meets_concave() {
    return inner_corner({{2, 1, 0}, {1, 2, 0}, {1, 1, 2}});
}

BlendError solid_vertex_fillet(topology::VertexKey key) { return BlendError::SolidVertexFillet{key}; }
BlendError four_faces_blended(topology::VertexKey key) {
    return BlendError::UnsupportedVertex{key, "only vertices where three faces meet are blended"};
}
BlendError four_faces_cut_error(topology::VertexKey key) {
    return BlendError::UnsupportedVertex{key, "only a corner where three faces meet is cut"};
}
BlendError nothing_selected(topology::VertexKey) {
    return BlendError::InconsistentSurgery{"a network vertex has no selected edge"};
}
BlendError convex_and_concave(topology::VertexKey key) {
    return BlendError::UnsupportedVertex{key, "a convex and a concave blend meet here"};
}
BlendError convex_and_concave_three(topology::VertexKey key) {
    return BlendError::UnsupportedVertex{key, "convex and concave blends meet here"};
}

TEST(TreatVertex, RefusesVerticesItDoesNotTreatBeforeComputingAnything) {
    const std::vector<Refusal> rows{
        {"four faces, one edge blended",
         four_faces_one_edge,
         {0, 0, 3},
         BlendKind::Bevel,
         four_faces_blended,
         "is not supported: only vertices where three faces meet are blended"},
        {"a cut corner under a fillet",
         cut_cube_corner,
         {0, 0, 0},
         BlendKind::Round,
         solid_vertex_fillet,
         "bounds a solid; fillet its edges instead"},
        {"a cut corner of four faces",
         four_faces_cut,
         {0, 0, 3},
         BlendKind::Bevel,
         four_faces_cut_error,
         "is not supported: only a corner where three faces meet is cut"},
        {"no blended edge",
         unmarked_corner,
         {0, 0, 0},
         BlendKind::Bevel,
         nothing_selected,
         "the blend planned an inconsistent surgery: a network vertex has no selected edge"},
        {"a convex edge meeting a concave one",
         convex_meets_concave,
         {1, 1, 0},
         BlendKind::Round,
         convex_and_concave,
         "is not supported: a convex and a concave blend meet here"},
        {"two convex edges meeting a concave one",
         convex_pair_meets_concave,
         {1, 1, 0},
         BlendKind::Round,
         convex_and_concave_three,
         "is not supported: convex and concave blends meet here"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto corner = row.corner();
        const std::string before = serialized(corner->model);
        const auto key = corner->network.vertices[corner->vertex_at(row.at)].key;
        const auto result = treated(*corner, row.at, 0.25, row.kind);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.error(key)) << result.error().display();
        EXPECT_NE(result.error().display().find(row.display), std::string::npos) << result.error().display();
        EXPECT_EQ(serialized(corner->model), before);
    }
}

// A block of height 1 over the outline (0, 0) (1, 0) (2, b) (2, 1) (0, 1),
// its floor edges from (1, 0, 0) chamfered by 0.25: their leaving tangents
// have the dot product -1 / sqrt(1 + b^2), which `dot` sets.
std::unique_ptr<corner_fixtures::Corner> bent_floor(double dot) {
    const double b = std::sqrt(1.0 / (dot * dot) - 1.0);
    const std::array<Point3, 5> outline{{{0, 0, 0}, {1, 0, 0}, {2, b, 0}, {2, 1, 0}, {0, 1, 0}}};
    auto face = modeling::polygon_with(outline).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, {0, 0, 1}).has_value());
    auto selected = corner_fixtures::edges_from(face.model, {1, 0, 0}, {{0, 0, 0}, {2, b, 0}}, 0.25);
    return corner_of(std::move(face.model), std::move(selected), {}, BlendKind::Bevel);
}

// The slot solid's floor edge (0, 0, 0)-(2, 0, 0) and the quarter arc that
// continues it, both rounded by 0.25.
std::unique_ptr<corner_fixtures::Corner> straight_into_arc() {
    auto model = builders::blend::fixtures::slot_solid();
    std::vector<Selected> selected{
        {.edge = edge_between(model, {0, 0, 0}, {2, 0, 0}), .amount = 0.25, .kind = std::nullopt},
        {.edge = edge_between(model, {2, 0, 0}, {3, 1, 0}), .amount = 0.25, .kind = std::nullopt},
    };
    return corner_of(std::move(model), std::move(selected), {}, BlendKind::Round);
}

// Two blended edges continue each other when their leaving tangents are
// opposite within the tangency tolerance (a dot product at most
// -0.9999683772233983); then the smooth treatment runs, else the mitre.
TEST(TreatVertex, RunsTheSmoothTreatmentOnlyWhereTwoBlendedEdgesContinueEachOther) {
    struct Row {
        const char* name;
        std::unique_ptr<corner_fixtures::Corner> (*corner)();
        Point3 at;
        BlendKind kind;
        bool smooth;
    };
    const std::vector<Row> rows{
        {"a straight edge into its tangent arc", straight_into_arc, {2, 0, 0}, BlendKind::Round, true},
        {"tangents at -0.99996", [] { return bent_floor(-0.99996); }, {1, 0, 0}, BlendKind::Bevel, false},
        {"tangents at -0.99997", [] { return bent_floor(-0.99997); }, {1, 0, 0}, BlendKind::Bevel, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto corner = row.corner();
        const std::size_t index = corner->vertex_at(row.at);
        const auto& ring = corner->network.vertices[index].ring;
        std::size_t first = 0;
        while (!(ring[first].edge && ring[(first + 1) % 3].edge)) ++first;
        const auto paired = NetworkVertex::ring_from(ring, first);
        const std::string before = serialized(corner->model);
        const auto result = treated(*corner, row.at, 0.25, row.kind);
        EXPECT_EQ(serialized(corner->model), before);
        const auto smoothed = smooth::smooth(corner->context(index), paired);
        const auto mitred = mitre::mitre(corner->context(index), paired);
        // The two treatments tell apart at each row, so the choice shows.
        EXPECT_NE(smoothed, mitred);
        EXPECT_EQ(result, row.smooth ? smoothed : mitred);
        if (row.kind == BlendKind::Round) {
            ASSERT_TRUE(result.has_value()) << result.error().display();
            EXPECT_EQ(result->joints.size(), 1u);
        }
    }
}

// An edge without a tangent at the vertex (its curve a line of no length)
// gives a NaN dot product, which is no continuation: the mitre runs, and
// two chamfers meet in it as they do with the true edge, whose curve their
// mitre does not read.
TEST(TreatVertex, TakesTangentsThatAreNotNumbersForAMitre) {
    const auto corner = chamfered_box({{1, 0, 0}, {0, 2, 0}});
    const std::size_t index = corner->vertex_at({0, 0, 0});
    const auto& ring = corner->network.vertices[index].ring;
    std::size_t first = 0;
    while (!(ring[first].edge && ring[(first + 1) % 3].edge)) ++first;
    const auto expected = mitre::mitre(corner->context(index), NetworkVertex::ring_from(ring, first));
    ASSERT_TRUE(expected.has_value()) << expected.error().display();

    network::BlendNetwork degenerate = corner->network;
    degenerate.edges[0].curve = {geometry::dim3::Line{{{0, 0, 0}, {1, 0, 0}}, 0.0}, {{0.0}, {1.0}}};
    const auto result = treat_vertex(corner->model, degenerate, index, corner->sections, 0.25, BlendKind::Bevel);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(*result, *expected);
}

TEST(TreatVertex, CutsACornerUnderAChamferWhateverItsEdges) {
    const auto corner = cut_cube_corner();
    const std::size_t index = corner->vertex_at({0, 0, 0});
    const auto result = treated(*corner, {0, 0, 0}, 0.25, BlendKind::Bevel);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const auto direct = corner_cut::cut_corner(corner->context(index), 0.25);
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(*result, *direct);
    EXPECT_EQ(result->patches.size(), 1u);
}

}  // namespace
}  // namespace vorel::builders::blend::vertex::treat
