#include "modeling/polygon_region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "geometry/nearest_on_segment.h"
#include "geometry/point2.h"
#include "geometry/tolerance.h"

namespace vorel::modeling {
namespace {

using builders::FaceCreationError;
using geometry::Point2;

// One side of a loop: from corner `index` to the next corner of its loop.
struct Side {
    Point2 start;
    Point2 end;
    std::size_t loop = 0;
    std::size_t index = 0;
    double min_u = 0.0;
    double max_u = 0.0;
};

using Loop = std::vector<Point2>;

std::string loop_name(std::size_t loop) {
    return loop == 0 ? std::string("the outer loop") : "hole " + std::to_string(loop - 1);
}

std::unexpected<FaceCreationError> refused(std::size_t loop, std::string problem) {
    return std::unexpected(FaceCreationError(FaceCreationError::InvalidRegion{loop_name(loop), std::move(problem)}));
}

Loop projected(const geometry::dim3::Frame& frame, std::span<const geometry::Point3> points) {
    Loop loop;
    loop.reserve(points.size());
    for (const auto& p : points) {
        const auto offset = p - frame.origin;
        loop.push_back({dot(offset, frame.x_dir), dot(offset, frame.y_dir)});
    }
    return loop;
}

// Twice the signed area of the triangle a, b, c: positive when c lies to
// the left of a -> b.
double orientation(const Point2& a, const Point2& b, const Point2& c) {
    const auto ab = b - a;
    const auto ac = c - a;
    return ab.x * ac.y - ab.y * ac.x;
}

bool sides_meet(const Side& s, const Side& t) {
    const double o1 = orientation(s.start, s.end, t.start);
    const double o2 = orientation(s.start, s.end, t.end);
    const double o3 = orientation(t.start, t.end, s.start);
    const double o4 = orientation(t.start, t.end, s.end);
    if (((o1 < 0.0 && o2 > 0.0) || (o1 > 0.0 && o2 < 0.0)) && ((o3 < 0.0 && o4 > 0.0) || (o3 > 0.0 && o4 < 0.0))) {
        return true;
    }
    constexpr double tolerance = geometry::tolerance::length;
    return geometry::distance_to_segment(t.start, s.start, s.end) <= tolerance ||
           geometry::distance_to_segment(t.end, s.start, s.end) <= tolerance ||
           geometry::distance_to_segment(s.start, t.start, t.end) <= tolerance ||
           geometry::distance_to_segment(s.end, t.start, t.end) <= tolerance;
}

// Two sides that follow each other share a corner; they meet elsewhere only
// when one folds back onto the other.
bool folds_back(const Side& first, const Side& second) {
    constexpr double tolerance = geometry::tolerance::length;
    return geometry::distance_to_segment(second.end, first.start, first.end) <= tolerance ||
           geometry::distance_to_segment(first.start, second.start, second.end) <= tolerance;
}

// The side of the pair that comes first along their loop when the two
// follow each other there, else nothing.
std::optional<std::pair<const Side*, const Side*>> consecutive(const Side& s, const Side& t, std::size_t corners) {
    if (s.loop != t.loop) return std::nullopt;
    if ((s.index + 1) % corners == t.index) return std::pair{&s, &t};
    if ((t.index + 1) % corners == s.index) return std::pair{&t, &s};
    return std::nullopt;
}

std::vector<Side> sides_of(const std::vector<Loop>& loops) {
    std::vector<Side> sides;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const Loop& loop = loops[l];
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Point2& a = loop[i];
            const Point2& b = loop[(i + 1) % loop.size()];
            if (geometry::distance(a, b) <= geometry::tolerance::length) continue;
            sides.push_back({a, b, l, i, std::min(a.x, b.x), std::max(a.x, b.x)});
        }
    }
    return sides;
}

// The first pair of loops (by the lower loop index, then the higher) that
// cross or touch. Sides are swept in order of their least u, so only sides
// whose u ranges overlap are compared.
std::optional<std::pair<std::size_t, std::size_t>> meeting_loops(const std::vector<Loop>& loops) {
    std::vector<Side> sides = sides_of(loops);
    std::ranges::sort(sides, {}, &Side::min_u);
    std::optional<std::pair<std::size_t, std::size_t>> found;
    constexpr double tolerance = geometry::tolerance::length;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        for (std::size_t j = i + 1; j < sides.size() && sides[j].min_u <= sides[i].max_u + tolerance; ++j) {
            const Side& s = sides[i];
            const Side& t = sides[j];
            const auto pair = consecutive(s, t, loops[s.loop].size());
            const bool meet = pair ? folds_back(*pair->first, *pair->second) : sides_meet(s, t);
            if (!meet) continue;
            const std::pair<std::size_t, std::size_t> loops_met{std::min(s.loop, t.loop), std::max(s.loop, t.loop)};
            if (!found || loops_met < *found) found = loops_met;
        }
    }
    return found;
}

// Even-odd test of a point against a loop that it does not touch.
bool is_inside(const Point2& p, const Loop& loop) {
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Point2& a = loop[i];
        const Point2& b = loop[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

}  // namespace

std::expected<void, FaceCreationError> check_polygon_region(const geometry::dim3::Frame& frame,
                                                            std::span<const geometry::Point3> outer,
                                                            std::span<const std::vector<geometry::Point3>> holes) {
    std::vector<Loop> loops;
    loops.reserve(holes.size() + 1);
    loops.push_back(projected(frame, outer));
    for (const auto& hole : holes) loops.push_back(projected(frame, hole));
    if (std::ranges::any_of(loops, [](const Loop& loop) { return loop.size() < 3; })) return {};
    if (const auto met = meeting_loops(loops)) {
        if (met->first == met->second) return refused(met->first, "crosses or touches itself");
        return refused(met->second, "crosses or touches " + loop_name(met->first));
    }
    // No two loops meet, so one corner tells on which side of another loop
    // a whole loop lies.
    for (std::size_t hole = 1; hole < loops.size(); ++hole) {
        if (!is_inside(loops[hole].front(), loops[0])) return refused(hole, "lies outside the outer loop");
    }
    for (std::size_t hole = 1; hole < loops.size(); ++hole) {
        for (std::size_t other = 1; other < loops.size(); ++other) {
            if (other != hole && is_inside(loops[hole].front(), loops[other])) {
                return refused(hole, "lies inside " + loop_name(other));
            }
        }
    }
    return {};
}

}  // namespace vorel::modeling
