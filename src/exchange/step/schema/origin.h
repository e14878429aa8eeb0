#pragma once

#include <cstdint>
#include <string>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/part21/instance.h"

namespace vorel::exchange::step::schema {

// An instance of the text being read, named in messages: "#12 on line 40".
struct Origin {
    part21::EntityId id;
    std::uint32_t line = 0;

    [[nodiscard]] static Origin of(const part21::ParsedInstance& instance) { return {instance.id, instance.line}; }

    [[nodiscard]] std::string display() const { return id.display() + " on line " + std::to_string(line); }

    friend bool operator==(const Origin&, const Origin&) = default;
};

}  // namespace vorel::exchange::step::schema
