/*
 * Collects the pieces of the blend at one vertex: joint curves between numbered points, the paths
 * that close the ends of blended edges, and patches bounded by such paths. Joints come first,
 * because ends and patches refer to them by index and have their candidate joints ordered into a
 * chain before being stored. The chain search turns an unordered set of joints into a directed
 * walk and reports an inconsistency when the joints do not fit together.
 */
#include "blend/vertex/blend.h"

#include <utility>

#include "blend/network/network.h"
#include "blend/section/crease.h"
#include "geometry/dim3/line.h"
#include "model/model.h"
#include "support/check.h"

namespace vorel::builders::blend::vertex::blend {

namespace {

constexpr std::string_view not_chained = "a treatment's joints do not chain";
constexpr std::string_view not_reaching_goal = "a treatment's joints do not reach the rail they close";
constexpr std::string_view corner_off_loop = "a face's corner is not on its loop";

BlendError inconsistent(std::string_view reason) { return BlendError::InconsistentSurgery{reason}; }

// The position in `working` of the first joint that touches `point`.
std::optional<std::size_t> first_touching(std::span<const LocalJoint> joints, const std::vector<std::size_t>& working,
                                          std::size_t point) {
    for (std::size_t k = 0; k < working.size(); ++k) {
        const LocalJoint& joint = joints[working[k]];
        if (joint.from == point || joint.to == point) return k;
    }
    return std::nullopt;
}

}  // namespace

// The returned index is what later candidate lists use. An empty face marks a joint that is not
// placed at a corner of an existing face.
std::size_t VertexBlend::joint(std::size_t from, std::size_t to, geometry::dim3::TrimmedCurve curve) {
    joints.push_back(LocalJoint{.curve = std::move(curve), .from = from, .to = to, .face = std::nullopt});
    return joints.size() - 1;
}

std::expected<void, BlendError> VertexBlend::end(std::size_t edge, bool at_end, std::array<std::size_t, 2> rails,
                                                 std::span<const std::size_t> candidates) {
    // The path is found before anything is stored, so a failure leaves the list of ends unchanged.
    auto chain = path(joints, rails[0], rails[1], candidates);
    if (!chain) return std::unexpected(std::move(chain).error());
    ends.push_back(BlendEnd{.path = std::move(chain).value(), .edge = edge, .at_end = at_end, .rails = rails});
    return {};
}

std::expected<void, BlendError> VertexBlend::patch(geometry::dim3::Surface surface, std::size_t start,
                                                   std::span<const std::size_t> candidates) {
    // Start and goal are the same point, so the joints must form a closed loop around the patch.
    auto chain = path(joints, start, start, candidates);
    if (!chain) return std::unexpected(std::move(chain).error());
    patches.push_back(Patch{.surface = std::move(surface), .path = std::move(chain).value()});
    return {};
}

std::expected<std::size_t, BlendError> VertexBlend::insert(const model::Model& model, const network::RingSlot& slot,
                                                           std::array<std::size_t, 2> rails, const JointMaker& maker) {
    const auto darts = section::crease::loop_darts(model, slot.face);
    const auto& map = model.topology();
    std::size_t from = 0;
    std::size_t to = 0;
    topology::Dart corner;
    // Which of the slot's two darts has its alpha_0 image on the face's loop decides the joint's
    // direction. With rails 5 and 8 the joint runs from 5 to 8 for the slot's own dart, and from 8
    // to 5 for the turned one.
    if (darts.contains(map.alpha(0, slot.dart))) {
        from = rails[0];
        to = rails[1];
        corner = slot.dart;
    } else if (darts.contains(map.alpha(0, slot.turned))) {
        from = rails[1];
        to = rails[0];
        corner = slot.turned;
    } else {
        return std::unexpected(inconsistent(corner_off_loop));
    }
    // The indices are checked before the maker receives the points, and the joint is stored only
    // if the maker succeeds.
    VOREL_CHECK(from < points.size() && to < points.size(), "a joint's points should be in the treatment");
    auto curve = maker(points[from], points[to]);
    if (!curve) return std::unexpected(std::move(curve).error());
    joints.push_back(LocalJoint{
        .curve = std::move(curve).value(),
        .from = from,
        .to = to,
        .face = FaceCorner{.face = slot.face, .dart = corner},
    });
    return joints.size() - 1;
}

geometry::dim3::TrimmedCurve segment(const geometry::Point3& start, const geometry::Point3& end) {
    const double length = geometry::distance(start, end);
    // The direction has unit length and the distance is passed separately, with the parameter
    // running from 0 to 1. From (0, 0, 0) to (0, 0, 4) that gives direction (0, 0, 1) and length
    // 4. The two points must differ, since the direction is divided by their distance.
    return {geometry::dim3::Line{{start, (end - start) / length}, length}, geometry::Interval{{0.0}, {1.0}}};
}

std::expected<JointPath, BlendError> path(std::span<const LocalJoint> joints, std::size_t start, std::size_t goal,
                                          std::span<const std::size_t> candidates) {
    std::vector<std::size_t> working(candidates.begin(), candidates.end());
    for (const std::size_t index : working) {
        VOREL_CHECK(index < joints.size(), "a candidate joint should be in the treatment");
    }
    JointPath chain;
    std::size_t point = start;
    // Every candidate must be used exactly once. From point 0 to goal 2 with joints 0-1 and 2-1,
    // the first is walked forwards to 1 and the second reversed to 2. No candidates give an empty
    // path, valid only if start equals goal.
    while (!working.empty()) {
        const auto found = first_touching(joints, working, point);
        if (!found) return std::unexpected(inconsistent(not_chained));
        const std::size_t index = working[*found];
        // Overwriting with the last entry removes the joint cheaply but changes the order of the
        // rest. Where several joints touch the point, that order decides which is taken, and there
        // is no backtracking.
        working[*found] = working.back();
        working.pop_back();
        const LocalJoint& joint = joints[index];
        const bool reversed = point != joint.from;
        chain.push_back(PathStep{.joint = index, .reversed = reversed});
        point = reversed ? joint.from : joint.to;
    }
    if (point != goal) return std::unexpected(inconsistent(not_reaching_goal));
    return chain;
}

}  // namespace vorel::builders::blend::vertex::blend
