/*
 * Gives a block error its numeric code, taken from the wrapped error for a failed face and from
 * the alternative's own constant otherwise.
 */
#include "modeling/solid_errors.h"

namespace vorel::modeling {

std::uint8_t BlockError::code() const {
    if (const auto* face = get_if<FaceFailed>()) return face->error.code();
    return std::visit(
        [](const auto& alternative) -> std::uint8_t {
            using Alternative = std::remove_cvref_t<decltype(alternative)>;
            // FaceFailed has no `code` constant, so the visitor needs this branch to compile; the
            // early return above keeps its 0 from being returned.
            if constexpr (std::is_same_v<Alternative, FaceFailed>) {
                return 0;
            } else {
                return Alternative::code;
            }
        },
        value);
}

}  // namespace vorel::modeling
