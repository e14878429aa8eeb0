#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/step/convert/curves.h"
#include "exchange/step/convert/placement.h"
#include "exchange/step/convert/surfaces.h"
#include "exchange/step/part21/corpus.h"
#include "exchange/step/part21/parser.h"
#include "exchange/step/part21/part21_text.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/schema/bspline_fragments.h"
#include "exchange/step/schema/locate.h"
#include "exchange/step/schema/units.h"
#include "exchange/step/step_reader.h"
#include "exchange/step/topology/plan_face.h"
#include "support/check.h"

namespace vorel::exchange::step::part21 {
namespace {

// Inputs per run: small by default so that the suite stays quick; the
// long sanitizer run sets VOREL_FUZZ_ITERATIONS (see `make fuzz`).
std::size_t iterations() {
    if (const char* text = std::getenv("VOREL_FUZZ_ITERATIONS")) return std::strtoull(text, nullptr, 10);
    return 3000;
}

class Mutator {
public:
    Mutator(std::uint64_t seed, std::vector<std::string> corpus) : random_(seed), corpus_(std::move(corpus)) {}

    std::string next() {
        std::string text = corpus_[pick(corpus_.size())];
        const std::size_t rounds = 1 + pick(4);
        for (std::size_t i = 0; i < rounds; ++i) mutate(text);
        return text;
    }

private:
    std::mt19937_64 random_;
    std::vector<std::string> corpus_;

