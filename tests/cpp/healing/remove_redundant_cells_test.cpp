#include "healing/remove_redundant_cells.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "builders/edges/operations.h"
#include "builders/edges/segment_line.h"
#include "builders/faces/face.h"
#include "builders/profiles/profile_from_edges.h"
#include "builders/removal/removal_fixtures.h"
#include "builders/solids/face_extrusion.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "healing/passes/edges.h"
#include "healing/passes/vertices.h"
#include "measure/integrate/face_integrals.h"
#include "model/model_json.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/registered_shapes.h"
#include "modeling/faces.h"
#include "topology/gmap_fixtures.h"

namespace vorel::healing {
namespace {

namespace fixtures = builders::removal::fixtures;
using topology::Dart;

TEST(RemoveRedundantCells, ZeroIterationsReachNoFixedPoint) {
    auto shape = fixtures::slit_square({false});
    shape.model.start_transaction();
    model::edit::ModelEdit edit(shape.model);
    HealingOptions options;
    options.max_iterations = 0;
    EXPECT_EQ(remove_redundant_cells_edit(edit, options), std::unexpected(HealingError(HealingError::NoFixedPoint{0})));
}

TEST(RemoveRedundantCells, SplitRectangleHealsInTheFirstIteration) {
    auto shape = fixtures::side_by_side(1, false);
    auto& model = shape.model;
    const auto column = *model.get_key<model::Cell1>(Dart{2});
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const auto report = remove_redundant_cells_edit(edit, {});
    ASSERT_TRUE(report.has_value()) << report.error().display();
    EXPECT_EQ(report->iterations, 2u);
    EXPECT_EQ(report->removed_edges, (std::vector<topology::EdgeKey>{column}));
    EXPECT_EQ(report->merged_faces, (std::vector<std::pair<topology::FaceKey, topology::FaceKey>>{{shape.a, shape.b}}));
    // The two ends of the removed edge each sat between two collinear edges.
    EXPECT_EQ(report->removed_vertices.size(), 2u);
    EXPECT_TRUE(report->removed_seams.empty());
    fixtures::expect_commits(model, {4, 4, 1, 1});
}

TEST(RemoveRedundantCells, FaceFillingAHoleMergesWhicheverKeyComesFirst) {
    // Every edge of the hole's ring goes in one open edit: the first merges
    // the filler into the host, the later ones remove the slits that are
    // left, the last one the whole ring. The merged-away filler must claim
    // no region of the host on the way, whatever their keys' order.
    for (const bool filler_first : {true, false}) {
        SCOPED_TRACE(filler_first ? "filler has the smaller key" : "host has the smaller key");
        auto hole = fixtures::filled_hole(filler_first);
        auto& model = hole.model;
        model.start_transaction();
        model::edit::ModelEdit edit(model);
        const auto report = remove_redundant_cells_edit(edit, {});
        ASSERT_TRUE(report.has_value()) << report.error().display();
        EXPECT_EQ(report->merged_faces,
                  (std::vector<std::pair<topology::FaceKey, topology::FaceKey>>{{hole.host, hole.filler}}));
        // The host's outer ring alone is left.
        fixtures::expect_commits(model, {4, 4, 1, 1});
        EXPECT_TRUE(model.contains(hole.host));
        EXPECT_FALSE(model.contains(hole.filler));
        EXPECT_EQ(model::views::Face(model, hole.host, false).loops().size(), 1u);
    }
}

TEST(RemoveRedundantCells, StopsAtTheLastIterationThatStillRemoves) {
    auto shape = fixtures::side_by_side(1, false);
    shape.model.start_transaction();
    model::edit::ModelEdit edit(shape.model);
    HealingOptions options;
    options.max_iterations = 1;
    EXPECT_EQ(remove_redundant_cells_edit(edit, options), std::unexpected(HealingError(HealingError::NoFixedPoint{1})));
}

TEST(RemoveRedundantCells, QuietRunsEndInTheFirstIteration) {
    // A square: its sides are borders and its corners no straight joins.
    const auto shape = model::views::fixtures::planar_unit_square();
    const auto stale_vertex = topology::VertexKey{40, 1};
    const auto stale_edge = topology::EdgeKey{40, 1};
    HealingOptions nothing_on;
    nothing_on.remove_redundant_vertices = nothing_on.remove_redundant_edges = nothing_on.remove_seams = false;
    nothing_on.scope = HealingScope::Solid{{9, 1}};
    HealingOptions stale;
    stale.scope = HealingScope::Cells{{stale_vertex}, {stale_edge}};
    HealingOptions nan;
    nan.linear_tolerance = std::numeric_limits<double>::quiet_NaN();
    nan.angular_tolerance = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        HealingOptions options;
        bool skips;
    };
    const Case cases[] = {
        {"every pass off, scope never read", nothing_on, false},
        {"stale keys", stale, false},
        {"NaN tolerances", nan, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        model::Model model = shape.model.clone();
        model.start_transaction();
        model::edit::ModelEdit edit(model);
        const auto report = remove_redundant_cells_edit(edit, row.options);
        ASSERT_TRUE(report.has_value()) << report.error().display();
        EXPECT_EQ(report->iterations, 1u);
        EXPECT_EQ(report->changes(), 0u);
        EXPECT_EQ(report->skipped.empty(), !row.skips);
    }
}

TEST(RemoveRedundantCells, EdgeSkippedBySeamAndEdgePassIsListedTwice) {
    auto shape = fixtures::slit_square({false});
    shape.model.start_transaction();
    model::edit::ModelEdit edit(shape.model);
    const auto border = *shape.model.get_key<model::Cell1>(Dart{4});
    HealingOptions options;
    options.scope = HealingScope::Cells{{}, {border}};
    const auto report = remove_redundant_cells_edit(edit, options);
    ASSERT_TRUE(report.has_value());
    const std::pair skip{HealedCell::edge(border), SkipReason::NotBetweenTwoCells};
    EXPECT_EQ(report->skipped, (std::vector{skip, skip}));
}

constexpr double pi = std::numbers::pi;
constexpr double degree = pi / 180.0;

geometry::Point3 on_unit_circle(double degrees, double z = 0.0) {
    return {std::cos(degrees * degree), std::sin(degrees * degree), z};
}

// A face of the x-y plane bounded by arcs of the unit circle through the
// angles `arcs` (degrees, counter-clockwise), closed by segments through the
// origin unless the arcs make a whole turn, extruded by (0, 0, 1).
struct ArcSolid {
    model::Model model;
    builders::solids::FaceExtrusion extrusion;
};

ArcSolid extruded_arcs(std::vector<double> arcs) {
    ArcSolid out;
    auto& model = out.model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    const geometry::dim3::Curve circle = geometry::dim3::Circle{{geometry::dim3::Frame::xyz()}, 1.0};
    const bool closes = std::abs(arcs.back() - arcs.front() - 360.0) < 1e-12;
    std::vector<topology::EdgeKey> edges;
    const geometry::Point3 centre{0, 0, 0};
    auto segment = [&](const geometry::Point3& from, const geometry::Point3& to) {
        const auto edge = builders::edges::add_edge_edit(edit, from, to, builders::edges::segment_line(from, to));
        EXPECT_TRUE(edge.has_value());
        edges.push_back(*edge);
    };
    if (!closes) segment(centre, on_unit_circle(arcs.front()));
    for (std::size_t i = 0; i + 1 < arcs.size(); ++i) {
        const auto edge = builders::edges::add_edge_edit(edit, on_unit_circle(arcs[i]),
                                                         closes && i + 2 == arcs.size() ? on_unit_circle(arcs.front())
                                                                                        : on_unit_circle(arcs[i + 1]),
                                                         circle);
        EXPECT_TRUE(edge.has_value());
        edges.push_back(*edge);
    }
    if (!closes) segment(on_unit_circle(arcs.back()), centre);
    const auto profile = builders::profiles::add_profile_from_edges_edit(edit, edges);
    EXPECT_TRUE(profile.has_value());
    const auto face = builders::faces::add_face_edit(edit, *profile);
    EXPECT_TRUE(face.has_value());
    const auto extrusion = builders::solids::add_extruded_face_edit(edit, *face, {0, 0, 1});
    EXPECT_TRUE(extrusion.has_value());
    out.extrusion = *extrusion;
    EXPECT_TRUE(model.commit_active_transaction().has_value());
    return out;
}

double enclosed_volume(const model::Model& model, topology::SolidKey solid) {
    const auto volume = measure::integrate::signed_shell_volume(model, model.solids().get(solid)->outer_shell);
    EXPECT_TRUE(volume.has_value());
    return volume.value_or(std::nan(""));
}

// Heals `solid` with the default options in a transaction left open for
// the caller's commit.
std::expected<HealingReport, HealingError> heal_solid(model::Model& model, topology::SolidKey solid) {
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    HealingOptions options;
    options.scope = HealingScope::Solid{solid};
    return remove_redundant_cells_edit(edit, options);
}

TEST(RemoveRedundantCells, ExtrudedArcsHealOverTheSolidAndKeepTheirVolume) {
    struct Case {
        const char* name;
        std::vector<double> arcs;
        double volume;
        // Edges left on the top cap, and the length of its arc edges.
        std::size_t cap_edges;
        double arc_length;
        std::array<std::size_t, 4> cells;
    };
    const Case cases[] = {
        {"pac-man, 200 then 100 degrees", {0, 200, 300}, 5 * pi / 6, 3, 5 * pi / 3, {6, 9, 5, 1}},
        {"pac-man, 100 then 200 degrees", {0, 100, 300}, 5 * pi / 6, 3, 5 * pi / 3, {6, 9, 5, 1}},
        {"pac-man across 0 degrees, 200 to 300 to 420", {200, 300, 420}, 11 * pi / 18, 3, 11 * pi / 9, {6, 9, 5, 1}},
        {"disc, 250 then 110 degrees", {0, 250, 360}, pi, 1, 2 * pi, {2, 3, 3, 1}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto shape = extruded_arcs(row.arcs);
        auto& model = shape.model;
        const auto solid = shape.extrusion.solid;
        const auto top = shape.extrusion.top;
        EXPECT_NEAR(enclosed_volume(model, solid), row.volume, 1e-9);
        const auto normal_before = model::views::Face(model, top, false).normal_at(0.0, 0.0);
        const auto report = heal_solid(model, solid);
        ASSERT_TRUE(report.has_value()) << report.error().display();
        // Both caps lose the vertex between the arcs, the two arc walls
        // merge across their side edge.
        EXPECT_EQ(report->removed_vertices.size(), 2u);
        EXPECT_EQ(report->removed_edges.size(), 1u);
        EXPECT_EQ(report->merged_faces.size(), 1u);
        // At least one iteration heals and a later one finds nothing. What
        // is left is skipped only for corners and creases.
        EXPECT_GE(report->iterations, 2u);
        for (const auto& [cell, reason] : report->skipped) {
            EXPECT_TRUE(reason == SkipReason::NotRemovable || reason == SkipReason::SurfacesNotJoinable)
                << debug(reason);
        }
        ASSERT_TRUE(model.commit_active_transaction().has_value());
        EXPECT_NEAR(enclosed_volume(model, solid), row.volume, 1e-9);
        const auto normal_after = model::views::Face(model, top, false).normal_at(0.0, 0.0);
        EXPECT_NEAR(normal_after.z, normal_before.z, 1e-12);
        // The top cap's edges: its arcs measured along their own interval.
        std::size_t cap_edges = 0;
        double arc_length = 0.0;
        for (const auto& [key, edge] : model.edges()) {
            const auto curve = model::views::EdgeCore(model, key, edge.dart).trimmed_curve();
            const double mid = 0.5 * (curve.interval.start.value + curve.interval.end.value);
            if (std::abs(curve.curve.point_at(mid).z - 1.0) > 1e-12) continue;
            ++cap_edges;
            if (curve.curve.is<geometry::dim3::Circle>()) arc_length += curve.length();
        }
        EXPECT_EQ(cap_edges, row.cap_edges);
        EXPECT_NEAR(arc_length, row.arc_length, 1e-9);
        topology::fixtures::expect_valid_with_cells(model.topology(), row.cells);
    }
}

TEST(RemoveRedundantCells, FusedCircleOnACylinderGetsAnUnwrappedLinePcurve) {
    // The wall's angle runs from 200 degrees to 420, past a whole turn.
    auto shape = extruded_arcs({200, 300, 420});
    auto& model = shape.model;
    const auto report = heal_solid(model, shape.extrusion.solid);
    ASSERT_TRUE(report.has_value()) << report.error().display();
    ASSERT_EQ(report->merged_faces.size(), 1u);
    const auto wall = report->merged_faces.front().first;
    const auto& attr = *model.faces().get(wall);
    const auto* cylinder = attr.surface.get_if<geometry::dim3::Cylinder>();
    ASSERT_NE(cylinder, nullptr);
    ASSERT_GT(geometry::dot(cylinder->frame.x_dir, geometry::Vector3{1, 0, 0}), 1.0 - 1e-12);
    // The bottom and the top circle: each a straight run of 220 degrees in
    // u at constant v, reaching past 2 pi, whose ends map onto the arc ends.
    std::size_t circles = 0;
    for (const auto& [dart, pcurve] : attr.pcurves) {
        const auto a = pcurve.point_at(0.0);
        const auto b = pcurve.point_at(1.0);
        if (std::abs(a.y - b.y) > 1e-12) continue;
        ++circles;
        EXPECT_TRUE(pcurve.curve.is<geometry::dim2::Line2>());
        EXPECT_NEAR(std::abs(b.x - a.x), 220 * degree, 1e-9);
        const auto ends = std::array{attr.surface.point_at(a.x, a.y), attr.surface.point_at(b.x, b.y)};
        for (const auto& end : ends) {
            const double nearest = std::min((end - on_unit_circle(200, a.y)).length(),
                                            (end - on_unit_circle(420, a.y)).length());
            EXPECT_LT(nearest, 1e-9);
        }
        EXPECT_GT((ends[0] - ends[1]).length(), 0.5);
    }
    EXPECT_EQ(circles, 2u);
    // The wall's pcurves still close up in (u, v): every end meets another
    // pcurve's end, so the circles sit in the same turn as the side edges.
    std::vector<geometry::Point2> ends;
    for (const auto& [dart, pcurve] : attr.pcurves) {
        ends.push_back(pcurve.point_at(0.0));
        ends.push_back(pcurve.point_at(1.0));
    }
    for (std::size_t i = 0; i < ends.size(); ++i) {
        std::size_t meets = 0;
        for (std::size_t j = 0; j < ends.size(); ++j) {
            if (j != i && std::hypot(ends[i].x - ends[j].x, ends[i].y - ends[j].y) < 1e-9) ++meets;
        }
        EXPECT_GE(meets, 1u) << "end " << i << " at (" << ends[i].x << ", " << ends[i].y << ")";
    }
    ASSERT_TRUE(model.commit_active_transaction().has_value());
    topology::fixtures::expect_valid_with_cells(model.topology(), {6, 9, 5, 1});
}

TEST(RemoveRedundantCells, BoxWithASplitSideHealsOverItsSolid) {
    // The outline of [0, 2] x [0, 1] with a point at (1, 0), extruded: the
    // side at y = 0 is two coplanar faces with a straight edge between.
    const std::array<geometry::Point3, 5> outline{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}};
    auto face = modeling::polygon_with(outline);
    ASSERT_TRUE(face.has_value());
    auto& model = face->model;
    const auto extrusion = builders::solids::add_extruded_face(model, face->key, {0, 0, 1});
    ASSERT_TRUE(extrusion.has_value());
    const auto solid = extrusion->solid;
    {
        SCOPED_TRACE("a solid that is not registered");
        model::Model copy = model.clone();
        copy.start_transaction();
        model::edit::ModelEdit edit(copy);
        HealingOptions options;
        const topology::SolidKey stale{solid.index, solid.version + 1};
        options.scope = HealingScope::Solid{stale};
        EXPECT_EQ(remove_redundant_cells_edit(edit, options),
                  std::unexpected(HealingError(HealingError::UnregisteredScopeSolid{stale})));
    }
    const auto report = heal_solid(model, solid);
    ASSERT_TRUE(report.has_value()) << report.error().display();
    // The edge pass removes the edge, the vertex pass its two ends, both in
    // the first iteration; the second finds nothing.
    EXPECT_EQ(report->iterations, 2u);
    EXPECT_EQ(report->removed_edges.size(), 1u);
    EXPECT_EQ(report->merged_faces.size(), 1u);
    EXPECT_EQ(report->removed_vertices.size(), 2u);
    ASSERT_TRUE(model.commit_active_transaction().has_value());
    EXPECT_NEAR(enclosed_volume(model, solid), 2.0, 1e-12);
    topology::fixtures::expect_valid_with_cells(model.topology(), {8, 12, 6, 1});
}

// The passes run one after another with nothing shared between them: each
// walks the scope and plans every edge afresh.
std::expected<HealingReport, HealingError> heal_pass_by_pass(model::edit::ModelEdit& edit,
                                                             const HealingOptions& options) {
    HealingReport report;
    for (std::uint32_t k = 1; k <= options.max_iterations; ++k) {
        report.iterations = k;
        report.skipped.clear();
        const std::size_t before = report.changes();
        for (const bool seams : {true, false}) {
            if (auto pass = passes::edges::run_pass(edit, options, report, seams); !pass) {
                return std::unexpected(pass.error());
            }
        }
        if (auto pass = passes::vertices::run_pass(edit, options, report); !pass) return std::unexpected(pass.error());
        if (report.changes() == before) return report;
    }
    return std::unexpected(HealingError::NoFixedPoint{options.max_iterations});
}

// A model to heal and the options that scope the healing.
struct HealingCase {
    model::Model model;
    HealingOptions options;
};

HealingCase arcs_case(std::vector<double> arcs, bool whole_model) {
    auto shape = extruded_arcs(std::move(arcs));
    HealingOptions options;
    if (!whole_model) options.scope = HealingScope::Solid{shape.extrusion.solid};
    return {std::move(shape.model), options};
}

TEST(RemoveRedundantCells, SharedWalksAndPlansHealAsPassesRunApart) {
    // The edge pass reuses the seam pass's plans and the vertex pass their
    // walk only while nothing was removed: each case removes something in
    // its first iteration, which a stale plan or list would get wrong.
    struct Case {
        const char* name;
        std::function<HealingCase()> make;
        std::array<std::size_t, 4> cells;
    };
    const Case cases[] = {
        {"pac-man over its solid", [] { return arcs_case({0, 200, 300}, false); }, {6, 9, 5, 1}},
        {"pac-man across 0 degrees over the whole model",
         [] { return arcs_case({200, 300, 420}, true); },
         {6, 9, 5, 1}},
        {"disc over its solid", [] { return arcs_case({0, 250, 360}, false); }, {2, 3, 3, 1}},
        {"band whose seam goes first",
         [] {
             auto band = fixtures::one_loop_band(
                 geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 1.0},
                 model::views::fixtures::chart_segment({0, 0}, {model::views::fixtures::full_turn, 0}),
                 model::views::fixtures::chart_segment({model::views::fixtures::full_turn, 1}, {0, 1}));
             return HealingCase{std::move(band.model), {}};
         },
         {2, 3, 1, 1}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto [model, options] = row.make();
        model::Model apart = model.clone();
        apart.start_transaction();
        model::edit::ModelEdit apart_edit(apart);
        const auto expected = heal_pass_by_pass(apart_edit, options);
        ASSERT_TRUE(expected.has_value()) << expected.error().display();
        EXPECT_GT(expected->changes(), 0u);

        model.start_transaction();
        model::edit::ModelEdit edit(model);
        EXPECT_EQ(remove_redundant_cells_edit(edit, options), expected);
        ASSERT_TRUE(apart.commit_active_transaction().has_value());
        fixtures::expect_commits(model, row.cells);
    }
}

HealingCase split_box_case() {
    // The outline of [0, 2] x [0, 1] with a point at (1, 0), extruded: one
    // edge between coplanar faces, the rest between faces at right angles.
    const std::array<geometry::Point3, 5> outline{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}};
    auto face = modeling::polygon_with(outline);
    EXPECT_TRUE(face.has_value());
    auto extrusion = builders::solids::add_extruded_face(face->model, face->key, {0, 0, 1});
    EXPECT_TRUE(extrusion.has_value());
    HealingOptions options;
    options.scope = HealingScope::Solid{extrusion->solid};
    return {std::move(face->model), options};
}

TEST(RemoveRedundantCells, OmittingSkipsHealsTheSameAndListsNoSkip) {
    // Without the skip list, edges between faces whose surfaces differ are
    // passed over unread: what is removed and merged, the iterations and
    // the healed model must stay those of the listed run.
    struct Case {
        const char* name;
        std::function<HealingCase()> make;
    };
    const Case cases[] = {
        {"box with a split side", split_box_case},
        {"pac-man over its solid", [] { return arcs_case({0, 200, 300}, false); }},
        {"pac-man across 0 degrees over the whole model", [] { return arcs_case({200, 300, 420}, true); }},
        {"disc over its solid", [] { return arcs_case({0, 250, 360}, false); }},
        {"quarter cake that keeps its edges", [] { return arcs_case({0, 90}, false); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto [model, options] = row.make();
        model::Model listed = model.clone();
        listed.start_transaction();
        model::edit::ModelEdit listed_edit(listed);
        auto expected = remove_redundant_cells_edit(listed_edit, options, SkipListing::Listed);
        ASSERT_TRUE(expected.has_value()) << expected.error().display();
        EXPECT_FALSE(expected->skipped.empty());
        expected->skipped.clear();

        model.start_transaction();
        model::edit::ModelEdit edit(model);
        EXPECT_EQ(remove_redundant_cells_edit(edit, options, SkipListing::Omitted), expected);
        ASSERT_TRUE(listed.commit_active_transaction().has_value());
        ASSERT_TRUE(model.commit_active_transaction().has_value());
        const auto healed = model::serialize_model(model);
        const auto healed_listed = model::serialize_model(listed);
        ASSERT_TRUE(healed.has_value() && healed_listed.has_value());
        EXPECT_EQ(*healed, *healed_listed);
    }
}

}  // namespace
}  // namespace vorel::healing
