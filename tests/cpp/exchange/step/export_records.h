#pragma once

#include <gtest/gtest.h>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/part21/value.h"

namespace vorel::exchange::step::testing {

// Fails the test for every reference in `value` (lists searched through)
// that does not name an instance written before `owner`.
inline void expect_earlier_references(const part21::Value& value, part21::EntityId owner) {
    if (const auto* id = value.as_ref()) {
        EXPECT_LT(id->value, owner.value) << owner.display();
    }
    if (const auto* list = value.as_list()) {
        for (const auto& element : *list) expect_earlier_references(element, owner);
    }
}

}  // namespace vorel::exchange::step::testing
