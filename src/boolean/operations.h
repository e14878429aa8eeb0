#pragma once

#include <array>
#include <expected>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "boolean/diagnostics.h"
#include "boolean/errors.h"
#include "boolean/graph.h"
#include "boolean/inputs.h"
#include "boolean/operand.h"
#include "boolean/options.h"
#include "builders/faces/imprint_records.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

// The records that the intersection stage of one operand pair fills while
// it probes the pair's cells.
namespace vorel::builders::boolean {

// One contact in the form in which the first network is recorded; `side`
// false names the first operand of the pair.
struct RawIntersection : support::VariantAccess<RawIntersection> {
    struct EdgeCurve {
        geometry::dim3::TrimmedCurve curve;
        topology::EdgeKey edge;
        bool side = false;
        friend bool operator==(const EdgeCurve&, const EdgeCurve&) = default;
    };
    struct Point {
        geometry::Point3 point;
        BooleanCell first;
        BooleanCell second;
        bool tangential = false;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct EdgeOverlap {
        topology::EdgeKey first;
        topology::EdgeKey second;
        std::pair<double, double> first_range;
        std::pair<double, double> second_range;
        friend bool operator==(const EdgeOverlap&, const EdgeOverlap&) = default;
    };
    struct CoincidentFaces {
        topology::FaceKey first;
        topology::FaceKey second;
        friend bool operator==(const CoincidentFaces&, const CoincidentFaces&) = default;
    };

    using Variant = std::variant<EdgeCurve, Point, EdgeOverlap, CoincidentFaces>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, RawIntersection>)
    RawIntersection(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const RawIntersection&, const RawIntersection&) = default;
};

// What the contact step of one pair has found so far. The imprint maps are
// never walked unsorted.
struct ContactRecorder {
    BooleanDiagnostics diagnostics;
    std::vector<RawIntersection> raw;
    std::array<OperandCells, 2> cells;
    // Imprints from contacts that are not tangential, per face.
    std::unordered_map<topology::FaceKey, std::vector<faces::FaceImprint>> imprints;
    // Imprints from tangential contacts, per face.
    std::unordered_map<topology::FaceKey, std::vector<faces::FaceImprint>> tangential_imprints;
};

// A piece of a span imprint in the noded network: its span, its ends as
// normalised positions along the imprint (start may exceed end), and whether
// it runs against the imprint.
struct SpanRefinement {
    IntersectionSpanId span;
    double start = 0.0;
    double end = 0.0;
    bool reversed = false;

    friend bool operator==(const SpanRefinement&, const SpanRefinement&) = default;
};

// One intersection curve to imprint on one face, in the direction of its
// span of the first network; `side` false for a face of the first operand.
struct SpanImprint {
    faces::FaceImprint face_imprint;
    std::vector<SpanRefinement> refinement;
    IntersectionSpanId span;
    bool side = false;
};

// The intersection of one operand pair.
struct CellIntersections {
    // The caller's options with the six intersection tolerances replaced by
    // the pair's budgets.
    BooleanOptions options;
    IntersectionNetwork network;
    BooleanDiagnostics diagnostics;
    std::array<OperandCells, 2> cells;
    std::unordered_map<topology::FaceKey, std::vector<SpanImprint>> span_imprints;
    std::array<BooleanOperand, 2> operands;
};

// The intersection stage of one operand pair: checks the options, measures
// the pair's scale, resolves the pair's budgets and nodes what the cells
// have in common into one network. Reads the model only. Errors:
// IntersectionFailed for invalid intersection options; ContactCurveFailed
// and InvalidTolerancePolicy from measuring the scale and resolving the
// budgets; those of the later stages.
[[nodiscard]] std::expected<CellIntersections, BooleanError> compute_cell_intersections(
    const model::Model& model, std::array<BooleanOperand, 2> operands, std::array<OperandCells, 2> cells,
    const BooleanOptions& options);

}  // namespace vorel::builders::boolean
