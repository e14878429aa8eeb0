#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/part21/value.h"
#include "exchange/step/schema/origin.h"
#include "exchange/step/schema/schema_error.h"

namespace vorel::exchange::step::schema {

template <class T>
using SchemaResult = std::expected<T, SchemaError>;

// A measure value: the typed record's keyword and its number.
struct Measure {
    std::string keyword;
    double value = 0.0;
    friend bool operator==(const Measure&, const Measure&) = default;
};

// A cursor over the parameters of one record. Each accessor reads the
// attribute at the cursor: a present attribute moves the cursor past it
// before its type is tested, a missing one leaves the cursor in place. A
// mismatch is a `BadAttribute` with the attribute's index; a failed read
// ends the reading of the record.
class Attributes {
public:
    Attributes(const part21::Record& record, Origin origin, std::size_t cursor = 0)
        : record_(&record), origin_(origin), cursor_(cursor) {}

    [[nodiscard]] const part21::Record& record() const { return *record_; }
    [[nodiscard]] const Origin& origin() const { return origin_; }
    [[nodiscard]] std::size_t cursor() const { return cursor_; }

    [[nodiscard]] SchemaResult<std::string> text();
    [[nodiscard]] SchemaResult<std::string> enumeration();
    // `.T.` or `.F.` in either case.
    [[nodiscard]] SchemaResult<bool> boolean();
    // A LOGICAL: `.T.` or `.F.` as a boolean, `.U.` (unknown) as nothing;
    // either case.
    [[nodiscard]] SchemaResult<std::optional<bool>> logical();
    // A typed parameter whose first parameter is a number; integers convert.
    [[nodiscard]] SchemaResult<Measure> measure();
    [[nodiscard]] SchemaResult<std::vector<part21::EntityId>> references();
    [[nodiscard]] SchemaResult<std::vector<std::int64_t>> integers();
    // A list of numbers; integers convert.
    [[nodiscard]] SchemaResult<std::vector<double>> real_list();
    // A list of exactly N numbers; the length is tested before the elements.
    template <std::size_t N>
    [[nodiscard]] SchemaResult<std::array<double, N>> reals();
    [[nodiscard]] SchemaResult<part21::EntityId> reference();
    // A reference, or nothing for `$` and `*`.
    [[nodiscard]] SchemaResult<std::optional<part21::EntityId>> optional_reference();
    // A number; integers convert.
    [[nodiscard]] SchemaResult<double> real();
    [[nodiscard]] SchemaResult<std::int64_t> integer();
    // An enumeration name, or nothing for `$` and `*`.
    [[nodiscard]] SchemaResult<std::optional<std::string>> optional_enumeration();
    // `*`.
    [[nodiscard]] SchemaResult<void> derived();

    // The `BadAttribute` of attribute `index` of this record.
    [[nodiscard]] SchemaError bad(std::size_t index, std::string_view expected) const;
    // The `Invalid` error of this record's instance.
    [[nodiscard]] SchemaError invalid(std::string detail) const;

    // The attribute at the cursor (the cursor moved past it), or null with
    // the cursor unchanged when the record has no more.
    [[nodiscard]] const part21::Value* next();

private:
    const part21::Record* record_;
    Origin origin_;
    std::size_t cursor_;

    // The number of a value, integers converted; null for other kinds.
    [[nodiscard]] static std::optional<double> number(const part21::Value& value);
    // Reads the list at the cursor and its elements through `element`.
    template <class T, class Element>
    SchemaResult<std::vector<T>> list_of(std::string_view element_expected, Element element);
};

template <std::size_t N>
SchemaResult<std::array<double, N>> Attributes::reals() {
    const std::size_t index = cursor_;
    const part21::Value* value = next();
    const part21::Value::List* list = value == nullptr ? nullptr : value->as_list();
    if (list == nullptr) return std::unexpected(bad(index, expectation::list));
    if (list->size() != N) return std::unexpected(bad(index, expectation::list_length));
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto element = number((*list)[i]);
        if (!element) return std::unexpected(bad(index, expectation::real_list));
        out[i] = *element;
    }
    return out;
}

}  // namespace vorel::exchange::step::schema
