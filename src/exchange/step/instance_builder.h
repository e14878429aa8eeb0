#pragma once

#include <string>
#include <vector>

#include "exchange/step/detail/shared_key_index.h"
#include "exchange/step/part21/instance.h"
#include "exchange/step/part21/step_exchange.h"
#include "exchange/step/part21/value.h"

namespace vorel::exchange::step {

// Assembles the instances of an export: names run 1, 2, 3... in creation
// order across every kind of addition, so a record can only refer to
// instances made before it. Records added through `add_shared` are written
// once: an equal record (same keyword bytes, equal parameters, reals by bit
// pattern) gets the earlier name back.
class InstanceBuilder {
public:
    // Appends the record as a new instance; returns its name.
    part21::EntityId add(part21::Record record);
    // The name of the earlier `add_shared` record with the same key, or the
    // name of a new instance holding this one.
    part21::EntityId add_shared(part21::Record record);
    // Appends a complex instance of these records (in their order) under the
    // next name; the shared records are neither consulted nor changed.
    part21::EntityId add_complex(std::vector<part21::Record> records);

    [[nodiscard]] const std::vector<part21::ParsedInstance>& instances() const { return instances_; }

    // Hands the header and the instances to an exchange.
    [[nodiscard]] part21::StepExchange finish(std::vector<part21::Record> header) &&;

private:
    std::vector<part21::ParsedInstance> instances_;
    detail::SharedKeyIndex shared_;
    // Reused key buffer, so that a lookup allocates only for new keys.
    std::string key_;

    part21::EntityId push(std::vector<part21::Record> records);
};

// Appends the dedup key of a record or a value: a text in which keywords,
// texts and enumeration names carry their byte lengths and reals their bit
// patterns, so that two keys are equal exactly when the records are.
void write_key_record(std::string& out, const part21::Record& record);
void write_key_value(std::string& out, const part21::Value& value);

}  // namespace vorel::exchange::step
