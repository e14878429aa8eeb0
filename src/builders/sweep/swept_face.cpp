#include "builders/sweep/swept_face.h"

#include <cmath>
#include <optional>
#include <utility>

#include "builders/faces/polygon.h"
#include "builders/sweep/sewing.h"
#include "builders/sweep/sweep_plan.h"
#include "builders/transform.h"
#include "geometry/tolerance.h"
#include "model/isolate.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/merge_topology.h"
#include "support/check.h"
#include "topology/face_attr.h"

namespace vorel::builders::sweep {
namespace {

using geometry::Vector3;
using geometry::dim3::TrimmedCurve;
using model::edit::EditOrigin;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;
using topology::FaceKey;
namespace tolerance = geometry::tolerance;

// A face's normal must lie this close to the start tangent for the frames
// that carry the section square to the spine.
constexpr double normal_alignment = 0.999999999;

// Walls of every group: per group, per section loop, per section edge.
using GroupWalls = std::vector<std::vector<LoopWalls>>;

std::expected<void, SweepError> check_spine(std::span<const TrimmedCurve> spine) {
    if (spine.empty()) return std::unexpected(SweepError::EmptySpine{});
    const auto start = segment_point(spine.front(), 0.0);
    if ((segment_point(spine.back(), 1.0) - start).length_squared() <= tolerance::squared_length) {
        return std::unexpected(SweepError::ClosedSpine{});
    }
    for (std::size_t j = 1; j < spine.size(); ++j) {
        const auto gap = segment_point(spine[j], 0.0) - segment_point(spine[j - 1], 1.0);
        if (gap.length_squared() > tolerance::squared_length) return std::unexpected(SweepError::DisjointSpine{j});
    }
    return {};
}

// SectionNotNormal or SectionAlongSpine for the face normal `n` against
// the start tangent `t0`.
std::expected<void, SweepError> check_section(const Vector3& n, const Vector3& t0, const SweepOptions& options) {
    const double along = std::fabs(dot(n, t0));
    if (options.frame.is<SweepFrame::Axial>()) {
        if (along <= tolerance::angle) return std::unexpected(SweepError::SectionAlongSpine{});
    } else if (!(along >= normal_alignment)) {
        return std::unexpected(SweepError::SectionNotNormal{});
    }
    return {};
}

// The diagonal (mm) of the box of the section's control points, the size
// to which point matching is scaled.
double section_size(const std::vector<SectionLoop>& loops) {
    bool first = true;
    geometry::Point3 lo;
    geometry::Point3 hi;
    for (const auto& loop : loops) {
        for (const auto& edge : loop.edges) {
            for (const auto& point : edge.curve.control_points()) {
                const auto p = point.cartesian();
                if (first) {
                    lo = hi = p;
                    first = false;
                }
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        }
    }
    const double size = (hi - lo).length();
    return std::isfinite(size) ? size : 0.0;
}

// The face's copy carried by `motion`, merged into the edited model.
FaceKey add_moved_copy(ModelEdit& edit, FaceKey face, const geometry::Rigid& motion) {
    auto copy = model::isolate(model::views::Face(edit.model(), face, false));
    transform::rigid(copy.model, motion);
    const auto& copied = copy.model;
    const auto copy_key = copied.get_key<model::Cell2>(copied.topology().cell_representative(copy.dart, Dim::Two));
    VOREL_CHECK(copy_key.has_value() && copied.contains(*copy_key), "face should be in the model");
    const Dart merged = edit.model().merge(model::views::Face(copied, *copy_key, false));
    const auto key = edit.model().get_key<model::Cell2>(edit.model().topology().cell_representative(merged, Dim::Two));
    VOREL_CHECK(key.has_value(), "face should be in the model");
    return *key;
}

// Turns each cap to face out of the solid: the first against the start
// tangent, the last along the end tangent.
void orient_caps(ModelEdit& edit, const SweepPlan& plan, FaceKey end_cap) {
    const auto normal = [&](FaceKey cap) { return model::views::Face(edit.model(), cap, false).normal_at(0.0, 0.0); };
    if (dot(normal(plan.face), plan.start_tangent) > 0.0) faces::reverse_face_winding_edit(edit, plan.face);
    if (dot(normal(end_cap), plan.end_tangent) < 0.0) faces::reverse_face_winding_edit(edit, end_cap);
}

// Sews each present wall of one loop to the next one around the loop; a
// loop of one edge sews its wall to itself.
std::expected<void, SweepError> sew_around_loop(ModelEdit& edit, const LoopWalls& walls) {
    for (std::size_t k = 0; k < walls.size(); ++k) {
        const auto& wall = walls[k];
        const auto& next = walls[(k + 1) % walls.size()];
        if (!wall || !next || !next->has_start_side || !wall->has_end_side) continue;
        if (auto sewn = sew_edges(edit, wall->end_side, next->start_side); !sewn) return sewn;
    }
    return {};
}

// The walls of every group and loop, each loop sewn around; `keys` gets
// every present wall's face in order.
std::expected<GroupWalls, SweepError> build_walls(ModelEdit& edit, const SweepPlan& plan, std::vector<FaceKey>& keys) {
    GroupWalls walls;
    walls.reserve(plan.groups.size());
    for (const auto& group : plan.groups) {
        auto& group_walls = walls.emplace_back();
        for (const auto& loop : plan.loops) {
            LoopWalls loop_walls;
            loop_walls.reserve(loop.edges.size());
            for (const auto& section : loop.edges) {
                auto wall = SweepPlan::build(edit, group, section);
                if (!wall) return std::unexpected(wall.error());
                loop_walls.push_back(*wall);
            }
            if (auto sewn = sew_around_loop(edit, loop_walls); !sewn) return std::unexpected(sewn.error());
            for (const auto& wall : loop_walls) {
                if (wall) keys.push_back(wall->face);
            }
            group_walls.push_back(std::move(loop_walls));
        }
    }
    return walls;
}

// Sews each section edge's walls of consecutive groups, top to bottom,
// passing over groups where the edge has no wall.
std::expected<void, SweepError> sew_along_spine(ModelEdit& edit, const GroupWalls& walls) {
    if (walls.empty()) return {};
    for (std::size_t l = 0; l < walls.front().size(); ++l) {
        for (std::size_t e = 0; e < walls.front()[l].size(); ++e) {
            std::optional<WallFace> previous;
            for (const auto& group : walls) {
                const auto& wall = group[l][e];
                if (!wall) continue;
                if (previous) {
                    if (auto sewn = sew_edges(edit, previous->top, wall->bottom); !sewn) return sewn;
                }
                previous = wall;
            }
        }
    }
    return {};
}

// The solid whose outer shell is seeded at the section face's outer loop.
topology::SolidKey add_solid(ModelEdit& edit, FaceKey face) {
    const auto* attr = edit.model().faces().get(face);
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    const Dart shell = attr->outer_unchecked();
    const auto origin = EditOrigin::from(face);
    if (!edit.model().sheet_key(shell)) static_cast<void>(edit.add_sheet_with_origin(shell, origin));
    return edit.add_solid_with_origin({{}, shell, std::nullopt}, origin);
}

// Reads the section, plans the spine and tests the section against it.
std::expected<SweepPlan, SweepError> make_plan(const model::Model& model, FaceKey face,
                                               std::span<const TrimmedCurve> spine, const SweepOptions& options,
                                               double& section_sign) {
    auto loops = SweepPlan::read(model, face);
    if (!loops) return std::unexpected(loops.error());
    auto spine_plan = plan_wall_groups(spine, options);
    if (!spine_plan) return std::unexpected(spine_plan.error());
    const Vector3 n = model::views::Face(model, face, false).normal_at(0.0, 0.0);
    if (auto checked = check_section(n, spine_plan->start_tangent, options); !checked) {
        return std::unexpected(checked.error());
    }
    section_sign = dot(n, spine_plan->start_tangent);
    return SweepPlan{std::move(*loops),      std::move(spine_plan->groups), face,
                     spine_plan->end_motion, spine_plan->start_tangent,     spine_plan->end_tangent};
}

}  // namespace

std::expected<SweptSolid, SweepError> add_swept_face_edit(ModelEdit& edit, FaceKey face,
                                                          std::span<const TrimmedCurve> spine,
                                                          const SweepOptions& options) {
    if (!edit.model().contains(face)) return std::unexpected(SweepError::MissingFace{face});
    if (!model::views::Face(edit.model(), face, false).outer_loop()) {
        return std::unexpected(SweepError::FaceWithoutOuterLoop{});
    }
    if (auto checked = check_spine(spine); !checked) return std::unexpected(checked.error());
    double sign = 0.0;
    auto plan = make_plan(edit.model(), face, spine, options, sign);
    if (!plan) return std::unexpected(plan.error());
    VOREL_CHECK(!plan->groups.empty(), "a nonempty spine builds a wall group");

    const FaceKey end_cap = add_moved_copy(edit, face, plan->end_motion);
    orient_caps(edit, *plan, end_cap);

    SweptSolid result{{}, {}, face, end_cap};
    auto walls = build_walls(edit, *plan, result.walls);
    if (!walls) return std::unexpected(walls.error());
    if (auto sewn = sew_along_spine(edit, *walls); !sewn) return std::unexpected(sewn.error());
    const double tolerance = match_tolerance(section_size(plan->loops));
    if (auto sewn = sew_cap(edit, face, walls->front(), 0, tolerance); !sewn) return std::unexpected(sewn.error());
    if (auto sewn = sew_cap(edit, end_cap, walls->back(), 1, tolerance); !sewn) return std::unexpected(sewn.error());
    if (sign <= 0.0) {
        for (const FaceKey wall : result.walls) faces::reverse_face_winding_edit(edit, wall);
    }
    result.solid = add_solid(edit, face);
    return result;
}

}  // namespace vorel::builders::sweep
