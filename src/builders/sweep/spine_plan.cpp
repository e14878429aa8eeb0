#include "builders/sweep/spine_plan.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "geometry/dim3/rodrigues.h"
#include "geometry/tolerance.h"
#include "support/check.h"

namespace vorel::builders::sweep {
namespace {

using geometry::Point3;
using geometry::Rigid;
using geometry::Vector3;
using geometry::dim3::Frame;
using geometry::dim3::TrimmedCurve;
namespace tolerance = geometry::tolerance;

// Below this squared length the cross product of two unit tangents gives no
// usable rotation axis: the tangents are parallel or opposite.
constexpr double transport_cross_floor = 0x1p-104;
// A start tangent this close to x takes y as the reference of its frame.
constexpr double reference_threshold = 0.9;

double native_at(const TrimmedCurve& segment, double fraction) { return segment.interval.at({fraction}).value; }

// The unit tangent in the segment's running direction, or none where the
// derivative vanishes (or is not finite).
std::optional<Vector3> unit_tangent(const TrimmedCurve& segment, double fraction) {
    const double width = segment.interval.end.value - segment.interval.start.value;
    const Vector3 d = segment.curve.derivative_at(native_at(segment, fraction), 1) * width;
    const double squared = d.length_squared();
    if (!(squared > tolerance::squared_length) || !std::isfinite(squared)) return std::nullopt;
    return d / std::sqrt(squared);
}

// The tangent at `fraction`, or SpineWithoutDirection naming `reported`.
std::expected<Vector3, SweepError> tangent_at(const TrimmedCurve& segment, double fraction, double reported) {
    if (auto t = unit_tangent(segment, fraction)) return *t;
    return std::unexpected(SweepError::SpineWithoutDirection{reported});
}

// The angle between two unit vectors, from both the sine and the cosine so
// that it stays accurate for small and near-straight turns and is never NaN.
double angle_between(const Vector3& a, const Vector3& b) {
    return std::atan2(cross(a, b).length(), std::clamp(dot(a, b), -1.0, 1.0));
}

// The x direction of `previous` carried to the tangent `t` with the least
// rotation. SpineReverses {0, fraction} when t turns back on the previous
// tangent.
std::expected<Vector3, SweepError> transported_x(const Frame& previous, const Vector3& t, double fraction) {
    const Vector3 a = cross(previous.z_dir, t);
    const double squared = a.length_squared();
    if (squared > transport_cross_floor) {
        const double theta = angle_between(previous.z_dir, t);
        if (theta == 0.0) return previous.x_dir;
        return geometry::dim3::rodrigues_rotate(a / std::sqrt(squared), theta, previous.x_dir);
    }
    if (dot(previous.z_dir, t) < 0.0) return std::unexpected(SweepError::SpineReverses{0.0, fraction});
    return previous.x_dir;
}

std::size_t sample_count(const TrimmedCurve& segment, const SweepOptions& options) {
    if (segment.curve.is<geometry::dim3::Line>() && !options.frame.is<SweepFrame::Axial>()) return 1;
    return static_cast<std::size_t>(std::max<std::uint64_t>(options.samples_per_segment, 2));
}

// The state carried from one segment to the next.
struct Walk {
    const SweepOptions& options;
    Frame start;
    WallSample carried;
    Vector3 carried_x;
};

// Frame i of the segment at `fraction`, with `previous` the frame before it
// (unused for i = 0).
std::expected<Frame, SweepError> sample_frame(const Walk& walk, const TrimmedCurve& segment, double fraction,
                                              std::size_t i, const Frame& previous) {
    const Point3 point = segment_point(segment, fraction);
    auto t = tangent_at(segment, fraction, fraction);
    if (!t) return std::unexpected(t.error());
    if (const auto* axial = walk.options.frame.get_if<SweepFrame::Axial>()) {
        return axial_frame(axial->axis, point, fraction);
    }
    if (walk.options.frame.is<SweepFrame::Frenet>()) return frenet_frame(segment, *t, fraction);
    if (i == 0) return Frame::from_xz(point, walk.carried_x, *t);
    auto x = transported_x(previous, *t, fraction);
    if (!x) return std::unexpected(x.error());
    return Frame::from_xz(point, *x, *t);
}

// The segment's frames at fractions i / n, i = 0 ... n.
std::expected<std::vector<Frame>, SweepError> segment_frames(const Walk& walk, const TrimmedCurve& segment) {
    const std::size_t n = sample_count(segment, walk.options);
    std::vector<Frame> frames;
    frames.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const double fraction = static_cast<double>(i) / static_cast<double>(n);
        auto frame = sample_frame(walk, segment, fraction, i, i == 0 ? walk.start : frames.back());
        if (!frame) return std::unexpected(frame.error());
        frames.push_back(*frame);
    }
    return frames;
}

WallGroup sampled_group(const Walk& walk, const std::vector<Frame>& frames) {
    WallGroup::Sampled group;
    group.samples.reserve(frames.size());
    group.samples.push_back(walk.carried);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        group.samples.push_back({false, Rigid::between_frames(walk.start, frames[i]), {}, {}, {}});
    }
    return {std::move(group)};
}

