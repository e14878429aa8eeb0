/*
 * Closes a run of faces into a solid by walling the space between the first and the last with
 * skinned columns. The piece ends in the plan drive two passes over the caps: one cuts them so
 * that each column start has a vertex, the other looks up the edge between two such points and
 * sews it. Both passes derive their tolerance from the same piece ends, so they agree on which
 * points coincide. The order is fixed: cuts come before the lookup, column faces before the
 * sewing, and the sheet and solid last, seeded from one dart of the first cap.
 */
#include "builders/loft/capped_loft.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "builders/faces/polygon.h"
#include "builders/faces/split.h"
#include "builders/loft/loft_columns.h"
#include "builders/loft/loft_plan.h"
#include "builders/loft/sew_edges.h"
#include "model/edit/model_edit.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/vertex.h"
#include "support/check.h"
#include "topology/cell_attrs.h"
#include "topology/face_attr.h"

namespace vorel::builders::loft {
namespace {

using geometry::Point3;
using model::Model;
using model::edit::EditOrigin;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;
using Plan = LoftPlan<CappedSection>;

constexpr double length_tolerance = 1e-9;

// 1e-9 mm, or 1e-9 of the diagonal of the box round the section's piece
// ends when that is larger.
double section_tolerance(std::span<const PieceEnds> ends) {
    // Needs at least one piece, since the box grows from its first point. A box with a diagonal of
    // 5000 gives a tolerance of 5e-6, while one of 0.5 stays at 1e-9.
    Point3 low = ends.front().first;
    Point3 high = low;
    for (const auto& [start, end] : ends) {
        for (const Point3& p : {start, end}) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    }
    const double size = (high - low).length();
    // An infinite diagonal would make every point match every other, so a size that is not finite
    // falls back to the fixed length.
    return std::isfinite(size) ? std::max(length_tolerance, length_tolerance * size) : length_tolerance;
}

bool is_near(const Point3& a, const Point3& b, double tolerance) {
    // Compared in squares, which spares the root; a distance equal to the tolerance still counts
    // as near.
    return (a - b).length_squared() <= tolerance * tolerance;
}

bool has_vertex_at(const Model& model, topology::FaceKey face, const Point3& p, double tolerance) {
    for (const auto& vertex : model::views::Face(model, face, false).vertices()) {
        const auto* attr = model.vertices().get(vertex.key());
        if (attr != nullptr && is_near(attr->point, p, tolerance)) return true;
    }
    return false;
}

// The normalised parameter at which the edge takes `p`, if it does: the
// foot of `p` on the edge's curve lies within `tolerance` of it and inside
// the interval as read from the edge record's dart.
std::optional<double> edge_fraction_at(const Model& model, topology::EdgeKey key, const Point3& p, double tolerance) {
    const auto* attr = model.edges().get(key);
    VOREL_CHECK(attr != nullptr, "edge should be in the model");
    const auto trimmed = model::views::EdgeCore(model, key, attr->dart).classify().core().trimmed_curve();
    // Points off the trimmed edge are turned away here, so the fraction below is worked out just
    // for points the edge takes.
    if (!trimmed.contains(p, tolerance)) return std::nullopt;
    const double t0 = trimmed.interval.start.value;
    const double t1 = trimmed.interval.end.value;
    double t = trimmed.curve.parameter_at(p);
    if (trimmed.curve.is<geometry::dim3::Circle>() || trimmed.curve.is<geometry::dim3::Ellipse>()) {
        // The angle moved by the whole turns that bring it next to the middle.
        constexpr double turn = 2.0 * std::numbers::pi;
        const double middle = t0 + (t1 - t0) * 0.5;
        // On an interval from 6.0 to 7.0, a foot at 0.3 is 6.2 short of the middle, which rounds
        // to one turn: `t` becomes about 6.583 and the fraction 0.583.
        t += turn * std::round((middle - t) / turn);
    }
    // An interval of no length would divide by zero, so its start stands for the whole of it.
    if (t1 == t0) return 0.0;
    // A falling interval works as well, because both differences change sign: from 4 to 2, a `t`
    // of 3 gives 0.5.
    return (t - t0) / (t1 - t0);
}

// Makes sure the cap has a vertex at `p` by splitting the first edge that takes the point.
// Existing corners are looked for first, because the end of an edge also lies on it and a split
// there would leave a piece of next to no length. A point on no edge and a split that fails both
// give CapCutFailed; the split's own reason is dropped.
std::expected<void, LoftError> cut_cap_at(ModelEdit& edit, topology::FaceKey face, std::size_t section, const Point3& p,
                                          double tolerance) {
    const Model& model = edit.model();
    if (has_vertex_at(model, face, p, tolerance)) return {};
    for (const auto& edge : model::views::Face(model, face, false).edges()) {
        const auto fraction = edge_fraction_at(model, edge.core().key(), p, tolerance);
        if (!fraction) continue;
        if (auto split = faces::split_face_edge_edit(edit, face, edge.core().key(), *fraction); !split) {
            return std::unexpected(LoftError::CapCutFailed{section, p});
        }
        // Leaves at once, since the split has changed the edges that this loop walks.
        return {};
    }
    return std::unexpected(LoftError::CapCutFailed{section, p});
}

// Cuts at `piece.first` alone: round a closed section each piece ends where the next one starts,
// so the starts cover the ends too. The section index is carried along for the error, so a run of
// four sections reports 0 or 3.
std::expected<void, LoftError> cut_caps(ModelEdit& edit, const Plan& plan) {
    const std::size_t last = plan.sections.size() - 1;
    const std::array<std::pair<const std::vector<PieceEnds>*, std::size_t>, 2> ends{
        {{&plan.seams.first, 0}, {&plan.seams.second, last}}};
    const std::array<topology::FaceKey, 2> caps{plan.ends.first.face, plan.ends.second.face};
    for (std::size_t end = 0; end < 2; ++end) {
        const auto& [pieces, section] = ends[end];
        const double tolerance = section_tolerance(*pieces);
        for (const auto& piece : *pieces) {
            if (auto cut = cut_cap_at(edit, caps[end], section, piece.first, tolerance); !cut) return cut;
        }
    }
    return {};
}

// The cap dart whose edge runs from `start` to `end` in the cap's own
// direction of travel, read either way round.
std::optional<Dart> cap_dart_between(const Model& model, topology::FaceKey cap, const PieceEnds& piece,
                                     double tolerance) {
    const auto& map = model.topology();
    for (const auto& loop : model::views::Face(model, cap, false).loops()) {
        for (const Dart d : loop.darts()) {
            // The partner in dimension zero is the other end of the same edge, so one visit can
            // test both directions.
            const Dart other = map.alpha(Dim::Zero, d);
            const auto here = model.point_at_dart(d);
            const auto there = model.point_at_dart(other);
            if (!here || !there) continue;
            if (is_near(*here, piece.first, tolerance) && is_near(*there, piece.second, tolerance)) return d;
            // Here the cap runs against the piece, so the partner is returned. Either way the
            // result sits at `piece.first`, as the column's own section dart sits at the column
            // start, and the sewing pairs start with start.
            if (is_near(*here, piece.second, tolerance) && is_near(*there, piece.first, tolerance)) return other;
        }
    }
    return std::nullopt;
}

// Piece k must belong to column k, because one index reads both lists. The cuts must already be
// made: a column start in the middle of a cap edge has no dart of its own, and the lookup would
// end in CapEdgeMissing.
std::expected<void, LoftError> sew_caps(ModelEdit& edit, const Plan& plan, const LoftColumns& columns) {
    const std::array<const std::vector<PieceEnds>*, 2> ends{&plan.seams.first, &plan.seams.second};
    const std::array<topology::FaceKey, 2> caps{plan.ends.first.face, plan.ends.second.face};
    for (std::size_t end = 0; end < 2; ++end) {
        const double tolerance = section_tolerance(*ends[end]);
        for (std::size_t k = 0; k < columns.faces.size(); ++k) {
            const auto taken = cap_dart_between(edit.model(), caps[end], (*ends[end])[k], tolerance);
            if (!taken) return std::unexpected(LoftError::CapEdgeMissing{k, end});
            const Dart column = end == 0 ? columns.faces[k].first_section : columns.faces[k].last_section;
            if (auto sewn = sew_edges(edit, *taken, column); !sewn) return sewn;
        }
    }
    return {};
}

// Judges each cap by the sign of its normal at (0, 0) against the plan's direction: for a
// direction of (0, 0, 1), the first cap is turned when its normal has a positive z, the last when
// it has a negative one. A product of exactly 0 leaves the cap as it is. The columns are not
// measured but turned together by the plan's `forward` flag, so their windings stay consistent
// with one another.
void orient_faces(ModelEdit& edit, const Plan& plan, const LoftColumns& columns) {
    if (!plan.forward) {
        for (const auto& column : columns.faces) faces::reverse_face_winding_edit(edit, column.face);
    }
    const auto& d = plan.direction;
    const auto first = plan.ends.first.face;
    if (dot(model::views::Face(edit.model(), first, false).normal_at(0.0, 0.0), d) > 0.0) {
        faces::reverse_face_winding_edit(edit, first);
    }
    const auto last = plan.ends.second.face;
    if (dot(model::views::Face(edit.model(), last, false).normal_at(0.0, 0.0), d) < 0.0) {
        faces::reverse_face_winding_edit(edit, last);
    }
}

// Runs after the sewing, when one dart of the first cap can stand for the whole shell, so the
// sheet and the solid share it as their seed. A sheet already registered at that dart is kept and
// no second one is added.
topology::SolidKey add_shell_and_solid(ModelEdit& edit, const Plan& plan) {
    const auto* attr = edit.model().faces().get(plan.ends.first.face);
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    const Dart seed = attr->outer_unchecked();
    const auto origin = EditOrigin::from_many(plan.lineage);
    if (!edit.model().sheet_key(seed)) static_cast<void>(edit.add_sheet_with_origin(seed, origin));
    return edit.add_solid_with_origin(topology::SolidAttr{{}, seed, std::nullopt}, origin);
}

}  // namespace

std::expected<topology::SolidKey, LoftError> add_loft(Model& model, std::vector<CappedSection> sections,
                                                      std::optional<std::size_t> v_degree) {
    // Counted before `sections` is moved into the plan. The plan in turn is read before the
    // transaction opens, so a section it refuses fails before an edit has begun.
    if (sections.size() < 2) return std::unexpected(LoftError::TooFewSections{sections.size()});
    auto plan = Plan::read(model, std::move(sections), v_degree);
    if (!plan) return std::unexpected(plan.error());
    return model.run_transaction([&](ModelEdit& edit) -> std::expected<topology::SolidKey, LoftError> {
        // A single closed column is walled by a quad whose sides are one
        // seam edge, like a swept disc's wall, so its caps are cut at the
        // seam point as caps are at every column's start: a wall closed
        // without wrapping needs that edge for a section that crosses the
        // seam and comes back to end on it.
        if (auto cut = cut_caps(edit, *plan); !cut) return std::unexpected(cut.error());
        auto columns = add_column_faces(edit, *plan, ClosedColumn::Seamed);
        if (!columns) return std::unexpected(columns.error());
        if (auto sewn = sew_columns(edit, *columns, true); !sewn) return std::unexpected(sewn.error());
        if (auto sewn = sew_caps(edit, *plan, *columns); !sewn) return std::unexpected(sewn.error());
        orient_faces(edit, *plan, *columns);
        return add_shell_and_solid(edit, *plan);
    });
}

}  // namespace vorel::builders::loft
