#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "blend/blend_fixtures.h"
#include "blend/kind.h"
#include "blend/network/network.h"
#include "blend/section/edge_section.h"
#include "blend/vertex/blend.h"
#include "blend/vertex/context.h"
#include "builders/faces/imprints.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/line.h"
#include "model/edit/model_edit.h"

// Solid corners with their blend network and edge sections solved, ready
// for a vertex treatment: boxes, a block with a concave edge, and blocks
// with a cylindrical face.
namespace vorel::builders::blend::vertex::corner_fixtures {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using model::Model;
using section::edge_section::EdgeSection;
using topology::EdgeKey;
using topology::VertexKey;
using blend::JointPath;
using blend::VertexBlend;

// One selected edge and the amount its section is solved with, by the
// corner's kind unless it names its own.
struct Selected {
    EdgeKey edge;
    double amount = 0.0;
    std::optional<BlendKind> kind;
};

// A model with its network and sections, which borrow nothing from it.
struct Corner {
    Model model;
    network::BlendNetwork network;
    std::vector<EdgeSection> sections;

    // The index of the network vertex at `p`.
    [[nodiscard]] std::size_t vertex_at(const Point3& p) const {
        for (std::size_t i = 0; i < network.vertices.size(); ++i) {
            if (builders::blend::fixtures::same_point(network.vertices[i].point, p)) return i;
        }
        ADD_FAILURE() << "no network vertex at the point";
        return 0;
    }
    // The context of vertex `index` with its ring as captured.
    [[nodiscard]] blend::VertexContext context(std::size_t index) const {
        return {model, network, sections, network.vertices[index], index};
    }
};

// The network of `selected` (any order) and `corner_cuts` of `model`, each
// edge's section solved by `kind` with its own amount.
inline std::unique_ptr<Corner> corner_of(Model model, std::vector<Selected> selected,
                                         std::vector<VertexKey> corner_cuts, BlendKind kind) {
    std::ranges::sort(selected, {}, &Selected::edge);
    std::ranges::sort(corner_cuts);
    std::vector<EdgeKey> edges;
    for (const auto& entry : selected) edges.push_back(entry.edge);
    auto result = std::make_unique<Corner>(Corner{std::move(model), {}, {}});
    auto network = network::capture(result->model, edges, corner_cuts);
    EXPECT_TRUE(network.has_value()) << (network ? "" : network.error().display());
    if (!network) return result;
    result->network = std::move(network).value();
    for (std::size_t i = 0; i < result->network.edges.size(); ++i) {
        auto section = section::edge_section::solve_section(result->model, result->network.edges[i],
                                                            selected[i].kind.value_or(kind), selected[i].amount);
        EXPECT_TRUE(section.has_value()) << (section ? "" : section.error().display());
        if (!section) return result;
        result->sections.push_back(std::move(section).value());
    }
    return result;
}

// The box [0, x] x [0, y] x [0, z].
inline Model box_of(double x, double y, double z) {
    return modeling::block_at_with(Frame::xyz(), x, y, z).value().model;
}

// The edges of `model` from the vertex at `corner` to the vertices at each
// of `others`, with one amount.
inline std::vector<Selected> edges_from(const Model& model, const Point3& corner, const std::vector<Point3>& others,
                                        double amount) {
    std::vector<Selected> selected;
    for (const auto& other : others) {
        selected.push_back({.edge = builders::blend::fixtures::edge_between(model, corner, other),
                            .amount = amount,
                            .kind = std::nullopt});
    }
    return selected;
}

// A quarter of a round column: the quarter disc of radius 2 about the z axis
// between the x and y axes, extruded by `height` along z. The corners at
// (2, 0) and (0, 2) join two planes and the cylinder.
inline Model quarter_column(double height) {
    const std::array<Point3, 2> start{{{0, 0, 0}, {2, 0, 0}}};
    auto profile = modeling::polyline_with(start).value();
    const auto arc = modeling::arc_with(Frame::xyz(), 2.0, 0.0, std::numbers::pi / 2).value();
    profile = modeling::appended_with(std::move(profile), arc).value();
    profile = modeling::appended_with(std::move(profile), modeling::line_with({0, 2, 0}, {0, 0, 0}).value()).value();
    auto face = modeling::from_profile_with(profile).value();
    EXPECT_TRUE(solids::add_extruded_face(face.model, face.key, Vector3{0, 0, height}).has_value());
    return std::move(face.model);
}

// The unit direction of network edge `edge` away from `p`, one of its ends.
inline Vector3 leaving(const Corner& corner, std::size_t edge, const Point3& p) {
    const auto& curve = corner.network.edges[edge].curve;
    const Point3 start = curve.curve.point_at(curve.interval.start.value);
    const Point3 end = curve.curve.point_at(curve.interval.end.value);
    const Point3 far = (start - p).length() > (end - p).length() ? start : end;
    return (far - p).normalized();
}

// The box [0, 1] x [0, 2] x [0, 3] with its top face split along the
// diagonal from (0, 0, 3) to (1, 2, 3): four faces meet at either end of it.
inline Model box_with_split_top() {
    Model model = box_of(1, 2, 3);
    const auto top = builders::blend::fixtures::face_where(model, [](const Point3& p) { return p.z == 3.0; });
    const auto& surface = model.faces().get(top)->surface;
    const Point3 a{0, 0, 3};
    const Point3 b{1, 2, 3};
    const geometry::Point2 ua = surface.param_at(a).value();
    const geometry::Point2 ub = surface.param_at(b).value();
    const faces::FaceImprint imprint{
        {geometry::dim3::Line{{a, (b - a).normalized()}, (b - a).length()}, {{0.0}, {1.0}}},
        {geometry::dim2::Line2{ua, (ub - ua) / (ub - ua).length(), (ub - ua).length()}, {{0.0}, {1.0}}},
    };
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    EXPECT_TRUE(faces::split_face_by_imprints_edit(edit, top, std::span{&imprint, 1}).has_value());
    EXPECT_TRUE(model.commit_active_transaction().has_value());
    return model;
}

// The points of a treatment's chain of joints, from its first joint's start
// as walked to its last joint's end.
inline std::vector<Point3> walked_points(const VertexBlend& blend, const JointPath& path) {
    std::vector<Point3> points;
    for (const auto& step : path) {
        const auto& joint = blend.joints[step.joint];
        if (points.empty()) points.push_back(blend.points[step.reversed ? joint.to : joint.from]);
        points.push_back(blend.points[step.reversed ? joint.from : joint.to]);
    }
    return points;
}

}  // namespace vorel::builders::blend::vertex::corner_fixtures
