#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/nurbs/bezier_surface.h"

namespace vorel::geometry::dim3::intersections {

// One Bezier patch of a surface in a recursive intersection search, with the
// number of halvings since it came out of its surface (0 for a patch of the
// surface itself) and the box of its control points, fitted once when the
// piece is made. A plain value: every visit owns its pieces.
class SurfacePiece {
public:
    SurfacePiece(nurbs::BezierSurface patch, std::size_t depth);

    [[nodiscard]] const nurbs::BezierSurface& patch() const { return patch_; }
    [[nodiscard]] std::size_t depth() const { return depth_; }
    // The box of the patch's control points divided by their weights.
    [[nodiscard]] const BBox& bbox() const { return box_; }
    // The length (mm) of the diagonal of that box, 0 when it is empty.
    [[nodiscard]] double diagonal_length() const;

    // The halves across the patch's longer side, each one level deeper: at
    // the middle u when its u edge at v0 is at least as long as its v edge
    // at u0, else at the middle v. Nothing when the patch does not subdivide
    // there (a domain too narrow to hold a middle).
    [[nodiscard]] std::optional<std::pair<SurfacePiece, SurfacePiece>> split() const;

    friend bool operator==(const SurfacePiece&, const SurfacePiece&) = default;

private:
    nurbs::BezierSurface patch_;
    std::size_t depth_ = 0;
    BBox box_;
};

}  // namespace vorel::geometry::dim3::intersections
