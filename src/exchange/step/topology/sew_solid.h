#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "builders/scaffold.h"
#include "exchange/step/topology/plan_records.h"
#include "healing/errors.h"
#include "model/edit/model_edit.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::exchange::step::topology {

// Why the cells of a planned solid could not be built: seam healing failed,
// the dart scaffold (links, sewing, a loop cut or a closed face cell) failed,
// or the cut between shells failed.
struct SolidSewError : support::VariantAccess<SolidSewError> {
    struct Healing {
        healing::HealingError error;
        friend bool operator==(const Healing&, const Healing&) = default;
    };
    struct Scaffold {
        builders::scaffold::ClosedFaceCellError error;
        friend bool operator==(const Scaffold&, const Scaffold&) = default;
    };
    struct Edit {
        model::edit::ModelEditError error;
        friend bool operator==(const Edit&, const Edit&) = default;
    };

    using Variant = std::variant<Healing, Scaffold, Edit>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, SolidSewError>)
    SolidSewError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const SolidSewError&, const SolidSewError&) = default;

    // The wrapped error's own text.
    [[nodiscard]] std::string display() const;
};

using PlannedShell = std::vector<PlannedFace>;

// Builds the cells of a planned solid inside `edit`'s open transaction: one
// dart polygon per loop, the loops of a shell sewn along the edges used
// twice, vertices and edges registered once per shell by their STEP names,
// faces with their pcurves and inner loops cut to the outer one, a sheet per
// shell, the solid (first shell outer), seams healed away and the shells
// joined by a cut. Each shell is either one boundaryless face or bounded
// faces only, and there is at least one shell; anything else is an
// internal failure. On error the edits made so far stay for the caller's
// rollback.
[[nodiscard]] std::expected<vorel::topology::SolidKey, SolidSewError> sew_solid(
    model::edit::ModelEdit& edit, const std::vector<PlannedShell>& shells);

}  // namespace vorel::exchange::step::topology
