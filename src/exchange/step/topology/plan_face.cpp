#include "exchange/step/topology/plan_face.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "exchange/step/convert/pcurve.h"
#include "exchange/step/convert/surfaces.h"
#include "exchange/step/schema/locate.h"
#include "exchange/step/topology/edge_use.h"
#include "exchange/step/topology/loop_area.h"

namespace vorel::exchange::step::topology {

using geometry::dim2::Axis2;
using geometry::dim2::DomainSide;
using geometry::dim3::Surface;
using part21::EntityId;
using part21::ParsedInstance;
using schema::Origin;
using schema::SchemaError;

namespace {

// The smallest absolute parameter-space area that makes a loop wind.
constexpr double least_winding_area = 1e-9;
// How far (relative) the area a loop's samples enclose may exceed the area
// of a bounded domain: the samples' polygon only approximates a curved
// loop.
constexpr double domain_area_slack = 0.01;

SchemaError invalid(const Origin& origin, std::string detail) {
    return SchemaError{SchemaError::Invalid{origin, std::move(detail)}};
}

// A planned bound: its loop, or nothing for a VERTEX_LOOP, and whether it
// was the outer bound.
struct PlannedBound {
    std::optional<PlannedLoop> loop;
    bool outer = false;
};

// Each use must start where the one before it ended, and a loop of two or
// more uses must end where it began.
std::expected<void, StepError> check_chain(const std::vector<PlannedUse>& uses, const Origin& loop) {
    for (std::size_t k = 1; k < uses.size(); ++k) {
        if (uses[k].start_vertex != uses[k - 1].end_vertex) {
            return std::unexpected(
                invalid(loop, "edge " + std::to_string(k) + " starts at " + uses[k].start_vertex.display() +
                                  ", but the one before it ended at " + uses[k - 1].end_vertex.display()));
        }
    }
    if (uses.size() >= 2 && uses.back().end_vertex != uses.front().start_vertex) {
        return std::unexpected(invalid(loop, "the loop ends at " + uses.back().end_vertex.display() + " but began at " +
                                                 uses.front().start_vertex.display()));
    }
    return {};
}

std::expected<PlannedBound, StepError> plan_bound(const convert::ReadContext& context, const Surface& support,
                                                  const Origin& face, EntityId id, ImportReport& report) {
    const ParsedInstance* instance = context.exchange.get(id);
    if (instance == nullptr) return std::unexpected(SchemaError{SchemaError::UndefinedReference{face, id}});
    const Origin origin = Origin::of(*instance);
    const auto& records = instance->instance.records;
    PlannedBound out;
    const part21::Record* record = schema::first_record(records, "FACE_OUTER_BOUND");
    out.outer = record != nullptr;
    if (record == nullptr) record = schema::first_record(records, "FACE_BOUND");
    if (record == nullptr) {
        return std::unexpected(SchemaError{
            SchemaError::WrongEntity{origin, "one of FACE_OUTER_BOUND, FACE_BOUND", schema::found_name(records)}});
    }
    const schema::Located bound{instance, record, origin};
    auto attributes = bound.named_attributes();
    if (!attributes) return std::unexpected(attributes.error());
    auto loop_id = attributes->reference();
    if (!loop_id) return std::unexpected(loop_id.error());
    auto orientation = attributes->boolean();
    if (!orientation) return std::unexpected(orientation.error());

    const ParsedInstance* loop_instance = context.exchange.get(*loop_id);
    if (loop_instance == nullptr) {
        return std::unexpected(SchemaError{SchemaError::UndefinedReference{origin, *loop_id}});
    }
    const auto& loop_records = loop_instance->instance.records;
    if (loop_records.size() > 1) {
        return std::unexpected(
            SchemaError{SchemaError::ComplexInstance{Origin::of(*loop_instance), loop_records.size()}});
    }
    if (loop_records[0].is("VERTEX_LOOP")) return PlannedBound{};
    auto loop = schema::locate_in(*loop_instance, "EDGE_LOOP");
    if (!loop) return std::unexpected(loop.error());
    auto loop_attributes = loop->named_attributes();
    if (!loop_attributes) return std::unexpected(loop_attributes.error());
    auto edges = loop_attributes->references();
    if (!edges) return std::unexpected(edges.error());
    if (edges->empty()) return std::unexpected(invalid(loop->origin, "an edge loop with no edges bounds nothing"));
    if (!*orientation) std::ranges::reverse(*edges);

    PlannedLoop planned;
    planned.uses.reserve(edges->size());
    for (const EntityId oriented : *edges) {
        auto use = plan_use(context, support, loop->origin, oriented, *orientation, report);
        if (!use) return std::unexpected(use.error());
        planned.uses.push_back(std::move(*use));
    }
    if (auto chain = check_chain(planned.uses, loop->origin); !chain) return std::unexpected(chain.error());
    join_across_closing_edges(planned.uses, support);
    chain_in_chart(planned.uses, support);
    planned.area = signed_area(planned.uses, support);
    out.loop = std::move(planned);
    return out;
}

// Whether the loops of a face written without an outer bound are all holes
// of a face on a closed support: each winds against the face's sense. A
// face that covers all of a sphere or a torus but its holes has no outer
// bound to write.
bool bounds_only_holes(const std::vector<PlannedLoop>& loops, const Surface& support, bool same_sense) {
    if (!support.is_closed()) return false;
    return std::ranges::all_of(loops, [&](const PlannedLoop& loop) {
        return std::abs(loop.area) > least_winding_area && (loop.area > 0.0) != same_sense;
    });
}

// A periodic direction of the support that a loop goes once around, and
// whether it goes forward along it.
struct Wrapping {
    Axis2 axis = Axis2::U;
    bool forward = true;
};

// The periodic direction of the support that the loop, laid through one
// chart, goes once around: it ends a whole period from where it starts
// along that direction and where it starts along the other. None for a
// loop that closes.
std::optional<Wrapping> wrapping(const PlannedLoop& loop, const Surface& support) {
    if (loop.uses.empty()) return std::nullopt;
    const auto start = loop.uses.front().pcurve.point_at(0.0);
    const auto end = loop.uses.back().pcurve.point_at(1.0);
    const auto periodicity = support.periodicity();
    const auto wraps = [](double along, double across, std::optional<double> period) {
        constexpr double slack = 1e-9;  // relative to the period
        return period && std::abs(std::abs(along) - *period) <= slack * *period && std::abs(across) <= slack * *period;
    };
    if (wraps(end.x - start.x, end.y - start.y, periodicity.period_u())) return Wrapping{Axis2::U, end.x > start.x};
    if (wraps(end.y - start.y, end.x - start.x, periodicity.period_v())) return Wrapping{Axis2::V, end.y > start.y};
    return std::nullopt;
}

// The direction of `wrapping` for a loop that encloses no area, as a
// circle bounding a band of a cylinder does.
std::optional<Axis2> wrapped_axis(const PlannedLoop& loop, const Surface& support) {
    if (std::abs(loop.area) > least_winding_area) return std::nullopt;
    const auto around = wrapping(loop, support);
    return around ? std::optional<Axis2>{around->axis} : std::nullopt;
}

// The direction every loop goes around when the face is a band between two
// or more such loops: such a face has no outer loop, whatever bound a file
// names outer, and is held by its loops as wrapping loops, as the model
// holds a band once its seam is gone.
std::optional<Axis2> band_axis(const std::vector<PlannedLoop>& loops, const Surface& support) {
    if (loops.size() < 2) return std::nullopt;
    const auto axis = wrapped_axis(loops.front(), support);
    if (!axis) return std::nullopt;
    for (const PlannedLoop& loop : loops) {
        if (wrapped_axis(loop, support) != axis) return std::nullopt;
    }
    return axis;
}

// Whether the curve of some use of the loop comes within `vertex_gap` of a
// pole of the support: the chart there does not say which way round the
// pole the loop turns, and so which of the two regions it parts a closed
// support into lies inside it in the chart. A loop farther off the pole
// than `pole_reach` but within `vertex_gap` is written with no seam from
// its vertex next to the pole, so its image goes once around the chart
// as that of a loop through the pole does.
bool passes_a_pole(const PlannedLoop& loop, const Surface& support) {
    const auto poles = convert::pole_points(support);
    return std::ranges::any_of(loop.uses, [&](const PlannedUse& use) {
        return std::ranges::any_of(poles, [&](const geometry::Point3& pole) {
            return geometry::distance(use.curve.point_at(use.curve.parameter_at(pole)), pole) <= convert::vertex_gap;
        });
    });
}

// Whether the face lies on the left of its loop's image in the chart. The
// face's normal (the support's, turned when same_sense is false) crossed
// with the direction its edge runs along the loop points into the face;
// that is compared with the chart's left of the loop's pcurve, carried onto
// the support, at the sample of the loop farthest from every pole (next to
// a pole the chart's directions say nothing).
bool lies_left_in_chart(const PlannedLoop& loop, const Surface& support, bool same_sense) {
    const auto poles = convert::pole_points(support);
    const auto pole_distance = [&](const geometry::Point3& p) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const geometry::Point3& pole : poles) nearest = std::min(nearest, geometry::distance(p, pole));
        return nearest;
    };
    const PlannedUse* best = nullptr;
    double best_s = 0.5;
    double farthest = -1.0;
    for (const PlannedUse& use : loop.uses) {
        for (const double s : {0.25, 0.5, 0.75}) {
            const auto uv = use.pcurve.point_at(s);
            const double distance = pole_distance(support.point_at(uv.x, uv.y));
            if (distance > farthest) {
                farthest = distance;
                best = &use;
                best_s = s;
            }
        }
    }
    if (best == nullptr) return same_sense;
    // A central difference of the pcurve, by a step that stays inside the
    // use: its direction along the loop in the chart.
    constexpr double step = 1e-4;
    const auto uv = best->pcurve.point_at(best_s);
    const geometry::Vector2 along = best->pcurve.point_at(best_s + step) - best->pcurve.point_at(best_s - step);
    const auto frame = support.point_and_derivative_at(uv.x, uv.y);
    const geometry::Vector3 left = frame.d_u * -along.y + frame.d_v * along.x;
    const double t = best->curve.parameter_at(frame.point);
    const geometry::Vector3 tangent = best->curve.derivative_at(t, 1) * (best->forward ? 1.0 : -1.0);
    const geometry::Vector3 normal = support.normal_at(uv.x, uv.y) * (same_sense ? 1.0 : -1.0);
    return geometry::dot(geometry::cross(normal, tangent), left) > 0.0;
}

