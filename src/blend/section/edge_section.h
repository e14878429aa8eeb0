#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <type_traits>
#include <utility>
#include <variant>

#include "blend/errors.h"
#include "blend/kind.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "support/variant_access.h"

namespace vorel::model {
class Model;
}
namespace vorel::builders::blend::network {
struct NetworkEdge;
}

// The blend of one selected edge: the surface of the new face that replaces
// the edge, the two rails where it meets the edge's faces, and which
// construction made it. Two planes along a straight edge, a chamfer between
// a plane and a ruled wall, and a circular edge about an axis that both
// faces share have closed forms; every other edge gets a NURBS surface swept
// through sections solved along it.
namespace vorel::builders::blend::section::edge_section {

using errors::BlendError;

// Which construction made a section, with the data the vertex treatments
// and the assembly read. The tags are fixed.
struct SectionShape : support::VariantAccess<SectionShape> {
    // Two planes along a straight edge, chamfered: the blend is a plane.
    struct PlanarChamfer {
        static constexpr std::uint8_t tag = 0;
        // The chamfer plane's frame: origin on rail 0 at the edge's start,
        // x along the edge, z the plane's normal.
        geometry::dim3::Frame frame;
        friend bool operator==(const PlanarChamfer&, const PlanarChamfer&) = default;
    };
    // Two planes along a straight edge, rounded: the blend is a cylinder.
    struct PlanarRound {
        static constexpr std::uint8_t tag = 1;
        // The cylinder's axis point level with the edge's start.
        geometry::Point3 origin;
        // The edge's unit direction, the axis direction.
        geometry::Vector3 direction;
        // The blend's radius (mm).
        double radius = 0.0;
        friend bool operator==(const PlanarRound&, const PlanarRound&) = default;
    };
    // A plane and a ruled wall, chamfered: the blend is a ruled surface and
    // each rail is the edge's curve translated.
    struct WallChamfer {
        static constexpr std::uint8_t tag = 2;
        // Rail s is the edge's curve moved by offsets[s] (mm).
        std::array<geometry::Vector3, 2> offsets;
        friend bool operator==(const WallChamfer&, const WallChamfer&) = default;
    };
    // A circular edge about an axis both faces share: a torus for a round,
    // a cone or a cylinder for a chamfer.
    struct Ring {
        static constexpr std::uint8_t tag = 3;
        // The section's range in the blend surface's second parameter.
        double start = 0.0;
        double end = 0.0;
        bool chamfer = false;
        // The radius or chamfer distance (mm).
        double amount = 0.0;
        friend bool operator==(const Ring&, const Ring&) = default;
    };
    // Any other edge: a NURBS surface through solved sections, its first
    // parameter along the edge and its second across, from rail 0 (v = 0) to
    // rail 1 (v = 1).
    struct Swept {
        static constexpr std::uint8_t tag = 4;
        bool chamfer = false;
        // The radius or chamfer distance (mm).
        double amount = 0.0;
        friend bool operator==(const Swept&, const Swept&) = default;
    };

    using Variant = std::variant<PlanarChamfer, PlanarRound, WallChamfer, Ring, Swept>;
    Variant value;

    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> && (!std::is_same_v<std::remove_cvref_t<Kind>, SectionShape>)
    SectionShape(Kind&& kind)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Kind>(kind)) {}

    friend bool operator==(const SectionShape&, const SectionShape&) = default;

    // The fixed tag of the shape's kind, 0 to 4.
    [[nodiscard]] std::uint8_t tag() const {
        return std::visit([](const auto& kind) { return std::remove_cvref_t<decltype(kind)>::tag; }, value);
    }
};

// The blend of one network edge. It owns its curves and surface and refers
// to nothing in the model.
struct EdgeSection {
    // Rail 0 lies on the face of side 0 (the first of the network edge's
    // faces), rail 1 on the face of side 1; both run the edge's way.
    std::array<geometry::dim3::Curve, 2> rails;
    SectionShape shape;
    // The support of the blend face.
    geometry::dim3::Surface surface;
    // Side 0's direction into its face points against side 1's oriented
    // normal.
    bool convex = true;

    friend bool operator==(const EdgeSection&, const EdgeSection&) = default;
};

// The section of `edge` of `model` (only read) blended by `kind` with
// `amount` (mm, the radius or the chamfer distance, positive). Every
// refusal names the edge: FlatEdge where the faces continue each other,
// UnsupportedEdge for an edge no construction handles, EdgeMisfit where no
// blend of that amount fits along it.
[[nodiscard]] std::expected<EdgeSection, BlendError> solve_section(const model::Model& model,
                                                                   const network::NetworkEdge& edge, BlendKind kind,
                                                                   double amount);

}  // namespace vorel::builders::blend::section::edge_section
