#include "builders/removal/merge_plan.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <set>
#include <unordered_map>

#include "builders/removal/face_seeds.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/surface.h"
#include "model/views/face.h"
#include "support/check.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::removal {

namespace {

using Error = CellRemovalError;
using Plan = std::expected<MergePlan, CellRemovalError>;

constexpr double wrap_tolerance = 1e-9;
// How far (relative to the period) a loop's travel may miss a whole period
// and still go once around: the travel sums each pcurve's run, and pcurves
// fitted to the edges of a face (as a file's are read) meet their
// neighbours only within their fit, while a loop that closes in the chart
// travels nothing.
constexpr double wrap_slack = 1e-6;

std::size_t axis_index(Axis2 axis) { return axis == Axis2::U ? 0 : 1; }
Axis2 across(Axis2 axis) { return axis == Axis2::U ? Axis2::V : Axis2::U; }

// The orientation of `target` against the anchor within the anchor's
// 2-cell: 0 alike, 1 opposite, 2 outside that cell.
int colour(const model::Model& model, Dart anchor, Dart target) {
    const auto opposite = model.cell_orientation_from_seed(anchor, target, Dim::Two);
    if (!opposite) return 2;
    return *opposite ? 1 : 0;
}

// The smallest dart of an ascending list that has the anchor's orientation.
std::optional<Dart> smallest_alike(const model::Model& model, Dart anchor, std::span<const Dart> darts) {
    for (Dart d : darts) {
        if (colour(model, anchor, d) == 0) return d;
    }
    return std::nullopt;
}

// The direction around which `darts` wrap once on the face's support.
std::optional<Axis2> wrap_axis(const topology::FaceAttr& face, std::span<const Dart> darts) {
    const auto periodicity = face.surface.periodicity();
    const std::array<std::pair<Axis2, std::optional<double>>, 2> periods{
        {{Axis2::U, periodicity.period_u()}, {Axis2::V, periodicity.period_v()}}};
    for (const auto& [axis, period] : periods) {
        if (!period) continue;
        if (std::abs(std::abs(travel_along(face, darts, axis)) - *period) <= wrap_slack * *period) return axis;
    }
    return std::nullopt;
}

// Whether the loop `darts` that is left wrapping around `axis` caps the
// high end across the axis. The face keeps the region it covers before the
// removal: a loop that travels +u with a face whose boundary runs
// counter-clockwise in (u, v) has that region on its left, towards high v;
// travelling +v the left is towards low u; a clockwise face turns both. A
// face whose boundary cannot be laid out is taken as counter-clockwise.
bool capped_side(const model::Model& model, FaceKey face_key, const topology::FaceAttr& face,
                 std::span<const Dart> darts, Axis2 axis) {
    const bool forward = travel_along(face, darts, axis) > 0.0;
    const auto area = model.face_unchecked(face_key).boundary_signed_area();
    const bool counter_clockwise = !area || !(*area < 0.0);
    const bool left_is_high = axis == Axis2::U ? forward : !forward;
    return counter_clockwise ? left_is_high : !left_is_high;
}

// The loops of the face after the removal, each ascending, ordered by their
// smallest dart: survivor darts joined across alpha_0 and across alpha_1,
// where a step into the edge is replaced by the new link, and a step onto
// a cut edge the face or a solid owns crosses it (along alpha_2, then on
// along alpha_1) as a walk along the face's wire does: the survivors are
// read from those wires, and a cut left at a corner where the removal
// relinks the loop would otherwise part one loop in two.
std::vector<std::vector<Dart>> components(const model::Model& model, const std::set<Dart>& survivors,
                                          const DartSet& edge_set, std::span<const DartPair> pairs) {
    const auto& map = model.topology();
    std::unordered_map<Dart, Dart> partner;
    for (const auto& [a, b] : pairs) {
        partner.insert_or_assign(a, b);
        partner.insert_or_assign(b, a);
    }
    // alpha_1 as it stands after the removal; none where the step ends.
    const auto linked = [&](Dart x) -> std::optional<Dart> {
        const Dart next = map.alpha(1, x);
        if (!edge_set.contains(next)) return next;
        const auto found = partner.find(x);
        return found == partner.end() ? std::nullopt : std::optional<Dart>(found->second);
    };
    const auto turn = [&](Dart x) -> std::optional<Dart> {
        DartSet crossed;
        auto reached = linked(x);
        while (reached && !survivors.contains(*reached) &&
               topology::embedding::is_embedded_cell(map, model.embedding().cells[1], *reached)) {
            const Dart across = map.alpha(2, *reached);
            if (across == *reached || !crossed.insert(across).second) return std::nullopt;
            reached = linked(across);
        }
        return reached;
    };
    std::set<Dart> taken;
    std::vector<std::vector<Dart>> result;
    for (Dart start : survivors) {
        if (taken.contains(start)) continue;
        std::vector<Dart> component{start};
        taken.insert(start);
        for (std::size_t next = 0; next < component.size(); ++next) {
            const Dart x = component[next];
            for (const auto& step : {std::optional<Dart>(map.alpha(0, x)), turn(x)}) {
                if (step && survivors.contains(*step) && taken.insert(*step).second) component.push_back(*step);
            }
        }
        std::ranges::sort(component);
        result.push_back(std::move(component));
    }
    return result;
}

// The least u that the pcurves of `darts` in the face reach, sampled along
// each; none when no dart has a pcurve.
std::optional<double> least_u(const topology::FaceAttr& face, std::span<const Dart> darts) {
    // Enough for the leftmost point of an arc within a small part of its
    // radius; a hole lies clear of its outer loop by more.
    constexpr int samples = 32;
    std::optional<double> least;
    for (Dart d : darts) {
        const auto found = face.pcurves.find(d);
        if (found == face.pcurves.end()) continue;
        for (int i = 0; i <= samples; ++i) {
            const double u = found->second.point_at(static_cast<double>(i) / samples).x;
            if (!least || u < *least) least = u;
        }
    }
    return least;
}

// Whether the pcurves of `darts` close in the face's chart: a loop, not a
// band's rim.
bool closes_in_chart(const topology::FaceAttr& face, std::span<const Dart> darts) {
    double extent = 1.0;
    for (Dart d : darts) {
        const auto found = face.pcurves.find(d);
        if (found == face.pcurves.end()) continue;
        const auto start = found->second.point_at(0.0);
        extent = std::max({extent, std::abs(start.x), std::abs(start.y)});
    }
    return std::abs(travel_along(face, darts, Axis2::U)) <= wrap_tolerance * extent &&
           std::abs(travel_along(face, darts, Axis2::V)) <= wrap_tolerance * extent;
}

// Whether every edge of `darts` has another face than the anchor's across
// it: a hole's rim, not a run of edges inside the face.
bool borders_other_faces(const model::Model& model, Dart anchor, std::span<const Dart> darts) {
    return std::ranges::all_of(darts, [&](Dart d) { return colour(model, anchor, model.topology().alpha(2, d)) == 2; });
}

// The plan that splits the loop of `anchor` on a planar face into the two
// loops `parts`: an outer loop into the part that reaches farthest along -u
// (a hole lies inside it) and a hole, a hole into two holes. None on a face
// of another surface, without loop definitions, whose parts' pcurves or
// seeds are missing, that do not close in the chart, or where a new hole's
// rim runs inside the face (a later removal drops such a loop whole).
std::optional<MergePlan> split_on_plane(const model::Model& model, FaceKey face_key, const topology::FaceAttr& face,
                                        Dart anchor, ProfileKey profile, const std::vector<std::vector<Dart>>& parts) {
    if (face.surface.get_if<geometry::dim3::Plane>() == nullptr) return std::nullopt;
    const auto* loops = face.boundary.loop_list();
    if (loops == nullptr) return std::nullopt;
    const auto split = std::ranges::find_if(*loops, [anchor](const auto& loop) { return loop.seed() == anchor; });
    if (split == loops->end()) return std::nullopt;
    auto s0 = smallest_alike(model, anchor, parts[0]);
    auto s1 = smallest_alike(model, anchor, parts[1]);
    if (!s0 || !s1 || !closes_in_chart(face, parts[0]) || !closes_in_chart(face, parts[1])) return std::nullopt;
    std::vector<topology::LoopDefinition> kept;
    if (split->is_outer()) {
        const auto u0 = least_u(face, parts[0]);
        const auto u1 = least_u(face, parts[1]);
        if (!u0 || !u1) return std::nullopt;
        const bool second_outer = *u1 < *u0;
        if (!borders_other_faces(model, anchor, parts[second_outer ? 0 : 1])) return std::nullopt;
        if (second_outer) std::swap(*s0, *s1);
        kept = {topology::LoopDefinition::outer(*s0), topology::LoopDefinition::inner(*s1)};
    } else if (split->is_inner() && borders_other_faces(model, anchor, parts[0]) &&
               borders_other_faces(model, anchor, parts[1])) {
        kept = {topology::LoopDefinition::inner(*s0), topology::LoopDefinition::inner(*s1)};
    } else {
        return std::nullopt;
    }
    for (const auto& loop : *loops) {
        if (loop.seed() != anchor) kept.push_back(loop);
    }
    return MergePlan::SplitLoop{std::move(kept), face_key, profile, {*s0, *s1}};
}

// Copies of the face's loop definitions other than the anchor's, in seed
// list order.
std::vector<topology::LoopDefinition> kept_definitions(const topology::FaceAttr& face, std::span<const Dart> seeds,
                                                       Dart anchor) {
    std::vector<topology::LoopDefinition> kept;
    const auto* loops = face.boundary.loop_list();
    if (loops == nullptr) return kept;
    for (Dart seed : seeds) {
        if (seed == anchor) continue;
        const auto found = std::ranges::find_if(*loops, [seed](const auto& loop) { return loop.seed() == seed; });
        if (found != loops->end()) kept.push_back(*found);
    }
    return kept;
}

// Whether the face holds the loop seeded at `seed` as one wrapping around
// `axis`: the removal of an edge run out from it and back leaves it
// wrapping, not capping a pole.
bool wraps_already(const topology::FaceAttr& face, Dart seed, Axis2 axis) {
    const auto* loops = face.boundary.loop_list();
    if (loops == nullptr) return false;
    return std::ranges::any_of(*loops, [&](const topology::LoopDefinition& loop) {
        const auto* wrapping = std::get_if<topology::WrappingLoop>(&loop.value);
        return wrapping != nullptr && wrapping->seed == seed && wrapping->axis == axis;
    });
}

// The plan that splits the loop of `anchor`, which wraps around its
// support, into the part that still wraps the same way and a hole: the
// part that closes in the chart and has other faces across all its edges.
// None where the parts are not so, or their seeds are missing.
std::optional<MergePlan> split_off_hole(const model::Model& model, FaceKey face_key, const topology::FaceAttr& face,
                                        Dart anchor, ProfileKey profile, const std::vector<std::vector<Dart>>& parts,
                                        std::span<const Dart> seeds) {
    const auto first_axis = wrap_axis(face, parts[0]);
    const auto second_axis = wrap_axis(face, parts[1]);
    if (first_axis.has_value() == second_axis.has_value()) return std::nullopt;
    const std::size_t wrapping = first_axis ? 0 : 1;
    const Axis2 axis = first_axis ? *first_axis : *second_axis;
    const auto& hole = parts[1 - wrapping];
    if (!wraps_already(face, anchor, axis) || !closes_in_chart(face, hole) ||
        !borders_other_faces(model, anchor, hole)) {
        return std::nullopt;
    }
    const auto kept = smallest_alike(model, anchor, parts[wrapping]);
    const auto cut_off = smallest_alike(model, anchor, hole);
    if (!kept || !cut_off) return std::nullopt;
    std::vector<topology::LoopDefinition> loops{topology::LoopDefinition::wrapping(*kept, axis)};
    std::ranges::copy(kept_definitions(face, seeds, anchor), std::back_inserter(loops));
    loops.push_back(topology::LoopDefinition::inner(*cut_off));
    return MergePlan::SplitOffHole{std::move(loops), face_key, profile, {*kept, *cut_off}};
}

// The plan of a face whose touched loops all vanish with the edge, or none
// to go on with the components (of which there are then none).
std::optional<Plan> plan_vanished_loops(const model::Model& model, Dart dart, const DartSet& edge_set, FaceKey face_key,
                                        const topology::FaceAttr& face, std::span<const Dart> seeds,
                                        std::span<const std::size_t> touched) {
    std::vector<ProfileKey> doomed_profiles;
    for (const auto& [key, profile] : model.profiles()) {
        if (edge_set.contains(profile.dart)) doomed_profiles.push_back(key);
    }
    if (doomed_profiles.empty()) return Plan(std::unexpected(Error::UnregisteredIncidentCell{Dim::One, dart}));
    std::vector<topology::edit::EditKey> doomed_survivors;
    for (ProfileKey key : doomed_profiles) doomed_survivors.push_back(model.staged_survivor(key));
    const std::vector<ProfileKey> directly_doomed = doomed_profiles;
    for (const auto& [key, profile] : model.profiles()) {
        if (std::ranges::find(directly_doomed, key) != directly_doomed.end()) continue;
        if (std::ranges::find(doomed_survivors, model.staged_survivor(key)) != doomed_survivors.end()) {
            doomed_profiles.push_back(key);
        }
    }
    std::vector<FaceKey> doomed_faces;
    for (const auto& [key, attr] : model.faces()) {
        const auto outer = first_outer_seed(attr);
        const auto others = non_outer_seeds(attr);
        if ((outer && edge_set.contains(*outer)) ||
            std::ranges::any_of(others, [&](Dart seed) { return edge_set.contains(seed); })) {
            doomed_faces.push_back(key);
        }
    }
    if (touched.size() == seeds.size()) {
        if (!face.surface.is_closed()) return Plan(std::unexpected(Error::WouldUnboundFace{dart}));
        return Plan(MergePlan::CloseFace{std::move(doomed_profiles), std::move(doomed_faces), face_key,
                                         unbounded_anchor(model, face_key, face)});
    }
    if (touched.size() == 1 && touched.front() != 0) {
        std::vector<Dart> kept;
        for (std::size_t k = 0; k < seeds.size(); ++k) {
            if (k != touched.front()) kept.push_back(seeds[k]);
        }
        return Plan(
            MergePlan::DropInnerLoop{std::move(doomed_profiles), std::move(doomed_faces), std::move(kept), face_key});
    }
    return std::nullopt;
}

// The other faces seeded on the edge, each with whether its chosen seed runs
// against the anchor.
std::vector<std::pair<FaceKey, bool>> reseeded_faces(const model::Model& model, FaceKey face_key,
                                                     const DartSet& edge_set, Dart anchor) {
    std::vector<std::pair<FaceKey, bool>> faces;
    for (const auto& [key, attr] : model.faces()) {
        if (key == face_key) continue;
        std::optional<Dart> chosen = first_outer_seed(attr);
        if (chosen && !edge_set.contains(*chosen)) chosen.reset();
        if (!chosen) {
            for (Dart seed : non_outer_seeds(attr)) {
                if (edge_set.contains(seed)) {
                    chosen = seed;
                    break;
                }
            }
        }
        if (chosen) faces.emplace_back(key, colour(model, anchor, *chosen) == 1);
    }
    return faces;
}

}  // namespace

