/*
 * Runs fillets and chamfers on blocks and cylinders and checks what was committed or refused. The
 * tests share small functions that build a scene and pick its target, so that the keys come from
 * the model about to be changed, and one run function that dispatches on the blend kind.
 * Successful blends are checked by volume, face count, area and shape of the new edges; refused
 * ones by their message and by comparing the serialized model before and after. The last test
 * sweeps many amounts over edges and vertices to exercise both outcomes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "blend/chamfer.h"
#include "blend/fillet.h"
#include "blend/solid/solid_fixtures.h"
#include "geometry/dim3/sphere.h"
#include "measure/integrate/face_integrals.h"
#include "measure/solid_properties.h"
#include "model/views/face.h"
#include "model/views/solid.h"
#include "support/check.h"

// Fillets and chamfers of solids through the entry operations, checked
// against volumes and areas from formulas.
namespace vorel::builders::blend::solid {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)
using target::BlendSelection;
using target::BlendTarget;

constexpr double pi = std::numbers::pi;

// The model must hold at least one solid: a failed count is recorded, but the first entry is still
// read.
topology::SolidKey only_solid(const Model& model) {
    EXPECT_EQ(model.solids().size(), 1U);
    return (*model.solids().begin()).first;
}

double volume_of(const Model& model) {
    const auto key = only_solid(model);
    const auto measured = measure::solid_volume_properties(model,
                                                           model::views::Solid(model, key,
                                                                               model.solids().get(key)->outer_shell));
    EXPECT_TRUE(measured.has_value());
    return measured ? measured->amount : std::nan("");
}

// The measure takes a span of faces, so the single local view is passed as a span of length one. A
// failed measurement becomes NaN, which no later EXPECT_NEAR accepts.
double area_of(const Model& model, FaceKey key) {
    const auto face = model.face_unchecked(key);
    const auto measured = measure::integrate::sheet_faces_surface_properties(std::span(&face, 1));
    EXPECT_TRUE(measured.has_value());
    return measured ? measured->amount : std::nan("");
}

BlendTarget edges_of(const std::vector<EdgeKey>& edges) {
    BlendTarget target;
    for (const EdgeKey key : edges) target.push_back(BlendSelection{key});
    return target;
}

BlendTarget all_edges(const Model& model) {
    BlendTarget target;
    for (const auto& [key, edge] : model.edges()) target.push_back(BlendSelection{key});
    return target;
}

// Gives both operations one signature and one result type, so a table row can choose between them
// by kind alone.
std::expected<fillet::operations::TargetFillet, errors::BlendError> run(Model& model, const BlendTarget& target,
                                                                        BlendKind kind, double amount) {
    return kind == BlendKind::Round ? fillet::operations::fillet(model, target, amount)
                                    : chamfer::operations::chamfer(model, target, amount);
}

// The target is a function of the model because its keys can be looked up only once the scene
// exists. The tolerance is relative: it is multiplied by the expected volume before the
// comparison.
struct VolumeCase {
    const char* name;
    Model (*scene)();
    BlendTarget (*target)(const Model&);
    BlendKind kind;
    double amount;
    std::size_t faces;
    double volume;
    double tolerance;
};

Model block10() { return block(10, 10, 10); }
Model unit_cube() { return block(1, 1, 1); }
Model block2() { return block(2, 2, 2); }
Model cylinder4() { return cylinder(4, 10); }
BlendTarget bottom_front_edge(const Model& m) { return edges_of({edge_between(m, {0, 0, 0}, {10, 0, 0})}); }
BlendTarget corner_edges(const Model& m) {
    return edges_of({edge_between(m, {0, 0, 0}, {10, 0, 0}), edge_between(m, {0, 0, 0}, {0, 10, 0}),
                     edge_between(m, {0, 0, 0}, {0, 0, 10})});
}
BlendTarget origin_vertex(const Model& m) { return {BlendSelection{vertex_at(m, {0, 0, 0})}}; }
BlendTarget top_circle(const Model& m) { return edges_of({circle_at(m, 10.0)}); }
// A slab 0.5 mm thick and the two long edges of its narrow top face,
// whose run-outs land on the short edges at the ends of that face.
Model slab() { return block(10, 0.5, 10); }
// The two edges face each other across the 0.5 mm thickness, so the amount taken from each side
// must stay below 0.25 for both to fit.
BlendTarget slab_top_edges(const Model& m) {
    return edges_of({edge_between(m, {0, 0, 10}, {10, 0, 10}), edge_between(m, {0, 0.5, 10}, {10, 0.5, 10})});
}

TEST(SolidBlend, VolumesMatchTheirFormulas) {
    // Filleting an edge by 2 removes a square of 4 less a quarter disc of area pi over a length of
    // 10; chamfering it removes a triangle of area 2, so 1000 - 20 = 980. The cut vertex loses a
    // corner tetrahedron, 0.25 cubed over 6. With all edges filleted, 6 sides, 12 bands and 8
    // corner patches make 26 faces. The slab loses (1 - pi/4) * 0.04 * 10 along each of two edges,
    // and the cylinder goes from 3 faces to 4.
    const std::vector<VolumeCase> cases{
        {"one edge of a block filleted", block10, bottom_front_edge, BlendKind::Round, 2.0, 7, 1000 - (4 - pi) * 10,
         1e-9},
        {"one edge of a block chamfered", block10, bottom_front_edge, BlendKind::Bevel, 2.0, 7, 980.0, 1e-9},
        {"a unit cube's vertex cut", unit_cube, origin_vertex, BlendKind::Bevel, 0.25, 7, 1 - 0.25 * 0.25 * 0.25 / 6,
         1e-9},
        {"all twelve edges of a 2 mm block filleted", block2, all_edges, BlendKind::Round, 0.2, 26,
         896.0 / 125 + 76 * pi / 375, 1e-9},
        // The 2 mm block's round scaled by 5.
        {"all twelve edges of a 10 mm block filleted", block10, all_edges, BlendKind::Round, 1.0, 26,
         125 * (896.0 / 125 + 76 * pi / 375), 1e-9},
        {"both long edges of a slab's top filleted", slab, slab_top_edges, BlendKind::Round, 0.2, 8,
         50 - 2 * (1 - pi / 4) * 0.04 * 10, 1e-9},
        {"the top circle of a cylinder filleted", cylinder4, top_circle, BlendKind::Round, 1.0, 4,
         461 * pi / 3 + 3 * pi * pi / 2, 1e-9},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Model model = row.scene();
        // Read after the scene is built, so the check below counts the blend alone: it must raise
        // the revision by exactly one.
        const auto revision = model.revision();
        const auto done = run(model, row.target(model), row.kind, row.amount);
        ASSERT_TRUE(done.has_value()) << done.error().display();
        EXPECT_EQ(done->revision, revision + 1);
        EXPECT_EQ(model.faces().size(), row.faces);
        EXPECT_NEAR(volume_of(model), row.volume, row.tolerance * row.volume);
    }
}

// Each end of a filleted block edge is closed on the end face by a quarter
// circle of radius 2.
TEST(SolidBlend, AFilletedBlockEdgeEndsInQuarterCircles) {
    Model model = block10();
    const auto done = run(model, bottom_front_edge(model), BlendKind::Round, 2.0);
    ASSERT_TRUE(done.has_value()) << done.error().display();
    ASSERT_EQ(done->new_faces.size(), 1U);
    std::size_t arcs = 0;
    for (const auto& [key, edge] : model.edges()) {
        const auto* circle = edge.curve.get_if<geometry::dim3::Circle>();
        if (circle == nullptr) continue;
        ++arcs;
        EXPECT_NEAR(circle->radius, 2.0, 1e-12);
        const auto view = model::views::EdgeCore(model, key, edge.dart).trimmed_curve();
        // The interval may run either way along the circle, so its absolute length is compared
        // with a quarter turn.
        EXPECT_NEAR(std::abs(view.interval.end.value - view.interval.start.value), pi / 2, 1e-9);
        // The filleted edge runs along x from 0 to 10, so the end faces lie in the planes x = 0
        // and x = 10.
        const double x = edge.curve.point_at(view.interval.start.value).x;
        EXPECT_TRUE(std::abs(x) < 1e-12 || std::abs(x - 10) < 1e-12);
    }
    EXPECT_EQ(arcs, 2U);
}

// Three edges at one corner rounded by 1 meet in an eighth of a ball; the
// same chamfered meet at one apex.
TEST(SolidBlend, ThreeEdgesAtACornerMeetInABallOrAnApex) {
    {
        Model model = block10();
        const auto done = run(model, corner_edges(model), BlendKind::Round, 1.0);
        ASSERT_TRUE(done.has_value()) << done.error().display();
        std::size_t patches = 0;
        for (const FaceKey key : done->new_faces) {
            // The new faces also include the bands along the edges; the corner patch is told apart
            // by its sphere surface.
            if (!model.faces().get(key)->surface.is<geometry::dim3::Sphere>()) continue;
            ++patches;
            // An eighth of a sphere of radius 1 has area 4 pi / 8 = pi/2.
            EXPECT_NEAR(area_of(model, key), pi / 2, 1e-9 * pi / 2);
        }
        EXPECT_EQ(patches, 1U);
    }
    {
        Model model = block10();
        const auto done = run(model, corner_edges(model), BlendKind::Bevel, 1.0);
        ASSERT_TRUE(done.has_value()) << done.error().display();
        // One face per edge and none for the corner: the planes y + z = 1, x + z = 1 and x + y = 1
        // already meet at (0.5, 0.5, 0.5).
        EXPECT_EQ(done->new_faces.size(), 3U);
        EXPECT_EQ(done->cut_edges.size(), 3U);
        // The three chamfer faces share one vertex, the apex.
        std::size_t apexes = 0;
        // Counts how often a vertex appears among the corners of the chamfer faces. An end shared
        // by two chamfers would reach 2, so a total of 3 singles out the point where they all
        // meet.
        for (const auto& [key, vertex] : model.vertices()) {
            std::size_t touching = 0;
            for (const FaceKey face : done->new_faces) {
                for (const auto& v : model.face_unchecked(face).vertices()) touching += v.key() == key ? 1 : 0;
            }
            apexes += touching == 3 ? 1 : 0;
        }
        EXPECT_EQ(apexes, 1U);
    }
}

// A vertex cut by a chamfer leaves a triangle.
TEST(SolidBlend, ACutVertexLeavesATriangle) {
    Model model = unit_cube();
    const auto done = run(model, origin_vertex(model), BlendKind::Bevel, 0.25);
    ASSERT_TRUE(done.has_value()) << done.error().display();
    ASSERT_EQ(done->new_faces.size(), 1U);
    const auto vertices = model.face_unchecked(done->new_faces[0]).vertices();
    ASSERT_EQ(vertices.size(), 3U);
    for (const auto& v : vertices) {
        // Cutting 0.25 along each edge from the origin puts the corners at (0.25, 0, 0), (0, 0.25,
        // 0) and (0, 0, 0.25), so the coordinates of each add up to 0.25 in whatever order they
        // are listed.
        const Point3 p = model.vertices().get(v.key())->point;
        EXPECT_NEAR(p.x + p.y + p.z, 0.25, 1e-12);
    }
}

// Every refusal names its cell and leaves the model as it was.
TEST(SolidBlend, RefusalsLeaveTheModelAsItWas) {
    // The expected text is a function of the model because the messages contain keys, which are
    // known only after the scene is built.
    struct Row {
        const char* name;
        Model (*scene)();
        BlendTarget (*target)(const Model&);
        BlendKind kind;
        double amount;
        std::string (*text)(const Model&);
    };
    // Rounding the rim of radius 4 by 2.5 would put the centre of the round on a circle of radius
    // 1.5, smaller than the round itself. On the slab, 0.4 from each side needs 0.8 of a 0.5 mm
    // edge, while the 0.2 used in the volume test needs 0.4 and fits.
    const std::vector<Row> rows{
        {"a vertex filleted", unit_cube, origin_vertex, BlendKind::Round, 0.25,
         [](const Model& m) {
             return "vertex " + vertex_at(m, {0, 0, 0}).debug() + " bounds a solid; fillet its edges instead";
         }},
        {"a round wider than the circle", cylinder4, top_circle, BlendKind::Round, 2.5,
         [](const Model& m) {
             return "the blend does not fit along edge " + circle_at(m, 10.0).debug() +
                    ": the round is wider than the circle it runs round";
         }},
        // Both run-outs land 0.3 mm past each other on each short edge of
        // the top face: the smaller of the two keys is named.
        {"run-outs past each other on a short edge", slab, slab_top_edges, BlendKind::Round, 0.4,
         [](const Model& m) {
             const EdgeKey edge = std::min(edge_between(m, {0, 0, 10}, {0, 0.5, 10}),
                                           edge_between(m, {10, 0, 10}, {10, 0.5, 10}));
             return "the blend does not fit along edge " + edge.debug() + ": the blends at its two ends overlap";
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Model model = row.scene();
        const std::string before = serialized(model);
        const auto done = run(model, row.target(model), row.kind, row.amount);
        ASSERT_FALSE(done.has_value());
        // The expected text is looked up in the model after the refused call, so it also relies on
        // the named edges and vertices still being there.
        EXPECT_EQ(done.error().display(), row.text(model));
        EXPECT_EQ(serialized(model), before);
    }
}

}  // namespace
}  // namespace vorel::builders::blend::solid

namespace vorel::builders::blend::solid {
namespace {

using namespace fixtures;  // NOLINT(google-build-using-namespace)

// Every edge and every vertex of a block and of a cylinder, alone and all
// together, under fillets and chamfers from the smallest amount to far too
// large: each call commits a solid or refuses with the model left as it
// was, and none ends in an internal failure.
TEST(SolidBlend, AmountsFromTheSmallestToFarTooLargeCommitOrRefuseCleanly) {
    // Values crowd round the sizes where fits change: at 1.0 blends from opposite sides of a 2 mm
    // face meet in its middle, 2.0 is the full side of the block, and 4.0 is the radius of the
    // cylinder.
    const std::vector<double>
        amounts{1.0000000001e-9, 1e-7, 1e-4, 0.1, 0.5, 0.99, 1.0, 1.01, 1.9, 2.0, 3.99, 4.0, 5.0, 1e6};
    for (Model (*scene)() : {block2, cylinder4}) {
        const Model original = scene();
        // Index 0 is the target with all edges together, followed by single edges and then single
        // vertices; the trace message shows this index. For the block that makes 1 + 12 + 8 = 21
        // targets.
        std::vector<BlendTarget> targets{all_edges(original)};
        for (const auto& [key, edge] : original.edges()) targets.push_back({target::BlendSelection{key}});
        for (const auto& [key, vertex] : original.vertices()) targets.push_back({target::BlendSelection{key}});
        const std::string before = serialized(original);
        for (std::size_t t = 0; t < targets.size(); ++t) {
            for (const BlendKind kind : {BlendKind::Round, BlendKind::Bevel}) {
                for (const double amount : amounts) {
                    SCOPED_TRACE("target " + std::to_string(t) + (kind == BlendKind::Round ? " round " : " bevel ") +
                                 std::to_string(amount));
                    // A fresh model for each call keeps a committed blend from leaking into the
                    // next one. The targets and the reference text come from the first build, so
                    // the scene functions must yield the same keys and contents every time.
                    Model model = scene();
                    try {
                        const auto done = run(model, targets[t], kind, amount);
                        if (done) {
                            EXPECT_EQ(model.solids().size(), 1U);
                        } else {
                            EXPECT_EQ(serialized(model), before) << done.error().display();
                        }
                    } catch (const support::InternalFailure& failure) {
                        // Catching the exception here records the failure and lets the sweep go on
                        // to the remaining amounts, with the trace naming the combination that
                        // caused it.
                        ADD_FAILURE() << "internal failure: " << failure.what();
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vorel::builders::blend::solid
