#include "tessellate/thin_strip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorel::tessellate {

namespace {

using geometry::Point2;

// A strip encloses at most this share of the square on its ends' distance:
// a crescent between arcs that cross at 1e-3 rad encloses about that.
constexpr double strip_area_share = 1e-3;
// A diagonal across the strip is at most this share of the ends' distance
// longer than the longest side of the strip at either of its ends: more than
// the sag of the sides' chords at any sampling that meshes a face.
constexpr double strip_reach_share = 1e-2;

// One side of the strip: positions in the loop from one end to the other,
// and the length of the side's polyline up to each.
struct Side {
    std::vector<std::size_t> at;
    std::vector<double> run;

    [[nodiscard]] double share(std::size_t k) const { return run[k] / run.back(); }
    // The longest of the side's segments at its k-th point.
    [[nodiscard]] double longest_segment_at(std::size_t k) const {
        double longest = 0.0;
        if (k > 0) longest = run[k] - run[k - 1];
        if (k + 1 < run.size()) longest = std::max(longest, run[k + 1] - run[k]);
        return longest;
    }
};

// The side from `from` to `to` round the loop, forwards or backwards.
Side side_between(const PlaneLoop& loop, std::size_t from, std::size_t to, bool forwards) {
    const std::size_t n = loop.size();
    Side side;
    double run = 0.0;
    for (std::size_t k = from;; k = forwards ? (k + 1) % n : (k + n - 1) % n) {
        if (!side.at.empty()) run += distance(loop[side.at.back()], loop[k]);
        side.at.push_back(k);
        side.run.push_back(run);
        if (k == to) break;
    }
    return side;
}

}  // namespace

bool may_be_thin_strip(double area, double extent) {
    // The ends of a strip lie in its box, at most its diagonal apart.
    return std::fabs(area) <= strip_area_share * extent * extent;
}

std::optional<FaceMesh> thin_strip_mesh(const geometry::dim3::Surface& surface, const PlaneLoop& loop,
                                        std::span<const std::size_t> corners, const PinnedPoints& pinned,
                                        bool counter_clockwise) {
    const std::size_t n = loop.size();
    if (n < 3 || corners.size() < 2) return std::nullopt;
    std::size_t first = corners[0];
    std::size_t last = corners[1];
    double reach = -1.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        for (std::size_t j = i + 1; j < corners.size(); ++j) {
            if (corners[i] >= n || corners[j] >= n) return std::nullopt;
            const double d = distance(loop[corners[i]], loop[corners[j]]);
            if (d > reach) {
                reach = d;
                first = corners[i];
                last = corners[j];
            }
        }
    }
    if (!(reach > 0.0) || !(std::fabs(signed_area(loop)) <= strip_area_share * reach * reach)) return std::nullopt;
    // The loop runs out from `first` along `out` and back along `back`,
    // which here runs from `first` too, against the loop.
    const Side out = side_between(loop, first, last, true);
    const Side back = side_between(loop, first, last, false);
    if (!(out.run.back() > 0.0) || !(back.run.back() > 0.0)) return std::nullopt;
    const std::size_t m = out.at.size() - 1;
    const std::size_t k_last = back.at.size() - 1;
    std::vector<std::uint32_t> corners_of_triangles;
    corners_of_triangles.reserve(3 * (n - 2));
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < m || j < k_last) {
        const bool along_out = j == k_last || (i < m && out.share(i + 1) <= back.share(j + 1));
        std::array<std::size_t, 3> triangle{};
        if (along_out) {
            triangle = {out.at[i], out.at[i + 1], back.at[j]};
            ++i;
        } else {
            triangle = {back.at[j + 1], back.at[j], out.at[i]};
            ++j;
        }
        // The first step and the last close a corner of the strip onto
        // its end: their triangles have no area and are left out.
        if (triangle[0] == triangle[2] || triangle[1] == triangle[2]) continue;
        const double diagonal = distance(loop[out.at[i]], loop[back.at[j]]);
        const double sides = std::max(out.longest_segment_at(i), back.longest_segment_at(j));
        if (out.at[i] != back.at[j] && !(diagonal <= sides + strip_reach_share * reach)) return std::nullopt;
        for (const std::size_t c : triangle) corners_of_triangles.push_back(static_cast<std::uint32_t>(c));
    }
    FaceMesh mesh;
    mesh.positions.reserve(n);
    mesh.normals.reserve(n);
    for (const Point2& p : loop) {
        const geometry::Point3* point = pinned.find(p);
        mesh.positions.push_back(point != nullptr ? *point : surface.point_at(p.x, p.y));
        const geometry::Vector3 normal = surface.normal_at(p.x, p.y);
        mesh.normals.push_back(counter_clockwise ? normal : -normal);
    }
    mesh.indices = std::move(corners_of_triangles);
    return mesh;
}

}  // namespace vorel::tessellate