double travel_along(const topology::FaceAttr& face, std::span<const Dart> darts, Axis2 axis) {
    const std::size_t k = axis_index(axis);
    double travel = -0.0;
    for (Dart d : darts) {
        const auto pcurve = face.pcurves.find(d);
        if (pcurve == face.pcurves.end()) continue;
        const auto end = pcurve->second.point_at(1.0);
        const auto start = pcurve->second.point_at(0.0);
        travel += k == 0 ? end.x - start.x : end.y - start.y;
    }
    return travel;
}

Dart unbounded_anchor(const model::Model& model, FaceKey key, const topology::FaceAttr& face) {
    VOREL_CHECK(model.contains(key), "face should be in the model");
    Dart seed;
    if (const auto* closed = std::get_if<topology::ClosedBoundary>(&face.boundary.value)) {
        seed = closed->seed;
    } else {
        const auto* loops = face.boundary.loop_list();
        VOREL_CHECK(loops != nullptr && !loops->empty(), "a face's loop list is not empty");
        seed = loops->front().seed();
    }
    const auto domain = face.surface.domain();
    const double u = domain.u.start.value + (domain.u.end.value - domain.u.start.value) * 0.5;
    const double v = domain.v.start.value + (domain.v.end.value - domain.v.start.value) * 0.5;
    const double agreement = geometry::dot(model.face_unchecked(key).normal_at(u, v), face.surface.normal_at(u, v));
    if (std::isfinite(agreement) && agreement < 0.0) return model.topology().alpha(0, seed);
    return seed;
}

