#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "model/views/unwrapped_face_domain.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::measure {

// The one error of measuring lengths, areas and volumes. Each kind renders
// as one fixed sentence naming the offending cell by its key.
struct MeasureError : support::VariantAccess<MeasureError> {
    // The face's boundary cannot be laid out in its support's chart.
    struct UnreadableFaceDomain {
        topology::FaceKey face;
        model::views::UnwrappedFaceDomainError error;
        friend bool operator==(const UnreadableFaceDomain&, const UnreadableFaceDomain&) = default;
    };
    // A face without outer boundary on a support with an unbounded range.
    struct UnboundedFace {
        topology::FaceKey face;
        friend bool operator==(const UnboundedFace&, const UnboundedFace&) = default;
    };
    // An adaptive face integral that did not converge.
    struct FaceToleranceNotReached {
        topology::FaceKey face;
        friend bool operator==(const FaceToleranceNotReached&, const FaceToleranceNotReached&) = default;
    };
    // An adaptive integral along an edge that did not converge.
    struct EdgeToleranceNotReached {
        topology::EdgeKey edge;
        friend bool operator==(const EdgeToleranceNotReached&, const EdgeToleranceNotReached&) = default;
    };
    // An edge whose parameter interval has a non-finite end.
    struct UnboundedEdge {
        topology::EdgeKey edge;
        friend bool operator==(const UnboundedEdge&, const UnboundedEdge&) = default;
    };
    // No sample point, a degenerate or non-finite box, or an amount that is
    // not positive and finite.
    struct DegenerateMeasure {
        friend bool operator==(const DegenerateMeasure&, const DegenerateMeasure&) = default;
    };
    // A non-finite volume, centroid or inertia entry.
    struct NonFiniteResult {
        friend bool operator==(const NonFiniteResult&, const NonFiniteResult&) = default;
    };
    // A shell of a solid encloses its side with the wrong sign (0 = outer).
    struct WrongShellOrientation {
        std::size_t shell;
        friend bool operator==(const WrongShellOrientation&, const WrongShellOrientation&) = default;
    };

    // A shell of a solid with a free side (0 = outer): it encloses nothing,
    // so the solid has no volume to measure.
    struct OpenShell {
        std::size_t shell;
        friend bool operator==(const OpenShell&, const OpenShell&) = default;
    };

    using Variant = std::variant<UnreadableFaceDomain, UnboundedFace, FaceToleranceNotReached, EdgeToleranceNotReached,
                                 UnboundedEdge, DegenerateMeasure, NonFiniteResult, WrongShellOrientation, OpenShell>;
    Variant value;

    // Implicit from any kind.
    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> && (!std::is_same_v<std::remove_cvref_t<Kind>, MeasureError>)
    MeasureError(Kind&& kind) : value(std::forward<Kind>(kind)) {}

    friend bool operator==(const MeasureError&, const MeasureError&) = default;

    // The face that an unreadable domain, an unbounded face or a face
    // tolerance failure names; none for the other kinds.
    [[nodiscard]] std::optional<topology::FaceKey> face() const;

    // The fixed sentence, keys in their debug form.
    [[nodiscard]] std::string display() const;
};

}  // namespace vorel::measure
