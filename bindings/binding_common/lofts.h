#pragma once

// The lofts of the Python layer: each section handle copied alone into a
// model of its own, the copies lofted into one new model. No model a handle
// shares ever changes.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "binding_common/explore.h"
#include "builders/loft/loft_error.h"
#include "geometry/nurbs/nurbs_error.h"
#include "model/model.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::binding_common::modeling {

// Why a Python loft failed: a section handle that fails validation, a
// v-degree of 0 (DegreeZero), or the loft's own error.
struct BindingLoftError : support::VariantAccess<BindingLoftError> {
    using Variant = std::variant<ExploreError, geometry::nurbs::NurbsError, builders::loft::LoftError>;
    Variant value;

    // The wrapped error's own sentence.
    [[nodiscard]] std::string display() const;
};

// A lofted sheet or solid and the new model that holds it.
template <class Key>
struct LoftOutcome {
    Key key;
    model::Model model;
};

// The profiles skinned into one sheet, `v_degree` absent meaning
// min(3, n - 1). Errors, in order: the first handle's validation error;
// DegreeZero for a v-degree of 0; the loft's error.
[[nodiscard]] std::expected<LoftOutcome<topology::SheetKey>, BindingLoftError> loft_profiles(
    std::span<const SharedProfile> sections, std::optional<std::size_t> v_degree);

// The faces skinned into one solid capped by the first and the last; the
// errors as for `loft_profiles`.
[[nodiscard]] std::expected<LoftOutcome<topology::SolidKey>, BindingLoftError> loft_faces(
    std::span<const SharedFace> sections, std::optional<std::size_t> v_degree);

}  // namespace vorel::binding_common::modeling
