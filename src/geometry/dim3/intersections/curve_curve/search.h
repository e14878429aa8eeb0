#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/dim3/intersections/curve_curve_intersections.h"
#include "geometry/dim3/intersections/curve_segment.h"
#include "geometry/dim3/intersections/intersection_incomplete_reason.h"
#include "geometry/dim3/intersections/intersection_options.h"

// The recursive subdivision search of two 3D curves over their Bezier spans.
namespace vorel::geometry::dim3::intersections::curve_curve {

// Piece pairs one search call may visit, over all span pairs together.
inline constexpr std::size_t visit_budget = piece_pair_budget;

// The state of one search call: hits in the order found, the reasons why
// it stayed incomplete, its options and the visits it has left.
struct Search {
    std::vector<CurveCurveIntersection> hits;
    IncompleteReasons incomplete;
    IntersectionOptions options;
    std::size_t budget = visit_budget;

    explicit Search(const IntersectionOptions& search_options) : options(search_options) {}

    // One step of the search on a pair of pieces: pairs whose boxes are
    // apart are dropped; parallel overlapping straight segments and
    // coincident spans are answered at once; otherwise the larger piece is
    // halved and both halves are visited, left first, until the pieces are
    // too small or too deep, where Newton refinement decides. An exhausted
    // budget raises SearchLimitReached and visits nothing. The pieces are
    // only read, so that no visit copies one (most pairs end at the boxes).
    void visit(const CurvePiece& a, const CurvePiece& b);

private:
    // The point or overlap of two straight segments on one line, or false
    // when they are not parallel, not on one line or do not meet.
    bool visit_collinear_segments(const CurvePiece& a, const CurvePiece& b);
    // Halves a or b and visits the halves; false when neither splits.
    bool visit_halves(const CurvePiece& a, const CurvePiece& b);
    void add_refined_point(const CurvePiece& a, const CurvePiece& b);
};

// The point where the spans of a and b meet, by Newton's method on the
// squared distance from their middle parameters, each step clamped into the
// spans; nothing when the last points are more than `linear_tolerance` apart.
[[nodiscard]] std::optional<CurveCurveIntersection::Point> refine_point(const CurvePiece& a, const CurvePiece& b,
                                                                        const IntersectionOptions& options);

// Whether the spans of a and b are one curve: at the fractions 0, 1/4, 1/2,
// 3/4 and 1 of a (and of b, run backwards when `reversed`) the points lie
// within `tolerance` (mm) and the tangents are non-zero and parallel, same
// way or (reversed) opposite, within a cosine of 0.999999.
[[nodiscard]] bool same_bezier_samples(const CurvePiece& a, const CurvePiece& b, bool reversed, double tolerance);

}  // namespace vorel::geometry::dim3::intersections::curve_curve
