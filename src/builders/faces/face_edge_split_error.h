/*
 * Gathers the ways a split of a face's boundary edge can fail into one variant with a numeric
 * code. A function returns one of the small structs, which converts implicitly to the error; a
 * model edit error has to be converted explicitly. The fields carry the keys, dart or inner error
 * that the caller needs to find the place, and code() reduces the whole to a number.
 */
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include "builders/builder_errors.h"
#include "builders/edges/edge_split.h"
#include "geometry/nurbs/nurbs_error.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::builders::faces {

// Why cutting an edge that bounds faces was refused. Codes are a contract:
// BoundaryEdgeSplitFailed takes the code of the edge split error it holds
// (0 to 27), the others 28 to 30 and 32 to 37 as below; 31 is never used.
// Its words are given by the binding layer.
struct FaceEdgeSplitError : support::VariantAccess<FaceEdgeSplitError> {
    // Has no `code` constant, which code() relies on when it picks its branch.
    struct BoundaryEdgeSplitFailed {
        edges::EdgeSplitError error;
        friend bool operator==(const BoundaryEdgeSplitFailed&, const BoundaryEdgeSplitFailed&) = default;
    };
    struct MissingFace {
        static constexpr std::uint8_t code = 28;
        topology::FaceKey face;
        friend bool operator==(const MissingFace&, const MissingFace&) = default;
    };
    struct EdgeNotOnFace {
        static constexpr std::uint8_t code = 29;
        topology::EdgeKey edge;
        topology::FaceKey face;
        friend bool operator==(const EdgeNotOnFace&, const EdgeNotOnFace&) = default;
    };
    // Names both face and dart, since pcurves are kept in the face's record and looked up there by
    // dart.
    struct MissingPcurve {
        static constexpr std::uint8_t code = 30;
        topology::FaceKey face;
        topology::Dart dart;
        friend bool operator==(const MissingPcurve&, const MissingPcurve&) = default;
    };
    struct MissingEndpointGeometry {
        static constexpr std::uint8_t code = 32;
        topology::Dart dart;
        friend bool operator==(const MissingEndpointGeometry&, const MissingEndpointGeometry&) = default;
    };
    struct MissingCurve {
        static constexpr std::uint8_t code = 33;
        topology::Dart dart;
        friend bool operator==(const MissingCurve&, const MissingCurve&) = default;
    };
    // The default comparison is exact on the parameter: two refusals a rounding apart are unequal,
    // and a NaN equals nothing.
    struct TooCloseToBoundary {
        static constexpr std::uint8_t code = 34;
        double parameter = 0.0;
        friend bool operator==(const TooCloseToBoundary&, const TooCloseToBoundary&) = default;
    };
    struct PointOffPcurve {
        static constexpr std::uint8_t code = 35;
        topology::FaceKey face;
        topology::Dart dart;
        friend bool operator==(const PointOffPcurve&, const PointOffPcurve&) = default;
    };
    // The inversion of the split point onto a surface failed.
    struct PcurveSplitFailed {
        static constexpr std::uint8_t code = 36;
        geometry::nurbs::NurbsError error;
        friend bool operator==(const PcurveSplitFailed&, const PcurveSplitFailed&) = default;
    };
    struct ModelEditFailed {
        static constexpr std::uint8_t code = 37;
        ModelEditFailure failure;
        friend bool operator==(const ModelEditFailed&, const ModelEditFailed&) = default;
    };

    using Variant =
        std::variant<BoundaryEdgeSplitFailed, MissingFace, EdgeNotOnFace, MissingPcurve, MissingEndpointGeometry,
                     MissingCurve, TooCloseToBoundary, PointOffPcurve, PcurveSplitFailed, ModelEditFailed>;
    // The position in the variant is not the code: MissingCurve is at index 5 but has code 33.
    // Reordering the alternatives leaves the codes as they are.
    Variant value;

    // Implicit, so that an alternative can be returned directly where this error is expected. The
    // second condition keeps the template out of copies and moves of the error itself, which
    // belong to the ordinary constructors.
    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, FaceEdgeSplitError>)
    FaceEdgeSplitError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure becomes ModelEditFailed.
    explicit FaceEdgeSplitError(model::edit::ModelEditError error)
        : value(ModelEditFailed{ModelEditFailure(std::move(error))}) {}

    // Equal only for the same alternative with equal fields, so two MissingFace errors with
    // different keys differ.
    friend bool operator==(const FaceEdgeSplitError&, const FaceEdgeSplitError&) = default;

    [[nodiscard]] std::uint8_t code() const;
};

}  // namespace vorel::builders::faces
