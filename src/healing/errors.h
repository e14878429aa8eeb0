/*
 * Defines the error value that healing passes return through std::expected: a variant of plain
 * structs, each carrying the key, limit or wrapped error that display() needs for its message.
 */
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "builders/removal/cell_removal_error.h"
#include "model/edit/model_edit_error.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::healing {

// Why healing stopped. Each kind renders as one fixed sentence without a
// closing full stop; the wrapping kinds render the wrapped error's text.
struct HealingError : support::VariantAccess<HealingError> {
    // An iteration up to `max_iterations` still removed something.
    struct NoFixedPoint {
        std::uint32_t max_iterations = 0;
        friend bool operator==(const NoFixedPoint&, const NoFixedPoint&) = default;
    };
    struct UnregisteredScopeSolid {
        topology::SolidKey solid;
        friend bool operator==(const UnregisteredScopeSolid&, const UnregisteredScopeSolid&) = default;
    };
    // The edge pass returns this after the edge is already removed in the open edit, when a
    // boundary use has no edge or its curve yields no pcurve on the plane.
    struct PcurveRebuildFailed {
        topology::FaceKey face;
        friend bool operator==(const PcurveRebuildFailed&, const PcurveRebuildFailed&) = default;
    };
    struct Removal {
        builders::removal::CellRemovalError error;
        friend bool operator==(const Removal&, const Removal&) = default;
    };
    // Also reported when an edge removal yields the joined-edges outcome, which names no surviving
    // face.
    struct ModelEdit {
        model::edit::ModelEditError error;
        friend bool operator==(const ModelEdit&, const ModelEdit&) = default;
    };

    using Variant = std::variant<NoFixedPoint, UnregisteredScopeSolid, PcurveRebuildFailed, Removal, ModelEdit>;
    Variant value;

    // Implicit, so a pass can return std::unexpected of a bare kind; the second constraint leaves
    // copies and moves to the ordinary constructors.
    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> && (!std::is_same_v<std::remove_cvref_t<Kind>, HealingError>)
    HealingError(Kind&& kind) : value(std::forward<Kind>(kind)) {}  // NOLINT(google-explicit-constructor)

    friend bool operator==(const HealingError&, const HealingError&) = default;

    [[nodiscard]] std::string display() const;
};

}  // namespace vorel::healing