// The outer loop of a face on a closed support, named by no bound, of
// several loops of which some pass a pole, read from the face's normal as
// a lone loop's side is: none when every loop bounds a hole. Each loop that
// passes a pole is first laid so that its image closes in the chart. No
// answer when a loop still encloses no area or more than one loop has the
// face inside it.
std::optional<std::optional<std::size_t>> outer_by_normal(std::vector<PlannedLoop>& loops, const Surface& support,
                                                          bool same_sense) {
    for (PlannedLoop& loop : loops) {
        if (!passes_a_pole(loop, support)) continue;
        unwrap_seam_loop(loop, support, same_sense);
        close_at_pole(loop, support);
    }
    std::optional<std::size_t> outer;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const PlannedLoop& loop = loops[i];
        if (std::abs(loop.area) <= least_winding_area || wrapping(loop, support)) return std::nullopt;
        if (lies_left_in_chart(loop, support, same_sense) != (loop.area > 0.0)) continue;
        if (outer) return std::nullopt;
        outer = i;
    }
    return outer;
}

// Whether every loop encloses no more of the chart than the support's
// whole domain, when that is bounded both ways: a face's loop, laid through
// one chart, parts one copy of the domain at most, and one that encloses
// more has run along some edge over another stretch than the face's own
// (a seam between two points of its image a period apart).
bool loops_fit_domain(const std::vector<PlannedLoop>& loops, const Surface& support) {
    const auto domain = support.domain();
    const double area = (domain.u.max() - domain.u.min()) * (domain.v.max() - domain.v.min());
    if (!std::isfinite(area)) return true;
    return std::ranges::all_of(loops, [&](const PlannedLoop& loop) {
        return !(std::abs(loop.area) > (1.0 + domain_area_slack) * area);
    });
}

