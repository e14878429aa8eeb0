#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/part21/value.h"

namespace vorel::exchange::step::part21 {

// The body of one numbered instance: one record for a simple instance,
// the members in written order for a complex one. Never empty.
struct Instance {
    std::vector<Record> records;

    // The keywords joined by single blanks, in record order ("A B").
    [[nodiscard]] std::string spelling() const;

    friend bool operator==(const Instance&, const Instance&) = default;
};

// The keywords of `records` joined by single blanks, in record order.
[[nodiscard]] std::string spelling_of(const std::vector<Record>& records);

// A numbered instance with the 1-based line of its `#` (0 for instances
// made by export).
struct ParsedInstance {
    EntityId id;
    Instance instance;
    std::uint32_t line = 0;

    friend bool operator==(const ParsedInstance&, const ParsedInstance&) = default;
};

}  // namespace vorel::exchange::step::part21
