/*
 * Implements the parts of a parameter value that need the complete record type, which the header
 * only declares before the value class, along with equality and keyword matching. Values and
 * records refer to each other, so copying and comparing recurse through nested lists and typed
 * parameters.
 */
#include "exchange/step/part21/value.h"

#include <bit>

namespace vorel::exchange::step::part21 {

Value::Typed::Typed(Record record) : record_(std::make_unique<Record>(std::move(record))) {}

// Reads through the other's pointer, so a moved-from object, whose pointer is null, must not be
// copied.
Value::Typed::Typed(const Typed& other) : record_(std::make_unique<Record>(*other.record_)) {}

Value::Typed& Value::Typed::operator=(const Typed& other) {
    if (this != &other) record_ = std::make_unique<Record>(*other.record_);
    return *this;
}

// Defined here because destroying the owning pointer needs the complete record type.
Value::Typed::~Typed() = default;

Value Value::typed(Record record) { return Value{Typed{std::move(record)}}; }

const Record* Value::as_typed() const {
    // Index 8 is the typed alternative and must follow any reordering of the variant.
    const Typed* typed = std::get_if<8>(&value);
    return typed == nullptr ? nullptr : &typed->record();
}

bool operator==(const Value& a, const Value& b) {
    // Past this point both values have the same kind, so the accessors dereferenced below are
    // non-null on both sides.
    if (a.value.index() != b.value.index()) return false;
    switch (a.kind()) {
        case Value::Kind::Integer: return *a.as_integer() == *b.as_integer();
        case Value::Kind::Real:
            return std::bit_cast<std::uint64_t>(*a.as_real()) == std::bit_cast<std::uint64_t>(*b.as_real());
        case Value::Kind::Text: return *a.as_text() == *b.as_text();
        case Value::Kind::Enum: return *a.as_enum() == *b.as_enum();
        case Value::Kind::Ref: return *a.as_ref() == *b.as_ref();
        case Value::Kind::Null:
        case Value::Kind::Derived: return true;
        case Value::Kind::List: return *a.as_list() == *b.as_list();
        case Value::Kind::Typed: return *a.as_typed() == *b.as_typed();
    }
    return false;
}

namespace {

constexpr char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equal_ascii_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Keywords are mostly written in capitals, as asked for: the plain
    // comparison settles most matches at once.
    if (a == b) return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool Record::is(std::string_view name) const { return equal_ascii_folded(keyword, name); }

}  // namespace vorel::exchange::step::part21
