#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "builders/builder_errors.h"
#include "geometry/nurbs/nurbs_error.h"
#include "model/edit/model_edit_error.h"
#include "model/solid_validation.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::builders::blend::errors {

// The one error of every stage of a fillet or chamfer. Each variant displays
// as one fixed sentence without a closing full stop; keys print in their
// debug form, floats in their shortest decimal form, reasons verbatim, and
// wrapped lower errors never. Codes are the positions 0 to 27, given
// explicitly.
struct BlendError : support::VariantAccess<BlendError> {
    struct InvalidRadius {
        static constexpr std::uint8_t code = 0;
        double amount = 0.0;
        friend bool operator==(const InvalidRadius&, const InvalidRadius&) = default;
    };
    struct InvalidDistance {
        static constexpr std::uint8_t code = 1;
        double amount = 0.0;
        friend bool operator==(const InvalidDistance&, const InvalidDistance&) = default;
    };
    struct EmptyTarget {
        static constexpr std::uint8_t code = 2;
        friend bool operator==(const EmptyTarget&, const EmptyTarget&) = default;
    };
    struct MissingVertex {
        static constexpr std::uint8_t code = 3;
        topology::VertexKey vertex;
        friend bool operator==(const MissingVertex&, const MissingVertex&) = default;
    };
    struct MissingEdge {
        static constexpr std::uint8_t code = 4;
        topology::EdgeKey edge;
        friend bool operator==(const MissingEdge&, const MissingEdge&) = default;
    };
    struct MissingProfile {
        static constexpr std::uint8_t code = 5;
        topology::ProfileKey profile;
        friend bool operator==(const MissingProfile&, const MissingProfile&) = default;
    };
    struct MissingFace {
        static constexpr std::uint8_t code = 6;
        topology::FaceKey face;
        friend bool operator==(const MissingFace&, const MissingFace&) = default;
    };
    struct SolidVertexFillet {
        static constexpr std::uint8_t code = 7;
        topology::VertexKey vertex;
        friend bool operator==(const SolidVertexFillet&, const SolidVertexFillet&) = default;
    };
    struct EdgeWithoutSolid {
        static constexpr std::uint8_t code = 8;
        topology::EdgeKey edge;
        friend bool operator==(const EdgeWithoutSolid&, const EdgeWithoutSolid&) = default;
    };
    // An edge of more than two faces.
    struct EdgeFaceCount {
        static constexpr std::uint8_t code = 9;
        topology::EdgeKey edge;
        std::size_t faces = 0;
        friend bool operator==(const EdgeFaceCount&, const EdgeFaceCount&) = default;
    };
    struct OpenProfileEnd {
        static constexpr std::uint8_t code = 10;
        topology::VertexKey vertex;
        friend bool operator==(const OpenProfileEnd&, const OpenProfileEnd&) = default;
    };
    struct FlatCorner {
        static constexpr std::uint8_t code = 11;
        topology::VertexKey vertex;
        friend bool operator==(const FlatCorner&, const FlatCorner&) = default;
    };
    struct FlatEdge {
        static constexpr std::uint8_t code = 12;
        topology::EdgeKey edge;
        friend bool operator==(const FlatEdge&, const FlatEdge&) = default;
    };
    struct AmbiguousCorner {
        static constexpr std::uint8_t code = 13;
        topology::VertexKey vertex;
        friend bool operator==(const AmbiguousCorner&, const AmbiguousCorner&) = default;
    };
    struct CornerCutConflict {
        static constexpr std::uint8_t code = 14;
        topology::VertexKey vertex;
        friend bool operator==(const CornerCutConflict&, const CornerCutConflict&) = default;
    };
    // Reasons are static texts chosen by the stage that refuses.
    struct UnsupportedCorner {
        static constexpr std::uint8_t code = 15;
        topology::VertexKey vertex;
        std::string_view reason;
        friend bool operator==(const UnsupportedCorner&, const UnsupportedCorner&) = default;
    };
    struct UnsupportedEdge {
        static constexpr std::uint8_t code = 16;
        topology::EdgeKey edge;
        std::string_view reason;
        friend bool operator==(const UnsupportedEdge&, const UnsupportedEdge&) = default;
    };
    struct UnsupportedVertex {
        static constexpr std::uint8_t code = 17;
        topology::VertexKey vertex;
        std::string_view reason;
        friend bool operator==(const UnsupportedVertex&, const UnsupportedVertex&) = default;
    };
    struct VertexMisfit {
        static constexpr std::uint8_t code = 18;
        topology::VertexKey vertex;
        std::string_view reason;
        friend bool operator==(const VertexMisfit&, const VertexMisfit&) = default;
    };
    struct EdgeMisfit {
        static constexpr std::uint8_t code = 19;
        topology::EdgeKey edge;
        std::string_view reason;
        friend bool operator==(const EdgeMisfit&, const EdgeMisfit&) = default;
    };
    struct InvalidFace {
        static constexpr std::uint8_t code = 20;
        topology::FaceKey face;
        friend bool operator==(const InvalidFace&, const InvalidFace&) = default;
    };
    // The solid check's error, then the solid; the sentence names the solid alone.
    struct InvalidSolid {
        static constexpr std::uint8_t code = 21;
        model::SolidValidationError error;
        topology::SolidKey solid;
        friend bool operator==(const InvalidSolid&, const InvalidSolid&) = default;
    };
    // The NURBS error of the projection, interpolation or fit that failed; never printed.
    struct PcurveUnwritable {
        static constexpr std::uint8_t code = 22;
        geometry::nurbs::NurbsError error;
        friend bool operator==(const PcurveUnwritable&, const PcurveUnwritable&) = default;
    };
    struct PcurveStrays {
        static constexpr std::uint8_t code = 23;
        double deviation = 0.0;
        friend bool operator==(const PcurveStrays&, const PcurveStrays&) = default;
    };
    struct InconsistentSurgery {
        static constexpr std::uint8_t code = 24;
        std::string_view reason;
        friend bool operator==(const InconsistentSurgery&, const InconsistentSurgery&) = default;
    };
    // A failed edit or commit; the edit error is shared by copies and never printed.
    struct ModelEditFailed {
        static constexpr std::uint8_t code = 25;
        ModelEditFailure failure;
        friend bool operator==(const ModelEditFailed&, const ModelEditFailed&) = default;
    };
    // A radius at or below the length tolerance, which would build degenerate
    // corner frames and chords.
    struct RadiusTooSmall {
        static constexpr std::uint8_t code = 26;
        double amount = 0.0;
        friend bool operator==(const RadiusTooSmall&, const RadiusTooSmall&) = default;
    };
    // A distance at or below the length tolerance.
    struct DistanceTooSmall {
        static constexpr std::uint8_t code = 27;
        double amount = 0.0;
        friend bool operator==(const DistanceTooSmall&, const DistanceTooSmall&) = default;
    };

    using Variant =
        std::variant<InvalidRadius, InvalidDistance, EmptyTarget, MissingVertex, MissingEdge, MissingProfile,
                     MissingFace, SolidVertexFillet, EdgeWithoutSolid, EdgeFaceCount, OpenProfileEnd, FlatCorner,
                     FlatEdge, AmbiguousCorner, CornerCutConflict, UnsupportedCorner, UnsupportedEdge,
                     UnsupportedVertex, VertexMisfit, EdgeMisfit, InvalidFace, InvalidSolid, PcurveUnwritable,
                     PcurveStrays, InconsistentSurgery, ModelEditFailed, RadiusTooSmall, DistanceTooSmall>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, BlendError>)
    BlendError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure becomes ModelEditFailed, holding the edit
    // error in a new shared box.
    explicit BlendError(ModelEditError error) : value(ModelEditFailed{ModelEditFailure(std::move(error))}) {}

    friend bool operator==(const BlendError&, const BlendError&) = default;

    [[nodiscard]] std::uint8_t code() const;
    // "edge EdgeKey(5v1) bounds 3 faces; a solid blend needs exactly two".
    [[nodiscard]] std::string display() const;
};

}  // namespace vorel::builders::blend::errors
