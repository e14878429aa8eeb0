/*
 * Turns a healing error into its message by visiting the stored kind with a local function object.
 */
#include "healing/errors.h"

namespace vorel::healing {

std::string HealingError::display() const {
    // std::visit needs a call operator for each alternative, so a kind added to the variant
    // without one here does not compile.
    struct Text {
        std::string operator()(const NoFixedPoint& e) const {
            return "healing did not reach a fixed point within " + std::to_string(e.max_iterations) + " iterations";
        }
        std::string operator()(const UnregisteredScopeSolid& e) const {
            return "healing scope references solid " + e.solid.debug() + ", which is not registered";
        }
        std::string operator()(const PcurveRebuildFailed& e) const {
            return "healing could not rebuild the parameter curves of face " + e.face.debug();
        }
        // The wrapped text passes through unchanged, with no healing prefix.
        std::string operator()(const Removal& e) const { return e.error.display(); }
        std::string operator()(const ModelEdit& e) const { return e.error.display(); }
    };
    return std::visit(Text{}, value);
}

}  // namespace vorel::healing
