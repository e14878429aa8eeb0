#pragma once

#include <string>

#include <gtest/gtest.h>

#include "exchange/step/part21/part21_text.h"
#include "exchange/step/schema/attributes.h"

namespace vorel::exchange::step::schema::testing {

// The first instance of a DATA section `data` (on line 5), with cursors over
// its records.
struct FirstInstance {
    part21::StepExchange exchange;

    explicit FirstInstance(const std::string& data)
        : exchange(part21::testing::parsed(part21::testing::file_with(data))) {}

    // A cursor at `cursor` over the record of `keyword`, or the first record.
    [[nodiscard]] Attributes at(std::size_t cursor, const char* keyword = nullptr) const {
        const part21::ParsedInstance& instance = exchange.instances()[0];
        for (const part21::Record& record : instance.instance.records) {
            if (keyword == nullptr || record.is(keyword)) return Attributes(record, Origin::of(instance), cursor);
        }
        ADD_FAILURE() << "no record " << keyword;
        return Attributes(instance.instance.records[0], Origin::of(instance), cursor);
    }
};

}  // namespace vorel::exchange::step::schema::testing