// The bounded face, unless a loop encloses more than the support's domain.
std::expected<PlannedFace, StepError> fitting(PlannedFace::Bounded face, const Origin& origin) {
    if (!loops_fit_domain(face.loops, face.surface)) {
        return std::unexpected(invalid(origin, "a loop encloses more of the chart than its support's whole domain"));
    }
    return face;
}

}  // namespace

std::expected<PlannedFace, StepError> plan_face(const convert::ReadContext& context, const FaceInput& face,
                                                ImportReport& report) {
    const Origin origin{face.face, face.line};
    auto support = convert::read_surface(context, origin, face.geometry);
    if (!support) return std::unexpected(support.error());

    std::vector<PlannedLoop> loops;
    std::optional<std::size_t> outer;
    for (const EntityId id : face.bounds) {
        auto bound = plan_bound(context, *support, origin, id, report);
        if (!bound) return std::unexpected(bound.error());
        if (!bound->loop) continue;
        if (bound->outer) outer = loops.size();
        loops.push_back(std::move(*bound->loop));
    }
    if (loops.empty()) {
        if (!support->is_closed()) {
            return std::unexpected(invalid(origin, "a face bounded by nothing needs a support that closes"));
        }
        return PlannedFace::Boundaryless{std::move(*support), !face.same_sense};
    }
    // A lone loop through or beside a pole of a closed support parts it in
    // two. How its image was laid along the pole's row decides which part
    // the image encloses in the chart, but not which part the face covers:
    // that is read from the face's normal, and the face is the part inside
    // the image, the support less it or, when the image goes once around,
    // the part between it and one end of the chart.
    if (loops.size() == 1 && support->is_closed() && passes_a_pole(loops.front(), *support)) {
        PlannedLoop& loop = loops.front();
        unwrap_seam_loop(loop, *support, face.same_sense);
        const bool from_pole = close_at_pole(loop, *support);
        // A loop that passes a pole within one of its edges, turning round
        // the pole the way the edge passes it, may still go once around: it
        // then caps the end of the chart on the face's side.
        if (const auto around = wrapping(loop, *support); around && !from_pole) {
            // Forward along the direction, the chart's left is the high end
            // of the other parameter.
            const bool high = around->forward == lies_left_in_chart(loop, *support, face.same_sense);
            const PlannedFace::Bounded::Cap cap{around->axis, high ? DomainSide::High : DomainSide::Low};
            return fitting(PlannedFace::Bounded{std::move(*support), std::move(loops), std::nullopt, std::nullopt, cap},
                           origin);
        }
        if (std::abs(loop.area) > least_winding_area) {
            const bool inside = lies_left_in_chart(loop, *support, face.same_sense) == (loop.area > 0.0);
            return fitting(PlannedFace::Bounded{std::move(*support), std::move(loops),
                                                inside ? std::optional<std::size_t>{0} : std::nullopt},
                           origin);
        }
    }
    // Next to a pole the chart's area signs do not say which side of a loop
    // the face lies on; the face's normal does.
    if (!outer && loops.size() > 1 && support->is_closed() &&
        std::ranges::any_of(loops, [&](const PlannedLoop& loop) { return passes_a_pole(loop, *support); })) {
        if (const auto by_normal = outer_by_normal(loops, *support, face.same_sense)) {
            return fitting(PlannedFace::Bounded{std::move(*support), std::move(loops), *by_normal}, origin);
        }
    }
    if (const auto band = band_axis(loops, *support)) {
        return fitting(PlannedFace::Bounded{std::move(*support), std::move(loops), std::nullopt, band}, origin);
    }
    if (!outer && bounds_only_holes(loops, *support, face.same_sense)) {
        return fitting(PlannedFace::Bounded{std::move(*support), std::move(loops), std::nullopt}, origin);
    }
    if (!outer) {
        if (loops.size() == 1) {
            outer = 0;
        } else {
            std::size_t largest = 0;
            for (std::size_t i = 1; i < loops.size(); ++i) {
                if (std::abs(loops[i].area) >= std::abs(loops[largest].area)) largest = i;
            }
            outer = largest;
            report.record({face.face, face.line, ImportSkipReason::GuessedOuterBound{loops.size()}});
        }
    }
    PlannedLoop& outer_loop = loops[*outer];
    unwrap_seam_loop(outer_loop, *support, face.same_sense);
    if (outer_loop.area != 0.0 && (outer_loop.area > 0.0) != face.same_sense) {
        report.record({face.face, face.line, ImportSkipReason::SenseMismatch{}});
    }
    return fitting(PlannedFace::Bounded{std::move(*support), std::move(loops), outer}, origin);
}

}  // namespace vorel::exchange::step::topology
