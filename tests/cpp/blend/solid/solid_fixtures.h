#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "blend/blend_fixtures.h"
#include "blend/kind.h"
#include "blend/network/network.h"
#include "blend/section/edge_section.h"
#include "blend/vertex/blend.h"
#include "blend/vertex/treat.h"
#include "modeling/solids.h"

// The planning stages of a solid blend run on a model, up to the assembly:
// the network of the selected edges, a section per edge and a treatment per
// vertex.
namespace vorel::builders::blend::solid::fixtures {

using namespace blend::fixtures;  // NOLINT(google-build-using-namespace)

struct Planned {
    network::BlendNetwork network;
    std::vector<section::edge_section::EdgeSection> sections;
    std::vector<vertex::blend::VertexBlend> blends;
};

// The plan of blending `edges` of `model`; every stage must succeed.
inline Planned plan(const Model& model, const std::vector<EdgeKey>& edges, BlendKind kind, double amount) {
    Planned planned;
    auto network = network::capture(model, edges, {});
    EXPECT_TRUE(network.has_value()) << network.error().display();
    if (!network) return planned;
    planned.network = std::move(*network);
    for (const auto& edge : planned.network.edges) {
        auto section = section::edge_section::solve_section(model, edge, kind, amount);
        EXPECT_TRUE(section.has_value()) << section.error().display();
        if (!section) return planned;
        planned.sections.push_back(std::move(*section));
    }
    for (std::size_t i = 0; i < planned.network.vertices.size(); ++i) {
        auto blend = vertex::treat::treat_vertex(model, planned.network, i, planned.sections, amount, kind);
        EXPECT_TRUE(blend.has_value()) << blend.error().display();
        if (!blend) return planned;
        planned.blends.push_back(std::move(*blend));
    }
    return planned;
}

inline Model block(double x, double y, double z) {
    return modeling::block_at_with(Frame::xyz(), x, y, z).value().model;
}

inline Model cylinder(double radius, double height) {
    return modeling::cylinder_at_with(Frame::xyz(), radius, height).value().model;
}

// The edge of `model` without vertices whose circle lies at height `z`.
inline EdgeKey circle_at(const Model& model, double z) {
    for (const auto& [key, edge] : model.edges()) {
        if (edge.curve.is<geometry::dim3::Circle>() && std::abs(edge.curve.point_at(0.0).z - z) < 1e-12) return key;
    }
    ADD_FAILURE() << "no circular edge at that height";
    return {};
}

}  // namespace vorel::builders::blend::solid::fixtures
