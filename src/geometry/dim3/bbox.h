#pragma once

#include <array>
#include <optional>
#include <span>
#include <variant>

#include "geometry/dim3/frame.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3 {

// An oriented box, or the empty box of no points. It prunes geometric work:
// only pieces whose boxes overlap are looked at further.
struct BBox {
    // The box of no points: it overlaps nothing and has no corners.
    struct Empty {
        friend constexpr bool operator==(const Empty&, const Empty&) = default;
    };
    // The points centre + a x_dir + b y_dir + c z_dir with |a| <= extents[0] / 2,
    // |b| <= extents[1] / 2, |c| <= extents[2] / 2; the frame's origin is the
    // centre. Extents are full side lengths in mm, zero for a flat box.
    struct Box {
        std::array<double, 3> extents{};
        Frame frame;
        friend constexpr bool operator==(const Box&, const Box&) = default;
    };

    std::variant<Empty, Box> value;

    friend bool operator==(const BBox&, const BBox&) = default;

    [[nodiscard]] bool is_empty() const { return std::holds_alternative<Empty>(value); }
    // The box, or null for `Empty`.
    [[nodiscard]] const Box* box() const { return std::get_if<Box>(&value); }

    // The box along the principal axes of the points (largest spread first),
    // not the smallest one: `Empty` for no points, world axes with zero
    // extents for one point. Points whose spread has no finite covariance
    // (a NaN or infinite coordinate) are boxed along the world axes.
    [[nodiscard]] static BBox fit_points(std::span<const Point3> points);
    // The smallest box with the axes x_dir and y_dir of `frame` (z_dir taken
    // as their normalised cross product) that holds the points. NaN
    // projections are skipped; `Empty` when an axis has no projection at all.
    // A frame whose x and y are parallel or not perpendicular within 1e-9 is
    // an internal failure with the FrameError text.
    [[nodiscard]] static BBox fit_points_in_frame(std::span<const Point3> points, const Frame& frame);

    // The box with every full extent grown by `growth` (mm); `Empty` stays
    // empty.
    [[nodiscard]] BBox grown(double growth) const;

    // Whether the two boxes, each grown by `tolerance` (mm) on every side,
    // overlap; boxes that only touch do. A negative or NaN tolerance counts
    // as 0; `Empty` overlaps nothing. Separating-axis test, no allocation.
    [[nodiscard]] bool intersects(const BBox& other, double tolerance) const;

    // The eight corners, none for `Empty`. Corner k has the + side along x
    // when k >= 4, along y when k mod 4 >= 2 and along z when k is odd.
    [[nodiscard]] std::optional<std::array<Point3, 8>> corners() const;
};

}  // namespace vorel::geometry::dim3