Plan MergePlan::loops(const model::Model& model, ProfileLookup& profiles, Dart dart, std::span<const Dart> edge_darts,
                      const DartSet& edge_set, std::span<const DartPair> pairs, FaceKey face_key) {
    const topology::FaceAttr* face = model.faces().get(face_key);
    if (face == nullptr) return std::unexpected(Error::UnregisteredIncidentCell{Dim::One, dart});
    const std::vector<Dart> seeds = seed_list(*face);
    std::vector<ProfileKey> edge_profiles;
    for (Dart d : edge_darts) {
        if (const auto profile = profiles.key(d)) edge_profiles.push_back(*profile);
    }
    std::vector<std::size_t> touched;
    for (std::size_t k = 0; k < seeds.size(); ++k) {
        const auto profile = profiles.key(seeds[k]);
        if (profile && std::ranges::find(edge_profiles, *profile) != edge_profiles.end()) touched.push_back(k);
    }
    if (touched.empty()) return std::unexpected(Error::UnregisteredIncidentCell{Dim::One, dart});
    const Dart anchor = seeds[touched.front()];

    std::set<Dart> survivors;
    for (std::size_t k : touched) {
        for (Dart d : profiles.wire(seeds[k])) {
            if (!edge_set.contains(d)) survivors.insert(d);
        }
    }
    if (survivors.empty()) {
        if (auto plan = plan_vanished_loops(model, dart, edge_set, face_key, *face, seeds, touched)) return *plan;
    }

    const auto parts = components(model, survivors, edge_set, pairs);
    const std::size_t t = touched.size();
    const auto anchor_profile = profiles.key(anchor);
    if (parts.size() == 1) {
        const auto& part = parts.front();
        if (const auto axis = wrap_axis(*face, part)) {
            if (t >= 2) return std::unexpected(Error::LoneWrappingLoop{dart});
            if (wraps_already(*face, anchor, *axis)) {
                const auto seed = smallest_alike(model, anchor, part);
                if (!seed || !anchor_profile) return std::unexpected(Error::UnregisteredIncidentCell{Dim::One, dart});
                return MergePlan::KeepWrapping{kept_definitions(*face, seeds, anchor), face_key, *anchor_profile, *seed,
                                               *axis};
            }
            const bool side = capped_side(model, face_key, *face, part, *axis);
            const auto first_with_pcurve = std::ranges::find_if(part,
                                                                [&](Dart d) { return face->pcurves.contains(d); });
            if (first_with_pcurve == part.end()) return std::unexpected(Error::LoneWrappingLoop{dart});
            const auto start = face->pcurves.at(*first_with_pcurve).point_at(0.0);
            const double c = axis_index(*axis) == 0 ? start.y : start.x;
            const auto rows = face->surface.degenerate_rows(across(*axis));
            const bool pole_beyond = std::ranges::any_of(rows, [&](double r) { return side ? r > c : r < c; });
            if (!pole_beyond) return std::unexpected(Error::LoneWrappingLoop{dart});
            const auto seed = smallest_alike(model, anchor, part);
            if (!seed) return std::unexpected(Error::LoneWrappingLoop{dart});
            if (!anchor_profile) return std::unexpected(Error::UnregisteredIncidentCell{Dim::One, anchor});
            return MergePlan::CapLoop{kept_definitions(*face, seeds, anchor),
                                      face_key,
                                      *anchor_profile,
                                      *seed,
                                      *axis,
                                      side};
        }
        const auto seed = smallest_alike(model, anchor, part);
        if (!seed || !anchor_profile) return std::unexpected(Error::UnregisteredIncidentCell{Dim::One, dart});
        std::optional<ProfileKey> merged_profile;
        if (t >= 2) {
            merged_profile = profiles.key(seeds[touched[1]]);
            if (merged_profile == anchor_profile) merged_profile.reset();
        }
        std::vector<Dart> new_seeds;
        for (std::size_t k = 0; k < seeds.size(); ++k) {
            if (k == touched.front()) {
                new_seeds.push_back(*seed);
            } else if (std::ranges::find(touched, k) == touched.end()) {
                new_seeds.push_back(seeds[k]);
            }
        }
        return MergePlan::MergeLoops{std::move(new_seeds),
                                     reseeded_faces(model, face_key, edge_set, anchor),
                                     face_key,
                                     *anchor_profile,
                                     merged_profile,
                                     *seed};
    }
    if (parts.size() == 2 && t == 1) {
        const auto first_axis = wrap_axis(*face, parts[0]);
        const auto second_axis = wrap_axis(*face, parts[1]);
        if (!first_axis && !second_axis && anchor_profile) {
            if (auto plan = split_on_plane(model, face_key, *face, anchor, *anchor_profile, parts)) return *plan;
        }
        if (anchor_profile) {
            if (auto plan = split_off_hole(model, face_key, *face, anchor, *anchor_profile, parts, seeds)) return *plan;
        }
        if (!first_axis || !second_axis || *first_axis != *second_axis) {
            return std::unexpected(Error::LoopWouldSplit{dart, 2});
        }
        const auto s0 = smallest_alike(model, anchor, parts[0]);
        const auto s1 = smallest_alike(model, anchor, parts[1]);
        if (!s0 || !s1) return std::unexpected(Error::LoopWouldSplit{dart, 2});
        if (!anchor_profile) return std::unexpected(Error::UnregisteredIncidentCell{Dim::One, anchor});
        return MergePlan::SplitWrapping{kept_definitions(*face, seeds, anchor),
                                        face_key,
                                        *anchor_profile,
                                        {*s0, *s1},
                                        *first_axis};
    }
    return std::unexpected(Error::LoopWouldSplit{dart, parts.size()});
}

}  // namespace vorel::builders::removal