WallSample plain_sample(const Walk& walk, const Frame& frame) {
    return {false, Rigid::between_frames(walk.start, frame), {}, {}, {}};
}

// Adds the groups of junction `j` after the segment's `group`, which ends at
// `end`, and prepares the walk for the next segment, whose start tangent is
// `t1`. Parallel and Frenet rules only.
std::expected<void, SweepError> turn_at_junction(Walk& walk, std::vector<WallGroup>& groups, WallGroup group,
                                                 const Frame& end, const Vector3& t1, std::size_t j) {
    const Vector3& te = end.z_dir;
    const double theta = angle_between(te, t1);
    if (std::fabs(std::numbers::pi - theta) <= tolerance::angle) {
        return std::unexpected(SweepError::SpineReverses{static_cast<double>(j - 1), static_cast<double>(j)});
    }
    if (theta <= tolerance::angle) {
        groups.push_back(std::move(group));
        walk.carried = plain_sample(walk, end);
        walk.carried_x = end.x_dir;
        return {};
    }
    const Vector3 k = cross(te, t1).normalized();
    const Frame turned = Frame::from_xz(end.origin, geometry::dim3::rodrigues_rotate(k, theta, end.x_dir), t1);
    switch (walk.options.transition) {
        case SweepTransition::Smooth: return std::unexpected(SweepError::SpineTurns{j, theta});
        case SweepTransition::Straight: {
            const Vector3 m = (te + t1).normalized();
            auto& samples = std::get<WallGroup::Sampled>(group.value).samples;
            WallSample& last = samples.back();
            last = {true, last.motion, end.origin, m, te};
            walk.carried = last;
            groups.push_back(std::move(group));
            break;
        }
        case SweepTransition::Rounded: {
            groups.push_back(std::move(group));
            const Vector3 turn = (t1 - dot(t1, te) * te).normalized();
            groups.push_back({WallGroup::Corner{theta, Rigid::between_frames(walk.start, end), turn, {end.origin, k}}});
            walk.carried = plain_sample(walk, turned);
            break;
        }
    }
    walk.carried_x = turned.x_dir;
    return {};
}

// The start frame of the walk, by the frame rule, at fraction 0 of the
// first segment.
std::expected<Frame, SweepError> start_frame(const TrimmedCurve& first, const SweepOptions& options,
                                             const Vector3& t0) {
    const Point3 point = segment_point(first, 0.0);
    if (const auto* axial = options.frame.get_if<SweepFrame::Axial>()) return axial_frame(axial->axis, point, 0.0);
    if (options.frame.is<SweepFrame::Frenet>()) return frenet_frame(first, t0, 0.0);
    return parallel_start_frame(point, t0);
}

}  // namespace

