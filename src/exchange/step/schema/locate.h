#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/step/part21/step_exchange.h"
#include "exchange/step/schema/attributes.h"
#include "exchange/step/schema/origin.h"

namespace vorel::exchange::step::schema {

// An entity found behind a name: the instance, its origin, and the first of
// its records that has the wanted keyword.
struct Located {
    const part21::ParsedInstance* instance = nullptr;
    const part21::Record* record = nullptr;
    Origin origin;

    // A cursor over the record from `cursor`.
    [[nodiscard]] Attributes attributes(std::size_t cursor = 0) const { return Attributes(*record, origin, cursor); }
    // A cursor past the entity's name (attribute 1); a record without any
    // attribute fails at index 0 with "a name".
    [[nodiscard]] SchemaResult<Attributes> named_attributes() const;
};

// The first record of `records`, in order, whose keyword is `keyword` under
// ASCII case folding; null when there is none.
[[nodiscard]] const part21::Record* first_record(const std::vector<part21::Record>& records, std::string_view keyword);

// True when any record of the instance has that keyword.
[[nodiscard]] bool has_record(const part21::ParsedInstance& instance, std::string_view keyword);

// The keywords of the records joined by single blanks.
[[nodiscard]] std::string found_name(const std::vector<part21::Record>& records);

// Finds instance `id`, referred to from `referrer`, and its record of the
// wanted keyword (any member of a complex instance). Fails with
// `UndefinedReference` at the referrer, or `WrongEntity` at the instance.
[[nodiscard]] SchemaResult<Located> locate(const part21::StepExchange& exchange, const Origin& referrer,
                                           part21::EntityId id, std::string_view keyword);

// The record of the wanted keyword in an instance already at hand.
[[nodiscard]] SchemaResult<Located> locate_in(const part21::ParsedInstance& instance, std::string_view keyword);

}  // namespace vorel::exchange::step::schema