    std::size_t pick(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    void insert(std::string& text, const std::string& piece) { text.insert(pick(text.size() + 1), piece); }

    void mutate(std::string& text) {
        static const std::string_view pieces[] = {
            "99999999999999999999999",
            "-9223372036854775809",
            "1E99999",
            "1.E-99999",
            "#18446744073709551616",
            "#0",
            "'",
            "''",
            "\\X2\\D83D",
            "\\X4\\FFFFFFFF\\X0\\",
            "\\S\\",
            "/*",
            "*/",
            "(",
            ")",
            ",",
            ";",
            "=",
            "$",
            "*",
            ".T.",
            "..",
            "#1=A();",
            "ENDSEC;",
            "DATA;",
            "END-ISO-10303-21;",
            "\xC3",
            std::string_view("\0", 1),
        };
        switch (pick(8)) {
            case 0:
                if (!text.empty()) {
                    // The bit is drawn before the position, as the compound assignment did.
                    const auto bit = static_cast<char>(1u << pick(8));
                    char& byte = text[pick(text.size())];
                    byte = static_cast<char>(byte ^ bit);
                }
                break;
            case 1: text.resize(pick(text.size() + 1)); break;
            case 2: {
                // A line of another text spliced in.
                const std::string& other = corpus_[pick(corpus_.size())];
                const std::size_t from = pick(other.size());
                const std::size_t end = other.find('\n', from);
                insert(text, other.substr(from, end == std::string::npos ? std::string::npos : end - from + 1));
                break;
            }
            case 3: insert(text, std::string(1 + pick(1000), '(')); break;
            case 4: insert(text, std::string(pieces[pick(std::size(pieces))])); break;
            case 5: {
                // One stretch repeated many times.
                if (text.empty()) break;
                const std::size_t from = pick(text.size());
                const std::string stretch = text.substr(from, 1 + pick(40));
                std::string repeated;
                for (std::size_t i = 0, n = 1 + pick(2000); i < n; ++i) repeated += stretch;
                text.insert(from, repeated);
                break;
            }
            case 6: {
                if (text.empty()) break;
                const std::size_t from = pick(text.size());
                text.erase(from, 1 + pick(64));
                break;
            }
            default: text[text.empty() ? 0 : pick(text.size())] = static_cast<char>(pick(256)); break;
        }
    }
};

// Plans every ADVANCED_FACE whose attributes read, and reverses the plan.
void plan_faces(const StepExchange& exchange, const convert::ReadContext& context) {
    for (const ParsedInstance& instance : exchange.instances()) {
        const Record* face = schema::first_record(instance.instance.records, "ADVANCED_FACE");
        if (face == nullptr) continue;
        schema::Attributes at(*face, schema::Origin::of(instance), 1);
        auto bounds = at.references();
        if (!bounds) continue;
        auto geometry = at.reference();
        if (!geometry) continue;
        auto same_sense = at.boolean();
        if (!same_sense) continue;
        ImportReport report;
        const auto planned = step::topology::plan_face(context,
                                                       step::topology::FaceInput{*bounds, *geometry, *same_sense,
                                                                                 instance.id, instance.line},
                                                       report);
        if (planned) (void)planned->reversed();
        for (const ImportSkip& skip : report.skipped) (void)skip.display();
    }
}

// Runs the geometry converters on every instance as a curve, surface,
// point, direction and placement, and writes back each curve read; they may refuse
// anything but must not fail internally.
void convert_everything(const StepExchange& exchange) {
    const convert::ReadContext context{exchange, 25.4, 0.0174532925199433, 1e-6};
    const schema::Origin referrer{EntityId{0}, 0};
    for (const ParsedInstance& instance : exchange.instances()) {
        (void)convert::read_point(exchange, referrer, instance.id, context.length_scale);
        (void)convert::read_direction(exchange, referrer, instance.id);
        (void)convert::read_placement(exchange, referrer, instance.id, context.length_scale);
        (void)convert::read_surface(context, referrer, instance.id);
        if (auto curve = convert::read_curve(context, referrer, instance.id)) {
            InstanceBuilder builder;
            (void)convert::write_curve(builder, *curve);
        }
    }
    plan_faces(exchange, context);
}

// Runs the schema readers over every record of an accepted exchange; they
// may refuse anything but must not fail internally.
void read_everything(const StepExchange& exchange) {
    convert_everything(exchange);
    for (const ParsedInstance& instance : exchange.instances()) {
        (void)schema::length_scale(exchange, instance);
        (void)schema::angle_scale(exchange, instance);
        for (const Record& record : instance.instance.records) {
            for (std::size_t cursor = 0; cursor < 2; ++cursor) {
                const schema::Attributes at(record, schema::Origin::of(instance), cursor);
                auto curve = at;
                if (schema::CurveSpline::read(curve)) (void)schema::CurveKnots::read(curve);
                auto surface = at;
                if (schema::SurfaceSpline::read(surface)) (void)schema::SurfaceKnots::read(surface);
                auto point = at;
                (void)point.reals<3>();
            }
        }
    }
}

// Every mutated text either parses, writes and parses back to the same
// exchange, or is refused with a syntax error; nothing ends in an internal
// failure, and no schema reader fails internally on it.
TEST(Part21Fuzz, MutatedTextsParseOrAreRefused) {
    Mutator mutator(0x5eed'2121, testing::step_corpus());
    std::size_t accepted = 0;
    for (std::size_t i = 0, n = iterations(); i < n; ++i) {
        const std::string text = mutator.next();
        try {
            auto exchange = parse_exchange(text);
            if (!exchange) {
                EXPECT_FALSE(exchange.error().display().empty());
                continue;
            }
            ++accepted;
            read_everything(*exchange);
            const auto written = exchange_to_string(*exchange);
            ASSERT_TRUE(written.has_value()) << "input " << i;
            const auto again = parse_exchange(*written);
            ASSERT_TRUE(again.has_value()) << "input " << i << ": " << again.error().display();
            ASSERT_TRUE(testing::same_content(*again, *exchange)) << "input " << i;
        } catch (const support::InternalFailure& failure) {
            FAIL() << "input " << i << " ended in an internal failure: " << failure.what();
        }
    }
    // The mutations must leave some inputs readable, or the round trip above
    // is never exercised.
    EXPECT_GT(accepted, 0u);
}

// The whole reading pipeline over mutated texts, best effort and strict:
// every input gives solids or a STEP error, never an internal failure, and
// every solid it returns is registered in its own model.
TEST(Part21Fuzz, MutatedTextsReadOrAreRefused) {
    Mutator mutator(0x5eed'1500, testing::step_corpus());
    std::size_t solids = 0;
    for (std::size_t i = 0, n = iterations(); i < n; ++i) {
        const std::string text = mutator.next();
        for (const bool strict : {false, true}) {
            try {
                const auto read = step_from_string(text, strict);
                if (!read) {
                    EXPECT_FALSE(read.error().display().empty());
                    continue;
                }
                for (const auto& solid : read->solids) {
                    ASSERT_NE(solid.model.solids().get(solid.key), nullptr) << "input " << i;
                    ++solids;
                }
                EXPECT_EQ(read->report.lines().size(), read->report.skipped.size());
            } catch (const support::InternalFailure& failure) {
                FAIL() << "input " << i << (strict ? " (strict)" : "")
                       << " ended in an internal failure: " << failure.what();
            }
        }
    }
    // Some mutated solids must still be read, or the sewing is never driven.
    EXPECT_GT(solids, 0u);
}

}  // namespace
}  // namespace vorel::exchange::step::part21
