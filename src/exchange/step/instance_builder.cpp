/*
 * Builds the instance list of an export and lets equal records share one instance. Both add and
 * add_complex go through push, the one place that hands out names. For add_shared, the record is
 * first written as a text key, looked up in the index, and added only when the key is new. Records
 * and values write their keys by calling each other, so nested lists and typed values end up in
 * the same text.
 */
#include "exchange/step/instance_builder.h"

#include <bit>
#include <charconv>
#include <cstdint>

#include "support/check.h"

namespace vorel::exchange::step {

using part21::EntityId;
using part21::ParsedInstance;
using part21::Record;
using part21::Value;

namespace {

template <class Integer>
void append_number(std::string& out, Integer value) {
    // Room for the longest 64-bit values, 20 digits or a sign and 19 digits, so to_chars cannot
    // run out of space.
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// `tag`, the byte length, `:`, the bytes.
void append_counted(std::string& out, char tag, const std::string& text) {
    // With the length in front, text bytes such as `,` or `)` cannot pass for key syntax.
    out += tag;
    append_number(out, text.size());
    out += ':';
    out += text;
}

}  // namespace

void write_key_record(std::string& out, const Record& record) {
    // A record A with the parameters 1 and 'x' gives `k1:A(i1,t1:x,)`.
    append_counted(out, 'k', record.keyword);
    out += '(';
    for (const Value& param : record.params) {
        write_key_value(out, param);
        out += ',';
    }
    out += ')';
}

void write_key_value(std::string& out, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Integer:
            out += 'i';
            append_number(out, *value.as_integer());
            break;
        case Value::Kind::Real:
            out += 'r';
            // Bits keep 0.0 and -0.0 apart, and no decimal rounding can merge two close reals.
            append_number(out, std::bit_cast<std::uint64_t>(*value.as_real()));
            break;
        case Value::Kind::Text: append_counted(out, 't', *value.as_text()); break;
        case Value::Kind::Enum: append_counted(out, 'e', value.as_enum()->name); break;
        case Value::Kind::Ref:
            out += '#';
            append_number(out, value.as_ref()->value);
            out += '.';
            break;
        case Value::Kind::Null: out += '$'; break;
        case Value::Kind::Derived: out += '*'; break;
        case Value::Kind::List:
            out += '[';
            for (const Value& element : *value.as_list()) {
                write_key_value(out, element);
                out += ',';
            }
            out += ']';
            break;
        case Value::Kind::Typed: write_key_record(out, *value.as_typed()); break;
    }
}

EntityId InstanceBuilder::push(std::vector<Record> records) {
    // The name is the position plus one, so instances_ must only grow while names are being given
    // out.
    const EntityId id{instances_.size() + 1};
    instances_.push_back(ParsedInstance{id, part21::Instance{std::move(records)}, 0});
    return id;
}

EntityId InstanceBuilder::add(Record record) {
    std::vector<Record> records;
    records.push_back(std::move(record));
    return push(std::move(records));
}

EntityId InstanceBuilder::add_complex(std::vector<Record> records) { return push(std::move(records)); }

EntityId InstanceBuilder::add_shared(Record record) {
    key_.clear();
    write_key_record(key_, record);
    if (const auto found = shared_.find(key_)) return *found;
    const EntityId id = add(std::move(record));
    // add does not touch key_, so it still holds the key of the record just moved away.
    shared_.insert(key_, id);
    return id;
}

part21::StepExchange InstanceBuilder::finish(std::vector<Record> header) && {
    shared_.clear();
    auto exchange = part21::StepExchange::make(std::move(header), std::move(instances_));
    VOREL_CHECK(exchange.has_value(), "names are allocated sequentially, so no two instances can share one");
    return std::move(*exchange);
}

}  // namespace vorel::exchange::step
