/*
 * Pins the wording, numeric codes and ownership of BooleanError. A table of errors is rendered
 * through display() and compared whole with the expected sentences, and a second test fixes codes
 * at points along the variant list. A third wraps one error inside another, and diagnostics inside
 * an error, then reaches the inner value again through get_if and Owned. The last covers the text
 * of inputs, operands, cells and spans, which many of those sentences embed.
 */
#include "boolean/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boolean/diagnostics.h"

namespace vorel::builders::boolean {
namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using E = BooleanError;

struct MessageRow {
    const char* name;
    BooleanError error;
    std::string text;
};

TEST(BooleanError, RendersEachFixedSentence) {
    // The comparison is exact, so rewording a message means editing its row too. A key prints as
    // its two numbers joined by v, so SolidKey{2, 1} becomes SolidKey(2v1), while a null key
    // prints the word null instead of numbers.
    const std::vector<MessageRow> rows = {
        {"invalid solid operand", E::InvalidSolidOperand{BooleanInput::tool(1), SolidKey{2, 1}, {}},
         "tools[1] (solid SolidKey(2v1)) is not a closed, consistently oriented operand"},
        {"ambiguous classification", E::AmbiguousClassification{BooleanCell::of(FaceKey{9, 1}), {0.5, 0.25, 1.0}, 16},
         "classification of Face(FaceKey(9v1)) at [0.5, 0.25, 1.0] is ambiguous after 16 directions"},
        {"unbalanced span edges", E::UnbalancedSpanEdges{IntersectionSpanId{4}, 2, 1},
         "span IntersectionSpanId(4) has 2 first-side and 1 second-side boundary edges"},
        {"noding", E::NodingNotConverged{8}, "intersection noding did not reach a fixed point in 8 passes"},
        {"imprint failed hides the inner text",
         E::imprint_failed(BooleanInput::target(), BooleanInput::tool(0), E::EmptyResult{}),
         "imprinting the target and tools[0] on each other failed"},
        {"null key", E::OpenResultShell{FaceKey::null()}, "result shell containing face FaceKey(null) is open"},
        {"distance without exponent", E::PcurveDisagreement{3, 1.25e-5},
         "intersection span 3 disagrees with its pcurve by 0.0000125"},
        {"open loop prints its point", E::OpenIntersectionLoop{7, {1.0, -2.5, 0.0}},
         "intersection loop is open at event 7 ([1.0, -2.5, 0.0])"},
        {"not coplanar", E::NotCoplanar{BooleanInput::tool(2), FaceKey{4, 3}, FaceKey{1, 1}},
         "tools[2] (face FaceKey(4v3)) does not share the target face FaceKey(1v1)'s plane"},
        {"operand in debug form", E::UnregisteredOperand{BooleanOperand::of(SolidKey{1, 1})},
         "operand Solid(SolidKey(1v1)) is not registered in the map"},
        {"stale split plan", E::StaleSplitPlan{BooleanOperand::of(topology::ProfileKey{0, 5})},
         "Boolean split plan is stale because operand Profile(ProfileKey(0v5)) no longer exists"},
        {"missing trim curve", E::MissingTrimCurve{FaceKey{7, 2}, EdgeKey{3, 1}},
         "face FaceKey(7v2) has no trim curve for edge EdgeKey(3v1)"},
        {"cell of an edge", E::NoInteriorProbe{BooleanCell::of(EdgeKey{5, 1})},
         "Edge(EdgeKey(5v1)) has no interior probe with sufficient clearance"},
        {"shared faces", E::SharedBoundaryFaces{BooleanInput::target(), BooleanInput::tool(0)},
         "the target and tools[0] are distinct operands sharing registered boundary faces"},
        {"network defect hidden", E::InconsistentNetwork{{NetworkDefect::Kind::OpenRegion, 2}},
         "Boolean intersection network is inconsistent"},
        {"policy", E::InvalidTolerancePolicy{}, "Boolean tolerance policy contains an invalid or non-finite budget"},
        {"contact curve", E::ContactCurveFailed{geometry::nurbs::NurbsError::EmptyControlPolygon{}},
         "Boolean contact-curve construction failed"},
    };
    for (const auto& row : rows) {
        // The rows share one expectation, so the trace is what tells a reader which message
        // failed.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

TEST(BooleanError, CodesFollowTheVariantList) {
    // The expected codes count from zero along the variant's alternatives. Inserting or removing
    // an alternative ahead of one checked here shifts its code and fails the test, and the payload
    // plays no part: a default-built InconsistentNetwork still gives 35.
    EXPECT_EQ(BooleanError(E::UnattributedSection{}).code(), 0);
    EXPECT_EQ(BooleanError(E::ImprintFailed{BooleanInput::target(), BooleanInput::target(),
                                            Owned<BooleanError>::make(E::EmptyResult{})})
                  .code(),
              10);
    EXPECT_EQ(BooleanError(E::InvalidTolerancePolicy{}).code(), 23);
    EXPECT_EQ(BooleanError(E::InconsistentNetwork{}).code(), 35);
}

TEST(BooleanError, KeepsWrappedErrorsReachable) {
    const auto inner = E::UnbalancedSpanEdges{IntersectionSpanId{1}, 0, 2};
    const BooleanError outer = E::imprint_failed(BooleanInput::tool(3), BooleanInput::tool(5), inner);
    // Two get_if calls peel the layers: the outer one yields ImprintFailed, the next the
    // UnbalancedSpanEdges it holds. The outer sentence leaves the cause out, so callers who need
    // it must go this way.
    const auto* imprint = outer.get_if<E::ImprintFailed>();
    ASSERT_NE(imprint, nullptr);
    EXPECT_EQ(imprint->first, BooleanInput::tool(3));
    const auto* held = imprint->inner.get().get_if<E::UnbalancedSpanEdges>();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->second_side, 2u);

    auto diagnostics = BooleanDiagnostics::fresh({});
    // The count is a marker on otherwise fresh diagnostics; reading 4 back at the end shows that
    // the payload travelled with the error.
    diagnostics.unaccepted_branches = 4;
    // The copy outlives the error it was made from and still reaches the diagnostics.
    const BooleanError copy = [&] {
        const BooleanError coverage = E::IncompleteCoverage{Owned<BooleanDiagnostics>::make(diagnostics)};
        return BooleanError(coverage);
    }();
    EXPECT_EQ(copy.get_if<E::IncompleteCoverage>()->diagnostics.get().unaccepted_branches, 4u);
    EXPECT_EQ(copy.display(), "surface intersection coverage is incomplete");
}

TEST(BooleanNames, PrintInputsCellsAndSpans) {
    EXPECT_EQ(BooleanInput::target().text(), "the target");
    // Tools are numbered from zero, in step with the tools list a caller passes, while the target
    // has a name of its own and takes no index.
    EXPECT_EQ(BooleanInput::tool(0).text(), "tools[0]");
    EXPECT_EQ(IntersectionSpanId{3}.debug(), "IntersectionSpanId(3)");
    // An operand or cell wraps its kind around the debug text of its key, which is why the kind
    // shows up twice, as in Sheet(SheetKey(2v7)).
    EXPECT_EQ(BooleanOperand::of(topology::SheetKey{2, 7}).debug(), "Sheet(SheetKey(2v7))");
    EXPECT_EQ(BooleanCell::of(topology::VertexKey::null()).debug(), "Vertex(VertexKey(null))");
    EXPECT_EQ((NetworkDefect{NetworkDefect::Kind::SpanEndsOffEvents, 3}).debug(), "SpanEndsOffEvents(3)");
}

}  // namespace
}  // namespace vorel::builders::boolean
