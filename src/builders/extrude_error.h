#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "builders/builder_errors.h"
#include "model/edit/model_edit.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::builders::edges {
struct EdgeSplitError;
}

namespace vorel::builders {

// The one error of every extrusion and of the sheet sewing. Each variant
// displays as one fixed sentence; the two that keep a lower error never
// print it. Codes are the positions 0 to 12, given explicitly.
struct ExtrudeError : support::VariantAccess<ExtrudeError> {
    struct EmptyProfile {
        static constexpr std::uint8_t code = 0;
        friend bool operator==(const EmptyProfile&, const EmptyProfile&) = default;
    };
    struct MissingVertexPoint {
        static constexpr std::uint8_t code = 1;
        topology::Dart dart;
        friend bool operator==(const MissingVertexPoint&, const MissingVertexPoint&) = default;
    };
    struct MissingEdgeCurve {
        static constexpr std::uint8_t code = 2;
        topology::Dart dart;
        friend bool operator==(const MissingEdgeCurve&, const MissingEdgeCurve&) = default;
    };
    // A vector of squared length at most 1e-18.
    struct ZeroDirection {
        static constexpr std::uint8_t code = 3;
        friend bool operator==(const ZeroDirection&, const ZeroDirection&) = default;
    };
    struct ZeroLengthEdge {
        static constexpr std::uint8_t code = 4;
        topology::Dart dart;
        friend bool operator==(const ZeroLengthEdge&, const ZeroLengthEdge&) = default;
    };
    struct DegenerateSweep {
        static constexpr std::uint8_t code = 5;
        topology::Dart dart;
        friend bool operator==(const DegenerateSweep&, const DegenerateSweep&) = default;
    };
    struct SewFailed {
        static constexpr std::uint8_t code = 6;
        topology::Dim dim = topology::Dim::Zero;
        topology::Dart first;
        topology::Dart second;
        friend bool operator==(const SewFailed&, const SewFailed&) = default;
    };
    struct MissingFace {
        static constexpr std::uint8_t code = 7;
        topology::FaceKey face;
        friend bool operator==(const MissingFace&, const MissingFace&) = default;
    };
    // A closed edge without vertex that could not be split at its start; the
    // split's error is kept in an allocation of its own.
    struct SeamCornerUnavailable {
        static constexpr std::uint8_t code = 8;
        topology::EdgeKey edge;
        std::shared_ptr<const edges::EdgeSplitError> error;
        friend bool operator==(const SeamCornerUnavailable&, const SeamCornerUnavailable&) = default;
    };
    struct MissingSideVertex {
        static constexpr std::uint8_t code = 9;
        topology::Dart dart;
        friend bool operator==(const MissingSideVertex&, const MissingSideVertex&) = default;
    };
    // A failed link, or a failed commit.
    struct ModelEditFailed {
        static constexpr std::uint8_t code = 10;
        ModelEditFailure failure;
        friend bool operator==(const ModelEditFailed&, const ModelEditFailed&) = default;
    };
    // A vector with a NaN or infinite component, which would otherwise pass
    // the zero test and sweep non-finite geometry.
    struct NonFiniteDirection {
        static constexpr std::uint8_t code = 11;
        friend bool operator==(const NonFiniteDirection&, const NonFiniteDirection&) = default;
    };
    // A face with no outer loop (one without boundary, or one bounded only by
    // wrapping loops), which has no cap loop to sweep.
    struct MissingOuterLoop {
        static constexpr std::uint8_t code = 12;
        friend bool operator==(const MissingOuterLoop&, const MissingOuterLoop&) = default;
    };

    using Variant = std::variant<EmptyProfile, MissingVertexPoint, MissingEdgeCurve, ZeroDirection, ZeroLengthEdge,
                                 DegenerateSweep, SewFailed, MissingFace, SeamCornerUnavailable, MissingSideVertex,
                                 ModelEditFailed, NonFiniteDirection, MissingOuterLoop>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, ExtrudeError>)
    ExtrudeError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure, whatever its variant, becomes
    // ModelEditFailed; a refused sew goes through `sew` instead.
    explicit ExtrudeError(ModelEditError error) : value(ModelEditFailed{ModelEditFailure(std::move(error))}) {}

    friend bool operator==(const ExtrudeError&, const ExtrudeError&) = default;

    [[nodiscard]] std::uint8_t code() const;
    // "darts Dart(12) and Dart(40) are not sewable in dimension Two".
    [[nodiscard]] std::string display() const;
};

// `ModelEdit::sew` of `first` and `second` along `dim`; any refusal, whatever
// the edit layer's reason, is SewFailed with the call's dimension and darts.
[[nodiscard]] std::expected<void, ExtrudeError> sew(model::edit::ModelEdit& edit, topology::Dim dim,
                                                    topology::Dart first, topology::Dart second);

}  // namespace vorel::builders
