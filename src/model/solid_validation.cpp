/*
 * Checks a solid's record and shells against the model, stopping at the first failure and
 * returning it as a typed error. The full check fetches the record, which needs a valid map, then
 * puts the outer shell and any inner shells through the same shell check. That check does not
 * validate the map itself, so the record step has to come first.
 */
#include "model/solid_validation.h"

#include "model/model.h"
#include "model/views/sheet.h"
#include "support/check.h"

namespace vorel::model {

using topology::Dart;
using Kind = SolidValidationError::Kind;

// On success the pointer is never null, so callers may dereference it unchecked.
std::expected<const topology::SolidAttr*, SolidValidationError> validated_solid_record(const Model& model,
                                                                                       topology::SolidKey solid) {
    if (auto valid = topology::validate_gmap(model.topology()); !valid) {
        return std::unexpected(SolidValidationError{Kind::InvalidMap, valid.error(), solid, {}, {}});
    }
    const auto* record = model.solids().get(solid);
    if (record == nullptr) return std::unexpected(SolidValidationError{Kind::UnregisteredSolid, {}, solid, {}, {}});
    return record;
}

std::expected<void, SolidValidationError> validate_solid_shell(const Model& model, topology::SolidKey solid,
                                                               Dart dart) {
    // Tested before the sheet lookup, which takes the dart: with 8 darts, 7 passes and 8 is
    // refused.
    if (dart.value >= model.topology().dart_count()) {
        return std::unexpected(SolidValidationError{Kind::ShellDartOutOfRange, {}, solid, dart, {}});
    }
    const auto sheet = model.sheet_key(dart);
    // A missing sheet fails the check macro instead of returning an error.
    VOREL_CHECK(sheet.has_value(), "solid shell must have a registered sheet");
    if (!views::Sheet(model, *sheet, dart).is_closed()) {
        return std::unexpected(SolidValidationError{Kind::ShellNotClosed, {}, solid, dart, {}});
    }
    return {};
}

std::expected<void, SolidValidationError> validate_solid_manifold(const Model& model, topology::SolidKey solid) {
    const auto record = validated_solid_record(model, solid);
    if (!record) return std::unexpected(record.error());
    if (auto outer = validate_solid_shell(model, solid, (*record)->outer_shell); !outer) return outer;
    // Without inner shells, the outer result alone decides.
    if ((*record)->inner_shells) {
        for (Dart inner : *(*record)->inner_shells) {
            if (auto checked = validate_solid_shell(model, solid, inner); !checked) return checked;
        }
    }
    return {};
}

}  // namespace vorel::model