Frame parallel_start_frame(const Point3& point, const Vector3& t0) {
    const Vector3 reference = std::fabs(t0.x) < reference_threshold ? Vector3{1.0, 0.0, 0.0} : Vector3{0.0, 1.0, 0.0};
    return Frame::from_xz(point, reference - dot(reference, t0) * t0, t0);
}

Point3 segment_point(const TrimmedCurve& segment, double fraction) {
    return segment.curve.point_at(native_at(segment, fraction));
}

std::expected<Frame, SweepError> axial_frame(const geometry::Axis& axis, const Point3& point, double fraction) {
    const Vector3& d = axis.direction;
    const double squared = d.length_squared();
    const Point3 foot = squared < tolerance::squared_length ? axis.origin
                                                            : axis.origin + (dot(point - axis.origin, d) / squared) * d;
    const Vector3 r = point - foot;
    if (!(r.length_squared() > tolerance::squared_length)) return std::unexpected(SweepError::SpineMeetsAxis{fraction});
    return Frame::from_xz(point, r.normalized(), d);
}

std::expected<Frame, SweepError> frenet_frame(const TrimmedCurve& segment, const Vector3& tangent, double fraction) {
    const double u = native_at(segment, fraction);
    const Vector3 c = segment.curve.derivative_at(u, 2);
    const Vector3 n = c - dot(c, tangent) * tangent;
    if (!(n.length_squared() > tolerance::squared_length)) {
        return std::unexpected(SweepError::StraightFrenetSpine{fraction});
    }
    return Frame::from_xz(segment.curve.point_at(u), n.normalized(), tangent);
}

std::expected<SpinePlan, SweepError> plan_wall_groups(std::span<const TrimmedCurve> spine,
                                                      const SweepOptions& options) {
    // Refused before anything is allocated: the frame and wall lists grow
    // with the count.
    if (options.samples_per_segment > max_samples_per_segment) {
        return std::unexpected(SweepError::TooManySamples{options.samples_per_segment});
    }
    VOREL_CHECK(!spine.empty(), "a sweep plans a spine of at least one segment");
    auto t0 = tangent_at(spine.front(), 0.0, 0.0);
    if (!t0) return std::unexpected(t0.error());
    auto start = start_frame(spine.front(), options, *t0);
    if (!start) return std::unexpected(start.error());
    Walk walk{options, *start, {}, start->x_dir};
    const bool axial = options.frame.is<SweepFrame::Axial>();

    std::vector<WallGroup> groups;
    for (std::size_t h = 0; h < spine.size(); ++h) {
        auto frames = segment_frames(walk, spine[h]);
        if (!frames) return std::unexpected(frames.error());
        VOREL_CHECK(frames->size() >= 2, "a segment has endpoint frames");
        WallGroup group = sampled_group(walk, *frames);
        const Frame end = frames->back();
        if (h + 1 == spine.size()) {
            groups.push_back(std::move(group));
            SpinePlan plan{std::move(groups), Rigid::between_frames(walk.start, end), walk.start.z_dir, end.z_dir};
            if (axial) {
                auto te = tangent_at(spine.back(), 1.0, 1.0);
                if (!te) return std::unexpected(te.error());
                plan.start_tangent = *t0;
                plan.end_tangent = *te;
            }
            return plan;
        }
        if (axial) {
            groups.push_back(std::move(group));
            walk.carried = plain_sample(walk, end);
            continue;
        }
        auto t1 = tangent_at(spine[h + 1], 0.0, 0.0);
        if (!t1) return std::unexpected(t1.error());
        if (auto turned = turn_at_junction(walk, groups, std::move(group), end, *t1, h + 1); !turned) {
            return std::unexpected(turned.error());
        }
    }
    support::fail("the final segment returns the plan");
}

}  // namespace vorel::builders::sweep
