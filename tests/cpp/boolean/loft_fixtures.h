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

// The solid lofted through the discs of `radii` at heights 0, 1, 2 ...
inline MakeSolid lofted(const std::vector<double>& radii) {
    return [radii]() -> std::optional<modeling::SolidShape> {
        std::vector<model::views::Shape<model::views::FaceTag>> discs;
        for (std::size_t k = 0; k < radii.size(); ++k) {
            const geometry::Point3 centre{0.0, 0.0, static_cast<double>(k)};
            auto disc = modeling::circle_with(geometry::dim3::Frame::from_xz(centre, geometry::Vector3{1, 0, 0},
                                                                             geometry::Vector3{0, 0, 1}),
                                              radii[k]);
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

}  // namespace vorel::builders::boolean::fixtures
