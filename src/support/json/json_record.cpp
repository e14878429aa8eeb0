/*
 * Turns one JSON value, in object or array form, into a sequence of field indices whose values the
 * caller reads. open() looks at the next value and fixes the form, and next_field() follows that
 * choice until it returns `end`. Both paths mark the fields they hand out in one bit mask, from
 * which the object path detects duplicates and absent required fields.
 */
#include "support/json/json_record.h"

#include <string>

#include "support/check.h"

namespace vorel::support {

// Each field owns one bit of the 64-bit masks, and a shift by 64 or more would be undefined.
JsonRecordReader::JsonRecordReader(JsonReader& reader, const JsonRecord& record) : reader_(reader), record_(record) {
    VOREL_CHECK(record.fields.size() <= 64, "JSON record with more than 64 fields");
}

JsonResult<void> JsonRecordReader::open() {
    const auto kind = reader_.peek_kind();
    if (!kind) return std::unexpected(kind.error());
    array_form_ = *kind == JsonKind::array;
    if (array_form_) return reader_.begin_array(record_.type_text);
    return reader_.begin_object(record_.type_text);
}

JsonResult<std::size_t> JsonRecordReader::next_field() { return array_form_ ? next_array_field() : next_member(); }

JsonResult<std::size_t> JsonRecordReader::next_array_field() {
    // Reached only after the last field's value was read, so the array has to close here.
    if (next_index_ == record_.fields.size()) {
        if (auto closed = reader_.end_array(); !closed) return std::unexpected(closed.error());
        return end;
    }
    const auto more = reader_.next_element();
    if (!more) return std::unexpected(more.error());
    // The index equals the count of elements already read: `[1]` for two fields reports length 1.
    if (!*more) return std::unexpected(reader_.invalid_length(next_index_, record_.length_text));
    seen_ |= std::uint64_t{1} << next_index_;
    return next_index_++;
}

JsonResult<std::size_t> JsonRecordReader::next_member() {
    for (;;) {
        const auto name = reader_.next_key();
        if (!name) return std::unexpected(name.error());
        if (!*name) break;
        // The name is a view that the next reader call may end, so the lookup comes before
        // skip_value().
        std::size_t index = 0;
        while (index < record_.fields.size() && record_.fields[index] != **name) ++index;
        if (index == record_.fields.size()) {
            if (auto skipped = reader_.skip_value(); !skipped) return std::unexpected(skipped.error());
            continue;
        }
        const std::uint64_t bit = std::uint64_t{1} << index;
        if (seen_ & bit) {
            return std::unexpected(reader_.error("duplicate field `" + std::string(record_.fields[index]) + "`"));
        }
        seen_ |= bit;
        return index;
    }
    for (std::size_t index = 0; index < record_.fields.size(); ++index) {
        const std::uint64_t bit = std::uint64_t{1} << index;
        if (!(seen_ & bit) && !(record_.optional_fields & bit)) {
            return std::unexpected(reader_.error("missing field `" + std::string(record_.fields[index]) + "`"));
        }
    }
    return end;
}

}  // namespace vorel::support
