#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "boolean/boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "modeling/faces.h"
#include "modeling/loft/loft_input.h"

// Solids lofted through discs for the Booleans of lofted solids.
namespace vorel::builders::boolean::fixtures {

// The solid lofted through the discs of `sections`, each a radius and the
// height of its centre on the z axis, in order.
inline MakeSolid lofted_at(const std::vector<std::pair<double, double>>& sections) {
    return [sections]() -> std::optional<modeling::SolidShape> {
        std::vector<model::views::Shape<model::views::FaceTag>> discs;
        for (const auto& [radius, height] : sections) {
            const geometry::Point3 centre{0.0, 0.0, height};
            auto disc = modeling::circle_with(geometry::dim3::Frame::from_xz(centre, geometry::Vector3{1, 0, 0},
                                                                             geometry::Vector3{0, 0, 1}),
                                              radius);
            EXPECT_TRUE(disc.has_value());
            if (!disc) return std::nullopt;
            discs.push_back(std::move(*disc));
        }
        auto solid = modeling::loft::LoftInput<model::views::FaceTag>::loft_sections(discs, std::nullopt);
        EXPECT_TRUE(solid.has_value());
        if (!solid) return std::nullopt;
        return modeling::SolidShape{std::move(solid->model), solid->key};
    };
}

// The solid lofted through the discs of `radii` at heights 0, 1, 2 ...
inline MakeSolid lofted(const std::vector<double>& radii) {
    std::vector<std::pair<double, double>> sections;
    for (std::size_t k = 0; k < radii.size(); ++k) sections.emplace_back(radii[k], static_cast<double>(k));
    return lofted_at(sections);
}

}  // namespace vorel::builders::boolean::fixtures
