/*
 * Checks how resolve_target turns a selection of vertices, edges, profiles and faces into the
 * edges, corner cuts and corners that a blend works on. The tests go through two helpers, one for
 * selections that resolve and one for selections that are refused, and both compare the serialized
 * model before and after the call. A key selected by itself must name something blendable or the
 * call is refused, while a profile or face expands to its parts and leaves out those that are
 * flat. The models range from a solid box through free faces and open wires to a sheet, because
 * the same kind of key resolves differently on each.
 */
#include "blend/target.h"

#include "blend/blend_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "builders/solids/face_extrusion.h"
#include "builders/solids/profile_extrusion.h"
#include "geometry/dim3/frame.h"
#include "model/model.h"
#include "model/model_json.h"
#include "model/views/bounded_edge.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "modeling/solids.h"
#include "topology/gmap.h"

namespace vorel::builders::blend::target {
namespace {

using geometry::Point3;
using geometry::Vector3;
using model::Model;
using topology::Dart;
using topology::EdgeKey;
using topology::FaceKey;
using topology::ProfileKey;
using topology::VertexKey;

using namespace fixtures;  // NOLINT(google-build-using-namespace)

// Resolving must leave the model as it was, which the two serialized texts check. When the call is
// refused, the failure is recorded with its message and an empty target comes back, so the
// caller's own comparisons still run.
ResolvedTarget resolved(const Model& model, const BlendTarget& target, BlendKind kind = BlendKind::Round) {
    const std::string before = serialized(model);
    auto result = resolve_target(model, target, kind);
    EXPECT_EQ(serialized(model), before);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().display());
    return result.value_or(ResolvedTarget{});
}

// The reverse of the helper above: it returns the text of the refusal. A selection that resolves
// after all gives the text "resolved", so the caller's comparison fails with something readable
// instead of reading a missing error.
std::string refusal(const Model& model, const BlendTarget& target, BlendKind kind = BlendKind::Round) {
    const std::string before = serialized(model);
    auto result = resolve_target(model, target, kind);
    EXPECT_EQ(serialized(model), before);
    EXPECT_FALSE(result.has_value());
    return result ? std::string("resolved") : result.error().display();
}

// Keeps the order of the corners, which the tests on ascending order depend on.
std::vector<VertexKey> corner_vertices(const ResolvedTarget& target) {
    std::vector<VertexKey> out;
    for (const auto& corner : target.corners) out.push_back(corner.vertex);
    return out;
}

// On a solid, edges and faces give edges, while a vertex gives a corner cut for a bevel and a
// refusal for a round.
TEST(ResolveTarget, SolidSelectionsGiveEdgesAndCornerCuts) {
    const Model model = box();
    const EdgeKey x_edge = edge_between(model, {0, 0, 0}, {1, 0, 0});
    const VertexKey origin = vertex_at(model, {0, 0, 0});
    const FaceKey bottom = face_where(model, [](const Point3& p) { return p.z == 0.0; });
    // Resolved edges are compared as a list, so the expected keys have to be sorted too.
    const std::vector<EdgeKey> bottom_edges = sorted({x_edge, edge_between(model, {1, 0, 0}, {1, 2, 0}),
                                                      edge_between(model, {1, 2, 0}, {0, 2, 0}),
                                                      edge_between(model, {0, 2, 0}, {0, 0, 0})});

    EXPECT_EQ(resolved(model, {{bottom}}).edges, bottom_edges);
    // The edges at a box edge's ends meet it square: nothing continues it.
    EXPECT_EQ(resolved(model, {{x_edge}}).edges, std::vector<EdgeKey>{x_edge});
    // The bottom face already contains the x edge, so these three selections name it three times,
    // and the result is still the four edges of the face.
    EXPECT_EQ(resolved(model, {{x_edge}, {x_edge}, {bottom}}).edges, bottom_edges);

    EXPECT_EQ(refusal(model, {{origin}}, BlendKind::Round),
              "vertex " + origin.debug() + " bounds a solid; fillet its edges instead");
    // Selecting the origin twice gives one cut, and a cut brings neither edges nor corners with
    // it.
    const auto cut = resolved(model, {{origin}, {origin}}, BlendKind::Bevel);
    EXPECT_EQ(cut.corner_cuts, std::vector<VertexKey>{origin});
    EXPECT_TRUE(cut.corners.empty());
    EXPECT_TRUE(cut.edges.empty());
}

// A face that bounds no solid is blended at its corners, so it resolves to corners and not to
// edges.
TEST(ResolveTarget, FreeFaceGivesItsCornersAscendingWithTheFace) {
    const Model model = square_face();
    const FaceKey face = (*model.faces().begin()).first;
    const auto target = resolved(model, {{face}});
    ASSERT_EQ(target.corners.size(), 4u);
    EXPECT_TRUE(std::ranges::is_sorted(corner_vertices(target)));
    for (const auto& corner : target.corners) {
        EXPECT_EQ(corner.face, std::optional<FaceKey>(face));
        // Within a loop, alpha 1 leads from a dart to its neighbour on the next edge at the same
        // vertex, so the two darts of a corner are tied by one such step.
        EXPECT_EQ(model.topology().alpha(1, corner.incoming), corner.outgoing);
        // The cell representative of dimension zero identifies the vertex a dart sits at, and here
        // it has to lead back to the key stored in the corner.
        const Dart representative = model.cell_representative(corner.incoming, topology::Dim::Zero);
        EXPECT_EQ(model.get_key<model::Cell0>(representative), std::optional<VertexKey>(corner.vertex));
        // The two darts belong to different edges, since a corner needs two edges to blend
        // between.
        EXPECT_NE(model.cell_representative(corner.incoming, topology::Dim::One),
                  model.cell_representative(corner.outgoing, topology::Dim::One));
    }

    // A vertex selected twice, or a face and one of its corners: one corner.
    const VertexKey corner = vertex_at(model, {1, 1, 0});
    const auto twice = resolved(model, {{corner}, {corner}});
    ASSERT_EQ(twice.corners.size(), 1u);
    EXPECT_EQ(twice.corners[0].vertex, corner);
    EXPECT_EQ(twice.corners[0].face, std::optional<FaceKey>(face));
    // The face already yields this corner, so adding the vertex changes neither the number of
    // corners nor their order.
    EXPECT_EQ(resolved(model, {{face}, {corner}}).corners, target.corners);

    // The profile of the face's loop resolves to the same corners.
    const ProfileKey profile = (*model.profiles().begin()).first;
    EXPECT_EQ(resolved(model, {{profile}}).corners, target.corners);
}

// A wire of three points has one corner in the middle and two ends, and the ends have only one
// edge each.
TEST(ResolveTarget, WireCornersAndEnds) {
    const Model model = wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const VertexKey middle = vertex_at(model, {1, 0, 0});
    const VertexKey end = vertex_at(model, {1, 1, 0});
    const auto target = resolved(model, {{middle}});
    ASSERT_EQ(target.corners.size(), 1u);
    EXPECT_EQ(target.corners[0].face, std::nullopt);
    // No face gives the wire a direction here, and the lower dart is the incoming one.
    EXPECT_LT(target.corners[0].incoming, target.corners[0].outgoing);
    EXPECT_EQ(refusal(model, {{end}}), "vertex " + end.debug() + " ends an open profile and is not a corner");
    const ProfileKey profile = (*model.profiles().begin()).first;
    // An end is refused when it is selected itself, but expanding the profile passes over both
    // ends and leaves the middle corner.
    EXPECT_EQ(resolved(model, {{profile}}).corners, target.corners);
}

TEST(ResolveTarget, FlatCornersAreRefusedWhenSelectedAndSkippedWhenExpanded) {
    // The vertex at x = 1 lies on the straight line from x = 0 to x = 2, while the wire turns by a
    // right angle at (2, 0, 0).
    const Model straight = wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    const VertexKey flat = vertex_at(straight, {1, 0, 0});
    EXPECT_EQ(refusal(straight, {{flat}}),
              "vertex " + flat.debug() + " is not a corner: its two edges continue each other");
    const ProfileKey profile = (*straight.profiles().begin()).first;
    EXPECT_EQ(corner_vertices(resolved(straight, {{profile}})), std::vector<VertexKey>{vertex_at(straight, {2, 0, 0})});

    // The only inner vertex is flat and the other two are ends, so the expansion comes out empty,
    // and an empty result is refused.
    const Model only_flat = wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const ProfileKey only_flat_profile = (*only_flat.profiles().begin()).first;
    EXPECT_EQ(refusal(only_flat, {{only_flat_profile}}), "the blend target selects nothing to blend");

    // A cusp, where the wire doubles back, is a corner.
    const Model cusp = wire({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}});
    // The wire arrives along +x and leaves along -x, so edges that merely lie on one line do not
    // make a vertex flat: they must also keep their direction.
    EXPECT_EQ(resolved(cusp, {{vertex_at(cusp, {2, 0, 0})}}).corners.size(), 1u);
}

