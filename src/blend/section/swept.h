#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "blend/errors.h"
#include "blend/section/contact.h"
#include "blend/section/crease.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "support/variant_access.h"

// The cross-section of a blend at any fraction of its edge, as a rational
// Bezier curve from side 0 to side 1, and the derivatives of its control
// points along the edge by finite differences.
namespace vorel::builders::blend::section::swept {

using errors::BlendError;
using geometry::dim3::nurbs::HPoint;

// A blend's section at one fraction, its control points homogeneous.
struct SectionCurve : support::VariantAccess<SectionCurve> {
    // The arc of the ball between its two feet: a rational quadratic.
    struct RoundArc {
        contact::Contact contact;
        std::array<HPoint, 3> points;
        friend bool operator==(const RoundArc&, const RoundArc&) = default;
    };
    // The straight chamfer line between the setback points, weights 1.
    struct ChamferLine {
        std::array<HPoint, 2> points;
        std::array<crease::Foot, 2> feet;
        friend bool operator==(const ChamferLine&, const ChamferLine&) = default;
    };

    using Variant = std::variant<RoundArc, ChamferLine>;
    Variant value;

    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> && (!std::is_same_v<std::remove_cvref_t<Kind>, SectionCurve>)
    SectionCurve(Kind&& kind)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Kind>(kind)) {}

    friend bool operator==(const SectionCurve&, const SectionCurve&) = default;

    // The control points, 3 for an arc and 2 for a line.
    [[nodiscard]] std::span<const HPoint> points() const;
};

// The first and second derivatives along the edge of a section's control
// points, one entry per control point.
struct SectionJet {
    std::vector<HPoint> first;
    std::vector<HPoint> second;

    friend bool operator==(const SectionJet&, const SectionJet&) = default;
};

// The finite-difference stencil of a jet: centred on the fraction, or
// one-sided inwards from an end of an open edge.
enum class Stencil : std::uint8_t { Central, OneSided };

// Solves the sections of one blend along its crease.
struct SectionSolver {
    // A round (true) or a chamfer (false).
    bool round = true;
    // The radius or chamfer distance (mm), positive.
    double amount = 0.0;
    const crease::Crease* crease = nullptr;
    bool convex = true;
    // The edge closes on itself: fractions wrap into [0, 1).
    bool closed = false;

    // The section at fraction x, started from `hint` (a neighbouring
    // section) when given. EdgeMisfit "no blend touches both of its faces
    // all along it" when no ball or setback is found there or the arc
    // degenerates.
    [[nodiscard]] std::expected<SectionCurve, BlendError> section(const std::optional<SectionCurve>& hint,
                                                                  double x) const;
    // The stencil a jet at x uses: central on a closed edge and away from
    // the ends of an open one.
    [[nodiscard]] Stencil stencil_at(double x) const;
    // The derivatives at x of the sections' control points, from sections
    // solved a step of 0.001 apart with `center` (the section at x) as
    // their hint; the first section's error otherwise.
    [[nodiscard]] std::expected<SectionJet, BlendError> jet(const SectionCurve& center, double x,
                                                            Stencil stencil) const;
};

// The knots along the edge of a quintic through sections at `fractions`
// (0 first, 1 last, increasing): 0 six times, each inner fraction five
// times, 1 six times.
[[nodiscard]] std::vector<double> quintic_knots(std::span<const double> fractions);

}  // namespace vorel::builders::blend::section::swept
