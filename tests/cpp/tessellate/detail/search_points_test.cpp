#include "tessellate/detail/search_points.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"

namespace vorel::tessellate::detail {
namespace {

using geometry::dim3::Frame;

// A frame turned off the axes, far from the origin.
const Frame tilted = Frame::from_xy({40.0, -7.0, 12.0}, {1.0, 0.4, -0.3}, {0.3, 0.0, 1.0});

// The search's points of each support kind against the support's own, over
// several turns of each angle.
template <class Kind>
void expect_surface_points_follow(const Kind& kind, double tolerance) {
    const SearchSurface search(kind);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> angle(-13.0, 13.0);
    for (int i = 0; i < 2000; ++i) {
        const double u = angle(random);
        const double v = angle(random);
        EXPECT_LE(geometry::distance(search.at(u, v), kind.point_at(u, v)), tolerance) << u << ", " << v;
    }
}

TEST(SearchPoints, SupportsFollowTheirOwnPoints) {
    {
        SCOPED_TRACE("plane");
        expect_surface_points_follow(geometry::dim3::Plane{tilted}, 0.0);
    }
    {
        SCOPED_TRACE("cylinder");
        expect_surface_points_follow(geometry::dim3::Cylinder{tilted, 2.5}, 1e-13);
    }
    {
        SCOPED_TRACE("sphere");
        expect_surface_points_follow(geometry::dim3::Sphere{tilted, 2.5}, 1e-13);
    }
    {
        SCOPED_TRACE("cone");
        expect_surface_points_follow(geometry::dim3::Cone{tilted, 2.5, 0.4}, 1e-13);
    }
    {
        SCOPED_TRACE("torus");
        expect_surface_points_follow(geometry::dim3::Torus{tilted, 3.0, 1.25}, 1e-13);
    }
}

TEST(SearchPoints, PcurvesFollowTheirOwnPoints) {
    struct Row {
        std::string name;
        geometry::dim2::Curve2 curve;
        geometry::Interval interval;
    };
    const std::vector<Row> rows{
        {"circle over a turn", geometry::dim2::Circle2{{3.0, -2.0}, {0.6, 0.8}, {-0.8, 0.6}, 1.5}, {{0.0}, {6.5}}},
        {"circle run backwards far out",
         geometry::dim2::Circle2{{3.0, -2.0}, {1.0, 0.0}, {0.0, 1.0}, 0.5},
         {{40.0}, {33.0}}},
        {"line", geometry::dim2::Line2{{1.0, 2.0}, {0.6, 0.8}, 3.0}, {{-1.0}, {2.0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::visit(
            [&](const auto& kind) {
                const PcurvePoints points(kind, row.interval);
                const geometry::dim2::TrimmedCurve2 trimmed{row.curve, row.interval};
                for (int k = 0; k <= 64; ++k) {
                    const double s = k / 64.0;
                    EXPECT_LE(geometry::distance(points.at(s), trimmed.point_at(s)), 1e-14) << s;
                }
            },
            row.curve.value);
    }
}

}  // namespace
}  // namespace vorel::tessellate::detail
