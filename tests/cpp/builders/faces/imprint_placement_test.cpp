#include "builders/faces/imprint_placement.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <vector>

#include "builders/faces/imprint_fixtures.h"

namespace vorel::builders::faces {
namespace {

using fixtures::flat_imprint;
using geometry::Point2;

constexpr double tau = 2.0 * std::numbers::pi;

TEST(ImprintsOnOnePeriodicImage, MovesImprintsThatMeetByWholePeriods) {
    struct Row {
        const char* name;
        std::vector<std::pair<Point2, Point2>> imprints;
        std::optional<double> period_u;
        std::optional<double> period_v;
        // The expected start of each placed pcurve.
        std::vector<Point2> starts;
    };
    const Row rows[] = {
        {"halves of a turn stored a period apart",
         {{{0, 1}, {3, 1}}, {{3 + tau, 1}, {tau + tau, 1}}},
         tau,
         std::nullopt,
         {{0, 1}, {3, 1}}},
        {"a piece joined by its end, two periods back",
         {{{0, 1}, {3, 1}}, {{tau - 2 * tau, 1}, {3 - 2 * tau, 1}}},
         tau,
         std::nullopt,
         {{0, 1}, {tau, 1}}},
        {"a chain reached through a later piece",
         {{{0, 0}, {1, 0}}, {{2 + tau, 0}, {3 + tau, 0}}, {{1 - tau, 0}, {2 - tau, 0}}},
         tau,
         std::nullopt,
         {{0, 0}, {2, 0}, {1, 0}}},
        {"an imprint meeting nothing stays where it is",
         {{{0, 0}, {1, 0}}, {{5 + tau, 3}, {6 + tau, 3}}},
         tau,
         std::nullopt,
         {{0, 0}, {5 + tau, 3}}},
        {"both directions wrap", {{{0, 0}, {1, 1}}, {{1 + tau, 1 - 4}, {2, 2}}}, tau, 4.0, {{0, 0}, {1, 1}}},
        {"a direction that does not wrap is not shifted",
         {{{0, 0}, {1, 0}}, {{1, 4}, {2, 4}}},
         tau,
         std::nullopt,
         {{0, 0}, {1, 4}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<FaceImprint> imprints;
        for (const auto& [a, b] : row.imprints) imprints.push_back(flat_imprint(a, b));
        const auto placed = imprints_on_one_periodic_image(imprints, row.period_u, row.period_v);
        ASSERT_TRUE(placed.has_value());
        ASSERT_EQ(placed->size(), imprints.size());
        for (std::size_t i = 0; i < imprints.size(); ++i) {
            EXPECT_LT(geometry::distance((*placed)[i].pcurve.point_at(0.0), row.starts[i]), 1e-9) << "imprint " << i;
            // The 3D curve never moves, and the pcurve keeps its interval.
            EXPECT_EQ((*placed)[i].curve, imprints[i].curve);
            EXPECT_EQ((*placed)[i].pcurve.interval, imprints[i].pcurve.interval);
        }
    }
}

}  // namespace
}  // namespace vorel::builders::faces
