#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/part21/instance.h"
#include "exchange/step/part21/value.h"

namespace vorel::exchange::step::part21 {

// A name that two instances share: the later instance's line and the line
// of the first definition.
struct DuplicateEntityId {
    EntityId id;
    std::uint32_t line = 0;
    std::uint32_t first_line = 0;

    // "DuplicateEntityId { id: EntityId(5), line: 12, first_line: 7 }".
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const DuplicateEntityId&, const DuplicateEntityId&) = default;
};

// A whole exchange structure: the header records and the numbered instances
// in file (or creation) order, with a lookup by name. Immutable once built.
class StepExchange {
public:
    // Takes the header and the instances; fails on the first instance, in
    // order, whose name an earlier one already holds.
    [[nodiscard]] static std::expected<StepExchange, DuplicateEntityId> make(std::vector<Record> header,
                                                                             std::vector<ParsedInstance> instances);

    // The instance of that name, or null.
    [[nodiscard]] const ParsedInstance* get(EntityId id) const;

    [[nodiscard]] std::span<const Record> header() const { return header_; }
    [[nodiscard]] std::span<const ParsedInstance> instances() const { return instances_; }

private:
    StepExchange() = default;

    std::vector<Record> header_;
    std::vector<ParsedInstance> instances_;
    // (name, position) sorted by name: lookups are binary searches, so no
    // choice of names can make construction or lookup slower than n log n.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> index_;
};

}  // namespace vorel::exchange::step::part21
