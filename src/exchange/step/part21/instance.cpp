/*
 * Joins record keywords with blanks; Instance::spelling passes its own records to spelling_of, and
 * no records give an empty text.
 */
#include "exchange/step/part21/instance.h"

namespace vorel::exchange::step::part21 {

std::string spelling_of(const std::vector<Record>& records) {
    std::string out;
    for (const Record& record : records) {
        if (!out.empty()) out += ' ';
        out += record.keyword;
    }
    return out;
}

std::string Instance::spelling() const { return spelling_of(records); }

}  // namespace vorel::exchange::step::part21
