/*
 * Turns Part 21 text into header records and numbered instances by recursive descent. Token rules
 * also consume the white space and comments behind them, so the next rule starts right at a token.
 * A rule that fails returns a Failure; its caller may rewind pos_ and try something else, unless
 * the failure is final, which is passed up and ends the parse. exchange_file runs the parser,
 * fills in the line numbers and turns a Failure into a message with line and column.
 * parse_exchange then has StepExchange::make check the names.
 */
#include "exchange/step/part21/parser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "exchange/step/part21/string_escapes.h"

namespace vorel::exchange::step::part21 {

namespace {

// A failed rule: where it failed, the innermost description attached to it
// (null when none), and whether it passed a commit point, after which no
// alternative is tried.
struct Failure {
    std::size_t position = 0;
    const char* description = nullptr;
    bool final = false;
};

template <class T>
using Parsed = std::expected<T, Failure>;

// These descriptions are placed after "expected " in the error message, so they are worded as noun
// phrases.
constexpr const char* start_tag = "the ISO-10303-21 start tag";
constexpr const char* header_section = "a HEADER section";
constexpr const char* section_end = "ENDSEC to close the section";
constexpr const char* data_section_text = "a DATA section";
constexpr const char* end_tag = "the END-ISO-10303-21 end tag";
constexpr const char* entity_record = "an entity record after '='";
constexpr const char* instance_end = "';' to close the instance";
constexpr const char* list_end = "')' to close the parameter list";
constexpr const char* closing_quote = "a closing quote";
constexpr const char* nesting_limit = "lists nested at most 256 deep";

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }
// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
constexpr char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The decimal exponent of the leading digit of a number text without sign:
// the value lies in [10^e, 10^(e+1)). Saturates far beyond any double.
long long leading_exponent(std::string_view digits) {
    // The result is the count of integer digits from the first nonzero one, less one, plus the
    // written exponent: "120.5" gives 2 and "12E-5" gives 1 - 5 = -4. Without such integer digits
    // the zeros after the point count downwards: "0.0012" has two, giving -3.
    std::size_t i = 0;
    long long integer_digits = 0;
    long long leading_zeros = 0;
    bool seen_nonzero = false;
    for (; i < digits.size() && is_digit(digits[i]); ++i) {
        if (digits[i] != '0') seen_nonzero = true;
        if (seen_nonzero) ++integer_digits;
    }
    if (i < digits.size() && digits[i] == '.') {
        for (++i; i < digits.size() && is_digit(digits[i]); ++i) {
            if (seen_nonzero) continue;
            if (digits[i] != '0') {
                seen_nonzero = true;
            } else {
                ++leading_zeros;
            }
        }
    }
    long long exponent = 0;
    if (i < digits.size() && (digits[i] == 'E' || digits[i] == 'e')) {
        ++i;
        const bool negative = i < digits.size() && digits[i] == '-';
        if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) ++i;
        for (; i < digits.size(); ++i) {
            // Further digits are dropped once the exponent reaches a billion, which keeps the
            // multiplication from overflowing however long the exponent is.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (digits[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return (integer_digits > 0 ? integer_digits - 1 : -leading_zeros - 1) + exponent;
}

class Parser {
public:
    // Only a view is kept, so the text must outlive the parser.
    explicit Parser(std::string_view text) : text_(text) {}

    Parsed<ParsedFile> file();

    // Instance lines from the positions of their `#`.
    void assign_lines(std::vector<ParsedInstance>& instances) const;

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    // Parameter lists currently open. A failure inside an open list is final and ends the parse,
    // so no error path has to restore this count or pending_.
    std::size_t depth_ = 0;
    // Runs parallel to the parsed instances: entry k is the byte offset where instance k starts.
    std::vector<std::size_t> instance_starts_;
    // Elements of the parameter lists still open, innermost last.
    std::vector<Value> pending_;

    [[nodiscard]] bool at_end() const { return pos_ >= text_.size(); }
    // The text may itself hold NUL bytes, so a '\0' from here means the end only together with
    // at_end.
    [[nodiscard]] char peek() const { return at_end() ? '\0' : text_[pos_]; }
    [[nodiscard]] std::unexpected<Failure> fail(const char* description = nullptr, bool final = false) const {
        return std::unexpected(Failure{pos_, description, final});
    }

    void skip_trivia();
    bool word(std::string_view word);
    bool symbol(char c);

    Parsed<std::vector<ParsedInstance>> data_section(std::vector<ParsedInstance>& out);
    Parsed<ParsedInstance> instance();
    Parsed<Instance> instance_body();
    Parsed<Record> record();
    Parsed<std::string> keyword();
    Parsed<Value::List> parameter_list();
    Parsed<Value> value();
    Parsed<EntityId> entity_id();
    Parsed<Value> number();
    Parsed<Value> enumeration();
    Parsed<Value> text();
};

void Parser::skip_trivia() {
    while (!at_end()) {
        const char c = text_[pos_];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
            const std::size_t close = text_.find("*/", pos_ + 2);
            // An unterminated comment is not trivia; the next token fails on it.
            if (close == std::string_view::npos) return;
            pos_ = close + 2;
        } else {
            return;
        }
    }
}

// Compares without regard to ASCII case. On a mismatch pos_ stays put, so the caller can test for
// something else at the same place.
bool Parser::word(std::string_view word) {
    if (text_.size() - pos_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (fold(text_[pos_ + i]) != fold(word[i])) return false;
    }
    pos_ += word.size();
    skip_trivia();
    return true;
}

bool Parser::symbol(char c) {
    if (peek() != c || at_end()) return false;
    ++pos_;
    skip_trivia();
    return true;
}

// Reads the start tag, the header, one or more DATA sections and the end tag in that order.
// Nothing but white space and comments may surround them.
Parsed<ParsedFile> Parser::file() {
    ParsedFile result;
    skip_trivia();
    if (!word("ISO-10303-21")) return fail(start_tag, true);
    if (!symbol(';')) return fail(nullptr, true);
    if (!word("HEADER")) return fail(header_section, true);
    if (!symbol(';')) return fail(nullptr, true);
    while (true) {
        const std::size_t entry = pos_;
        auto header_record = record();
        if (!header_record) {
            if (header_record.error().final) return std::unexpected(header_record.error());
            // This is also the normal way out of the loop: ENDSEC reads as a keyword, record then
            // misses the `(`, and pos_ has to go back for the ENDSEC test below.
            pos_ = entry;
            break;
        }
        if (!symbol(';')) {
            // A record without its `;` is not kept. Going back to its start makes the ENDSEC test
            // fail there, so the error points at the record.
            pos_ = entry;
            break;
        }
        result.header.push_back(std::move(*header_record));
    }
    if (!word("ENDSEC")) return fail(section_end, true);
    if (!symbol(';')) return fail(nullptr, true);

    // The first section is required, so its failure is made final here. A more precise description
    // from inside the section is kept.
    if (auto first = data_section(result.instances); !first) {
        Failure failure = first.error();
        if (failure.description == nullptr) failure.description = data_section_text;
        failure.final = true;
        return std::unexpected(failure);
    }
    while (true) {
        const std::size_t section = pos_;
        // Remembers how many instances the complete sections gave, so that a section abandoned
        // halfway can be taken back.
        const std::size_t kept = result.instances.size();
        auto later = data_section(result.instances);
        if (!later) {
            // A committed failure, such as a bad instance body, is reported as it is. Other
            // failures mean that no further section starts here, and the end tag is tried at the
            // same place.
            if (later.error().final) return std::unexpected(later.error());
            pos_ = section;
            result.instances.resize(kept);
            // Must shrink together with the instances, or assign_lines would pair instances with
            // the wrong starts.
            instance_starts_.resize(kept);
            break;
        }
    }
    if (!word("END-ISO-10303-21")) return fail(end_tag, true);
    if (!symbol(';')) return fail(nullptr, true);
    if (!at_end()) return fail(nullptr, true);
    return result;
}

// Appends the instances to `out`; the vector in the result is always empty and only success or
// failure counts. After a failure `out` may hold instances of the unfinished section, which file
// either cuts off or drops with the whole parse.
Parsed<std::vector<ParsedInstance>> Parser::data_section(std::vector<ParsedInstance>& out) {
    if (!word("DATA")) return fail();
    // A parameter list after DATA is checked for syntax and then discarded.
    if (peek() == '(') {
        if (auto ignored = parameter_list(); !ignored) return std::unexpected(ignored.error());
    }
    if (!symbol(';')) return fail();
    while (true) {
        const std::size_t start = pos_;
        auto parsed = instance();
        if (!parsed) {
            if (parsed.error().final) return std::unexpected(parsed.error());
            // ENDSEC does not start with `#`, so the loop normally ends here without a final
            // failure.
            pos_ = start;
            break;
        }
        out.push_back(std::move(*parsed));
        instance_starts_.push_back(start);
    }
    // Not final, as file decides: it makes the failure final for the first section and rewinds for
    // a later one.
    if (!word("ENDSEC")) return fail(section_end);
    if (!symbol(';')) return fail();
    return {};
}

// Reads `#12=BODY;`. Up to the `=` a failure is open to other readings; behind it the text can
// only be an instance. The line stays 0 until assign_lines runs.
Parsed<ParsedInstance> Parser::instance() {
    auto id = entity_id();
    if (!id) return std::unexpected(id.error());
    if (!symbol('=')) return fail();
    // Committed: whatever fails from here on is final.
    auto body = instance_body();
    if (!body) {
        Failure failure = body.error();
        if (failure.description == nullptr) failure.description = entity_record;
        failure.final = true;
        return std::unexpected(failure);
    }
    if (!symbol(';')) return fail(instance_end, true);
    return ParsedInstance{*id, std::move(*body), 0};
}

// Tells a complex instance such as `(A(1)B(2))` from a simple one such as `A(1)` by the leading
// parenthesis.
Parsed<Instance> Parser::instance_body() {
    const std::size_t start = pos_;
    if (symbol('(')) {
        Instance complex;
        while (true) {
            const std::size_t member = pos_;
            auto parsed = record();
            if (!parsed) {
                if (parsed.error().final) return std::unexpected(parsed.error());
                // Normally the closing parenthesis stopped the loop, and it has to be read next.
                pos_ = member;
                break;
            }
            complex.records.push_back(std::move(*parsed));
        }
        if (!complex.records.empty() && symbol(')')) return complex;
        // Not a complex instance: the simple form is tried at the `(`.
        pos_ = start;
    }
    // A record cannot begin with `(`, so after a rejected complex form this fails at that
    // parenthesis and the error points there.
    auto simple = record();
    if (!simple) return std::unexpected(simple.error());
    Instance instance;
    instance.records.push_back(std::move(*simple));
    return instance;
}

Parsed<Record> Parser::record() {
    auto name = keyword();
    if (!name) return std::unexpected(name.error());
    auto params = parameter_list();
    if (!params) return std::unexpected(params.error());
    return Record{std::move(*name), std::move(*params)};
}

Parsed<std::string> Parser::keyword() {
    const std::size_t start = pos_;
    // A leading `!` is kept as part of the name, and the letters keep their case.
    if (peek() == '!') ++pos_;
    if (at_end() || !(is_letter(peek()) || peek() == '_')) {
        auto failure = fail();
        // The failure was made before this step, so it still reports the byte after a `!` while
        // pos_ returns to the start.
        pos_ = start;
        return failure;
    }
    while (!at_end() && is_name_char(peek())) ++pos_;
    std::string name(text_.substr(start, pos_ - start));
    skip_trivia();
    return name;
}

Parsed<Value::List> Parser::parameter_list() {
    // Without a parenthesis there is no list, and the failure stays open to other readings. Once
    // the list is opened, failures are final.
    if (peek() != '(' || at_end()) return fail();
    // With 256 lists open, the next `(` is refused. Typed parameters come through here by way of
    // record and count as a level; the outer parenthesis of a complex instance does not.
    if (depth_ == max_nesting) return fail(nesting_limit, true);
    ++depth_;
    symbol('(');
    // The elements gather on a stack shared by all open lists, so that each
    // finished list is allocated once at its exact size.
    const std::size_t first_element = pending_.size();
    auto first = value();
    if (first) {
        pending_.push_back(std::move(*first));
        while (true) {
            const std::size_t comma = pos_;
            if (!symbol(',')) break;
            auto next = value();
            if (!next) {
                if (next.error().final) return std::unexpected(next.error());
                // Nothing readable followed the comma. Going back makes the check for `)` fail on
                // it, so `A(1,)` is reported at the comma.
                pos_ = comma;
                break;
            }
            pending_.push_back(std::move(*next));
        }
    } else if (first.error().final) {
        return std::unexpected(first.error());
    }
    // Also catches a missing comma: `A(1 2)` fails at the 2.
    if (!symbol(')')) return fail(list_end, true);
    --depth_;
    // The iterator is formed only now, from an index, because nested lists may have moved the
    // storage of pending_. In `(1,(2,3),4)` the inner list starts at index 1, takes 2 and 3 off
    // the end and leaves the 1; the outer list then adds the inner one and 4, and takes three
    // elements.
    const auto begin = pending_.begin() + static_cast<std::ptrdiff_t>(first_element);
    Value::List values(std::make_move_iterator(begin), std::make_move_iterator(pending_.end()));
    pending_.erase(begin, pending_.end());
    return values;
}

// The first byte decides which rule applies; no second rule is tried when the chosen one fails.
Parsed<Value> Parser::value() {
    const char c = peek();
    if (at_end()) return fail();
    if (c == '$') {
        symbol('$');
        return Value::null();
    }
    if (c == '*') {
        symbol('*');
        return Value::derived();
    }
    if (c == '#') {
        auto id = entity_id();
        if (!id) return std::unexpected(id.error());
        return Value::ref(*id);
    }
    if (c == '\'') return text();
    if (c == '.') return enumeration();
    if (c == '+' || c == '-' || is_digit(c)) return number();
    if (c == '(') {
        auto list = parameter_list();
        if (!list) return std::unexpected(list.error());
        return Value::list(std::move(*list));
    }
    // Whatever is left must be a typed parameter, a keyword with its own list. A bare keyword is
    // therefore no value.
    auto typed = record();
    if (!typed) return std::unexpected(typed.error());
    return Value::typed(std::move(*typed));
}

// The digits must follow the `#` directly. Leading zeros do not matter, so `#007` and `#7` are the
// same name.
Parsed<EntityId> Parser::entity_id() {
    if (peek() != '#' || at_end()) return fail();
    std::size_t end = pos_ + 1;
    while (end < text_.size() && is_digit(text_[end])) ++end;
    if (end == pos_ + 1) return fail();
    std::uint64_t number = 0;
    const auto [ptr, error] = std::from_chars(text_.data() + pos_ + 1, text_.data() + end, number);
    // The number does not fit 64 bits. pos_ has not moved, so the failure points at the `#`.
    if (error != std::errc{}) return fail();
    pos_ = end;
    skip_trivia();
    return EntityId{number};
}

// Finds the end of the number first and converts afterwards; pos_ moves only on success, so
// failures are reported at its first byte. The caller has seen a sign or digit there, which makes
// the first access valid.
Parsed<Value> Parser::number() {
    const std::size_t start = pos_;
    std::size_t end = pos_;
    if (text_[end] == '+' || text_[end] == '-') ++end;
    const std::size_t digits_start = end;
    while (end < text_.size() && is_digit(text_[end])) ++end;
    // A digit is required before any point.
    if (end == digits_start) return fail();
    bool real = false;
    if (end < text_.size() && text_[end] == '.') {
        // The point alone makes a real, with or without digits behind it: `1.` is a real, `1` an
        // integer.
        real = true;
        ++end;
        while (end < text_.size() && is_digit(text_[end])) ++end;
    }
    if (end < text_.size() && (text_[end] == 'E' || text_[end] == 'e')) {
        std::size_t exponent = end + 1;
        if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
        const std::size_t exponent_digits = exponent;
        while (exponent < text_.size() && is_digit(text_[exponent])) ++exponent;
        // An exponent letter without digits is not part of the number.
        if (exponent != exponent_digits) {
            // An exponent makes a real even without a point, so `1E5` is a real.
            real = true;
            end = exponent;
        }
    }
    // std::from_chars takes no leading `+`.
    const std::size_t first = text_[start] == '+' ? start + 1 : start;
    const char* begin = text_.data() + first;
    const char* last = text_.data() + end;
    Value result;
    if (real) {
        double value = 0.0;
        const auto [ptr, error] = std::from_chars(begin, last, value, std::chars_format::general);
        if (error == std::errc::result_out_of_range) {
            // Below the smallest subnormal the value rounds to a zero of its
            // sign; anything else out of range is not finite.
            const std::string_view unsigned_text = text_.substr(digits_start, end - digits_start);
            // A value below 1 can only have left the range downwards. `1E-400` has exponent -400
            // and becomes 0.0, `-1E-400` becomes -0.0, while `1E400` fails.
            if (leading_exponent(unsigned_text) >= 0) return fail();
            value = text_[start] == '-' ? -0.0 : 0.0;
        } else if (error != std::errc{} || ptr != last || !std::isfinite(value)) {
            return fail();
        }
        result = Value::real(value);
    } else {
        std::int64_t value = 0;
        const auto [ptr, error] = std::from_chars(begin, last, value);
        // An integer outside the signed 64-bit range is an error and is not turned into a real.
        if (error != std::errc{} || ptr != last) return fail();
        result = Value::integer(value);
    }
    pos_ = end;
    skip_trivia();
    return result;
}

Parsed<Value> Parser::enumeration() {
    std::size_t end = pos_ + 1;
    while (end < text_.size() && is_name_char(text_[end])) ++end;
    // An empty name, a missing closing point or any other byte before that point fails, with pos_
    // still on the opening point. For `.T.` the stored name is `T`.
    if (end == pos_ + 1 || end >= text_.size() || text_[end] != '.') return fail();
    std::string name(text_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end + 1;
    skip_trivia();
    return Value::enumeration(std::move(name));
}

// Finds the closing quote in the raw bytes and leaves the content to decode_string.
Parsed<Value> Parser::text() {
    std::size_t end = pos_ + 1;
    while (true) {
        end = text_.find('\'', end);
        if (end == std::string_view::npos) {
            // Moves to the end so that the error is reported where the text ran out, not at the
            // opening quote.
            pos_ = text_.size();
            return fail(closing_quote, true);
        }
        // Two quotes in a row belong to the content: in `'it''s'` the search jumps over the pair
        // and stops at the last quote.
        if (end + 1 < text_.size() && text_[end + 1] == '\'') {
            end += 2;
            continue;
        }
        break;
    }
    std::string decoded = decode_string(text_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end + 1;
    skip_trivia();
    return Value::text(std::move(decoded));
}

// Holds counts at the largest 32-bit value instead of letting them wrap round to small numbers.
std::uint32_t saturated(std::size_t count) {
    constexpr std::size_t limit = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(count > limit ? limit : count);
}

// Line and column of a byte position: lines from 1 after each line feed,
// columns counting bytes from 1 after the last one.
struct Position {
    std::uint32_t line;
    std::uint32_t column;
};
Position position_of(std::string_view text, std::size_t position) {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return {saturated(line), saturated(position - line_start + 1)};
}

// Needs the instances of a successful parse of this text, in unchanged order. The starts only
// rise, so the scan goes on from the previous one and the text is read at most once for all
// instances.
void Parser::assign_lines(std::vector<ParsedInstance>& instances) const {
    std::size_t line = 1;
    std::size_t scanned = 0;
    for (std::size_t k = 0; k < instances.size(); ++k) {
        const std::size_t start = instance_starts_[k];
        for (; scanned < start; ++scanned) {
            if (text_[scanned] == '\n') ++line;
        }
        instances[k].line = saturated(line);
    }
}

}  // namespace

// Failures carry byte positions only; line and column are worked out here, when an error is really
// reported.
std::expected<ParsedFile, SyntaxError> exchange_file(std::string_view text) {
    Parser parser(text);
    auto parsed = parser.file();
    if (!parsed) {
        const Failure& failure = parsed.error();
        const Position at = position_of(text, failure.position);
        std::string message = failure.description == nullptr ? "not a well-formed Part 21 exchange structure"
                                                             : std::string("expected ") + failure.description;
        return std::unexpected(SyntaxError{SyntaxError::Message{std::move(message), at.line, at.column}});
    }
    // Has to happen before StepExchange::make, which copies these lines into its report of a
    // repeated name.
    parser.assign_lines(parsed->instances);
    return std::move(*parsed);
}

// Syntax errors pass through unchanged, and names are compared only once the whole text has
// parsed, so a syntax error anywhere hides a repeated name.
std::expected<StepExchange, SyntaxError> parse_exchange(std::string_view text) {
    auto parsed = exchange_file(text);
    if (!parsed) return std::unexpected(parsed.error());
    auto exchange = StepExchange::make(std::move(parsed->header), std::move(parsed->instances));
    if (!exchange) return std::unexpected(SyntaxError{exchange.error()});
    return std::move(*exchange);
}

}  // namespace vorel::exchange::step::part21
