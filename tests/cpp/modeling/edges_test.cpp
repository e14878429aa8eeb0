#include "modeling/edges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "geometry/dim3/circle.h"
#include "model/model_fixtures.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"

namespace vorel::modeling {
namespace {

using builders::EdgeCreationError;
using geometry::Point3;
using geometry::dim3::Frame;

constexpr double pi = std::numbers::pi;

TEST(ArcWith, RunsFromStartToEndThroughTheAnglesBetween) {
    struct Case {
        const char* name;
        double start;
        double end;
        Point3 from;
        Point3 to;
        Point3 middle;
        bool reversed;
    };
    const Case cases[] = {
        {"counter-clockwise", 0, pi / 2, {1, 0, 0}, {0, 1, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}, false},
        {"clockwise", pi / 2, 0, {0, 1, 0}, {1, 0, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}, true},
        {"three quarters back", 0, -1.5 * pi, {1, 0, 0}, {0, 1, 0}, {-std::sqrt(0.5), -std::sqrt(0.5), 0}, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto arc = arc_with(Frame::xyz(), 1.0, row.start, row.end);
        ASSERT_TRUE(arc.has_value()) << arc.error().display();
        const auto* attr = arc->model.edges().get(arc->key);
        ASSERT_NE(attr, nullptr);
        const auto* circle = attr->curve.get_if<geometry::dim3::Circle>();
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->plane.frame.z_dir.z, row.reversed ? -1.0 : 1.0, 1e-15);
        const auto trimmed = model::views::EdgeCore(arc->model, arc->key, attr->dart).trimmed_curve();
        const auto& t = trimmed.interval;
        for (const auto& [fraction, point] : {std::pair{0.0, row.from}, {1.0, row.to}, {0.5, row.middle}}) {
            const Point3 at = trimmed.curve.point_at(t.at({fraction}).value);
            EXPECT_NEAR(std::sqrt(distance_squared(at, point)), 0.0, 1e-12) << fraction;
        }
        EXPECT_FALSE(arc->model.has_active_transaction());
        model::fixtures::expect_valid_with_cells(arc->model.topology(), {2, 1, 1, 1});
    }
}

TEST(ArcWith, RefusesBadRadiiAndAnglesInOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double radius;
        double start;
        double end;
        EdgeCreationError error;
        const char* text;
    };
    const Case cases[] = {
        {"whole turn", 1, 0, 2 * pi, EdgeCreationError::CoincidentPoints{{1, 0, 0}, Point3{1, 0, 0}}, nullptr},
        {"negative radius", -1, 0, 1, EdgeCreationError::InvalidRadius{-1}, "Invalid radius: -1"},
        {"radius before angle", 0, nan, 1, EdgeCreationError::InvalidRadius{0}, nullptr},
        {"infinite start", 1, -inf, 1, EdgeCreationError::InvalidAngle{"start", -inf}, "Invalid start angle: -inf"},
        {"NaN end", 1, 0, nan, EdgeCreationError::InvalidAngle{"end", nan}, "Invalid end angle: NaN"},
        {"more than a turn", 1, 0, 3 * pi, EdgeCreationError::InvalidAngle{"end", 3 * pi}, nullptr},
        {"more than a turn back", 1, 0, -2 * pi - 1e-6, EdgeCreationError::InvalidAngle{"end", -2 * pi - 1e-6},
         nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto arc = arc_with(Frame::xyz(), row.radius, row.start, row.end);
        ASSERT_FALSE(arc.has_value());
        if (row.text != nullptr) {
            EXPECT_EQ(arc.error().display(), row.text);
        }
        if (const auto* angle = arc.error().get_if<EdgeCreationError::InvalidAngle>(); angle && std::isnan(angle->angle)) {
            EXPECT_EQ(angle->name, "end");
            continue;
        }
        if (row.error.is<EdgeCreationError::CoincidentPoints>()) {
            EXPECT_TRUE(arc.error().is<EdgeCreationError::CoincidentPoints>());
            continue;
        }
        EXPECT_EQ(arc.error(), row.error);
    }
}

}  // namespace
}  // namespace vorel::modeling
