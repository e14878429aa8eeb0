/*
 * Works on finished corner plans: it compares the cuts that different plans make in one shared
 * edge, and turns each plan into surgery records. The comparison reads nothing but the plans,
 * while the conversion also needs the model for the faces' surfaces and appends in plan order. The
 * conversion does not repeat the comparison, so a caller that wants overlapping cuts refused has
 * to run both.
 */
#include "blend/corner/path.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "blend/pcurve.h"
#include "model/model.h"
#include "support/check.h"

namespace vorel::builders::blend::corner {

namespace {

using errors::BlendError;
using topology::EdgeKey;
using topology::edit::EditKey;

// Two trims of one edge closer than this (in normalised parameter) already
// overlap.
constexpr double trim_slack = 1e-9;

// The trims of every plan grouped by the edge they cut, incoming before
// outgoing within a plan. The map is ordered so that the edge reported is
// always the same.
std::map<EdgeKey, std::vector<const CornerTrim*>> trims_by_edge(std::span<const CornerPlan> plans) {
    // The lists hold pointers into the span, so the plans must outlive the map. A closed edge that
    // forms both sides of one corner gets both trims in one list.
    std::map<EdgeKey, std::vector<const CornerTrim*>> trims;
    for (const CornerPlan& plan : plans) {
        trims[plan.incoming.edge].push_back(&plan.incoming);
        trims[plan.outgoing.edge].push_back(&plan.outgoing);
    }
    return trims;
}

const CornerTrim* first_where(const std::vector<const CornerTrim*>& trims, bool corner_at_end) {
    for (const CornerTrim* trim : trims) {
        if (trim->corner_at_end == corner_at_end) return trim;
    }
    return nullptr;
}

}  // namespace

std::expected<void, BlendError> check_trim_overlap(std::span<const CornerPlan> plans) {
    for (const auto& [edge, trims] : trims_by_edge(plans)) {
        const CornerTrim* at_start = first_where(trims, false);
        const CornerTrim* at_end = first_where(trims, true);
        // The edge keeps the stretch between its two cuts. Cuts at 0.3 and 0.7 leave [0.3, 0.7]; a
        // start cut at 0.6 with an end cut at 0.4 leaves nothing and is refused, as are two cuts
        // at 0.5.
        if (at_start != nullptr && at_end != nullptr && !(at_start->parameter < at_end->parameter - trim_slack)) {
            return std::unexpected(BlendError(BlendError::EdgeMisfit{edge, "the blends at its two ends overlap"}));
        }
    }
    return {};
}

std::expected<void, BlendError> add_corner_records(const model::Model& model, std::span<const CornerPlan> plans,
                                                   surgery::Surgery& surgery) {
    for (const CornerPlan& plan : plans) {
        const EditKey origin{plan.corner.vertex};
        // Taken before the pushes, so that the joint can name the two new corners by index.
        const std::size_t first = surgery.corners.size();
        surgery.corners.push_back({{origin}, plan.incoming.point});
        surgery.corners.push_back({{origin}, plan.outgoing.point});
        std::optional<geometry::dim2::TrimmedCurve2> pcurve;
        if (plan.corner.face) {
            const auto* face = model.faces().get(*plan.corner.face);
            VOREL_CHECK(face != nullptr, "face key should be in map");
            auto written = pcurve::pcurve_on(face->surface, plan.curve);
            // Returning here leaves this plan's two corners, and the records of the plans before
            // it, in the surgery.
            if (!written) return std::unexpected(written.error());
            pcurve = std::move(*written);
        }
        surgery.joints.push_back(
            surgery::Joint{plan.curve,
                           {origin},
                           surgery::Insertion{std::move(pcurve), plan.corner.face, plan.corner.incoming},
                           {first, first + 1}});
        surgery.consumed_vertices.push_back(plan.corner.vertex);
    }
    return {};
}

}  // namespace vorel::builders::blend::corner
