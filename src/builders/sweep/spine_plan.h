#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "builders/sweep/sweep_error.h"
#include "geometry/axis.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "geometry/rigid.h"
#include "geometry/vector3.h"
#include "support/variant_access.h"

// How a section travels along a spine: the frames at samples of every
// segment and what happens at each junction where two segments meet. The
// planner reads curves only; it edits nothing.
namespace vorel::builders::sweep {

// How the section is oriented along the spine. Codes 0 to 2.
struct SweepFrame : support::VariantAccess<SweepFrame> {
    // The frame carried along with the least rotation.
    struct Parallel {
        static constexpr std::uint8_t code = 0;
        friend bool operator==(const Parallel&, const Parallel&) = default;
    };
    // The tangent and principal normal of the spine.
    struct Frenet {
        static constexpr std::uint8_t code = 1;
        friend bool operator==(const Frenet&, const Frenet&) = default;
    };
    // z along the axis, x from the axis out to the spine point.
    struct Axial {
        static constexpr std::uint8_t code = 2;
        geometry::Axis axis;
        friend bool operator==(const Axial&, const Axial&) = default;
    };

    using Variant = std::variant<Parallel, Frenet, Axial>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, SweepFrame>)
    SweepFrame(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const SweepFrame&, const SweepFrame&) = default;
};

// What the section does where two segments meet at an angle.
enum class SweepTransition : std::uint8_t {
    // Refuse any turn.
    Smooth = 0,
    // Cut both runs with the bisecting mitre plane.
    Straight = 1,
    // Turn the section about the corner's axis.
    Rounded = 2,
};

struct SweepOptions {
    SweepFrame frame{SweepFrame::Parallel{}};
    // Sample intervals per curved segment; at most `max_samples_per_segment`.
    std::uint64_t samples_per_segment = 8;
    SweepTransition transition = SweepTransition::Smooth;

    friend bool operator==(const SweepOptions&, const SweepOptions&) = default;
};

// One spine sample of a run of walls: the motion from the start frame, and
// for a mitred sample the plane onto which the moved section is projected
// along `direction`.
struct WallSample {
    bool mitred = false;
    geometry::Rigid motion;
    geometry::Point3 plane_origin;
    geometry::Vector3 plane_normal;
    geometry::Vector3 direction;

    friend bool operator==(const WallSample&, const WallSample&) = default;
};

// A run of walls along the spine, or one rounded corner.
struct WallGroup : support::VariantAccess<WallGroup> {
    // At least two samples in spine order, at equal steps of the segment's
    // parameter; one wall per section edge is skinned through them.
    struct Sampled {
        std::vector<WallSample> samples;
        friend bool operator==(const Sampled&, const Sampled&) = default;
    };
    // A turn by `angle` (rad, in (1e-9, pi - 1e-9)) about `axis`, whose
    // origin is the junction; `motion` carries the start frame to the frame
    // arriving there, and `turn` is the unit direction the spine turns to.
    struct Corner {
        double angle = 0.0;
        geometry::Rigid motion;
        geometry::Vector3 turn;
        geometry::Axis axis;
        friend bool operator==(const Corner&, const Corner&) = default;
    };

    using Variant = std::variant<Sampled, Corner>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, WallGroup>)
    WallGroup(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const WallGroup&, const WallGroup&) = default;
};

struct SpinePlan {
    // In spine order, first and last Sampled.
    std::vector<WallGroup> groups;
    // Carries the start frame onto the spine's last frame.
    geometry::Rigid end_motion;
    geometry::Vector3 start_tangent;
    geometry::Vector3 end_tangent;

    friend bool operator==(const SpinePlan&, const SpinePlan&) = default;
};

// The frame at `point` (fraction `fraction` of its segment) whose z is the
// axis direction and whose x points from the axis to the point.
// SpineMeetsAxis when the point lies on the axis line.
[[nodiscard]] std::expected<geometry::dim3::Frame, SweepError> axial_frame(const geometry::Axis& axis,
                                                                           const geometry::Point3& point,
                                                                           double fraction);

// The frame at `fraction` of `segment` whose z is the unit `tangent` there
// and whose x is the principal normal. StraightFrenetSpine where the spine
// has no curvature.
[[nodiscard]] std::expected<geometry::dim3::Frame, SweepError> frenet_frame(const geometry::dim3::TrimmedCurve& segment,
                                                                            const geometry::Vector3& tangent,
                                                                            double fraction);

// The wall groups, end motion and end tangents of the spine (at least one
// segment, consecutive segments meeting). Errors: TooManySamples before
// anything else; then SpineWithoutDirection, SpineMeetsAxis,
// StraightFrenetSpine, SpineReverses and SpineTurns as the walk meets them.
[[nodiscard]] std::expected<SpinePlan, SweepError> plan_wall_groups(std::span<const geometry::dim3::TrimmedCurve> spine,
                                                                    const SweepOptions& options);

// The start frame of the parallel rule at `point` with the unit start
// tangent `t0`: x from the reference (1, 0, 0), or (0, 1, 0) when the
// tangent lies within |t0.x| >= 0.9 of the x axis.
[[nodiscard]] geometry::dim3::Frame parallel_start_frame(const geometry::Point3& point, const geometry::Vector3& t0);

// The point of `segment` at fraction `fraction` of its interval.
[[nodiscard]] geometry::Point3 segment_point(const geometry::dim3::TrimmedCurve& segment, double fraction);

}  // namespace vorel::builders::sweep
