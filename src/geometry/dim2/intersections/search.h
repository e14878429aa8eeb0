#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/dim2/intersections/curve_intersection_options2.h"
#include "geometry/dim2/intersections/curve_intersections2.h"
#include "geometry/dim2/intersections/curve_segment.h"
#include "geometry/dim3/intersections/intersection_options.h"

// The recursive subdivision search of two pcurves over their Bezier spans.
// Its hits carry the parameters of the spans' parent curves, not yet
// normalised.
namespace vorel::geometry::dim2::intersections {

// Piece pairs one search call may visit, over all span pairs together.
inline constexpr std::size_t visit_budget = dim3::intersections::piece_pair_budget;

// The state of one search call: hits in the order found, the reasons why it
// stayed incomplete, its options and the visits it has left.
struct Search {
    std::vector<CurveIntersection2> hits;
    IncompleteReasons incomplete;
    CurveIntersectionOptions2 options;
    std::size_t budget = visit_budget;

    explicit Search(const CurveIntersectionOptions2& search_options) : options(search_options) {}

    // One step of the search on a pair of pieces, consuming both: pairs
    // whose boxes are apart are dropped without spending the budget; two
    // straight spans and two circular arcs off each other's circle are
    // answered in closed form, coincident spans and the stretch that two fits of one curve share (within 100 linear
    // tolerances) at once, and pieces that meet once at most and whose gap across them keeps them out of reach
    // are dropped; otherwise the larger piece is halved and both halves are
    // visited, left first, until the pieces are too small or too deep, where Newton refinement decides. An exhausted
    // budget raises SearchLimitReached and visits nothing.
    void visit(CurvePiece a, CurvePiece b);

private:
    // The crossing, touching point or overlap of two straight spans.
    void visit_segments(const CurvePiece& a, const CurvePiece& b);
    // The crossings or touching point of two circular arcs by the closed
    // form of their circles; false when either is no circular arc or they
    // lie on one circle. Arcs of nearly concentric circles run side by
    // side, so that their boxes keep meeting however far they are halved:
    // only the closed form settles them within the budget.
    bool visit_circular(const CurvePiece& a, const CurvePiece& b);
    // The overlap of two coincident spans of one degree; false when they
    // are not the same curve either way round.
    bool visit_coincident(const CurvePiece& a, const CurvePiece& b);
    // Halves a or b and visits the halves; false when neither is split.
    bool visit_halves(CurvePiece& a, CurvePiece& b);
    // The try of Newton refinement before any further split: the point it
    // finds is added (true) where the pieces can meet once at most, or where
    // they touch there; where they cross there, nothing is added (false),
    // so that they are halved and a second crossing is looked for.
    bool add_early_point(const CurvePiece& a, const CurvePiece& b);
    // Adds the point that Newton refinement finds, if any; true when it did.
    bool add_refined_point(const CurvePiece& a, const CurvePiece& b);
};

// The point where the spans of a and b meet, by Newton's method on
// a(s) - b(t) = 0 from their middle parameters, each step clamped into the
// spans and stopped by a singular Jacobian, the iteration cap or a step of
// at most `step_tolerance`; nothing when the last points are more than
// `linear_tolerance` apart. The point is the midpoint of the two.
[[nodiscard]] std::optional<CurveIntersection2::Point> refine_point(const CurvePiece& a, const CurvePiece& b,
                                                                    const CurveIntersectionOptions2& options);

// Whether the spans of a and b are one curve: at the fractions 0, 1/4, 1/2,
// 3/4 and 1 of a (and of b, run backwards when `reversed`) the points lie
// within `tolerance` and the tangents are non-zero and parallel, same way or
// (reversed) opposite, within a cosine of 0.999999.
[[nodiscard]] bool same_bezier_samples(const CurvePiece& a, const CurvePiece& b, bool reversed, double tolerance);

}  // namespace vorel::geometry::dim2::intersections
