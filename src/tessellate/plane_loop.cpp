#include "tessellate/plane_loop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "support/float_order.h"

namespace vorel::tessellate {

PlaneBounds bounds_of(const PlaneLoop& loop) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    PlaneBounds b{{infinity, infinity}, {-infinity, -infinity}};
    for (const geometry::Point2& p : loop) {
        b.min = {support::min_ignoring_nan(b.min.x, p.x), support::min_ignoring_nan(b.min.y, p.y)};
        b.max = {support::max_ignoring_nan(b.max.x, p.x), support::max_ignoring_nan(b.max.y, p.y)};
    }
    return b;
}

double signed_area(const PlaneLoop& loop) {
    const std::size_t n = loop.size();
    if (n < 3) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const geometry::Point2& a = loop[i];
        const geometry::Point2& b = loop[(i + 1) % n];
        sum += a.x * b.y - a.y * b.x;
    }
    return 0.5 * sum;
}

namespace {

// Loops shorter than this are tested edge by edge.
constexpr std::size_t least_filed_edges = 32;
// Rows per edge, and the most entries per edge that the rows may hold.
constexpr double rows_per_edge = 0.5;
constexpr std::size_t most_entries_per_edge = 8;

// The even-odd rule's test of one edge.
bool straddles_left_of(geometry::Point2 a, geometry::Point2 b, geometry::Point2 point) {
    return (point.y < a.y) != (point.y < b.y) && point.x < (point.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
}

}  // namespace

bool point_in_polygon(const PlaneLoop& loop, geometry::Point2 point) {
    const std::size_t n = loop.size();
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (straddles_left_of(loop[i], loop[(i + 1) % n], point)) inside = !inside;
    }
    return inside;
}

LoopRows::LoopRows(const PlaneLoop& loop) {
    const std::size_t n = loop.size();
    if (n < least_filed_edges || n > std::numeric_limits<std::uint32_t>::max()) return;
    const PlaneBounds bounds = bounds_of(loop);
    low_ = bounds.min.y;
    high_ = bounds.max.y;
    const auto rows = static_cast<std::size_t>(rows_per_edge * static_cast<double>(n));
    rows_ = rows;
    height_ = (high_ - low_) / static_cast<double>(rows);
    if (!(height_ > 0.0) || !std::isfinite(height_)) return;
    // An edge straddles v only where its lower end lies at or below v and
    // its upper end above: it is filed in every row from the one of its
    // lower end to the one of its upper end, and the row of a v lies
    // between those (rows ascend with v).
    const auto span_of = [&](std::size_t i) {
        const double a = loop[i].y;
        const double b = loop[(i + 1) % n].y;
        return std::pair{row_of(std::min(a, b)), row_of(std::max(a, b))};
    };
    const auto filed = [&](std::size_t i) { return std::isfinite(loop[i].y) && std::isfinite(loop[(i + 1) % n].y); };
    starts_.assign(rows + 1, 0);
    std::size_t entries = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!filed(i)) continue;
        const auto [first, last] = span_of(i);
        entries += last - first + 1;
        if (entries > most_entries_per_edge * n) return;
        for (std::size_t r = first; r <= last; ++r) ++starts_[r + 1];
    }
    for (std::size_t r = 0; r < rows; ++r) starts_[r + 1] += starts_[r];
    edges_.resize(entries);
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (!filed(i)) {
            unfiled_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        const auto [first, last] = span_of(i);
        for (std::size_t r = first; r <= last; ++r) edges_[next[r]++] = static_cast<std::uint32_t>(i);
    }
    filed_ = true;
}

std::size_t LoopRows::row_of(double v) const {
    const double row = std::floor((v - low_) / height_);
    const std::size_t last = rows_ - 1;
    if (!(row > 0.0)) return 0;
    return row >= static_cast<double>(last) ? last : static_cast<std::size_t>(row);
}

bool LoopRows::contains(const PlaneLoop& loop, geometry::Point2 point) const {
    if (!filed_) return point_in_polygon(loop, point);
    const std::size_t n = loop.size();
    bool inside = false;
    const auto test = [&](std::uint32_t i) {
        if (straddles_left_of(loop[i], loop[(i + 1) % n], point)) inside = !inside;
    };
    for (const std::uint32_t i : unfiled_) test(i);
    // No filed edge straddles a v outside the loop's extent (nor a NaN).
    if (point.y >= low_ && point.y < high_) {
        const std::size_t row = row_of(point.y);
        for (std::size_t k = starts_[row]; k < starts_[row + 1]; ++k) test(edges_[k]);
    }
    return inside;
}

}  // namespace vorel::tessellate
