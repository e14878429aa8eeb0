/*
 * Checks the text that an import report gives for what was skipped or changed on reading a STEP
 * file. One test compares the exact debug() string of sample reasons. The other records entries in
 * an ImportReport and compares lines(), which puts the place of each entry in front of that same
 * debug text.
 */
#include "exchange/step/import_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::exchange::step {
namespace {

using Reason = ImportSkipReason;

TEST(ImportSkipReason, DebugTextShowsNameAndField) {
    struct Row {
        Reason reason;
        std::string expected;
    };
    // Whole deviations keep a ".0", as in 3.0, while 0.00002 becomes 2e-5 and 1e16 has neither
    // point nor plus sign. In quoted text U+2028 is escaped but the accented letter stays as it
    // is. The NUL is appended to a std::string because one inside the literal would end the text
    // there.
    const Row rows[] = {
        {Reason::NonManifoldEdge{4}, "NonManifoldEdge { uses: 4 }"},
        {Reason::OpenShell{}, "OpenShell"},
        {Reason::SenseMismatch{}, "SenseMismatch"},
        {Reason::GuessedOuterBound{2}, "GuessedOuterBound { bounds: 2 }"},
        {Reason::UnrepresentableEntity{"OFFSET_SURFACE"}, "UnrepresentableEntity { keyword: \"OFFSET_SURFACE\" }"},
        {Reason::DemotedToNurbs{"TOROIDAL_SURFACE"}, "DemotedToNurbs { keyword: \"TOROIDAL_SURFACE\" }"},
        {Reason::ApproximatedPcurve{0.25}, "ApproximatedPcurve { deviation: 0.25 }"},
        {Reason::ApproximatedPcurve{3.0}, "ApproximatedPcurve { deviation: 3.0 }"},
        {Reason::ApproximatedPcurve{0.00002}, "ApproximatedPcurve { deviation: 2e-5 }"},
        {Reason::ApproximatedPcurve{1.5e-7}, "ApproximatedPcurve { deviation: 1.5e-7 }"},
        {Reason::ApproximatedPcurve{0.0}, "ApproximatedPcurve { deviation: 0.0 }"},
        {Reason::ApproximatedPcurve{1e16}, "ApproximatedPcurve { deviation: 1e16 }"},
        // The detail of a failure quotes STEP text; its quotes and controls
        // are escaped, a single quote is not.
        {Reason::FaceNotConstructible{std::string("STEP schema: #5 on line 9 is a \"X\\Y\"\twith 'quotes'\r\n") + '\0'},
         "FaceNotConstructible { detail: \"STEP schema: #5 on line 9 is a \\\"X\\\\Y\\\"\\twith 'quotes'\\r\\n\\0\" }"},
        {Reason::SolidNotConstructible{"caf\xc3\xa9\xe2\x80\xa8"},
         "SolidNotConstructible { detail: \"caf\xc3\xa9\\u{2028}\" }"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(row.reason.debug(), row.expected);
    }
}

TEST(ImportReport, LinesNameThePlaceOfEachSkipInOrder) {
    ImportReport report;
    EXPECT_TRUE(report.lines().empty());
    report.record({part21::EntityId{57}, 120, Reason::OpenShell{}});
    // An entry without an entity id is placed at "the document", and its line number is still
    // printed.
    report.record({std::nullopt, 3, Reason::SolidNotConstructible{"no shell"}});
    // One edge may be approximated once per face that uses it.
    report.record({part21::EntityId{57}, 120, Reason::ApproximatedPcurve{0.5}});
    // An exact repeat on purpose: record() must not merge equal entries, so four calls have to
    // give four lines.
    report.record({part21::EntityId{57}, 120, Reason::ApproximatedPcurve{0.5}});
    EXPECT_EQ(report.lines(), (std::vector<std::string>{
                                  "#57 on line 120: OpenShell",
                                  "the document on line 3: SolidNotConstructible { detail: \"no shell\" }",
                                  "#57 on line 120: ApproximatedPcurve { deviation: 0.5 }",
                                  "#57 on line 120: ApproximatedPcurve { deviation: 0.5 }",
                              }));
}

}  // namespace
}  // namespace vorel::exchange::step
