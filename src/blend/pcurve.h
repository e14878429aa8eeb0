#pragma once

#include <array>
#include <expected>
#include <vector>

#include "blend/errors.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"

namespace vorel::builders::blend::pcurve {

// The pcurve of `curve`, a piece lying on `surface`, over the piece's
// interval: the exact projection on a plane; elsewhere a fit of the piece's
// 33-sample trace in one continuous chart. Errors: PcurveUnwritable for a
// projection or fit that fails (a helix on a plane); PcurveStrays when the
// fit lies more than sqrt(1e-9) mm off the curve, or at a distance that is
// not a number.
[[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, errors::BlendError> pcurve_on(
    const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& curve);

// The pcurves of circle arcs on spheres written so far, each kept with the
// arc's start, middle and end in its sphere's frame. A sphere's (u, v) are
// read in its frame, and a circle arc is walked evenly by angle, so an arc
// placed alike on a sphere of the same radius has the same pcurve: the
// corner balls of a block, framed alike from their corners, share one fit
// per arc of a ball instead of fitting every arc of every ball.
class SphereArcPcurves {
public:
    // `pcurve_on(surface, curve)`, taken from an arc written before where
    // `curve` is a circle arc on a sphere placed alike, within
    // `alike_tolerance`; the other pcurves are written afresh.
    [[nodiscard]] std::expected<geometry::dim2::TrimmedCurve2, errors::BlendError> pcurve_on(
        const geometry::dim3::Surface& surface, const geometry::dim3::TrimmedCurve& curve);

    // How far (mm) the start, middle and end of two arcs, and the radii of
    // their spheres, may differ for the arcs to share a pcurve: a hundredth
    // of the 1e-10 mm a fitted pcurve aims at, so that a shared pcurve lies
    // hardly farther from its arc than from the one it was fitted to.
    static constexpr double alike_tolerance = 1e-12;

private:
    struct Written {
        double radius = 0.0;
        std::array<geometry::Point3, 3> local;
        geometry::dim2::TrimmedCurve2 pcurve;
    };
    std::vector<Written> written_;
};

}  // namespace vorel::builders::blend::pcurve
