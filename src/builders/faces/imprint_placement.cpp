#include "builders/faces/imprint_placement.h"

#include <cmath>
#include <utility>

#include "geometry/vector2.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using geometry::Vector2;

// The shift by whole periods (halves rounded away from zero) that brings `from`
// nearest to `to`, zero along a direction without period.
Vector2 period_shift(Point2 from, Point2 to, std::optional<double> period_u, std::optional<double> period_v) {
    const auto whole = [](double step, std::optional<double> period) {
        return period ? std::round(step / *period) * *period : 0.0;
    };
    return {whole(to.x - from.x, period_u), whole(to.y - from.y, period_v)};
}

// How far apart (in the face's parameters) along a collapsed row the ends
// of two imprints may lie and still meet there. Beside a pole the position
// along its row of a section's end is poorly defined: two sections that end
// at one vertex a few 1e-9 mm off a ball's pole stop on the pole's row up to
// 1e-7 apart along it. Sections that meet at the pole from different sides
// (the halves of a great circle through it) lie much farther apart, and
// each keeps its own image.
constexpr double along_row_reach = 1e-5;

// The shift that lays `imprint` against the point `joint`: by its start
// first, else by its end; none when neither end meets the joint. An end on
// the collapsed row that the joint lies on meets it within
// `along_row_reach` along the row, after the nearest whole-period shift.
std::optional<Vector2> joining_shift(const FaceImprint& imprint, Point2 joint, std::optional<double> period_u,
                                     std::optional<double> period_v, const CollapsedRows& rows) {
    for (const double s : {0.0, 1.0}) {
        const Point2 end = imprint.pcurve.point_at(s);
        const Vector2 shift = period_shift(end, joint, period_u, period_v);
        if (geometry::distance(end + shift, joint) <= imprint_tolerance) return shift;
    }
    const auto row = rows.row_of(joint);
    if (!row) return std::nullopt;
    for (const double s : {0.0, 1.0}) {
        const Point2 end = imprint.pcurve.point_at(s);
        if (rows.row_of(end) != row) continue;
        const Vector2 shift = period_shift(end, joint, period_u, period_v);
        if (geometry::distance(end + shift, joint) <= along_row_reach) return shift;
    }
    return std::nullopt;
}

// The shift by whole periods that brings an end of imprint `k` on a
// collapsed row within half a period along it of an end on that row of
// another imprint already placed in `slots`, when the first such pair of
// ends lies a period or more apart; none when they lie within a period, or
// half a period apart on every image (the halves of a great circle through
// a pole). A section from pole to pole that joins no other keeps its own
// image, but there its ends may lie more than a turn along the poles' rows
// from those of the sections it meets from the same side (its pcurve
// sweeping along the row before it ends on it, on an image a period off
// theirs): a loop of pieces through the pole then winds round it in the
// chart, and the face's parts take the wrong sides.
std::optional<Vector2> within_a_period_along_rows(std::size_t k, const FaceImprint& imprint,
                                                  std::span<const std::optional<FaceImprint>> slots,
                                                  std::optional<double> period_u, std::optional<double> period_v,
                                                  const CollapsedRows& rows) {
    for (const double s : {0.0, 1.0}) {
        const Point2 end = imprint.pcurve.point_at(s);
        const auto row = rows.row_of(end);
        if (!row) continue;
        // A row of constant v runs along u, one of constant u along v.
        const bool along_u = *row >= rows.u.size();
        const auto period = along_u ? period_u : period_v;
        if (!period) continue;
        for (std::size_t j = 0; j < slots.size(); ++j) {
            const auto& slot = slots[j];
            if (j == k || !slot) continue;
            for (const double t : {0.0, 1.0}) {
                const Point2 other = slot->pcurve.point_at(t);
                if (rows.row_of(other) != row) continue;
                const double gap = along_u ? other.x - end.x : other.y - end.y;
                const double turns = std::round(gap / *period);
                if (std::abs(gap) < *period || !(std::abs(gap - turns * *period) < 0.5 * *period)) {
                    return std::nullopt;
                }
                return along_u ? Vector2{turns * *period, 0.0} : Vector2{0.0, turns * *period};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::expected<std::vector<FaceImprint>, FaceImprintSplitError> imprints_on_one_periodic_image(
    std::span<const FaceImprint> imprints, std::optional<double> period_u, std::optional<double> period_v,
    const CollapsedRows& rows) {
    std::vector<std::optional<FaceImprint>> slots(imprints.size());
    for (std::size_t i = 0; i < imprints.size(); ++i) {
        if (slots[i]) continue;
        slots[i] = imprints[i].clone();
        if (const auto shift = within_a_period_along_rows(i, imprints[i], slots, period_u, period_v, rows)) {
            auto moved = imprints[i].pcurve.translated(shift->x, shift->y);
            if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
            slots[i]->pcurve = std::move(*moved);
        }
        std::vector<Point2> joints = {slots[i]->pcurve.point_at(0.0), slots[i]->pcurve.point_at(1.0)};
        while (!joints.empty()) {
            const Point2 joint = joints.back();
            joints.pop_back();
            for (std::size_t j = 0; j < imprints.size(); ++j) {
                if (slots[j]) continue;
                const auto shift = joining_shift(imprints[j], joint, period_u, period_v, rows);
                if (!shift) continue;
                auto moved = imprints[j].pcurve.translated(shift->x, shift->y);
                if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
                slots[j] = FaceImprint{imprints[j].curve, std::move(*moved)};
                joints.push_back(slots[j]->pcurve.point_at(0.0));
                joints.push_back(slots[j]->pcurve.point_at(1.0));
            }
        }
    }
    std::vector<FaceImprint> placed;
    placed.reserve(slots.size());
    for (auto& slot : slots) {
        VOREL_CHECK(slot.has_value(), "every imprint is placed, by its own walk if by nothing else");
        placed.push_back(std::move(*slot));
    }
    return placed;
}

}  // namespace vorel::builders::faces
