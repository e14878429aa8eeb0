#pragma once

// The revolve calls of the Python layer: the input edge, profile or face
// copied alone into a fresh model and turned there in one transaction, so
// that no model a handle shares ever changes.

#include <expected>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "binding_common/explore.h"
#include "binding_common/explore_error.h"
#include "builders/revolve/revolve_error.h"
#include "geometry/axis.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::binding_common::modeling {

// Why a revolve call failed: its input handle no longer validates, or the
// revolve refused.
struct BindingRevolveError : support::VariantAccess<BindingRevolveError> {
    using Variant = std::variant<ExploreError, builders::revolve::RevolveError>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, BindingRevolveError>)
    BindingRevolveError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    // The wrapped error's own sentence.
    [[nodiscard]] std::string display() const;
};

// A revolve's result cell and the working model that holds it.
template <class Key>
struct RevolveOutcome {
    model::Model model;
    Key key;
};

// The face that the edge sweeps about `axis` by `angle` (rad). Errors: the
// handle's validation error, then those of the edge revolve, and
// TopologyFailed for a refused commit.
[[nodiscard]] std::expected<RevolveOutcome<topology::FaceKey>, BindingRevolveError> revolve_edge(
    const SharedEdge& edge, const geometry::Axis& axis, double angle);

// The sheet that the profile sweeps, registered with the copied profile as
// its origin. Errors: the handle's validation error, NonPlanarProfile before
// any face is built, then those of the profile revolve, and TopologyFailed
// for a refused commit.
[[nodiscard]] std::expected<RevolveOutcome<topology::SheetKey>, BindingRevolveError> revolve_profile(
    const SharedProfile& profile, const geometry::Axis& axis, double angle);

// The solid that the face sweeps. Errors: the handle's validation error,
// then those of the face revolve.
[[nodiscard]] std::expected<RevolveOutcome<topology::SolidKey>, BindingRevolveError> revolve_face(
    const SharedFace& face, const geometry::Axis& axis, double angle);

// The body of `revolve_profile` inside an open transaction: the planarity
// test, the faces of the profile `profile` walked from `dart`, and their
// sheet with the profile as origin.
[[nodiscard]] std::expected<topology::SheetKey, builders::revolve::RevolveError> add_revolved_profile_sheet_edit(
    model::edit::ModelEdit& edit, topology::ProfileKey profile, topology::Dart dart, const geometry::Axis& axis,
    double angle);

}  // namespace vorel::binding_common::modeling
