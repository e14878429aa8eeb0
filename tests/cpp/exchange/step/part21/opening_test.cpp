/*
 * Checks opening_of(), which judges from the first bytes of a text whether it can still begin a
 * STEP exchange structure. A table pins its three answers. The second test ties Impossible to the
 * parser: for four sample starts, exchange_file() must give one and the same start tag error with
 * and without a whole file after them.
 */
#include "exchange/step/part21/opening.h"

#include <gtest/gtest.h>

#include <string>

#include "exchange/step/part21/parser.h"

namespace vorel::exchange::step::part21 {
namespace {

TEST(Opening, TellsWhetherTheFirstBytesCanStillOpenAnExchangeStructure) {
    struct Row {
        const char* name;
        std::string text;
        Opening opening;
    };
    // Possible means that more bytes could still decide it: "  ISO-103" is a beginning of the tag,
    // and a slash at the end may open a comment. ISO-10304 differs in its last digit, so nothing
    // that follows can mend it. Complete needs the tag but not its semicolon.
    const Row rows[] = {
        {"nothing yet", "", Opening::Possible},
        {"white space", " \t\r\n", Opening::Possible},
        {"part of the keyword", "  ISO-103", Opening::Possible},
        {"keyword in lower case", "iso-10303-21;", Opening::Complete},
        {"keyword after a comment", "/* header */\nISO-10303-21", Opening::Complete},
        {"comment still open", "/* a comment that has not ended", Opening::Possible},
        {"slash at the end", "  /", Opening::Possible},
        {"zero bytes of a device", std::string(64, '\0'), Opening::Impossible},
        {"slash without a star", "/x ISO-10303-21;", Opening::Impossible},
        {"wrong keyword", "ISO-10304", Opening::Impossible},
        {"byte-order mark", "\xEF\xBB\xBFISO-10303-21;", Opening::Impossible},
        {"text after the keyword", "ISO-10303-21; anything at all", Opening::Complete},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(opening_of(row.text), row.opening);
    }
}

TEST(Opening, StopsOnlyWhereTheParserFailsAtTheStartWhateverFollows) {
    // A reader may stop at an impossible opening: the text read so far and
    // the whole stream give the parser the same error.
    const std::string rest = "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n";
    for (const std::string& start :
         {std::string("\x01"), std::string("  HEADER;"), std::string("/x"), std::string(8, '\0')}) {
        SCOPED_TRACE(start);
        ASSERT_EQ(opening_of(start), Opening::Impossible);
        const auto cut = exchange_file(start);
        const auto whole = exchange_file(start + rest);
        ASSERT_FALSE(cut.has_value());
        ASSERT_FALSE(whole.has_value());
        // The displayed text includes line and column, so both failures must also sit at the same
        // place.
        EXPECT_EQ(cut.error().display(), whole.error().display());
        EXPECT_NE(whole.error().display().find("expected the ISO-10303-21 start tag"), std::string::npos);
    }
}

}  // namespace
}  // namespace vorel::exchange::step::part21
