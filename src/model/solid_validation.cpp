#include "model/solid_validation.h"

#include <vector>

#include "model/model.h"
#include "model/views/sheet.h"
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
    const auto sheet = model.sheet_key(dart);
    VOREL_CHECK(sheet.has_value(), "solid shell must have a registered sheet");
    if (!views::Sheet(model, *sheet, dart).is_closed()) {
        return std::unexpected(SolidValidationError{SolidValidationError::Kind::ShellNotClosed, {}, solid, dart});
    }
    return {};
}

}  // namespace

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
