/*
 * Checks how an imprint is cut where the span pieces along it meet, and how each resulting section
 * is traced back to its span. Positions run from 0 to 1 along the imprint, and a refinement entry
 * gives a span, the stretch it covers and whether it runs the other way. The cut positions come
 * first; two neighbouring ones then bound a section to be attributed.
 */
#include "boolean/imprint_sections.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/faces/imprint_fixtures.h"

namespace vorel::builders::boolean {
namespace {

// The offsets of half a slack in the rows below must count as no distance at all.
constexpr double slack = 1e-10;

// The id 9 appears in no refinement of these tests, so the failure message shows that it names
// this id and not one from the entries.
SpanImprint imprint_with(std::vector<SpanRefinement> refinement) {
    return {faces::fixtures::flat_imprint({0.0, 0.0}, {1.0, 0.0}), std::move(refinement), IntersectionSpanId{9}, false};
}

// The ends s0 and s1 are kept as given, and the cuts between them follow the walking direction.
// From 0.2 to 0.6, the entry ends 0 and 0.9 lie outside, 0.2 plus half a slack merges with s0, and
// only 0.5 is left as a cut.
TEST(SectionPositions, CutsAPieceWhereItsSpanPiecesMeet) {
    struct Row {
        const char* name;
        double s0;
        double s1;
        std::vector<SpanRefinement> refinement;
        std::vector<double> expected;
    };
    const IntersectionSpanId a{1};
    const IntersectionSpanId b{2};
    const std::vector<Row> rows = {
        {"one piece, no cut", 0.0, 1.0, {{a, 0.0, 1.0, false}}, {0.0, 1.0}},
        {"two pieces meeting at 0.4", 0.0, 1.0, {{a, 0.0, 0.4, false}, {b, 0.4, 1.0, false}}, {0.0, 0.4, 1.0}},
        {"walked backwards from s0 to s1", 1.0, 0.0, {{a, 0.0, 0.4, false}, {b, 0.4, 1.0, false}}, {1.0, 0.4, 0.0}},
        {"ends outside the piece or within the slack of its ends are left out",
         0.2,
         0.6,
         {{a, 0.0, 0.2 + 0.5 * slack, false}, {b, 0.2 + 0.5 * slack, 0.5, false}, {a, 0.5, 0.9, false}},
         {0.2, 0.5, 0.6}},
        {"values within the slack of the last one kept merge",
         0.0,
         1.0,
         {{a, 0.0, 0.4, false}, {b, 0.4 + 0.5 * slack, 1.0, true}},
         {0.0, 0.4, 1.0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(section_positions(row.s0, row.s1, row.refinement, slack), row.expected);
    }
}

// The order key is the fraction of the span's entry that lies before the section, counted from the
// span's start. It sorts the sections of one span along that span, whichever way the imprint is
// walked.
TEST(AttributeSection, GivesTheSpanAndTheOrderKeyFromTheSpansStart) {
    const IntersectionSpanId a{1};
    const IntersectionSpanId b{2};
    const auto split = imprint_with({{a, 0.0, 0.4, false}, {b, 0.4, 1.0, false}});
    EXPECT_EQ(attribute_section(0.0, 0.4, split, slack), (SectionSpan{a, 0.0}));
    EXPECT_EQ(attribute_section(0.4, 1.0, split, slack), (SectionSpan{b, 0.0}));
    // Walked backwards: the order key is still the smaller position.
    EXPECT_EQ(attribute_section(1.0, 0.4, split, slack), (SectionSpan{b, 0.0}));

    // The span runs against the imprint: keys measured from its own start.
    const auto against = imprint_with({{a, 0.0, 1.0, true}});
    const auto part = attribute_section(0.6, 1.0, against, slack);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->span, a);
    EXPECT_DOUBLE_EQ(part->order_key, 0.0);
    // The span starts at position 1, so this section begins for it at 0.6, which is 0.4 of the way
    // along.
    const auto first_part = attribute_section(0.0, 0.6, against, slack);
    ASSERT_TRUE(first_part.has_value());
    EXPECT_NEAR(first_part->order_key, 0.4, 1e-15);

    // A refinement whose piece runs backwards along the imprint.
    const auto backwards = imprint_with({{a, 1.0, 0.5, false}});
    // The entry starts at 1.0 and is 0.5 wide. The section's nearer end, 0.75, is 0.25 from that
    // start, which is half the entry and not 0.25.
    EXPECT_NEAR(attribute_section(0.5, 0.75, backwards, slack)->order_key, 0.5, 1e-15);

    // A zero-width entry gives order key 0.
    const auto point = imprint_with({{a, 0.5, 0.5, false}});
    EXPECT_EQ(attribute_section(0.5, 0.5, point, slack), (SectionSpan{a, 0.0}));
}

// The section from 0.5 to 1 lies wholly beyond the only entry, which ends at 0.4, so the result is
// an error and not the nearest span.
TEST(AttributeSection, FailsForAPieceInNoRefinement) {
    const auto imprint = imprint_with({{IntersectionSpanId{1}, 0.0, 0.4, false}});
    const auto part = attribute_section(0.5, 1.0, imprint, slack);
    ASSERT_FALSE(part.has_value());
    EXPECT_EQ(part.error().display(), "imprint section cannot be attributed to canonical span IntersectionSpanId(9)");
}

}  // namespace
}  // namespace vorel::builders::boolean
