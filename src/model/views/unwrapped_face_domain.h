#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "geometry/dim2/axis2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model::views {

class Face;
class Loop;

// A boundary edge of the face has no pcurve on it.
struct UnwrappedFaceDomainError {
    topology::FaceKey face;
    topology::EdgeKey edge;

    // "face {face} has no pcurve for boundary edge {edge}", keys in debug form.
    [[nodiscard]] std::string display() const;
    [[nodiscard]] std::string debug() const;
    friend bool operator==(const UnwrappedFaceDomainError&, const UnwrappedFaceDomainError&) = default;
};

// One boundary edge use laid into the chart: its stored pcurve moved by
// `offset` (whole periods), drawn after the `bridge` points (already chart
// points) that join it to the piece before it.
struct UnwrappedFaceDomainCurve {
    geometry::dim3::TrimmedCurve curve;
    std::vector<geometry::Point2> bridge;
    geometry::dim2::TrimmedCurve2 pcurve;
    topology::Dart dart;
    geometry::Vector2 offset;

    // The chart point at normalised parameter s in [0, 1].
    [[nodiscard]] geometry::Point2 chart_point(double s) const { return pcurve.point_at(s) + offset; }
    [[nodiscard]] geometry::Point2 chart_start() const { return chart_point(0.0); }
    [[nodiscard]] geometry::Point2 chart_end() const { return chart_point(1.0); }
};

// A closed chain of pieces: after the last the chart returns to the first
// piece's start, through the first piece's bridge when they differ.
struct UnwrappedFaceDomainLoop {
    std::vector<UnwrappedFaceDomainCurve> curves;

    // Per piece: its bridge points, then `samples_per_piece` + 1 even samples
    // of its pcurve without the last, which the next piece starts at.
    [[nodiscard]] std::vector<geometry::Point2> polyline(std::size_t samples_per_piece) const;
    // The same with each pcurve's adaptive samples for `max_depth` and the
    // chord `tolerance`, again without the last.
    [[nodiscard]] std::vector<geometry::Point2> adaptive_polyline(std::size_t max_depth, double tolerance) const;
};

// The periods of the chart per direction (u, v); absent where the surface
// does not wrap.
using ChartPeriods = std::array<std::optional<double>, 2>;

// Every boundary pcurve of one face laid into one continuous chart: the outer
// chain first (without pieces when the face has no outer, wrapping or
// capping loop), then one loop per inner loop in the face's loop order. Owns
// its data; holds no reference into the model.
struct UnwrappedFaceDomain {
    ChartPeriods periods;
    // Where a period is present, the coordinate of `min` in that direction.
    std::array<std::optional<double>, 2> origins;
    std::vector<UnwrappedFaceDomainLoop> loops;
    geometry::Point2 min;
    geometry::Point2 max;

    // The point, then its images whole periods away that cover the chart
    // with one period to spare on each side: u images in increasing shift,
    // then for each v shift a copy of everything gathered so far.
    [[nodiscard]] std::vector<geometry::Point2> images(geometry::Point2 point) const;

    // Lays the loops of `face` out in its surface's chart. A key that is not
    // live is an internal failure. Errors: a boundary edge without a pcurve
    // on the face, inner loops reported first.
    [[nodiscard]] static std::expected<UnwrappedFaceDomain, UnwrappedFaceDomainError> of_face(const Face& face);
};

// Where a loop that wraps a ring face should start: at chart coordinate
// `value` along `axis`, modulo `period`. Without an axis, anywhere.
struct PlacementAnchor {
    double value = 0.0;
    double period = 0.0;
    std::optional<geometry::dim2::Axis2> axis;
};

// Appends the pieces of `loop` to `pieces`, each moved by whole periods to
// continue from the piece before it; `offset` carries the placement on to
// the next loop of a chain. With an anchor axis, the loop starts at the
// edge that starts on the anchor, and a loop of one edge spanning exactly
// one period is re-anchored to start there; a loop that continues a chain
// is then moved along the anchor axis only, keeping the level across it at
// which its first pcurve is stored (the two loops of a band on a surface
// that wraps both ways may lie a whole period apart).
[[nodiscard]] std::expected<void, UnwrappedFaceDomainError> place_loop(const Face& face, const Loop& loop,
                                                                       const ChartPeriods& periods,
                                                                       const PlacementAnchor& anchor,
                                                                       std::vector<UnwrappedFaceDomainCurve>& pieces,
                                                                       geometry::Vector2& offset);
// Bridges the end of the last piece back to the start of the first where
// they differ.
void close_loop(std::vector<UnwrappedFaceDomainCurve>& pieces);
// Redraws a loop that passes a degenerate row and comes back whole periods
// away from its start on the other branch of the row, unless that leaves a
// loop without area.
void rebranch_across_degenerate_row(const geometry::dim3::Surface& surface,
                                    std::vector<UnwrappedFaceDomainCurve>& pieces, const ChartPeriods& periods);

}  // namespace vorel::model::views
