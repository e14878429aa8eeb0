// Seeded mutation fuzzing of the model reader: documents of the fixture
// models, damaged byte by byte and member by member, must either read as a
// model that every view can walk or be refused with a reader error; nothing
// may end in an internal failure. VOREL_FUZZ_ITERATIONS sets the number of
// inputs (the sanitizer run of `make fuzz` reads a million).
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/dim2/line2.h"
#include "model/model_fixtures.h"
#include "model/model_json.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/profile.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "model/views/view_fixtures.h"
#include "support/check.h"

namespace vorel::model {
namespace {

using fixtures::Registration;
using fixtures::registered_model;
using topology::Dart;

// Text without leading digits parses as 0, and the test then fails its last check because no input
// was ever accepted.
std::size_t input_count() {
    const char* configured = std::getenv("VOREL_FUZZ_ITERATIONS");
    return configured != nullptr ? std::strtoull(configured, nullptr, 10) : 3000;
}

// The documents the mutations start from: every kind of record, vacant
// slots, embedding records, pcurves, closed faces and solids.
std::vector<std::string> seed_documents() {
    std::vector<Model> models;
    // A model with no darts or records is a seed too.
    models.emplace_back();
    models.push_back(registered_model(topology::fixtures::two_sewn_triangles(), Registration::Faces));
    models.push_back(registered_model(views::fixtures::open_chain(), Registration::Wires));
    models.push_back(registered_model(fixtures::block(), Registration::Solids));
    Model decorated = registered_model(topology::fixtures::triangle(), Registration::Solids);
    {
        // These edits bypass run_transaction, so no commit looks at them; the test's first loop is
        // what shows that the resulting document still reads.
        auto& face = (*decorated.edit_faces().begin()).second;
        for (std::size_t dart : {0, 3}) {
            face.pcurves.emplace(Dart{dart},
                                 geometry::dim2::TrimmedCurve2{geometry::dim2::Line2{{0.0, 0.0}, {1.0, 0.0}, 1.0},
                                                               {{0.0}, {1.0}}});
        }
        // Dart 1 lies on an edge that already has a record, at dart 0. Removing the second record
        // straight away restores one record per edge and leaves only the vacant slot behind.
        const auto vacated = decorated.edit_edges().insert({Dart{1}, views::fixtures::x_line(), {}});
        (void)decorated.edit_edges().remove(vacated);
    }
    models.push_back(std::move(decorated));
    // Registered with Wires, the triangle has a profile but no face, so the closed face inserted
    // next is its only one.
    Model closed = registered_model(topology::fixtures::triangle(), Registration::Wires);
    (void)closed.edit_faces().insert(topology::FaceAttr::closed(fixtures::xy_plane(), Dart{2}));
    models.push_back(std::move(closed));
    std::vector<std::string> documents;
    for (const Model& model : models) documents.push_back(serialize_model(model).value());
    return documents;
}

// Damages documents in the ways a careless writer or a bad transfer would.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    // Applies one to three rounds of damage to its own copy of the text. Truncation can leave
    // nothing, and the loop then stops, because flip_byte needs at least one byte to overwrite.
    std::string mutate(std::string text) {
        const std::size_t rounds = 1 + below(3);
        for (std::size_t round = 0; round < rounds && !text.empty(); ++round) {
            // Seven equally likely draws, two of which flip a byte, so that damage comes up twice
            // as often as each of the others.
            switch (below(7)) {
                case 0: flip_byte(text); break;
                // The new length is below the old one, so at least one byte is lost and the text
                // may become empty.
                case 1: text.resize(below(text.size())); break;
                case 2: swap_numbers(text); break;
                case 3: duplicate_member(text); break;
                case 4: drop_member(text); break;
                case 5: huge_number(text); break;
                default: flip_byte(text); break;
            }
        }
        return text;
    }

private:
    // Draws uniformly from 0 to n - 1. Zero is handled apart because n - 1 would wrap round to the
    // largest size_t.
    std::size_t below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    void flip_byte(std::string& text) {
        static constexpr std::string_view bytes = "0123456789[]{}\",:-.eE nul";
        const std::size_t at = below(text.size());
        // One time in four the new byte can have any value, including ones that are not text;
        // otherwise it comes from the characters above, which keeps more of the damage close to
        // JSON syntax. The draw may hit the byte already there and change nothing.
        text[at] = below(4) == 0 ? static_cast<char>(below(256)) : bytes[below(bytes.size())];
    }

