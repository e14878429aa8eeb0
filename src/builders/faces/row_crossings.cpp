/*
 * Unrolls a loop's pcurves in the chart where the loop steps along a collapsed row, a line of
 * constant u or v that is one point in space. A first pass over the loop finds which uses start
 * with such a step and how often each row is stepped along. A second pass, from a use that does
 * not start so, adds up whole-period shifts and rewrites the pcurves in the caller's map. The
 * direction of each step comes from the side of the row on which the loop arrives.
 */
#include "builders/faces/row_crossings.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "builders/faces/loop_queries.h"
#include "geometry/dim3/surface_periodicity.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using geometry::Vector2;

// The step `gap` moved by whole periods into [0, period) when `increasing`,
// else into (-period, 0].
double step_along_row(double gap, double period, bool increasing) {
    double step = gap - std::floor(gap / period) * period;
    // For a tiny negative gap the sum can round up to the period itself, which belongs at 0.
    if (step >= period) step -= period;
    // With period 1, a gap of 0.25 stays 0.25 when increasing and becomes -0.75 when not; a step
    // of 0 stays 0 both ways.
    if (!increasing && step > 0.0) step -= period;
    return step;
}

}  // namespace

bool is_on_one_row(const CollapsedRows& rows, Point2 a, Point2 b) {
    const auto row = rows.row_of(a);
    // A `b` on no row gives an empty optional, which never equals the row found for `a`.
    return row && row == rows.row_of(b);
}

Vector2 step_along_row_shift(const geometry::dim3::Surface& surface, const CollapsedRows& rows, Point2 from, Point2 to,
                             Point2 beside, bool counter_clockwise) {
    if (!is_on_one_row(rows, from, to)) return {0.0, 0.0};
    // Row indices count the rows of constant u first, then those of constant v.
    const auto row = rows.row_of(from);
    // A row of constant v runs along u, one of constant u along v.
    const bool along_u = *row >= rows.u.size();
    const auto periods = surface.periodicity();
    const auto period = along_u ? periods.period_u() : periods.period_v();
    if (!period || !geometry::dim3::is_usable_period(*period)) return {0.0, 0.0};
    const double value = along_u ? rows.v[*row - rows.u.size()] : rows.u[*row];
    const bool region_low = (along_u ? beside.y : beside.x) < value;
    // Counter-clockwise round a region, the row above it runs towards
    // decreasing u, the row on its right towards increasing v.
    const bool increasing = (along_u ? !region_low : region_low) == counter_clockwise;
    const double gap = along_u ? to.x - from.x : to.y - from.y;
    // Only the whole periods remain once the gap is taken off. Below a row of constant v with
    // period 2π, counter-clockwise from u = 0 to u = π, the step is -π and the shift -2π.
    const double shift = step_along_row(gap, *period, increasing) - gap;
    return along_u ? Vector2{shift, 0.0} : Vector2{0.0, shift};
}

std::expected<void, FaceImprintSplitError> lay_loop_across_collapsed_rows(const model::Model& model,
                                                                          topology::FaceKey face, topology::Dart seed,
                                                                          const geometry::dim3::Surface& surface,
                                                                          bool encloses_face, bool face_left,
                                                                          topology::PcurveMap& pcurves) {
    const auto rows = CollapsedRows::of(surface);
    if (rows.u.empty() && rows.v.empty()) return {};
    const auto uses = walked_loop(model, seed);
    const std::size_t n = uses.size();
    std::vector<const geometry::dim2::TrimmedCurve2*> stored;
    stored.reserve(n);
    for (const topology::Dart use : uses) {
        const auto found = pcurves.find(use);
        if (found == pcurves.end()) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, use});
        stored.push_back(&found->second);
    }
    // Per use, the row that the step into it runs along, if any, and how
    // many steps run along each row.
    std::vector<std::optional<std::size_t>> row_into(n);
    std::vector<std::size_t> passes(rows.u.size() + rows.v.size(), 0);
    std::optional<std::size_t> first;
    for (std::size_t k = 0; k < n; ++k) {
        // For k = 0 the use before is the last one, so the step that closes the loop is tested
        // too.
        const auto from = rows.row_of(stored[(k + n - 1) % n]->point_at(1.0));
        if (from && from == rows.row_of(stored[k]->point_at(0.0))) {
            row_into[k] = from;
            ++passes[*from];
        } else if (!first) {
            // This use stays where it is and anchors the walk below, so the step that closes the
            // loop is not one along a row.
            first = k;
        }
    }
    if (!first) return {};
    const bool counter_clockwise = encloses_face == face_left;
    Vector2 shift{0.0, 0.0};
    for (std::size_t j = 1; j < n; ++j) {
        const std::size_t k = (*first + j) % n;
        const std::size_t before = (k + n - 1) % n;
        // The use before has been moved by `shift` already.
        if (row_into[k] && passes[*row_into[k]] == 1) {
            shift = shift + step_along_row_shift(surface, rows, stored[before]->point_at(1.0),
                                                 stored[k]->point_at(0.0) + shift, stored[before]->point_at(0.5),
                                                 counter_clockwise);
        }
        // The shift carries over to uses that start with no counted step, so they stay joined to
        // the moved use before them.
        if (shift.x == 0.0 && shift.y == 0.0) continue;
        auto moved = stored[k]->translated(shift.x, shift.y);
        // Uses moved earlier in the walk stay moved in `pcurves` on this error.
        if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
        pcurves.insert_or_assign(uses[k], std::move(*moved));
        // The next step reads its start and its side of the row from the moved pcurve.
        stored[k] = &pcurves.at(uses[k]);
    }
    return {};
}

}  // namespace vorel::builders::faces
