#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "support/json/json_reader.h"

namespace vorel::support {

// A record as JSON knows it: its members in declared order and the two texts
// by which read errors name it.
struct JsonRecord {
    // Expectation when a value of another kind stands for the record, e.g.
    // "struct Interval".
    std::string_view type_text;
    // Expectation when the array form is too short, e.g.
    // "struct Interval with 2 elements".
    std::string_view length_text;
    // Member names, in declared order (at most 64).
    std::span<const std::string_view> fields;
    // Bit i set: field i may be absent from the object form; the caller
    // keeps its default then. The array form always holds every field.
    std::uint64_t optional_fields = 0;
};

// Reads one record in either form, handing out the index of each field to
// read next:
// - object form: members in any order, names compared exactly; a member
//   that is not a field is skipped whatever its value; a field given twice
//   fails with "duplicate field `{name}`"; at the end the first absent
//   required field in declared order fails with "missing field `{name}`";
// - array form: the fields' values in declared order; fewer fail with
//   "invalid length {n}, expected {length_text}", more with "trailing
//   characters";
// - any other value fails with "invalid type: {found}, expected {type_text}".
class JsonRecordReader {
public:
    static constexpr std::size_t end = std::numeric_limits<std::size_t>::max();

    JsonRecordReader(JsonReader& reader, const JsonRecord& record);

    // Opens the record in whichever form stands next.
    [[nodiscard]] JsonResult<void> open();
    // Index of the field whose value is read next, or `end` once the record
    // closed complete. The caller must read the field's value before asking
    // again.
    [[nodiscard]] JsonResult<std::size_t> next_field();
    // Whether field `index` has been met so far.
    [[nodiscard]] bool has(std::size_t index) const { return (seen_ >> index) & 1u; }

private:
    [[nodiscard]] JsonResult<std::size_t> next_member();
    [[nodiscard]] JsonResult<std::size_t> next_array_field();

    JsonReader& reader_;
    const JsonRecord& record_;
    bool array_form_ = false;
    std::size_t next_index_ = 0;
    std::uint64_t seen_ = 0;
};

// Reads one record, calling `read_field(index)` for each field met; it
// returns JsonResult<void> after reading that field's value.
template <class ReadField>
[[nodiscard]] JsonResult<void> read_record(JsonReader& reader, const JsonRecord& record, ReadField&& read_field) {
    JsonRecordReader fields(reader, record);
    if (auto opened = fields.open(); !opened) return opened;
    for (;;) {
        const auto field = fields.next_field();
        if (!field) return std::unexpected(field.error());
        if (*field == JsonRecordReader::end) return {};
        if (auto read = read_field(*field); !read) return read;
    }
}

}  // namespace vorel::support