    // The [first, last) spans of the unsigned numbers of the text.
    static std::vector<std::pair<std::size_t, std::size_t>> numbers(const std::string& text) {
        // A dot belongs to a number but a sign or exponent letter does not: "-1.5e3" yields the
        // spans of "1.5" and "3". Digits inside quoted strings count as well.
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (std::size_t i = 0; i < text.size();) {
            // The cast is needed because isdigit is undefined for negative values, and flip_byte
            // can plant bytes above 127 where char is signed.
            if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < text.size() &&
                   (std::isdigit(static_cast<unsigned char>(text[end])) != 0 || text[end] == '.')) {
                ++end;
            }
            spans.emplace_back(i, end);
            i = end;
        }
        return spans;
    }

    void swap_numbers(std::string& text) {
        const auto spans = numbers(text);
        if (spans.size() < 2) return;
        auto a = spans[below(spans.size())];
        auto b = spans[below(spans.size())];
        // Puts the earlier span first, since the replacements below depend on that order.
        if (a.first > b.first) std::swap(a, b);
        if (a == b) return;
        const std::string first = text.substr(a.first, a.second - a.first);
        const std::string second = text.substr(b.first, b.second - b.first);
        // The later span is replaced first so that the offsets of the earlier one stay valid when
        // the lengths differ. In "[7,123]" the text becomes "[7,7]" and then "[123,7]"; starting
        // with the earlier span would shift the 123 away from its recorded place.
        text.replace(b.first, b.second - b.first, first);
        text.replace(a.first, a.second - a.first, second);
    }

    // Only the digits change, so the syntax around them survives and the reader has to cope with
    // the value itself.
    void huge_number(std::string& text) {
        static constexpr std::array<std::string_view, 6> huge{"4294967295",  "4294967294", "18446744073709551615",
                                                              "99999999999", "1e308",      "65536"};
        const auto spans = numbers(text);
        if (spans.empty()) return;
        const auto [first, last] = spans[below(spans.size())];
        text.replace(first, last - first, huge[below(huge.size())]);
    }

    // The span of a member "key":value followed by its comma, or none: the
    // member whose key starts at the k-th quote that opens a key.
    std::optional<std::pair<std::size_t, std::size_t>> member(const std::string& text) {
        std::vector<std::size_t> keys;
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            // Only a quote directly after a brace or comma, or at the very start, counts, so this
            // relies on text written without spaces before its keys.
            if (text[i] == '"' && (i == 0 || text[i - 1] == '{' || text[i - 1] == ',')) keys.push_back(i);
        }
        if (keys.empty()) return std::nullopt;
        const std::size_t start = keys[below(keys.size())];
        const std::size_t colon = text.find("\":", start + 1);
        if (colon == std::string::npos) return std::nullopt;
        int depth = 0;
        bool quoted = false;
        for (std::size_t i = colon + 2; i < text.size(); ++i) {
            const char c = text[i];
            // Brackets and commas inside a quoted value must not affect the depth or end the
            // member.
            if (quoted) {
                if (c == '"') quoted = false;
                continue;
            }
            if (c == '"') quoted = true;
            if (c == '{' || c == '[') ++depth;
            // A closing bracket met at depth 0 belongs to the enclosing object, so the span stops
            // before it. In {"a":1,"b":[2,3]} the member "a" gives "a":1, with its comma, while
            // "b" gives "b":[2,3] without the final brace.
            if ((c == '}' || c == ']') && depth-- == 0) return std::pair{start, i};
            if (c == ',' && depth == 0) return std::pair{start, i + 1};
        }
        // Text damaged in an earlier round may end before the value does; the callers then leave
        // it unchanged.
        return std::nullopt;
    }

    void duplicate_member(std::string& text) {
        const auto span = member(text);
        if (!span) return;
        std::string copy = text.substr(span->first, span->second - span->first);
        // The copy goes in front of the original, so a last member, whose span has no comma, needs
        // one added: {"b":2} becomes {"b":2,"b":2}.
        if (copy.back() != ',') copy += ',';
        text.insert(span->first, copy);
    }

    void drop_member(std::string& text) {
        const auto span = member(text);
        // Dropping the last of several members leaves the comma before it, so {"a":1,"b":2} turns
        // into {"a":1,}, while dropping "a" leaves a well-formed object with a member missing.
        if (span) text.erase(span->first, span->second - span->first);
    }

    // The single source of randomness, advanced by each draw in below. An input therefore depends
    // on all the draws before it, and adding or reordering draws changes the inputs that follow.
    std::mt19937_64 random_;
};

