#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/interval.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "model/views/face.h"
#include "topology/cell_key.h"

// The broad phase of a Boolean: conservative axis-aligned boxes of points,
// faces and operands, the parameter box of a face, and a median-split tree
// of face boxes. A box is absent, never an error, wherever something is not
// finite or cannot be bounded; such a cell is simply never ruled out.
namespace vorel::builders::boolean {

struct FaceBoxAndRanges;

// An axis-aligned box (mm) whose six coordinates are finite, `min` at most
// `max` on every axis.
struct Bounds {
    geometry::Point3 min;
    geometry::Point3 max;

    friend constexpr bool operator==(const Bounds&, const Bounds&) = default;

    // The box of `points` grown on each axis by pad + max(|lo|, |hi|, 1) *
    // 2^-47, the relative part covering the rounding of the coordinates.
    // None for no point or a coordinate that is not finite.
    [[nodiscard]] static std::optional<Bounds> from_points(std::span<const geometry::Point3> points, double pad);
    [[nodiscard]] static std::optional<Bounds> from_points(const std::array<geometry::Point3, 8>& corners, double pad) {
        return from_points(std::span<const geometry::Point3>(corners), pad);
    }

    // The union of the boxes of `faces`; none for no face or when any face
    // has no box. A stale key is an internal failure.
    [[nodiscard]] static std::optional<Bounds> of_faces(const model::Model& model,
                                                        std::span<const topology::FaceKey> faces, double pad);

    // The union of `boxes` as `of_faces` takes it: none for no box or when
    // any is absent.
    [[nodiscard]] static std::optional<Bounds> united_boxes(std::span<const std::optional<Bounds>> boxes);
    // Per face of `faces`, its box as `of_faces` takes it and its (u, v)
    // ranges as `face_uv_bounds` gives them, from one walk of its loops. A
    // stale key is an internal failure.
    [[nodiscard]] static std::vector<FaceBoxAndRanges> faces_with_ranges(const model::Model& model,
                                                                         std::span<const topology::FaceKey> faces,
                                                                         double pad);

    // The smallest box holding both.
    [[nodiscard]] Bounds united(const Bounds& other) const;
    // Whether the boxes meet, closed on both ends; NaN never meets.
    [[nodiscard]] bool overlaps(const Bounds& other) const;
};

// A face's box and its (u, v) ranges, each absent where it has none.
struct FaceBoxAndRanges {
    std::optional<Bounds> box;
    std::optional<std::pair<geometry::Interval, geometry::Interval>> ranges;
};

// The box of a face from the control points of its pcurves and of the part
// of its surface they cover, or of its whole surface where only holes or a
// cap bound it (a ball with a hole drilled in it); none where a pcurve,
// weight or domain does not allow one.
[[nodiscard]] std::optional<Bounds> face_bounds(const model::views::Face& face, double pad);

// The (u, v) ranges of a face, smallest to largest, from the control points
// of its loops' pcurves, or the surface's domain for a face without loops or
// with inner loops only. No margin.
[[nodiscard]] std::optional<std::pair<geometry::Interval, geometry::Interval>> face_uv_bounds(
    const model::views::Face& face);

// A tree of face boxes: a leaf holds one face, an inner node two children;
// a node's box is the union of the boxes below it.
class FaceBvh {
public:
    using Item = std::pair<topology::FaceKey, Bounds>;

    // The tree over `items`, split at the median of the box centres along
    // the longest axis; none for no item.
    [[nodiscard]] static std::optional<FaceBvh> build(std::vector<Item> items);

    // Appends to `out` the faces whose boxes meet `query`, left to right;
    // every face when there is no query box.
    void query(const std::optional<Bounds>& query, std::vector<topology::FaceKey>& out) const;

    [[nodiscard]] const Bounds& bounds() const { return bounds_; }
    [[nodiscard]] bool is_leaf() const { return left_ == nullptr; }
    // The face of a leaf; an inner node's is null.
    [[nodiscard]] topology::FaceKey face() const { return face_; }
    [[nodiscard]] const FaceBvh* left() const { return left_.get(); }
    [[nodiscard]] const FaceBvh* right() const { return right_.get(); }

private:
    FaceBvh() = default;
    static FaceBvh build_node(std::span<Item> items);

    Bounds bounds_;
    topology::FaceKey face_ = topology::FaceKey::null();
    std::unique_ptr<FaceBvh> left_;
    std::unique_ptr<FaceBvh> right_;
};

}  // namespace vorel::builders::boolean