// The arc from (2, 0, 0) to (3, 1, 0) is tangent to both of its neighbours, so of the five
// vertices of this face only the three square ones are left.
TEST(ResolveTarget, TangentArcCornersOfAFreeFaceAreSkipped) {
    const Model model = slot_face();
    const FaceKey face = (*model.faces().begin()).first;
    const VertexKey tangent = vertex_at(model, {2, 0, 0});
    EXPECT_EQ(refusal(model, {{tangent}}),
              "vertex " + tangent.debug() + " is not a corner: its two edges continue each other");
    std::vector<VertexKey> expected{vertex_at(model, {3, 3, 0}), vertex_at(model, {0, 3, 0}),
                                    vertex_at(model, {0, 0, 0})};
    // Corners come in key order and not in the order of the loop.
    std::ranges::sort(expected);
    EXPECT_EQ(corner_vertices(resolved(model, {{face}})), expected);
}

TEST(ResolveTarget, SolidEdgesContinueAlongTangentEdges) {
    const Model model = slot_solid();
    const EdgeKey straight = edge_between(model, {0, 0, 0}, {2, 0, 0});
    const EdgeKey arc = edge_between(model, {2, 0, 0}, {3, 1, 0});
    const EdgeKey after = edge_between(model, {3, 1, 0}, {3, 3, 0});
    EXPECT_EQ(resolved(model, {{straight}}).edges, sorted({straight, arc, after}));
    // Starting from the arc, the chain grows both ways and gives the same three edges as starting
    // from one of its ends.
    EXPECT_EQ(resolved(model, {{arc}}).edges, sorted({straight, arc, after}));
    // A square corner stops the chain.
    const EdgeKey top = edge_between(model, {3, 3, 0}, {0, 3, 0});
    EXPECT_EQ(resolved(model, {{top}}).edges, std::vector<EdgeKey>{top});

    // The wall edge where the plane meets the tangent cylinder is no crease.
    const EdgeKey seam = edge_between(model, {2, 0, 0}, {2, 0, 1});
    EXPECT_EQ(refusal(model, {{seam}}), "edge " + seam.debug() + " is not a crease: its two faces continue each other");
    const EdgeKey square = edge_between(model, {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(resolved(model, {{square}}).edges, std::vector<EdgeKey>{square});
    // Expanding the bottom face skips nothing there (its edges are creases)
    // and expanding a wall skips its flat side edge.
    const FaceKey wall = face_where(model, [](const Point3& p) { return p.y == 0.0 && p.x <= 2.0; });
    // The wall's bottom and top edges each pull in their arc and the straight edge after it, which
    // makes six edges, and the square upright edge is the seventh. The flat seam at x = 2 is
    // skipped, although selecting it directly is refused.
    EXPECT_EQ(resolved(model, {{wall}}).edges,
              sorted({straight, arc, after, square, edge_between(model, {0, 0, 1}, {2, 0, 1}),
                      edge_between(model, {2, 0, 1}, {3, 1, 1}), edge_between(model, {3, 1, 1}, {3, 3, 1})}));
}

// Extruding an open wire gives walls without an inside, so the edges of the sheet do not bound a
// solid and the message points to the corners instead.
TEST(ResolveTarget, OpenSheetBoundaryEdgeBoundsNoSolid) {
    const Model profile_model = wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const ProfileKey profile = (*profile_model.profiles().begin()).first;
    const auto sheet = solids::extrude_profile(model::views::Profile(profile_model,
                                                                     profile_model.profiles().get(profile)->dart),
                                               Vector3{0, 0, 1});
    ASSERT_TRUE(sheet.has_value());
    const Model& model = sheet->model;
    // The top edge of the first wall, which belongs to that wall alone.
    const EdgeKey boundary = edge_between(model, {0, 0, 1}, {1, 0, 1});
    EXPECT_EQ(refusal(model, {{boundary}}),
              "edge " + boundary.debug() + " bounds no solid; blend the corners at its ends instead");
}

TEST(ResolveTarget, StaleKeysAreRefusedInSelectionOrder) {
    const Model model = box();
    // A box has far fewer than 900 cells of any kind, so these keys match nothing in it.
    const VertexKey vertex{900, 1};
    const EdgeKey edge{900, 1};
    const ProfileKey profile{900, 1};
    const FaceKey face{900, 1};
    EXPECT_EQ(refusal(model, {{vertex}}), "vertex VertexKey(900v1) does not exist");
    EXPECT_EQ(refusal(model, {{edge}}), "edge EdgeKey(900v1) does not exist");
    EXPECT_EQ(refusal(model, {{profile}}), "profile ProfileKey(900v1) does not exist");
    EXPECT_EQ(refusal(model, {{face}}), "face FaceKey(900v1) does not exist");
    // Both keys are stale, and the refusal names the one that was selected first.
    EXPECT_EQ(refusal(model, {{face}, {vertex}}), "face FaceKey(900v1) does not exist");
    // An empty selection gets the same message as one whose expansion leaves nothing.
    EXPECT_EQ(refusal(model, {}), "the blend target selects nothing to blend");
}

}  // namespace
}  // namespace vorel::builders::blend::target
