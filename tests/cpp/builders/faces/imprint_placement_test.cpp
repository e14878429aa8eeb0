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
        // The surface's collapsed rows (a ball's poles at v = -pi/2, pi/2).
        CollapsedRows collapsed{};
    };
    constexpr double pole = std::numbers::pi / 2;
    const CollapsedRows poles{{}, {-pole, pole}};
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
        // Sections meeting a few 1e-9 mm off a ball's pole end on its row
        // 6e-8 apart along it: they meet there, a period away.
        {"ends on a collapsed row apart along it",
         {{{-2.3, 0}, {-0.72920369, pole}}, {{-0.72920363 + tau, pole}, {-0.72920363 + tau, -pole}}},
         tau,
         std::nullopt,
         {{-2.3, 0}, {-0.72920363, pole}},
         poles},
        {"an end on a collapsed row joined by its start, two periods back",
         {{{0, 0}, {0.5, -pole}}, {{0.5 + 4e-8 - 2 * tau, -pole}, {2 - 2 * tau, 0}}},
         tau,
         std::nullopt,
         {{0, 0}, {0.5 + 4e-8, -pole}},
         poles},
        // The halves of a great circle through the pole.
        {"ends on a collapsed row half a turn apart do not meet",
         {{{1, 0}, {1, pole}}, {{1 + std::numbers::pi + tau, pole}, {1 + std::numbers::pi + tau, 0}}},
         tau,
         std::nullopt,
         {{1, 0}, {1 + std::numbers::pi + tau, pole}},
         poles},
        // A section from pole to pole whose pcurve sweeps along the rows
        // before it ends on them, stored a period off the section it meets
        // at the poles from the same side (a ball by a block's edge): it is
        // laid within half a period of it along the rows; within a period
        // already, it stays.
        {"a section a period off the one it meets at a pole",
         {{{6.3155, 0}, {5.5947, pole}}, {{-0.8177, -pole}, {-0.8177, pole}}},
         tau,
         std::nullopt,
         {{6.3155, 0}, {-0.8177 + tau, -pole}},
         poles},
        {"a section under a period from the one it meets at a pole",
         {{{0.0323, 0}, {0.0323, pole}}, {{4.7447, -pole}, {4.7447, pole}}},
         tau,
         std::nullopt,
         {{0.0323, 0}, {4.7447, -pole}},
         poles},
        {"ends on two different collapsed rows do not meet",
         {{{0, 0}, {0.5, pole}}, {{3 + tau, -pole}, {3 + tau, 0}}},
         tau,
         std::nullopt,
         {{0, 0}, {3 + tau, -pole}},
         poles},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<FaceImprint> imprints;
        for (const auto& [a, b] : row.imprints) imprints.push_back(flat_imprint(a, b));
        const auto placed = imprints_on_one_periodic_image(imprints, row.period_u, row.period_v, row.collapsed);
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
