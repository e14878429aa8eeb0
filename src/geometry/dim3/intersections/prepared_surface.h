#pragma once

#include <expected>
#include <vector>

#include "geometry/dim3/intersections/surface_segment.h"
#include "geometry/dim3/nurbs/prepared_nurbs_surface.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/surface.h"
#include "geometry/nurbs/nurbs_error.h"

namespace vorel::geometry::dim3::intersections {

// A surface made ready for curve-surface intersection once and reused: a
// copy of the surface, a NURBS form of a bounded window of it, the prepared
// evaluator of that form for the Newton steps, and the Bezier patches of
// that form, each a piece of depth 0 with its box. Search
// parameters are those of the NURBS form, which for the analytic kinds are
// the surface's own (u, v) over the window.
class PreparedSurface {
public:
    // The default window of each kind: a plane over [0, 1] x [0, 1]; a
    // cylinder and a cone over [0, 2pi] x [0, 1]; a sphere over [0, 2pi] x
    // [-pi/2, pi/2]; a torus over [0, 2pi] x [0, 2pi]; a ruled surface and a
    // surface of revolution whole; a NURBS surface as it is. Errors: those
    // of the conversion and of the split into patches.
    [[nodiscard]] static std::expected<PreparedSurface, geometry::nurbs::NurbsError> create(const Surface& surface);
    // As `create`, over [u0, u1] x [v0, v1] for the plane, cylinder, sphere,
    // cone and torus, and over the turn [v0, v1] of a surface of revolution
    // (its whole profile); the other kinds ignore the window.
    [[nodiscard]] static std::expected<PreparedSurface, geometry::nurbs::NurbsError> over(const Surface& surface,
                                                                                          double u0, double u1,
                                                                                          double v0, double v1);
    // The record of `surface` with a NURBS form made by the caller, split into
    // its patches; the error of `NurbsSurface::bezier_spans`.
    [[nodiscard]] static std::expected<PreparedSurface, geometry::nurbs::NurbsError> from_nurbs(
        Surface surface, nurbs::NurbsSurface nurbs);

    [[nodiscard]] const Surface& surface() const { return surface_; }
    [[nodiscard]] const nurbs::NurbsSurface& nurbs() const { return nurbs_; }
    // The NURBS form prepared for repeated evaluation.
    [[nodiscard]] const nurbs::PreparedNurbsSurface& evaluator() const { return evaluator_; }
    // The patches, u running fastest.
    [[nodiscard]] const std::vector<SurfacePiece>& patches() const { return patches_; }
    // Whether every control point of every patch has a finite, positive weight.
    [[nodiscard]] bool has_usable_weights() const { return usable_weights_; }

private:
    PreparedSurface(Surface surface, nurbs::NurbsSurface nurbs, std::vector<SurfacePiece> patches);

    Surface surface_;
    nurbs::NurbsSurface nurbs_;
    nurbs::PreparedNurbsSurface evaluator_;
    std::vector<SurfacePiece> patches_;
    bool usable_weights_ = false;
};

}  // namespace vorel::geometry::dim3::intersections
