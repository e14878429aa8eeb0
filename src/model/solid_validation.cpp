#include "model/solid_validation.h"

#include <vector>

#include "model/model.h"
#include "support/check.h"

namespace vorel::model {
namespace {

using topology::Dart;

// The tests every shell dart passes: inside the map, on a registered sheet,
// and that sheet closed.
std::expected<void, SolidValidationError> check_shell(const Model& model, topology::SolidKey solid, Dart dart) {
    if (dart.value >= model.topology().dart_count()) {
        return std::unexpected(SolidValidationError{SolidValidationError::Kind::ShellDartOutOfRange, {}, solid, dart});
    }
    VOREL_CHECK(model.sheet_key(dart).has_value(), "solid shell must have a registered sheet");
    if (!is_closed_sheet(model, dart)) {
        return std::unexpected(SolidValidationError{SolidValidationError::Kind::ShellNotClosed, {}, solid, dart});
    }
    return {};
}

}  // namespace

bool is_closed_sheet(const Model& model, Dart dart) {
    const auto& map = model.topology();
    for (Dart walked : model.sheet_component_darts(dart)) {
        for (std::size_t involution = 0; involution < 3; ++involution) {
            if (map.is_free(involution, walked)) return false;
        }
    }
    return true;
}

std::expected<void, SolidValidationError> validate_solid_manifold(const Model& model, topology::SolidKey solid) {
    if (auto valid = topology::validate_gmap(model.topology()); !valid) {
        return std::unexpected(SolidValidationError{SolidValidationError::Kind::InvalidMap, valid.error(), solid, {}});
    }
    const auto* record = model.solids().get(solid);
    if (record == nullptr) {
        return std::unexpected(SolidValidationError{SolidValidationError::Kind::UnregisteredSolid, {}, solid, {}});
    }
    if (auto outer = check_shell(model, solid, record->outer_shell); !outer) return outer;
    if (record->inner_shells) {
        for (Dart inner : *record->inner_shells) {
            if (auto checked = check_shell(model, solid, inner); !checked) return checked;
        }
    }
    return {};
}

}  // namespace vorel::model
