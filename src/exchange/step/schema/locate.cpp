/*
 * Finds the record with a wanted keyword inside an instance. Looking up by id first resolves the
 * instance in the exchange, then goes on as for an instance already at hand. The result points
 * into that instance without copying it, so the instance must outlive the result and the cursors
 * made from it.
 */
#include "exchange/step/schema/locate.h"

namespace vorel::exchange::step::schema {

const part21::Record* first_record(const std::vector<part21::Record>& records, std::string_view keyword) {
    for (const part21::Record& record : records) {
        if (record.is(keyword)) return &record;
    }
    return nullptr;
}

bool has_record(const part21::ParsedInstance& instance, std::string_view keyword) {
    return first_record(instance.instance.records, keyword) != nullptr;
}

std::string found_name(const std::vector<part21::Record>& records) { return part21::spelling_of(records); }

SchemaResult<Attributes> Located::named_attributes() const {
    // Only the presence of the name is tested, not its kind. With a single attribute the cursor
    // starts past the end.
    if (record->params.empty()) return std::unexpected(attributes().bad(0, expectation::name));
    return attributes(1);
}

SchemaResult<Located> locate_in(const part21::ParsedInstance& instance, std::string_view keyword) {
    const Origin origin = Origin::of(instance);
    const part21::Record* record = first_record(instance.instance.records, keyword);
    if (record == nullptr) {
        return std::unexpected(
            SchemaError{SchemaError::WrongEntity{origin, std::string(keyword), found_name(instance.instance.records)}});
    }
    return Located{&instance, record, origin};
}

SchemaResult<Located> locate(const part21::StepExchange& exchange, const Origin& referrer, part21::EntityId id,
                             std::string_view keyword) {
    const part21::ParsedInstance* instance = exchange.get(id);
    // There is no target instance to name, so the error carries the referrer's origin.
    if (instance == nullptr) return std::unexpected(SchemaError{SchemaError::UndefinedReference{referrer, id}});
    return locate_in(*instance, keyword);
}

}  // namespace vorel::exchange::step::schema
