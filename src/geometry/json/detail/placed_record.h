#pragma once

// The shape of every analytic curve and surface record: one placement (an
// Axis, a Plane or a Frame) followed by numbers.

#include <cstddef>
#include <initializer_list>

#include "geometry/json/detail/json_form.h"
#include "geometry/json/primitive_json.h"
#include "support/json/json_record.h"

namespace vorel::geometry::json::detail {

// Writes the record: the placement under the first field's name, then each
// number under the next. The numbers are checked before anything is written.
template <class Placement>
[[nodiscard]] WriteResult write_placed(JsonWriter& writer, const support::JsonRecord& record,
                                       const Placement& placement, std::initializer_list<double> numbers) {
    if (auto finite = check_finite(record.type_text, numbers); !finite) return finite;
    writer.begin_object();
    writer.key(record.fields[0]);
    if (auto written = serialize(writer, placement); !written) return written;
    std::size_t field = 1;
    for (double number : numbers) {
        writer.key(record.fields[field++]);
        writer.number(number);
    }
    writer.end_object();
    return {};
}

// Reads the record in either form: the placement, then the numbers into
// `numbers` in field order.
template <class Placement>
[[nodiscard]] JsonResult<void> read_placed(JsonReader& reader, const support::JsonRecord& record, Placement& placement,
                                           std::initializer_list<double*> numbers) {
    return support::read_record(reader, record, [&](std::size_t field) {
        if (field == 0) return read_field(reader, placement);
        return read_number(reader, *numbers.begin()[field - 1]);
    });
}

}  // namespace vorel::geometry::json::detail
