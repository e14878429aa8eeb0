/*
 * Turns each error variant into its sentence through one visitor, picked by the alternative that
 * `value` holds. std::visit needs an overload for every alternative, so a variant added to the
 * type without one here does not compile.
 */
#include "binding_common/explore_error.h"

namespace vorel::binding_common {
namespace {

struct Display {
    std::string operator()(const ExploreError::InvalidDimension& e) const {
        return "invalid dimension " + std::to_string(e.dimension) + "; expected a value from 0 through " +
               std::to_string(e.maximum);
    }
    std::string operator()(const ExploreError::InvalidDart& e) const {
        return "invalid dart " + std::to_string(e.dart) + "; map contains " + std::to_string(e.dart_count) + " darts";
    }
    std::string operator()(const ExploreError::RepeatedIncidentDimension& e) const {
        return "incident cells require different dimensions, got " + std::to_string(e.dimension) + " twice";
    }
    // The leading std::string makes each + a concatenation, as `kind` is a plain char pointer.
    // Kind "loop" with target "7" gives "missing loop for 7".
    std::string operator()(const ExploreError::Missing& e) const {
        return std::string("missing ") + e.kind + " for " + e.target;
    }
    std::string operator()(const ExploreError::Serialization& e) const {
        return "failed to serialize or deserialize model: " + e.cause;
    }
};

}  // namespace

std::string ExploreError::display() const { return std::visit(Display{}, value); }

}  // namespace vorel::binding_common
