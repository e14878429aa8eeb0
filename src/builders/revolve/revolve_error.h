#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "builders/builder_errors.h"
#include "builders/scaffold.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::builders::revolve {

// The one error of the revolve builders. Each variant displays as one fixed
// sentence; the two that keep a lower error never print it. Codes are the
// positions 0 to 14, given explicitly.
struct RevolveError : support::VariantAccess<RevolveError> {
    struct NonPlanarProfile {
        static constexpr std::uint8_t code = 0;
        friend bool operator==(const NonPlanarProfile&, const NonPlanarProfile&) = default;
    };
    struct MissingEdge {
        static constexpr std::uint8_t code = 1;
        topology::EdgeKey edge;
        friend bool operator==(const MissingEdge&, const MissingEdge&) = default;
    };
    struct MissingVertexPoint {
        static constexpr std::uint8_t code = 2;
        topology::Dart dart;
        friend bool operator==(const MissingVertexPoint&, const MissingVertexPoint&) = default;
    };
    struct MissingEdgeCurve {
        static constexpr std::uint8_t code = 3;
        topology::Dart dart;
        friend bool operator==(const MissingEdgeCurve&, const MissingEdgeCurve&) = default;
    };
    struct MissingFace {
        static constexpr std::uint8_t code = 4;
        topology::FaceKey face;
        friend bool operator==(const MissingFace&, const MissingFace&) = default;
    };
    struct EdgeNotIsolated {
        static constexpr std::uint8_t code = 5;
        topology::EdgeKey edge;
        friend bool operator==(const EdgeNotIsolated&, const EdgeNotIsolated&) = default;
    };
    struct EdgeOnAxis {
        static constexpr std::uint8_t code = 6;
        topology::EdgeKey edge;
        friend bool operator==(const EdgeOnAxis&, const EdgeOnAxis&) = default;
    };
    struct CornerOnFullTurn {
        static constexpr std::uint8_t code = 7;
        topology::EdgeKey edge;
        friend bool operator==(const CornerOnFullTurn&, const CornerOnFullTurn&) = default;
    };
    struct EdgeTouchesAxis {
        static constexpr std::uint8_t code = 8;
        topology::EdgeKey edge;
        friend bool operator==(const EdgeTouchesAxis&, const EdgeTouchesAxis&) = default;
    };
    struct ClosedFaceCellFailed {
        static constexpr std::uint8_t code = 9;
        scaffold::ClosedFaceCellError error;
        friend bool operator==(const ClosedFaceCellFailed&, const ClosedFaceCellFailed&) = default;
    };
    struct SewFailed {
        static constexpr std::uint8_t code = 10;
        topology::Dart first;
        topology::Dart second;
        topology::Dim dim = topology::Dim::Two;
        friend bool operator==(const SewFailed&, const SewFailed&) = default;
    };
    // A failed link, cut, dart deletion or commit.
    struct TopologyFailed {
        static constexpr std::uint8_t code = 11;
        ModelEditFailure failure;
        friend bool operator==(const TopologyFailed&, const TopologyFailed&) = default;
    };
    // A NaN or infinite angle, which the clamping of angles would otherwise
    // take for a whole turn or for none.
    struct InvalidAngle {
        static constexpr std::uint8_t code = 12;
        double angle = 0.0;
        friend bool operator==(const InvalidAngle&, const InvalidAngle&) = default;
    };
    // A face without boundary, or bounded only by wrapping or capping loops,
    // has no cap loop to turn.
    struct FaceWithoutOuterLoop {
        static constexpr std::uint8_t code = 13;
        topology::FaceKey face;
        friend bool operator==(const FaceWithoutOuterLoop&, const FaceWithoutOuterLoop&) = default;
    };

    // A face whose plane is square to the axis turns within that plane; one
    // that lies across the axis folds over itself. Neither bounds a solid.
    struct FaceAcrossAxis {
        static constexpr std::uint8_t code = 14;
        topology::FaceKey face;
        friend bool operator==(const FaceAcrossAxis&, const FaceAcrossAxis&) = default;
    };

    using Variant = std::variant<NonPlanarProfile, MissingEdge, MissingVertexPoint, MissingEdgeCurve, MissingFace,
                                 EdgeNotIsolated, EdgeOnAxis, CornerOnFullTurn, EdgeTouchesAxis, ClosedFaceCellFailed,
                                 SewFailed, TopologyFailed, InvalidAngle, FaceWithoutOuterLoop, FaceAcrossAxis>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, RevolveError>)
    RevolveError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure becomes TopologyFailed; a refused sew is
    // SewFailed instead, built by the sewing itself.
    explicit RevolveError(ModelEditError error) : value(TopologyFailed{ModelEditFailure(std::move(error))}) {}

    friend bool operator==(const RevolveError&, const RevolveError&) = default;

    [[nodiscard]] std::uint8_t code() const;
    // "Edge EdgeKey(3v1) lies on the revolution axis and sweeps no area".
    [[nodiscard]] std::string display() const;
};

}  // namespace vorel::builders::revolve
