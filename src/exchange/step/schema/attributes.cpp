/*
 * Reads the parameters of one record in order, each call converting the next one to the type the
 * caller expects. All readers share a single cursor, so they must be called in the order of the
 * record's attributes. Each saves the cursor before advancing, so that an error names the position
 * of the attribute that failed. The cursor moves past a parameter even when its kind is wrong, so
 * a failed read cannot be retried as another type.
 */
#include "exchange/step/schema/attributes.h"

namespace vorel::exchange::step::schema {

using part21::EntityId;
using part21::Value;

// At the end the cursor stays put, so further reads keep failing with an index equal to the
// parameter count. The pointer refers into the record, which must outlive its use.
const Value* Attributes::next() {
    if (cursor_ >= record_->params.size()) return nullptr;
    return &record_->params[cursor_++];
}

// Takes the index from the caller because the cursor has usually moved on by the time the error is
// built.
SchemaError Attributes::bad(std::size_t index, std::string_view expected) const {
    return SchemaError{SchemaError::BadAttribute{origin_, record_->keyword, index, expected}};
}

SchemaError Attributes::invalid(std::string detail) const {
    return SchemaError{SchemaError::Invalid{origin_, std::move(detail)}};
}

// Integers are accepted where a real is wanted, so `5` reads as 5.0; magnitudes above 2^53 may be
// rounded.
std::optional<double> Attributes::number(const Value& value) {
    if (const auto* integer = value.as_integer()) return static_cast<double>(*integer);
    if (const auto* real = value.as_real()) return *real;
    return std::nullopt;
}

SchemaResult<std::string> Attributes::text() {
    const std::size_t index = cursor_;
    const Value* value = next();
    // A missing parameter and one of the wrong kind give the same error.
    if (value == nullptr || value->as_text() == nullptr) return std::unexpected(bad(index, expectation::string));
    return *value->as_text();
}

SchemaResult<std::string> Attributes::enumeration() {
    const std::size_t index = cursor_;
    const Value* value = next();
    if (value == nullptr || value->as_enum() == nullptr) return std::unexpected(bad(index, expectation::enumeration));
    return value->as_enum()->name;
}

SchemaResult<bool> Attributes::boolean() {
    // Saved before enumeration() advances the cursor, for the error at the end.
    const std::size_t index = cursor_;
    auto name = enumeration();
    // A parameter that is no enumeration keeps the error made there, which expects an enumeration;
    // the boolean expectation is reported just for an unknown name.
    if (!name) return std::unexpected(name.error());
    if (*name == "T" || *name == "t") return true;
    if (*name == "F" || *name == "f") return false;
    return std::unexpected(bad(index, expectation::boolean));
}

SchemaResult<std::optional<bool>> Attributes::logical() {
    const std::size_t index = cursor_;
    auto name = enumeration();
    if (!name) return std::unexpected(name.error());
    if (*name == "T" || *name == "t") return true;
    if (*name == "F" || *name == "f") return false;
    // Unknown is a successful read holding an empty optional, distinct from the error below.
    if (*name == "U" || *name == "u") return std::optional<bool>{};
    return std::unexpected(bad(index, expectation::logical));
}

SchemaResult<Measure> Attributes::measure() {
    const std::size_t index = cursor_;
    const Value* value = next();
    const part21::Record* typed = value == nullptr ? nullptr : value->as_typed();
    if (typed == nullptr) return std::unexpected(bad(index, expectation::measure));
    // Just the first parameter of the typed value is read: `LENGTH_MEASURE(2.5)` gives that
    // keyword, as written, and 2.5. An empty list gives the error for a missing number.
    const auto amount = typed->params.empty() ? std::nullopt : number(typed->params[0]);
    if (!amount) return std::unexpected(bad(index, expectation::measure_number));
    return Measure{typed->keyword, *amount};
}

// Shared by the list readers. `element` converts one item or answers nullopt, and one refused item
// fails the whole list. The error carries the index of the list in the record, not of the item
// within it. An empty list succeeds with an empty vector.
template <class T, class Element>
SchemaResult<std::vector<T>> Attributes::list_of(std::string_view element_expected, Element element) {
    const std::size_t index = cursor_;
    const Value* value = next();
    const Value::List* list = value == nullptr ? nullptr : value->as_list();
    if (list == nullptr) return std::unexpected(bad(index, expectation::list));
    std::vector<T> out;
    out.reserve(list->size());
    for (const Value& item : *list) {
        const std::optional<T> read = element(item);
        if (!read) return std::unexpected(bad(index, element_expected));
        out.push_back(*read);
    }
    return out;
}

SchemaResult<std::vector<EntityId>> Attributes::references() {
    return list_of<EntityId>(expectation::reference_list, [](const Value& item) -> std::optional<EntityId> {
        if (const auto* id = item.as_ref()) return *id;
        return std::nullopt;
    });
}

SchemaResult<std::vector<std::int64_t>> Attributes::integers() {
    return list_of<std::int64_t>(expectation::integer_list, [](const Value& item) -> std::optional<std::int64_t> {
        if (const auto* integer = item.as_integer()) return *integer;
        return std::nullopt;
    });
}

SchemaResult<std::vector<double>> Attributes::real_list() {
    // Items may mix integers and reals: `(1,2.5)` reads as 1.0 and 2.5.
    return list_of<double>(expectation::real_list, [](const Value& item) { return number(item); });
}

SchemaResult<EntityId> Attributes::reference() {
    const std::size_t index = cursor_;
    const Value* value = next();
    if (value == nullptr || value->as_ref() == nullptr) return std::unexpected(bad(index, expectation::reference));
    return *value->as_ref();
}

SchemaResult<std::optional<EntityId>> Attributes::optional_reference() {
    const std::size_t index = cursor_;
    const Value* value = next();
    if (value != nullptr && value->as_ref() != nullptr) return *value->as_ref();
    // Both `$` and `*` count as no reference, but a parameter that is absent altogether is an
    // error.
    if (value != nullptr && (value->kind() == Value::Kind::Null || value->kind() == Value::Kind::Derived)) {
        return std::nullopt;
    }
    return std::unexpected(bad(index, expectation::reference_or_null));
}

SchemaResult<double> Attributes::real() {
    const std::size_t index = cursor_;
    const Value* value = next();
    const auto amount = value == nullptr ? std::nullopt : number(*value);
    if (!amount) return std::unexpected(bad(index, expectation::real));
    return *amount;
}

// Strict, unlike real(): a value written as `2.` is refused here, not converted.
SchemaResult<std::int64_t> Attributes::integer() {
    const std::size_t index = cursor_;
    const Value* value = next();
    if (value == nullptr || value->as_integer() == nullptr) return std::unexpected(bad(index, expectation::integer));
    return *value->as_integer();
}

SchemaResult<std::optional<std::string>> Attributes::optional_enumeration() {
    const std::size_t index = cursor_;
    const Value* value = next();
    // Tested before kind() is called, since a record that is too short has no value to ask.
    if (value == nullptr) return std::unexpected(bad(index, expectation::enumeration_or_null));
    if (value->kind() == Value::Kind::Null || value->kind() == Value::Kind::Derived) return std::nullopt;
    if (const auto* name = value->as_enum()) return name->name;
    return std::unexpected(bad(index, expectation::enumeration_or_null));
}

// Yields no value, but still consumes the position, which keeps later reads aligned with their
// attributes.
SchemaResult<void> Attributes::derived() {
    const std::size_t index = cursor_;
    const Value* value = next();
    if (value == nullptr || value->kind() != Value::Kind::Derived) {
        return std::unexpected(bad(index, expectation::derived));
    }
    return {};
}

}  // namespace vorel::exchange::step::schema
