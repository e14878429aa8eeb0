/*
 * Checks the helpers that turn a STEP B-spline's knot lists, degree and control-point references
 * into what the NURBS types take, and back for knots. Each test calls one helper directly, most of
 * them over a table of rows whose name is put in the failure trace. Refusals are compared by their
 * whole display text, which also fixes which check answers first and which instance gets the
 * blame.
 */
#include "exchange/step/convert/nurbs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "exchange/step/convert/read_text.h"

namespace vorel::exchange::step::convert {
namespace {

const schema::Origin spline{part21::EntityId{7}, 12};

TEST(ExpandKnots, RepeatsEachKnotByItsMultiplicity) {
    // A multiplicity of 0 is accepted and drops its knot: 2 + 0 + 2 = 4 values, the count asked
    // for, without 0.5.
    const auto full = expand_knots(std::vector<std::int64_t>{2, 0, 2}, std::vector<double>{0.0, 0.5, 1.0}, spline, 4);
    ASSERT_TRUE(full.has_value()) << full.error().display();
    EXPECT_EQ(*full, (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
}

TEST(ExpandKnots, ReportsListsItCannotExpand) {
    // Two of these add up to 2^64 - 2, which still fits in 64 unsigned bits; the third passes the
    // limit, so the last row reports 2^64 - 1.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    struct Row {
        const char* name;
        std::vector<std::int64_t> multiplicities;
        std::vector<double> knots;
        std::size_t usable;
        std::string error;
    };
    const Row rows[] = {
        {"lengths differ", {2, 2}, {0.0, 0.5, 1.0}, 4, "STEP schema: #7 on line 12: 2 knot multiplicities for 3 knots"},
        {"negative", {2, -1, 2}, {0.0, 0.5, 1.0}, 4, "STEP schema: #7 on line 12: a knot multiplicity of -1"},
        // A total from the file never sizes a vector the B-spline cannot use.
        {"more than usable",
         {4611686018427387904},
         {0.0},
         8,
         "STEP geometry: a B-spline the NURBS types refuse: knot count mismatch: expected 8 (= n + p + 1), got "
         "4611686018427387904"},
        {"fewer than usable",
         {2, 2},
         {0.0, 1.0},
         5,
         "STEP geometry: a B-spline the NURBS types refuse: knot count mismatch: expected 5 (= n + p + 1), got 4"},
        // A sum past 2^64 - 1 stops there instead of wrapping to a small count.
        {"total overflows",
         {huge, huge, huge, 3},
         {0.0, 1.0, 2.0, 3.0},
         8,
         "STEP geometry: a B-spline the NURBS types refuse: knot count mismatch: expected 8 (= n + p + 1), got "
         "18446744073709551615"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto full = expand_knots(row.multiplicities, row.knots, spline, row.usable);
        ASSERT_FALSE(full.has_value());
        EXPECT_EQ(full.error().display(), row.error);
    }
}

TEST(CompressKnots, CountsExactRepeatsOnly) {
    struct Row {
        const char* name;
        std::vector<double> full;
        KnotList expected;
    };
    // Doubles just above 1 lie about 2.2e-16 apart, so 1 + 1e-15 is a different value and keeps
    // its own entry with multiplicity 1.
    const Row rows[] = {
        {"clamped", {0, 0, 0, 1, 1, 1}, {{3, 3}, {0, 1}}},
        {"knots 1e-15 apart stay distinct", {0, 0, 1, 1 + 1e-15}, {{2, 1, 1}, {0, 1, 1 + 1e-15}}},
        {"empty", {}, {}},
        {"interior", {0, 0, 0.25, 0.25, 0.25, 1}, {{2, 3, 1}, {0, 0.25, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(compress_knots(row.full), row.expected);
    }
}

TEST(UsableDegree, RefusesZeroAndDegreesTheControlPointsCannotCarry) {
    struct Row {
        const char* name;
        std::int64_t degree;
        std::size_t points;
        std::string error;
    };
    // Degree p needs at least p + 1 control points, so 4 points carry degree 3 at most. The row
    // without points matters because an unsigned points - 1 would wrap to a huge limit.
    const Row rows[] = {
        {"zero", 0, 4, "STEP geometry: a B-spline the NURBS types refuse: NURBS degree must be >= 1"},
        {"equal to the points", 4, 4, "STEP schema: #7 on line 12: a degree of 4"},
        {"largest integer", std::numeric_limits<std::int64_t>::max(), 4,
         "STEP schema: #7 on line 12: a degree of 9223372036854775807"},
        {"no points", 1, 0, "STEP schema: #7 on line 12: a degree of 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto degree = usable_degree(row.degree, row.points, spline);
        ASSERT_FALSE(degree.has_value());
        EXPECT_EQ(degree.error().display(), row.error);
    }
    const auto degree = usable_degree(3, 4, spline);
    ASSERT_TRUE(degree.has_value());
    EXPECT_EQ(*degree, 3u);
}

TEST(ReadControlPoints, ReadsInOrderAndStopsAtTheFirstFailure) {
    const testing::ReadText text(
        "#1=CARTESIAN_POINT('',(1,2,3));\n#2=CARTESIAN_POINT('',(4,5,6));\n#3=DIRECTION('',(0,0,1));");
    // The result follows the reference list, not the file, and a repeated id gives its point
    // again: #2 is (4,5,6), doubled to (8,10,12), at both ends.
    const auto points = read_control_points(text.exchange, spline, std::vector<part21::EntityId>{{2}, {1}, {2}}, 2.0);
    ASSERT_TRUE(points.has_value()) << points.error().display();
    EXPECT_EQ(*points, (std::vector<geometry::Point3>{{8, 10, 12}, {2, 4, 6}, {8, 10, 12}}));
    // #3 is a DIRECTION and would fail too, but #9 comes first and is the one reported.
    const auto failed = read_control_points(text.exchange, spline, std::vector<part21::EntityId>{{1}, {9}, {3}}, 1.0);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().display(), "#7 on line 12 refers to #9, which is not defined");
}

}  // namespace
}  // namespace vorel::exchange::step::convert
