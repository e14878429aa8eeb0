#include "geometry/dim3/intersections/surface_surface/closed_period.h"

#include <gtest/gtest.h>

#include <optional>

#include "trace_fixtures.h"

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

using fixtures::pi;

TEST(ClosedPeriod, FindsTheDirectionsWhoseEdgesMeet) {
    const Cylinder cylinder{Frame::xyz(), 2.0};
    struct Row {
        const char* name;
        nurbs::NurbsSurface surface;
        dim2::Axis2 direction;
        std::optional<double> period;
    };
    const Row rows[] = {
        {"FullCylinderAlongU", fixtures::nurbs_of(cylinder.to_nurbs_over(0, 2 * pi, 0, 1)), dim2::Axis2::U, 2 * pi},
        {"FullCylinderAlongV", fixtures::nurbs_of(cylinder.to_nurbs_over(0, 2 * pi, 0, 1)), dim2::Axis2::V,
         std::nullopt},
        {"HalfCylinderAlongU", fixtures::nurbs_of(cylinder.to_nurbs_over(0, pi, 0, 1)), dim2::Axis2::U, std::nullopt},
        {"SphereAlongU", fixtures::nurbs_sphere(), dim2::Axis2::U, 2 * pi},
        // The sphere's v edges are its poles, not a seam: each pole row meets
        // itself, but the two poles are apart.
        {"SphereAlongV", fixtures::nurbs_sphere(), dim2::Axis2::V, std::nullopt},
        {"Plane", fixtures::nurbs_of(fixtures::plane_at_height(0).to_nurbs_over(0, 1, 0, 1)), dim2::Axis2::U,
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto period = closed_period(row.surface, row.direction, 1e-9);
        ASSERT_EQ(period.has_value(), row.period.has_value());
        if (period) {
            EXPECT_NEAR(*period, *row.period, 1e-12);
        }
    }
}

TEST(ClosedPeriod, RejectsAnEmptyDomainWhoseEdgesCoincide) {
    // A window of zero width: both edges are the same line, but a period of
    // zero would wrap onto itself.
    const auto flat = fixtures::nurbs_of(fixtures::plane_at_height(0).to_nurbs_over(0.5, 0.5, 0, 1));
    EXPECT_FALSE(closed_period(flat, dim2::Axis2::U, 1e-9).has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface
