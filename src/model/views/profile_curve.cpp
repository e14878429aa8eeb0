/*
 * Joins trimmed edge curves into one curve with a 0 to 1 arc-length parameter, then evaluates,
 * cuts, reverses and re-seams it. Edge views become parts in from_edges, and from_parts measures
 * them and gives each its share of the range. Both reversed and reseamed assemble a fresh part
 * list and send it back through from_parts, so shares are recomputed instead of edited. Evaluation
 * and cutting go from chain parameter to part through normalized and part_holding, then linearly
 * to the part's native parameter.
 */
#include "model/views/profile_curve.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "support/check.h"
#include "support/float_text.h"

namespace vorel::model::views {
namespace {

using geometry::Interval;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::TrimmedCurve;

// In mm. Refusing parts at or below this also keeps total and length_ above zero, and from_parts
// and tolerance() divide by them.
constexpr double min_length = 1e-9;
constexpr std::size_t sample_count = 32;

double clamped_fraction(double w) { return std::clamp(w, 0.0, 1.0); }

// The fraction of u within [start, end]; 0 for a part of zero span.
double local_fraction(double u, double start, double end) {
    // A share can be so small that adding it to start rounds back to start; the part then has
    // equal ends, and dividing by the span would give infinity or NaN.
    const double span = end - start;
    if (span == 0.0) return 0.0;
    return (u - start) / span;
}

// The native parameter at fraction w of the interval, as the interval runs.
double native_at(const Interval& interval, double w) {
    // The ends are not sorted, so a downward interval works unchanged: from 5 to 2, w = 1/3 gives
    // 4.
    const double t0 = interval.start.value;
    const double t1 = interval.end.value;
    return t0 + w * (t1 - t0);
}

// Start and end are dropped because from_parts works them out again for the list the part joins.
ProfileCurve::Part unplaced(const ProfileCurve::PlacedPart& part) {
    return {part.edge, part.curve, part.starts_at_vertex};
}

// Keeps the edge view and the underlying curve and replaces only the interval; t0 may exceed t1,
// which makes the part run down the curve.
ProfileCurve::Part with_interval(const ProfileCurve::PlacedPart& part, double t0, double t1, bool starts_at_vertex) {
    return {part.edge, TrimmedCurve{part.curve.curve, {{t0}, {t1}}}, starts_at_vertex};
}

}  // namespace

std::string ProfileCurveError::debug() const {
    // std::visit needs an overload for each alternative, so a new error kind does not compile
    // until it is added here.
    struct Visitor {
        std::string operator()(const EmptyTraversal&) const { return "EmptyTraversal"; }
        std::string operator()(const RepeatedEdge& e) const { return "RepeatedEdge { key: " + e.key.debug() + " }"; }
        std::string operator()(const DegenerateEdge& e) const {
            return "DegenerateEdge { key: " + e.key.debug() + " }";
        }
        std::string operator()(const DegenerateTraversal&) const { return "DegenerateTraversal"; }
        std::string operator()(const OpenTraversalRotation&) const { return "OpenTraversalRotation"; }
        std::string operator()(const TooFewBoundaries& e) const {
            return "TooFewBoundaries { got: " + std::to_string(e.got) + " }";
        }
        std::string operator()(const PieceCrossesCorner& e) const {
            return "PieceCrossesCorner { from: " + support::debug_float(e.from) +
                   ", to: " + support::debug_float(e.to) + " }";
        }
    };
    return std::visit(Visitor{}, value);
}

std::expected<ProfileCurve, ProfileCurveError> ProfileCurve::from_edges(std::vector<Edge> edges, bool closed) {
    if (edges.empty()) return std::unexpected(ProfileCurveError::EmptyTraversal{});
    // A set of keys catches a repeat anywhere in the chain, not just between neighbours. The check
    // belongs here and not in from_parts, because reseamed may legitimately pass two parts of the
    // same edge.
    std::set<topology::EdgeKey> seen;
    for (const Edge& edge : edges) {
        if (!seen.insert(edge.core().key()).second) {
            return std::unexpected(ProfileCurveError::RepeatedEdge{edge.core().key()});
        }
    }
    std::vector<Part> parts;
    parts.reserve(edges.size());
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const bool starts_at_vertex = k > 0 || !edges[k].is<Edge::Vertexless>();
        // The curve is taken first because the next statement moves the edge view out of the
        // vector.
        auto curve = edges[k].core().trimmed_curve();
        parts.push_back({std::move(edges[k]), std::move(curve), starts_at_vertex});
    }
    return from_parts(std::move(parts), closed);
}

std::expected<ProfileCurve, ProfileCurveError> ProfileCurve::from_parts(std::vector<Part> parts, bool closed) {
    if (parts.empty()) return std::unexpected(ProfileCurveError::DegenerateTraversal{});
    std::vector<double> lengths;
    lengths.reserve(parts.size());
    for (const Part& part : parts) {
        const double length = part.curve.length();
        // Written so that a piece without length (NaN) is refused too.
        if (!(length > min_length)) return std::unexpected(ProfileCurveError::DegenerateEdge{part.edge.core().key()});
        lengths.push_back(length);
    }
    double total = 0.0;
    for (const double length : lengths) total += length;
    if (!(total > min_length)) return std::unexpected(ProfileCurveError::DegenerateTraversal{});

    std::vector<PlacedPart> placed;
    placed.reserve(parts.size());
    double start = 0.0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // Lengths 1 and 3 are placed at [0, 0.25] and [0.25, 1]. The last end is set, not summed,
        // so rounding in the running start cannot leave the chain short of 1.0.
        const double end = k + 1 == parts.size() ? 1.0 : start + lengths[k] / total;
        placed.push_back({std::move(parts[k].edge), std::move(parts[k].curve), parts[k].starts_at_vertex, start, end});
        start = end;
    }
    return ProfileCurve(std::move(placed), total, closed);
}

double ProfileCurve::normalized(double u) const {
    // On a closed chain 1.0 stays 1.0 and does not wrap to 0, so the end of the last part remains
    // reachable. Outside the range 1.25 becomes 0.25, -0.25 becomes 0.75 and 2.0 becomes 0.
    if (!closed_ || (u >= 0.0 && u <= 1.0)) return std::clamp(u, 0.0, 1.0);
    const double wrapped = u - std::trunc(u);
    return wrapped < 0.0 ? wrapped + 1.0 : wrapped;
}

std::size_t ProfileCurve::part_holding(double u) const {
    const double tol = tolerance();
    // The part ends increase, so the first part with u < end - tol is found
    // by bisection; NaN matches no part and falls to the last.
    const auto found = std::partition_point(parts_.begin(), parts_.end(),
                                            [&](const PlacedPart& part) { return !(u < part.end - tol); });
    // This is also the path for u = 1.0, and for values within the slack below it, since no part
    // ends beyond 1.
    if (found == parts_.end()) return parts_.size() - 1;
    return static_cast<std::size_t>(found - parts_.begin());
}

Point3 ProfileCurve::point_at(double u) const {
    const double v = normalized(u);
    const PlacedPart& part = parts_[part_holding(v)];
    // The slack in part_holding can hand over a parameter slightly below part.start, whose
    // fraction is negative; clamping puts it on the part's first point.
    const double w = clamped_fraction(local_fraction(v, part.start, part.end));
    return part.curve.curve.point_at(native_at(part.curve.interval, w));
}

Vector3 ProfileCurve::turning_normal() const {
    // Dividing by 32 stops a closed chain at 31/32, so the seam point is not sampled twice;
    // dividing by 31 lets an open chain reach 1.0.
    const double divisor = closed_ ? static_cast<double>(sample_count) : static_cast<double>(sample_count - 1);
    std::vector<Point3> samples;
    samples.reserve(sample_count);
    for (std::size_t i = 0; i < sample_count; ++i) samples.push_back(point_at(static_cast<double>(i) / divisor));
    Vector3 normal{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < sample_count; ++i) {
        const Point3& p = samples[i];
        // The modulo joins the last sample to the first, which closes the polygon for an open
        // chain as well.
        const Point3& q = samples[(i + 1) % sample_count];
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
    }
    return normal;
}

std::expected<std::vector<TrimmedCurve>, ProfileCurveError> ProfileCurve::subdivided(
    std::span<const double> params) const {
    // This must come before the reserve below, where size() - 1 would wrap around for an empty
    // span.
    if (params.size() < 2) return std::unexpected(ProfileCurveError::TooFewBoundaries{params.size()});
    const double tol = tolerance();
    std::vector<TrimmedCurve> pieces;
    pieces.reserve(params.size() - 1);
    for (std::size_t k = 0; k + 1 < params.size(); ++k) {
        const double a = params[k];
        const double b = params[k + 1];
        const double a_norm = normalized(a);
        const std::size_t part_a = part_holding(a_norm);
        double b_norm = normalized(b);
        // A later whole number such as 2.0 wraps to 0, but as the end of a piece it means the end
        // of the chain. A b of 0 itself is left alone.
        if (closed_ && b_norm == 0.0 && b > 0.0) b_norm = 1.0;
        std::size_t part_b = 0;
        // An end on a boundary belongs to the part before it, the opposite of part_holding's rule
        // for a beginning. With parts [0, 0.25] and [0.25, 1], the piece 0 to 0.25 finds part 0 at
        // both ends and is accepted, while 0 to 0.5 finds parts 0 and 1 and is refused.
        for (std::size_t j = parts_.size(); j-- > 0;) {
            if (parts_[j].start + tol < b_norm) {
                part_b = j;
                break;
            }
        }
        if (part_a != part_b) return std::unexpected(ProfileCurveError::PieceCrossesCorner{a, b});
        const PlacedPart& part = parts_[part_a];
        const double w_a = clamped_fraction(local_fraction(a_norm, part.start, part.end));
        const double w_b = clamped_fraction(local_fraction(b_norm, part.start, part.end));
        pieces.push_back(
            {part.curve.curve, {{native_at(part.curve.interval, w_a)}, {native_at(part.curve.interval, w_b)}}});
    }
    return pieces;
}

ProfileCurve ProfileCurve::reversed() const {
    const std::size_t count = parts_.size();
    std::vector<Part> parts;
    parts.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const PlacedPart& old = parts_[count - 1 - k];
        // A reversed part starts where the old one ended: at the start of
        // the part that followed it.
        const bool starts_at_vertex = parts_[(count - k) % count].starts_at_vertex;
        parts.push_back(
            with_interval(old, old.curve.interval.end.value, old.curve.interval.start.value, starts_at_vertex));
    }
    auto result = from_parts(std::move(parts), closed_);
    VOREL_CHECK(result.has_value(), "reversing keeps every part's length, so none becomes degenerate");
    return std::move(*result);
}

// The result is marked closed without consulting closed_, so this is meant for closed chains only.
std::expected<ProfileCurve, ProfileCurveError> ProfileCurve::reseamed(double s) const {
    const double tol = tolerance();
    // Unlike normalized, this turns 1.0 into 0, because both name the same seam.
    double wrapped = s - std::trunc(s);
    if (wrapped < 0.0) wrapped += 1.0;
    std::vector<Part> parts;
    if (parts_.size() == 1 && !parts_[0].starts_at_vertex) {
        const PlacedPart& whole = parts_[0];
        const double t0 = whole.curve.interval.start.value;
        const double width = whole.curve.interval.end.value - t0;
        // Both ends move by the same amount, so the length stays one full turn: [0, 6] at s = 0.25
        // becomes [1.5, 7.5]. The end passes the old interval, which relies on the curve being
        // periodic.
        const double shifted = t0 + wrapped * width;
        parts.push_back(with_interval(whole, shifted, shifted + width, false));
        return from_parts(std::move(parts), true);
    }
    const std::size_t k = part_holding(wrapped);
    const PlacedPart& held = parts_[k];
    const double m = clamped_fraction(local_fraction(wrapped, held.start, held.end));
    const std::size_t count = parts_.size();
    parts.reserve(count + 1);
    // A point practically at the part's start needs no split; the chain is just rotated to begin
    // with that part.
    if (m > tol) {
        const double cut = native_at(held.curve.interval, m);
        // The rest of the held part leads and its beginning closes the chain. Parts [0, 0.25] and
        // [0.25, 1] cut at 0.5 give the last two thirds of part 1, then part 0, then the first
        // third of part 1. The cut is no corner, so the leading piece is flagged false, while the
        // closing piece keeps the old flag.
        parts.push_back(with_interval(held, cut, held.curve.interval.end.value, false));
        for (std::size_t j = 1; j < count; ++j) parts.push_back(unplaced(parts_[(k + j) % count]));
        parts.push_back(with_interval(held, held.curve.interval.start.value, cut, held.starts_at_vertex));
    } else {
        for (std::size_t j = 0; j < count; ++j) parts.push_back(unplaced(parts_[(k + j) % count]));
    }
    // An s just under 1 stays in the last part, where the leading piece can be short enough for
    // DegenerateEdge.
    return from_parts(std::move(parts), true);
}

}  // namespace vorel::model::views