// Asks an accepted model every question its views answer.
void query_every_view(const Model& model) {
    // The answers are discarded, as the point is that walking the model completes; an
    // InternalFailure raised on the way reaches the catch in the test.
    for (const auto& [key, vertex] : model.vertices()) {
        const views::Vertex view(model, key, vertex.dart);
        (void)view.edges();
        (void)view.faces();
        (void)view.sheets();
    }
    for (const auto& [key, edge] : model.edges()) {
        const views::EdgeCore view(model, key, edge.dart);
        (void)view.classify();
        (void)view.vertices();
        (void)view.faces();
        (void)view.sheets();
    }
    for (const auto& [key, profile] : model.profiles()) {
        const views::Profile view(model, profile.dart);
        (void)view.key();
        (void)view.edges();
        (void)view.vertices();
        (void)view.is_closed();
    }
    for (const auto& [key, face] : model.faces()) {
        // Both orientations are walked, since the reversed flag is part of the view and not of the
        // stored record.
        for (const bool reversed : {false, true}) {
            const views::Face view(model, key, reversed);
            for (const auto& loop : view.loops()) {
                (void)loop.edges();
                (void)loop.vertices();
            }
            (void)view.region_darts();
        }
    }
    for (const auto& [key, sheet] : model.sheets()) {
        const views::Sheet view(model, key, sheet.root);
        (void)view.faces();
        (void)view.edges();
        (void)view.vertices();
        (void)view.is_closed();
    }
    for (const auto& [key, solid] : model.solids()) {
        const views::Solid view(model, key, solid.outer_shell);
        (void)view.faces();
        (void)view.edges();
        (void)view.vertices();
    }
}

TEST(ModelJsonFuzz, EveryInputReadsAsAWalkableModelOrIsRefused) {
    const auto documents = seed_documents();
    for (const auto& document : documents) {
        // The undamaged seeds must read first, so that a later refusal can be put down to the
        // mutation.
        const auto read = deserialize_model(document);
        ASSERT_TRUE(read.has_value()) << read.error().display() << "\n" << document;
    }
    // The fixed seed makes a run repeatable with the same standard library. To reach input i
    // again, the inputs before it have to be generated too.
    Mutator mutator(20240611);
    const std::size_t count = input_count();
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Takes the six seeds in turn, so the default 3000 inputs give each of them 500 mutations.
        const std::string input = mutator.mutate(documents[i % documents.size()]);
        // Declared outside the try block so that the check after it can report the failure
        // together with the input that caused it.
        std::string failure;
        try {
            const auto model = deserialize_model(input);
            if (model) {
                ++accepted;
                query_every_view(*model);
                const auto text = serialize_model(*model);
                ASSERT_TRUE(text.has_value()) << input;
                const auto again = deserialize_model(*text);
                ASSERT_TRUE(again.has_value()) << again.error().display() << "\n" << input;
                // Compares the two written texts and not the input, which may spell the same model
                // differently; writing, reading and writing again must change nothing.
                EXPECT_EQ(serialize_model(*again).value(), *text);
            } else {
                // A refusal has to say why.
                EXPECT_FALSE(model.error().text.empty());
            }
        } catch (const support::InternalFailure& error) {
            failure = error.what();
        }
        ASSERT_EQ(failure, "") << "input " << i << ": " << input;
    }
    // The mutations leave some documents readable, so the accepted path is exercised.
    EXPECT_GT(accepted, 0u);
}

}  // namespace
}  // namespace vorel::model
