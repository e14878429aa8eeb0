/*
 * Turns a syntax error into one line of text, choosing the wording by which alternative the
 * variant holds.
 */
#include "exchange/step/part21/syntax_error.h"

namespace vorel::exchange::step::part21 {

std::string SyntaxError::display() const {
    if (const auto* message = std::get_if<Message>(&value)) {
        return "line " + std::to_string(message->line) + ", column " + std::to_string(message->column) + ": " +
               message->message;
    }
    // With the message case returned above, the duplicate is the alternative left.
    const auto& duplicate = std::get<DuplicateEntityId>(value);
    return "entity " + duplicate.id.display() + " on line " + std::to_string(duplicate.line) +
           " was already defined on line " + std::to_string(duplicate.first_line);
}

}  // namespace vorel::exchange::step::part21
