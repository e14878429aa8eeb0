#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "boolean/inputs.h"
#include "builders/edges/edge_split.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "measure/measure_error.h"
#include "model/edit/model_edit_error.h"
#include "model/solid_validation.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/validation.h"

namespace vorel::healing {
struct HealingError;
}
namespace vorel::builders::faces {
struct FaceEdgeSplitError;
struct FaceImprintSplitError;
}  // namespace vorel::builders::faces

// Every failure of a Boolean, each with one fixed sentence without a closing
// full stop. A variant that wraps a lower error, an inner Boolean error or a
// diagnostics record owns it and never prints it; code reaches it through
// the variant.
namespace vorel::builders::boolean {

struct BooleanDiagnostics;
struct BooleanError;

// An owned value in a shared, immutable allocation: the error stays cheap
// to copy, and the last copy dropped releases the value. The type may be
// incomplete where it is only held; it must be complete where one is made.
template <class T>
class Owned {
public:
    explicit Owned(std::shared_ptr<const T> value) : value_(std::move(value)) {}
    template <class U = T>
    [[nodiscard]] static Owned make(U value) {
        return Owned(std::make_shared<const T>(std::move(value)));
    }

    [[nodiscard]] const T& get() const { return *value_; }

private:
    std::shared_ptr<const T> value_;
};

struct BooleanError : support::VariantAccess<BooleanError> {
    struct UnattributedSection {
        IntersectionSpanId span;
    };
    struct NodingNotConverged {
        std::size_t passes = 0;
    };
    struct OneSidedSpan {
        std::size_t span = 0;
    };
    struct PcurveDisagreement {
        std::size_t span = 0;
        // mm.
        double distance = 0.0;
    };
    struct OpenIntersectionLoop {
        std::size_t event = 0;
        geometry::Point3 point;
    };
    struct UnboundedCoincidence {
        topology::FaceKey first;
        topology::FaceKey second;
    };
    struct InvalidSolidOperand {
        BooleanInput input;
        topology::SolidKey solid;
        model::SolidValidationError error;
    };
    struct NotCoplanar {
        BooleanInput input;
        topology::FaceKey face;
        topology::FaceKey target_face;
    };
    struct SharedBoundaryFaces {
        BooleanInput earlier;
        BooleanInput later;
    };
    struct UnregisteredInput {
        BooleanInput input;
    };
    struct ImprintFailed {
        BooleanInput first;
        BooleanInput second;
        Owned<BooleanError> inner;
    };
    struct EmptyResult {};
    struct HealingFailed {
        Owned<healing::HealingError> error;
    };
    struct DisconnectedResult {
        std::size_t solids = 0;
    };
    struct IncompleteCoverage {
        Owned<BooleanDiagnostics> diagnostics;
    };
    struct NoClassifier {
        BooleanCell cell;
    };
    struct NoInteriorProbe {
        BooleanCell cell;
    };
    struct AmbiguousClassification {
        BooleanCell cell;
        geometry::Point3 probe;
        std::size_t directions = 0;
    };
    struct UnbalancedSpanEdges {
        IntersectionSpanId span;
        std::size_t first_side = 0;
        std::size_t second_side = 0;
    };
    struct SewingMismatch {
        IntersectionSpanId span;
    };
    struct OpenResultShell {
        topology::FaceKey face;
    };
    struct ZeroVolumeShell {
        topology::FaceKey face;
    };
    // A result shell of one part that touches itself along a line, or
    // shells that bound no part at all (a shell pinched at a point whose
    // loops there read as a void's): the boundary is not a manifold.
    struct PinchedShell {
        friend bool operator==(const PinchedShell&, const PinchedShell&) = default;
    };
    // The map's or the solid's validation error, the measurement error of a
    // result shell whose signed volume is not a finite number, or a shell
    // pinched along a line.
    struct ValidationFailed {
        std::variant<topology::GMapValidationError, model::SolidValidationError, measure::MeasureError, PinchedShell>
            error;
    };
    struct InvalidTolerancePolicy {};
    struct MissingTrimCurve {
        topology::FaceKey face;
        topology::EdgeKey edge;
    };
    struct TrimIntersectionFailed {};
    struct UnregisteredOperand {
        BooleanOperand operand;
    };
    struct MissingGeometry {
        BooleanCell cell;
    };
    struct StaleSplitPlan {
        BooleanOperand operand;
    };
    struct IntersectionFailed {
        geometry::dim3::intersections::IntersectionError error;
    };
    struct ContactCurveFailed {
        geometry::nurbs::NurbsError error;
    };
    struct EdgeSplitFailed {
        Owned<edges::EdgeSplitError> error;
    };
    struct FaceBoundarySplitFailed {
        Owned<faces::FaceEdgeSplitError> error;
    };
    struct FaceImprintFailed {
        Owned<faces::FaceImprintSplitError> error;
    };
    struct TransactionFailed {
        Owned<model::edit::ModelEditError> error;
    };
    struct InconsistentNetwork {
        NetworkDefect defect;
    };

    // In code order 0 to 35.
    using Variant = std::variant<
        UnattributedSection, NodingNotConverged, OneSidedSpan, PcurveDisagreement, OpenIntersectionLoop,
        UnboundedCoincidence, InvalidSolidOperand, NotCoplanar, SharedBoundaryFaces, UnregisteredInput, ImprintFailed,
        EmptyResult, HealingFailed, DisconnectedResult, IncompleteCoverage, NoClassifier, NoInteriorProbe,
        AmbiguousClassification, UnbalancedSpanEdges, SewingMismatch, OpenResultShell, ZeroVolumeShell,
        ValidationFailed, InvalidTolerancePolicy, MissingTrimCurve, TrimIntersectionFailed, UnregisteredOperand,
        MissingGeometry, StaleSplitPlan, IntersectionFailed, ContactCurveFailed, EdgeSplitFailed,
        FaceBoundarySplitFailed, FaceImprintFailed, TransactionFailed, InconsistentNetwork>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, BooleanError>)
    BooleanError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    // `inner` wrapped for the pair of `first` and `second`.
    [[nodiscard]] static BooleanError imprint_failed(BooleanInput first, BooleanInput second, BooleanError inner);

    // 0 to 35, the variant's place in the list above.
    [[nodiscard]] std::uint8_t code() const { return static_cast<std::uint8_t>(value.index()); }
    // The variant's fixed sentence, as "span IntersectionSpanId(4) has 2
    // first-side and 1 second-side boundary edges".
    [[nodiscard]] std::string display() const;
};

}  // namespace vorel::builders::boolean
