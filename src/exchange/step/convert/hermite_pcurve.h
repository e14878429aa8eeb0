#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"

namespace vorel::exchange::step::convert {

// A pcurve of quintic pieces, the normalised edge parameters where its pieces
// meet (0 and 1 among them), and its largest distance (mm) from the edge
// at the pieces' ends and quarters.
struct HermitePcurve {
    geometry::dim2::TrimmedCurve2 pcurve;
    std::vector<double> nodes;
    double deviation = 0.0;
};

// The pcurve of `edge` on `surface` over the edge's normalised parameter:
// quintic pieces that each meet the edge's image at both ends in position,
// tangent (the edge's tangent resolved along the surface's derivatives) and
// second derivative (by differences of those tangents), so that the miss
// shrinks with the sixth power of the piece. Pieces end at
// `breaks` (sorted, 0 and 1 among them: where the edge may lose
// smoothness) and where the image crosses an interior knot line of a NURBS
// surface, each with the derivatives of its own side, so that a kinked image
// is followed as closely as a smooth one. A piece whose quarters lie more
// than `goal` (mm) from the image of the edge's is cut evenly into as many
// pieces as its miss asks for, up to `most_pieces` pieces; one that misses
// no more than that beyond the slip of images the inversion pinned to a
// bound of the domain (an edge that runs a rounding past the rim of a
// bounded surface) is kept, as cutting it gains nothing. Beside a pole
// pieces may be far shorter, and a piece that stays within `pole_reach` of
// it is taken as it lies (an image through a pole jumps along its row
// there, a point on the row continuing the image it is followed from; a
// point the inversion places by its convention beside the pole keeps its
// own u, the jump to it taken back towards the first image).
// Nothing when the fit does not apply: derivatives that do not span a plane
// (a node right on a pole), or cutting that does not settle; interpolation
// then serves. Fails only with the error of an inversion or of the curve's
// construction. `start`, when given, is the image of the edge's start as
// the caller's inversion placed it (its period, the side of a closing
// bound), from which the fit follows the image without inverting again.
[[nodiscard]] std::expected<std::optional<HermitePcurve>, geometry::nurbs::NurbsError> hermite_pcurve(
    const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& edge, std::span<const double> breaks,
    double goal, std::size_t most_pieces, const std::optional<geometry::Point2>& start = std::nullopt);

}  // namespace vorel::exchange::step::convert
