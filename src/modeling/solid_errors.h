#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include "builders/builder_errors.h"
#include "builders/extrude_error.h"
#include "builders/scaffold.h"
#include "model/edit/model_edit_error.h"
#include "support/variant_access.h"

namespace vorel::modeling {

// Why a block or a cylinder was not built. The codes are a contract:
// FaceFailed takes the code of its face error (0 to 6), then 7
// InvalidHeight, 9 ExtrudeFailed, 10 CommitFailed; 8 is never used.
struct BlockError : support::VariantAccess<BlockError> {
    struct FaceFailed {
        builders::FaceCreationError error;
        friend bool operator==(const FaceFailed&, const FaceFailed&) = default;
    };
    // A height that is not a positive finite number (mm).
    struct InvalidHeight {
        static constexpr std::uint8_t code = 7;
        double height = 0.0;
        friend bool operator==(const InvalidHeight&, const InvalidHeight&) = default;
    };
    struct ExtrudeFailed {
        static constexpr std::uint8_t code = 9;
        builders::ExtrudeError error;
        friend bool operator==(const ExtrudeFailed&, const ExtrudeFailed&) = default;
    };
    struct CommitFailed {
        static constexpr std::uint8_t code = 10;
        model::edit::ModelEditError error;
        friend bool operator==(const CommitFailed&, const CommitFailed&) = default;
    };

    using Variant = std::variant<FaceFailed, InvalidHeight, ExtrudeFailed, CommitFailed>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, BlockError>)
    BlockError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const BlockError&, const BlockError&) = default;

    [[nodiscard]] std::uint8_t code() const;
};

// Why a solid bounded by one closed face was not built: its dimensions
// (code 0), the face's darts (1) or the commit (2). The sphere and the
// torus each have their own, which differ only in what the first holds.
template <class Dimensions>
struct ClosedSolidError : support::VariantAccess<ClosedSolidError<Dimensions>> {
    struct ClosedFaceCellFailed {
        builders::scaffold::ClosedFaceCellError error;
        friend bool operator==(const ClosedFaceCellFailed&, const ClosedFaceCellFailed&) = default;
    };
    struct CommitFailed {
        model::edit::ModelEditError error;
        friend bool operator==(const CommitFailed&, const CommitFailed&) = default;
    };

    using Variant = std::variant<Dimensions, ClosedFaceCellFailed, CommitFailed>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, ClosedSolidError>)
    ClosedSolidError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const ClosedSolidError&, const ClosedSolidError&) = default;

    [[nodiscard]] std::uint8_t code() const { return static_cast<std::uint8_t>(value.index()); }
};

// A sphere radius that is not a positive finite number (mm).
struct InvalidRadius {
    double radius = 0.0;
    friend bool operator==(const InvalidRadius&, const InvalidRadius&) = default;
};
// Torus radii that are not finite with major > minor > 0 (mm).
struct InvalidRadii {
    double major = 0.0;
    double minor = 0.0;
    friend bool operator==(const InvalidRadii&, const InvalidRadii&) = default;
};

using SphereBuildError = ClosedSolidError<InvalidRadius>;
using TorusBuildError = ClosedSolidError<InvalidRadii>;

}  // namespace vorel::modeling
