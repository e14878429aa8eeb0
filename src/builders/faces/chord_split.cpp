#include "builders/faces/chord_split.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "builders/faces/chord_path.h"
#include "builders/faces/hanging_cuts.h"
#include "builders/faces/imprint_values.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/ring_holes.h"
#include "builders/faces/ring_split.h"
#include "builders/faces/row_crossings.h"
#include "builders/faces/support.h"
#include "builders/removal/profile_lookup.h"
#include "builders/scaffold.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"
#include "model/views/boundary_orientation.h"
#include "model/views/cell_lookup.h"
#include "model/views/loop_kind.h"
#include "support/check.h"
#include "topology/edit/edit_event.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::faces {
namespace {

using model::views::LoopKind;
using scaffold::CutAttachment;
using topology::Dart;
using topology::Dim;
using topology::LoopDefinition;
using topology::edit::EditKey;
using topology::edit::EditOrigin;
using topology::embedding::EntityOwner;

// The darts at one loop corner where the chord attaches: x ends the
// incoming edge use (or the cut's return side when a cut hangs there), y
// starts the outgoing one.
struct CornerDarts {
    Dart x;
    Dart y;
    std::optional<CutAttachment> cut;
};

CornerDarts corner_darts(const model::Model& model, const std::vector<Dart>& loop, std::size_t corner) {
    const auto& map = model.topology();
    const std::size_t n = loop.size();
    const Dart y = loop[corner];
    VOREL_CHECK(model::views::edge_at(model, y).has_value(), "LoopCorner outgoing dart must have an edge");
    const Dart incoming = loop[(corner + n - 1) % n];
    VOREL_CHECK(model::views::edge_at(model, incoming).has_value(), "LoopCorner incoming dart must have an edge");
    Dart x = map.alpha(Dim::Zero, incoming);
    Dart next = map.alpha(Dim::One, x);
    if (next == y) return {x, y, std::nullopt};
    // Cuts leave the corner between the two uses: the chord goes in on the
    // loop's side of the last, where the boundary comes back along it. Cuts
    // before it (holes joined at one corner) stay for the hanging cuts'
    // settling.
    for (std::size_t guard = 0; guard < loop.size() * 4; ++guard) {
        const Dart back = map.alpha(Dim::Two, next);
        const Dart after = map.alpha(Dim::One, back);
        if (after == y) return {back, y, CutAttachment{next, back}};
        x = back;
        next = after;
    }
    support::fail("the cuts at a loop corner come back to its outgoing use");
}

void check_done(const std::expected<void, model::edit::ModelEditError>& done, const char* message) {
    VOREL_CHECK(done.has_value(), message);
}

// The four darts of each chord piece, a and b on one side (a at the piece's
// start), c and d on the other (d at the piece's start), chained piece to
// piece; each piece's pcurve goes into `pcurves` at a moved by `shifts[0]`,
// reversed at c moved by `shifts[1]`, and a vertex at the start of every
// piece after the first.
std::vector<std::array<Dart, 4>> add_chord_darts(model::edit::ModelEdit& edit, topology::FaceKey face,
                                                 topology::FaceAttr& attr, const FaceImprintCut& cut,
                                                 const std::array<geometry::Vector2, 2>& shifts) {
    std::vector<std::array<Dart, 4>> chord;
    for (std::size_t k = 0; k < cut.pieces.size(); ++k) {
        const auto& pcurve = cut.pieces[k].imprint.pcurve;
        const auto moved = [&](const geometry::Vector2& shift) {
            if (shift.x == 0.0 && shift.y == 0.0) return pcurve;
            auto translated = pcurve.translated(shift.x, shift.y);
            return translated ? std::move(*translated) : pcurve;
        };
        const Dart a = edit.add_dart();
        const Dart b = edit.add_dart();
        const Dart c = edit.add_dart();
        const Dart d = edit.add_dart();
        check_done(edit.link(Dim::Zero, a, b), "fresh section edge");
        check_done(edit.link(Dim::Zero, c, d), "fresh section edge");
        check_done(edit.link(Dim::Two, a, d), "fresh section sides");
        check_done(edit.link(Dim::Two, b, c), "fresh section sides");
        attr.pcurves.insert_or_assign(a, moved(shifts[0]));
        attr.pcurves.insert_or_assign(c, moved(shifts[1]).reversed());
        if (k > 0) {
            check_done(edit.link(Dim::One, chord.back()[1], a), "chain vertex");
            check_done(edit.link(Dim::One, d, chord.back()[2]), "reverse chain vertex");
            const auto uv = pcurve.point_at(0.0);
            static_cast<void>(edit.add_vertex_with_origin({a, attr.surface.point_at(uv.x, uv.y), {}},
                                                          EditOrigin::from(EditKey(face))));
        }
        chord.push_back({a, b, c, d});
    }
    return chord;
}

// Joins the chord to the loop at its corners; the seeds of the two sides,
// the one through the chord's a-side second.
std::pair<Dart, Dart> attach_chord(model::edit::ModelEdit& edit, const CornerDarts& start, const CornerDarts& end,
                                   bool same_corner, const std::vector<std::array<Dart, 4>>& chord) {
    const auto& map = edit.model().topology();
    const auto& first = chord.front();
    const auto& last = chord.back();
    VOREL_CHECK(map.alpha(Dim::One, start.x) != start.x, "split start corner must be alpha1-linked");
    check_done(edit.unlink(Dim::One, start.x), "split start corner must be alpha1-linked");
    if (!same_corner) {
        VOREL_CHECK(map.alpha(Dim::One, end.x) != end.x, "split end corner must be alpha1-linked");
        check_done(edit.unlink(Dim::One, end.x), "split end corner must be alpha1-linked");
    }
    check_done(edit.link(Dim::One, start.x, first[0]), "split start must be alpha1-free after unlink");
    check_done(edit.link(Dim::One, last[1], end.y), "section endpoint must be alpha1-free");
    if (same_corner) {
        check_done(edit.link(Dim::One, first[3], last[2]), "section endpoint must be alpha1-free");
        return {last[2], start.y};
    }
    check_done(edit.link(Dim::One, end.x, last[2]), "split end must be alpha1-free after unlink");
    check_done(edit.link(Dim::One, first[3], start.y), "section endpoint must be alpha1-free");
    return {start.y, end.y};
}

// The kinds of the retained and the new side.
std::pair<LoopKind, LoopKind> side_kinds(const model::Model& model, const LoopDefinition& loop,
                                         const SplitSide& retained, const SplitSide& fresh) {
    const auto kind = LoopKind::of(loop);
    if (kind.is<LoopKind::Outer>() || kind.is<LoopKind::Inner>()) return {kind, kind};
    const auto* wraps = kind.get_if<LoopKind::Wrapping>();
    const auto axis = wraps != nullptr ? wraps->axis : kind.get_if<LoopKind::Capping>()->axis;
    const double retained_travel = std::abs(loop_travel(model, retained.pcurves, retained.seed, axis));
    const double fresh_travel = std::abs(loop_travel(model, fresh.pcurves, fresh.seed, axis));
    // The side that still goes round keeps the loop's kind: a loop round a
    // pole (a cap) stays one, and the trim of its part reaches the pole.
    const LoopKind round = wraps != nullptr ? LoopKind{{}, LoopKind::Wrapping{axis}} : kind;
    const LoopKind outer{{}, LoopKind::Outer{}};
    if (fresh_travel > retained_travel) return {outer, round};
    return {round, outer};
}

LoopDefinition definition_of(const SplitSide& side) {
    if (const auto* wrapping = side.kind.get_if<LoopKind::Wrapping>()) {
        return LoopDefinition::wrapping(side.seed, wrapping->axis);
    }
    if (const auto* capping = side.kind.get_if<LoopKind::Capping>()) {
        return LoopDefinition::capping(side.seed, capping->axis, capping->side);
    }
    return side.kind.is<LoopKind::Inner>() ? LoopDefinition::inner(side.seed) : LoopDefinition::outer(side.seed);
}

// Whether the profile of `dart` is the profile of one of `loops` after the
// first.
bool reaches_later_loop(const model::Model& model, Dart dart, const std::vector<LoopDefinition>& loops) {
    const auto profile = model.profile_key(dart);
    if (!profile) return false;
    for (std::size_t i = 1; i < loops.size(); ++i) {
        if (model.profile_key(loops[i].seed()) == profile) return true;
    }
    return false;
}

// One of the two faces of a split: its key, its side's seed and its loops.
struct SplitPart {
    topology::FaceKey face;
    Dart seed;
    const std::vector<LoopDefinition>* loops;
};

// Gives the cut at a chord corner, now hanging on the side seeded `side`, to
// the part whose later loops it reaches, moving it after that part's seed
// edge use when it hangs on the other side. Errors: CutUnassigned (face, cut
// dart), ModelEdit when the move fails.
std::expected<void, FaceImprintSplitError> settle_corner_cut(model::edit::ModelEdit& edit, topology::FaceKey face,
                                                             const CutAttachment& cut, Dart side, const SplitPart& kept,
                                                             const SplitPart& made) {
    const Dart reached = CutAttachment::across(cut.first, edit.model());
    const SplitPart* receiver = nullptr;
    if (reaches_later_loop(edit.model(), reached, *kept.loops)) {
        receiver = &kept;
    } else if (reaches_later_loop(edit.model(), reached, *made.loops)) {
        receiver = &made;
    } else {
        return std::unexpected(FaceImprintSplitError::CutUnassigned{face, cut.first});
    }
    if (side != receiver->seed) {
        if (auto moved = cut.move_after(edit, receiver->seed); !moved) {
            return std::unexpected(FaceImprintSplitError(std::move(moved.error())));
        }
    }
    cut.give_to(edit, receiver->face);
    return {};
}

// Gives every cut hanging on a loop of `part` to the part whose later loops
// it reaches, moving it after that part's seed edge use when it is the
// other part: a hole joined to the split loop away from the chord's
// corners, or to another loop the part keeps (the other rim of a band), may
// lie on the far side of the chord, and each of the cuts that hang at one
// corner (holes joined at one vertex) is settled on its own. Cuts that reach
// no later loop of either part stay. Error: ModelEdit when a move fails.
std::expected<void, FaceImprintSplitError> settle_hanging_cuts(model::edit::ModelEdit& edit, const SplitPart& part,
                                                               const SplitPart& other) {
    const auto& model = edit.model();
    const auto& map = model.topology();
    std::vector<CutAttachment> strays;
    std::vector<Dart> seeds{part.seed};
    for (std::size_t k = 1; k < part.loops->size(); ++k) {
        if (!(*part.loops)[k].is_inner()) seeds.push_back((*part.loops)[k].seed());
    }
    for (const Dart seed : seeds) {
        for (const Dart use : walked_loop(model, seed)) {
            for (const Dart cut : cuts_at_corner(model, CutAttachment::across(use, model))) {
                const Dart reached = CutAttachment::across(cut, model);
                if (!reaches_later_loop(model, reached, *part.loops) &&
                    reaches_later_loop(model, reached, *other.loops)) {
                    strays.push_back({cut, map.alpha(Dim::Two, cut)});
                }
            }
        }
    }
    for (const auto& stray : strays) {
        if (auto moved = stray.move_after(edit, other.seed); !moved) {
            return std::unexpected(FaceImprintSplitError(std::move(moved.error())));
        }
        stray.give_to(edit, other.face);
    }
    return {};
}

// Registers the profile of the side of a chord split that has none: one of
// the two sides keeps the loop's profile `source`, the other gets a new one
// that comes from it.
void add_split_profile(model::edit::ModelEdit& edit, Dart other_seed, Dart chord_seed, topology::ProfileKey source) {
    removal::ProfileLookup split_profiles(edit.model());
    const auto first_profile = split_profiles.key(other_seed);
    const auto second_profile = split_profiles.key(chord_seed);
    VOREL_CHECK((first_profile == source && !second_profile) || (second_profile == source && !first_profile),
                "a chord split must retain one source profile and create one split profile");
    static_cast<void>(
        edit.add_profile_with_origin(first_profile ? chord_seed : other_seed, EditOrigin::from(EditKey(source))));
}

// Samples per loop use or chord piece where the turning sense of a side of
// a hole chord is measured.
constexpr std::size_t side_samples = 8;

// The samples along the loop uses darts[from], ..., darts[to - 1] (indices
// taken round the loop), each use's pcurve from its start.
std::optional<std::vector<geometry::Point2>> arc_samples(const std::vector<Dart>& darts, std::size_t from,
                                                         std::size_t to, const topology::PcurveMap& pcurves) {
    std::vector<geometry::Point2> samples;
    const std::size_t n = darts.size();
    for (std::size_t k = from; k % n != to % n || k == from; ++k) {
        const auto found = pcurves.find(darts[k % n]);
        if (found == pcurves.end()) return std::nullopt;
        for (std::size_t j = 0; j < side_samples; ++j) {
            samples.push_back(found->second.point_at(static_cast<double>(j) / side_samples));
        }
        if (k + 1 - from >= n) break;
    }
    return samples;
}

// Whether index k lies on the arc of uses from `from` up to `to` (round the
// loop of n uses), ends excluded.
bool strictly_between(std::size_t k, std::size_t from, std::size_t to, std::size_t n) {
    const std::size_t offset = (k + n - from) % n;
    return offset > 0 && offset < (to + n - from) % n;
}

// How far along a use or chord piece, as a fraction of its parameter
// range, the point lies that tells which angle at a corner it enters.
constexpr double corner_probe_fraction = 1.0 / 64.0;

// The counter-clockwise turn from direction `from` to direction `to`, in
// [0, 2 pi).
double turn_between(geometry::Vector2 from, geometry::Vector2 to) {
    const double turn = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
    return turn < 0.0 ? turn + 2.0 * std::numbers::pi : turn;
}

// The corner of the loop `darts` at the vertex of corner `corner` whose
// angle holds `inward`, the point a chord reaches a short way from that
// vertex: a vertex that a joined loop passes twice (where a chord joined a
// hole to the loop at a vertex of its own) has one corner per angle the
// face fills there, and a chord must go in at the one it runs into (the
// nearest such corner in the chart, where a seam puts them apart).
// `corner` itself when the vertex is passed once or no angle holds the
// point. The face lies left of the loop when `face_on_left` says so (a
// hole, which turns against the face's boundary), else when the loop's
// samples turn counter-clockwise.
std::size_t corner_holding(const model::Model& model, const std::vector<Dart>& darts, const topology::FaceAttr& attr,
                           std::size_t corner, geometry::Point2 inward,
                           std::optional<bool> face_on_left = std::nullopt) {
    const auto& pcurves = attr.pcurves;
    const auto periods = attr.surface.periodicity();
    const auto& map = model.topology();
    const std::size_t n = darts.size();
    const Dart vertex = map.cell_representative(darts[corner], Dim::Zero);
    std::vector<std::size_t> candidates;
    for (std::size_t k = 0; k < n; ++k) {
        if (map.cell_representative(darts[k], Dim::Zero) == vertex) candidates.push_back(k);
    }
    if (candidates.size() < 2) return corner;
    bool face_left = face_on_left.value_or(false);
    if (!face_on_left) {
        const auto loop = arc_samples(darts, 0, n, pcurves);
        if (!loop) return corner;
        face_left = model::views::closed_polyline_signed_area(*loop) > 0.0;
    }
    // On a seam without a period the vertex's corners lie on the two sides
    // of the chart, and the face fills an angle at each: of the corners
    // whose angle holds the point, the chord goes in at the nearest.
    std::optional<std::size_t> nearest;
    double nearest_distance = 0.0;
    for (const std::size_t k : candidates) {
        const auto incoming = pcurves.find(darts[(k + n - 1) % n]);
        const auto outgoing = pcurves.find(darts[k]);
        if (incoming == pcurves.end() || outgoing == pcurves.end()) return corner;
        const geometry::Point2 at = outgoing->second.point_at(0.0);
        const geometry::Vector2 back = incoming->second.point_at(1.0 - corner_probe_fraction) - at;
        const geometry::Vector2 ahead = outgoing->second.point_at(corner_probe_fraction) - at;
        // A loop laid out end to end over a periodic surface may pass the
        // vertex in another image than the chord's: the angle is read
        // where the corner lies.
        const geometry::Vector2 into = periodic_image_near(periods, inward, at) - at;
        // Left of the loop the face fills the angle turning counter-clockwise
        // from the outgoing use to the incoming one; right of it, clockwise.
        const bool holds = face_left ? turn_between(ahead, into) < turn_between(ahead, back)
                                     : turn_between(back, into) < turn_between(back, ahead);
        if (!holds) continue;
        const double distance = into.length();
        if (!nearest || distance < nearest_distance - imprint_tolerance) {
            nearest = k;
            nearest_distance = distance;
        }
    }
    return nearest.value_or(corner);
}

// Whether a chord from a corner of the hole `loop` back to that corner
// (`chord`, its samples from that corner) bounds an island of the face
// that touches the hole there: it turns against the face's boundary
// (`boundary_sign`), as an island on the right of the grown hole's loop
// does, and leaves the hole outside (the hole's sample farthest from the
// corner lies outside the chord). A chord round the hole would bound the
// ring between them instead, which is not cut this way. Error:
// MissingPcurve.
std::expected<bool, FaceImprintSplitError> is_island_touching_hole(const model::Model& model, topology::FaceKey face,
                                                                   const topology::FaceAttr& attr,
                                                                   const LoopDefinition& loop,
                                                                   std::span<const geometry::Point2> chord,
                                                                   double boundary_sign) {
    const double area = model::views::closed_polyline_signed_area(chord);
    if (std::abs(area) <= imprint_tolerance || (area > 0.0) == (boundary_sign > 0.0)) return false;
    const auto samples = sampled_loop_uvs(model, face, loop.seed(), attr.pcurves);
    if (!samples) return std::unexpected(samples.error());
    const geometry::Point2 corner = chord.front();
    const auto farthest = std::ranges::max_element(*samples, {},
                                                   [&](geometry::Point2 p) { return geometry::distance(p, corner); });
    return farthest != samples->end() && !polygon_holds(*farthest, chord);
}

// The periodic axis of a surface periodic in one direction, with its
// period; none on a surface periodic in neither or in both.
struct WrapAxis {
    geometry::dim2::Axis2 axis = geometry::dim2::Axis2::U;
    double period = 0.0;
};

std::optional<WrapAxis> single_period(const geometry::dim3::Surface& surface) {
    const auto periods = surface.periodicity();
    const auto u = periods.period_u();
    const auto v = periods.period_v();
    if (u && !v) return WrapAxis{geometry::dim2::Axis2::U, *u};
    if (v && !u) return WrapAxis{geometry::dim2::Axis2::V, *v};
    return std::nullopt;
}

// The axis that a chain travelling `travel` runs once around on the face
// `attr`: the surface's one period, or on a surface that wraps both ways
// the axis of a band about which the chain runs round and across which it
// does not (a band of a torus, whose rims wrap along that axis alone).
// None for any other face: on a torus whose loops are all holes a chain
// once around parts nothing.
std::optional<WrapAxis> wrap_axis(const topology::FaceAttr& attr, geometry::Vector2 travel) {
    if (const auto single = single_period(attr.surface)) return single;
    const auto axis = band_axis(attr);
    if (!axis) return std::nullopt;
    const auto periods = attr.surface.periodicity();
    const auto period = *axis == geometry::dim2::Axis2::U ? periods.period_u() : periods.period_v();
    const auto across = *axis == geometry::dim2::Axis2::U ? periods.period_v() : periods.period_u();
    const double across_travel = *axis == geometry::dim2::Axis2::U ? travel.y : travel.x;
    if (!period || (across && std::abs(across_travel) > *across / 2.0)) return std::nullopt;
    return WrapAxis{*axis, *period};
}

double along(geometry::Vector2 step, geometry::dim2::Axis2 axis) {
    return axis == geometry::dim2::Axis2::U ? step.x : step.y;
}

// The chord's pieces (run backwards, last first, where `chord_reversed`)
// and the loop uses darts[from], ..., darts[to - 1] (indices taken round the
// loop), the chord first where `chord_first`, sampled from their starts and
// each moved by whole periods to follow on from the one before: a polyline
// without the jumps of the pcurves' own images (a hole's corner on the
// chart's seam), whose end lies as far from its start as they travel
// together. A curve that follows on across a collapsed row (a ball's pole)
// is moved so that the step along the row runs round the region left of
// the side, counter-clockwise where `face_left` (clockwise otherwise), as
// that side's loop bounds it: along the row no image is nearer than
// another. None where a use has no pcurve.
std::optional<std::vector<geometry::Point2>> chained_side(const FaceImprintCut& cut, bool chord_first,
                                                          bool chord_reversed, const std::vector<Dart>& darts,
                                                          std::size_t from, std::size_t to,
                                                          const topology::FaceAttr& attr, bool face_left) {
    // Each curve with whether it is run backwards.
    std::vector<std::pair<const geometry::dim2::TrimmedCurve2*, bool>> chord;
    for (const auto& piece : cut.pieces) chord.emplace_back(&piece.imprint.pcurve, chord_reversed);
    if (chord_reversed) std::ranges::reverse(chord);
    std::vector<std::pair<const geometry::dim2::TrimmedCurve2*, bool>> curves;
    if (chord_first) curves = chord;
    const std::size_t n = darts.size();
    for (std::size_t k = from; k % n != to % n || k == from; ++k) {
        const auto found = attr.pcurves.find(darts[k % n]);
        if (found == attr.pcurves.end()) return std::nullopt;
        curves.emplace_back(&found->second, false);
        if (k + 1 - from >= n) break;
    }
    if (!chord_first) curves.insert(curves.end(), chord.begin(), chord.end());
    const auto periods = attr.surface.periodicity();
    const auto rows = CollapsedRows::of(attr.surface);
    std::vector<geometry::Point2> chain;
    geometry::Vector2 shift{0.0, 0.0};
    for (const auto& [curve, backwards] : curves) {
        const auto at = [&](double s) { return curve->point_at(backwards ? 1.0 - s : s); };
        const geometry::Point2 start = at(0.0);
        if (!chain.empty() && is_on_one_row(rows, chain.back(), start + shift)) {
            // The sample before the end is the middle of the curve before.
            const geometry::Point2 beside = chain[chain.size() - 1 - side_samples / 2];
            shift = shift + step_along_row_shift(attr.surface, rows, chain.back(), start + shift, beside, face_left);
        } else if (!chain.empty()) {
            shift = periodic_image_near(periods, start, chain.back()) - start;
        }
        for (std::size_t j = 0; j < side_samples; ++j)
            chain.push_back(at(static_cast<double>(j) / side_samples) + shift);
        chain.push_back(at(1.0) + shift);
    }
    return chain;
}

// Whether `point` lies on the side of increasing values across `wrap.axis`
// of the polyline `curve`, which runs once around that axis: its last point
// goes on to its first moved `travel` along the axis. A ray from the point
// that way crosses the curve's images an even number of times.
bool lies_beyond(std::span<const geometry::Point2> curve, double travel, const WrapAxis& wrap, geometry::Point2 point) {
    const bool u = wrap.axis == geometry::dim2::Axis2::U;
    const auto a = [&](geometry::Point2 p) { return u ? p.x : p.y; };
    const auto b = [&](geometry::Point2 p) { return u ? p.y : p.x; };
    const geometry::Vector2 closing = u ? geometry::Vector2{travel, 0.0} : geometry::Vector2{0.0, travel};
    std::size_t crossings = 0;
    const std::size_t n = curve.size();
    for (std::size_t i = 0; i < n; ++i) {
        const geometry::Point2 p0 = curve[i];
        const geometry::Point2 p1 = i + 1 < n ? curve[i + 1] : curve.front() + closing;
        // The curve spans one period; the point lies within a few of it.
        for (int k = -3; k <= 3; ++k) {
            const double shift = static_cast<double>(k) * wrap.period;
            const double a0 = a(p0) + shift;
            const double a1 = a(p1) + shift;
            if ((a0 <= a(point)) == (a1 <= a(point))) continue;
            const double at = b(p0) + (b(p1) - b(p0)) * (a(point) - a0) / (a1 - a0);
            if (at > b(point)) ++crossings;
        }
    }
    return crossings % 2 == 0;
}

// The loop of `face` (among `loops`) that holds the edge use `use`, where
// one does.
std::optional<LoopDefinition> loop_with_use(const model::Model& model, std::span<const LoopDefinition> loops,
                                            Dart use) {
    const auto& map = model.topology();
    for (const auto& definition : loops) {
        for (const Dart dart : walked_loop(model, definition.seed())) {
            if (dart == use || map.alpha(Dim::Zero, dart) == use) return definition;
        }
    }
    return std::nullopt;
}

// Moves the cuts that leave a corner, from its first cut dart `first_cut`
// on, to the corner after the edge use `use`. Each move puts its cut first
// after the use: moved last first, the cuts keep their order round the
// corner. Error: ModelEdit when a move fails.
std::expected<void, FaceImprintSplitError> move_corner_cuts_after(model::edit::ModelEdit& edit, Dart first_cut,
                                                                  Dart use) {
    const auto& map = edit.model().topology();
    const auto cuts = cuts_at_corner(edit.model(), first_cut);
    for (auto cut_there = cuts.rbegin(); cut_there != cuts.rend(); ++cut_there) {
        const CutAttachment moving{*cut_there, map.alpha(Dim::Two, *cut_there)};
        if (auto moved = moving.move_after(edit, use); !moved) {
            return std::unexpected(FaceImprintSplitError(std::move(moved.error())));
        }
    }
    return {};
}

// How a hole chord that runs once around a period with the hole's arc back
// to its start parts the face's other loops: whether the part cut off is
// the side through the chord's a-side, and the seeds of the loops that go
// with that part.
struct WrappedSides {
    bool region_on_chord_side = false;
    std::vector<Dart> held;
};

// The sides of the chord of the hole `loop` that, with the hole's arc from
// its end back to its start (`chain`), travels `travel` along `wrap.axis`:
// the side through the chord's a-side, whose loop runs that way, has the
// face on its left where `boundary_sign` is positive, as every loop has,
// and left of a run towards increasing u lies increasing v (towards
// increasing v, decreasing u). Each other loop lies on the side of the
// chain where its first sample does; the part that keeps the loop on
// which the hole's cut `hanging` ends stays with the face. None where that
// loop is not found or either part would have no other loop: a band cut
// round between its rims leaves a rim on each part.
std::optional<WrappedSides> wrapped_sides(const model::Model& model, topology::FaceKey face,
                                          const topology::FaceAttr& attr, const LoopDefinition& loop,
                                          std::span<const geometry::Point2> chain, double travel, const WrapAxis& wrap,
                                          double boundary_sign, const CutAttachment& hanging) {
    const auto* loops = attr.boundary.loop_list();
    if (loops == nullptr) return std::nullopt;
    const bool chord_face_beyond = ((travel > 0.0) == (boundary_sign > 0.0)) == (wrap.axis == geometry::dim2::Axis2::U);
    const Dart far_use = use_past_cuts(model, CutAttachment::across(hanging.first, model));
    const auto far = loop_with_use(model, *loops, far_use);
    if (!far || *far == loop) return std::nullopt;
    std::vector<std::pair<Dart, bool>> sides;
    bool far_on_chord_side = false;
    for (const auto& definition : *loops) {
        if (definition == loop) continue;
        const auto samples = sampled_loop_uvs(model, face, definition.seed(), attr.pcurves);
        if (!samples || samples->empty()) return std::nullopt;
        const bool on_chord_side = lies_beyond(chain, travel, wrap, samples->front()) == chord_face_beyond;
        if (definition == *far) far_on_chord_side = on_chord_side;
        sides.emplace_back(definition.seed(), on_chord_side);
    }
    WrappedSides result{!far_on_chord_side, {}};
    for (const auto& [seed, on_chord_side] : sides) {
        if (on_chord_side == result.region_on_chord_side) result.held.push_back(seed);
    }
    if (result.held.empty()) return std::nullopt;
    return result;
}

// The cuts of a face's one boundary cycle as a tree from the hole `loop`
// that a chord splits, with the piece each loop goes to: 1 for the `held`
// loops, which leave with the region, 0 for the others.
struct PartedCutTree {
    std::vector<LoopCut> tree;
    std::vector<std::size_t> piece_of;
};

// The cut tree of `face` (its loops `loops`) from the hole `loop`, parted
// between the region that takes the `held` loops and the rest. Needed where
// a held loop does not hang on the rest by one cut of its own: a band's far
// rim, joined to its near rim by the cut that opened the band, has the near
// rim and the holes hung on it beyond it, so that both its cuts lead out of
// the region. On a closed surface whose face is bounded by holes alone, the
// surface's cell (its seams and poles or corner) hangs on the holes and
// stays with the rest: it is the tree's last loop. None when the tree
// cannot be read.
std::optional<PartedCutTree> cut_tree_parted_by_chord(const model::Model& model, topology::FaceKey face,
                                                      std::span<const LoopDefinition> loops, const LoopDefinition& loop,
                                                      std::span<const Dart> held) {
    std::vector<std::vector<Dart>> walks;
    PartedCutTree parted;
    std::optional<std::size_t> root;
    for (const auto& definition : loops) {
        const auto walk = face_loop_at(model, face, definition.seed());
        if (!walk) return std::nullopt;
        if (definition == loop) root = walks.size();
        walks.push_back(walk->darts());
        parted.piece_of.push_back(std::ranges::find(held, definition.seed()) != held.end() ? 1 : 0);
    }
    if (!root) return std::nullopt;
    if (std::ranges::all_of(loops, &LoopDefinition::is_inner)) {
        std::vector<Dart> seeds = {loop.seed()};
        for (const auto& definition : loops) {
            if (definition != loop) seeds.push_back(definition.seed());
        }
        const auto cell = schema_cell(model, seeds);
        if (!cell) return std::nullopt;
        walks.push_back(cell->darts);
        parted.piece_of.push_back(0);
    }
    auto tree = cut_tree_from(model, walks, *root);
    if (!tree) return std::nullopt;
    parted.tree = std::move(*tree);
    return parted;
}

}  // namespace

void hand_over_owned_cells(model::edit::ModelEdit& edit, topology::FaceKey face, Dart retained_seed,
                           topology::FaceKey new_face) {
    const auto& map = edit.model().topology();
    const Dart root = map.cell_representative(retained_seed, Dim::Two);
    for (const auto& record : edit.model().embedding().records_of(EntityOwner::face(face))) {
        if (map.cell_representative(record.dart, Dim::Two) != root) {
            edit.own_cell(record.dimension, record.dart, EntityOwner::face(new_face));
        }
    }
}

// The whole periods that move `from` onto `to` along the surface's
// periodic axes; zero where the surface has no period along an axis, and
// zero where the moved point would still miss `to` by more than the
// imprint tolerance.
geometry::Vector2 period_shift(const geometry::dim3::Surface& surface, geometry::Point2 from, geometry::Point2 to) {
    const auto periods = surface.periodicity();
    const auto whole = [](std::optional<double> period, double gap) {
        return period && *period > 0.0 ? std::round(gap / *period) * *period : 0.0;
    };
    const geometry::Vector2 shift{whole(periods.period_u(), to.x - from.x), whole(periods.period_v(), to.y - from.y)};
    const geometry::Point2 moved{from.x + shift.x, from.y + shift.y};
    if (!(geometry::distance(moved, to) <= imprint_tolerance)) return {0.0, 0.0};
    return shift;
}

// The shifts of the chord's pcurves on its two sides, the a-side (along the
// chord, after the use that comes into the start corner) and the c-side
// (against it, after the use that comes into the end corner), that make
// each follow on from that use by whole periods. A chord laid on the image
// of its own middle may start a period away from the boundary it leaves on
// one side (a section from where a ball's equator closes its loop to a
// point of it further on): that side's loop would then jump there, and on
// a loop round a pole the jump would cancel its turn.
std::array<geometry::Vector2, 2> chord_shifts(const topology::FaceAttr& attr, const std::vector<Dart>& darts,
                                              std::size_t start_corner, std::size_t end_corner,
                                              const FaceImprintCut& cut) {
    const std::size_t n = darts.size();
    const auto incoming_end = [&](std::size_t corner) -> std::optional<geometry::Point2> {
        const auto found = attr.pcurves.find(darts[(corner + n - 1) % n]);
        if (found == attr.pcurves.end()) return std::nullopt;
        return found->second.point_at(1.0);
    };
    std::array<geometry::Vector2, 2> shifts{};
    if (const auto at = incoming_end(start_corner)) {
        shifts[0] = period_shift(attr.surface, cut.pieces.front().imprint.pcurve.point_at(0.0), *at);
    }
    if (const auto at = incoming_end(end_corner)) {
        shifts[1] = period_shift(attr.surface, cut.pieces.back().imprint.pcurve.point_at(1.0), *at);
    }
    return shifts;
}

// A chord laid across a loop: the seeds of its two sides, the one through
// the chord's a-side second, and its darts piece by piece.
struct LaidChord {
    Dart other_seed;
    Dart chord_seed;
    std::vector<std::array<Dart, 4>> darts;
};

// Lays `cut` across the loop from corner `first` to corner `last`; the side
// that does not keep the loop's profile `source_profile` gets one of its own.
LaidChord lay_chord(model::edit::ModelEdit& edit, topology::FaceKey face, topology::FaceAttr& attr,
                    topology::ProfileKey source_profile, const std::vector<Dart>& darts, std::size_t first,
                    std::size_t last, bool same_corner, const FaceImprintCut& cut) {
    const auto& model = edit.model();
    const CornerDarts start = corner_darts(model, darts, first);
    const CornerDarts end = corner_darts(model, darts, last);
    const auto chord = add_chord_darts(edit, face, attr, cut, chord_shifts(attr, darts, first, last, cut));
    const auto [other_seed, chord_seed] = attach_chord(edit, start, end, same_corner, chord);
    add_split_profile(edit, other_seed, chord_seed, source_profile);
    return {other_seed, chord_seed, chord};
}

std::expected<FaceImprintSplit, FaceImprintSplitError> apply_face_chord_split(model::edit::ModelEdit& edit,
                                                                              topology::FaceKey face,
                                                                              topology::FaceAttr attr,
                                                                              const LoopDefinition& loop,
                                                                              const FaceImprintCut& cut) {
    const auto& model = edit.model();
    const auto& map = model.topology();
    // The profiles are read from the wires they lie on: the model's profile
    // index walks every wire of the model, and each split's edits drop it.
    const auto source_profile = removal::ProfileLookup(model).key(loop.seed());
    VOREL_CHECK(source_profile.has_value(), "face loop must have a registered profile");
    if (!model.contains(face)) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto walked = face_loop_at(model, face, loop.seed());
    if (!walked) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, loop.seed()});
    const std::vector<Dart> darts = walked->darts();
    VOREL_CHECK(cut.start < darts.size() && cut.end < darts.size(), "chord corner must be a corner of the loop");
    VOREL_CHECK(!cut.pieces.empty(), "a chord needs at least one piece");
    const std::size_t start_corner = corner_holding(model, darts, attr, cut.start,
                                                    cut.pieces.front().imprint.pcurve.point_at(corner_probe_fraction));
    const std::size_t end_corner = corner_holding(model, darts, attr, cut.end,
                                                  cut.pieces.back().imprint.pcurve.point_at(1.0 -
                                                                                            corner_probe_fraction));
    const bool same_corner = start_corner == end_corner;
    // The corners' cuts as they stand before the chord goes in: the start
    // corner's ends up on the side through the chord's a-side, the end
    // corner's on the other.
    const CornerDarts start = corner_darts(model, darts, start_corner);
    const CornerDarts end = corner_darts(model, darts, end_corner);
    const auto [other_seed, chord_seed, chord] = lay_chord(edit, face, attr, *source_profile, darts, start_corner,
                                                           end_corner, same_corner, cut);

    const Dart root = map.cell_representative(loop.seed(), Dim::Two);
    const bool other_holds_root = map.cell_representative(other_seed, Dim::Two) == root;
    const bool chord_holds_root = map.cell_representative(chord_seed, Dim::Two) == root;
    VOREL_CHECK(other_holds_root != chord_holds_root, "exactly one split region must contain the source face root");
    const Dart retained_seed = other_holds_root ? other_seed : chord_seed;
    const Dart fresh_seed = other_holds_root ? chord_seed : other_seed;

    SplitSide retained{{}, retained_seed, LoopKind::of(loop)};
    SplitSide fresh{{}, fresh_seed, LoopKind::of(loop)};
    for (SplitSide* side : {&retained, &fresh}) {
        if (auto copied = extend_loop_pcurves(model, face, side->seed, attr.pcurves, side->pcurves); !copied) {
            return std::unexpected(copied.error());
        }
    }
    std::tie(retained.kind, fresh.kind) = side_kinds(model, loop, retained, fresh);

    const auto inner = attr.inner_vec();
    const auto holes = partition_inner_loops(model, face, inner, attr.pcurves, retained, fresh);
    if (!holes) return std::unexpected(holes.error());
    topology::PcurveMap retained_map = retained.pcurves;
    topology::PcurveMap fresh_map = fresh.pcurves;
    for (const auto& [seeds, target] :
         {std::pair{&holes->first, &retained_map}, std::pair{&holes->second, &fresh_map}}) {
        for (const Dart seed : *seeds) {
            if (auto copied = extend_loop_pcurves(model, face, seed, attr.pcurves, *target); !copied) {
                return std::unexpected(copied.error());
            }
        }
    }

    auto sections = chord_sections(edit, face, cut.pieces, chord);

    std::vector<LoopDefinition> retained_loops{definition_of(retained)};
    std::vector<LoopDefinition> fresh_loops{definition_of(fresh)};
    const auto* loops = attr.boundary.loop_list();
    VOREL_CHECK(loops != nullptr, "a face with a loop to split has loops");
    const bool to_fresh = retained.is_bounded();
    for (const auto& other : bounding_loops(*loops)) {
        if (other == loop) continue;
        auto& target = to_fresh ? fresh_map : retained_map;
        if (auto copied = extend_loop_pcurves(model, face, other.seed(), attr.pcurves, target); !copied) {
            return std::unexpected(copied.error());
        }
        (to_fresh ? fresh_loops : retained_loops).push_back(other);
    }
    append_inner_loops(retained_loops, holes->first);
    append_inner_loops(fresh_loops, holes->second);

    const auto fresh_attr = topology::FaceAttr::with_loops(attr.surface, fresh_loops, std::move(fresh_map));
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged during a chord split");
        record->set_boundary(retained_loops, record->seed());
        record->pcurves = std::move(retained_map);
    }
    const auto new_face = edit.add_face_with_origin(fresh_attr, EditOrigin::from(EditKey(face)));

    const SplitPart kept{face, retained_seed, &retained_loops};
    const SplitPart made{new_face, fresh_seed, &fresh_loops};
    if (start.cut) {
        if (auto settled = settle_corner_cut(edit, face, *start.cut, chord_seed, kept, made); !settled) {
            return std::unexpected(settled.error());
        }
    }
    if (end.cut && !same_corner) {
        if (auto settled = settle_corner_cut(edit, face, *end.cut, other_seed, kept, made); !settled) {
            return std::unexpected(settled.error());
        }
    }
    for (const auto& [part, other] : {std::pair{&kept, &made}, std::pair{&made, &kept}}) {
        if (auto settled = settle_hanging_cuts(edit, *part, *other); !settled) {
            return std::unexpected(settled.error());
        }
    }
    hand_over_owned_cells(edit, face, retained_seed, new_face);
    return FaceImprintSplit{std::move(sections), face, new_face};
}

namespace {

// Whether the surface collapses across `wrap.axis` on both sides of
// `position` (a sphere's poles): a loop once round along the axis then
// bounds a cap on either side.
bool has_poles_across(const geometry::dim3::Surface& surface, const WrapAxis& wrap, double position) {
    const auto across = wrap.axis == geometry::dim2::Axis2::U ? geometry::dim2::Axis2::V : geometry::dim2::Axis2::U;
    const auto rows = surface.degenerate_rows(across);
    return std::ranges::any_of(rows, [&](double row) { return row < position; }) &&
           std::ranges::any_of(rows, [&](double row) { return row > position; });
}

// For each loop of `attr` but `loop` (holes, and a cap's loop round one
// pole where there is one), its seed and whether it lies on the side of the
// chord whose loop runs along `chain` (the chord with the arc of `loop`
// after it, once round along `wrap.axis` by `travel`), which holds the
// higher values across the axis where `chord_side_high` says so. Error:
// MissingPcurve.
std::expected<std::vector<std::pair<Dart, bool>>, FaceImprintSplitError> other_loops_by_side(
    const model::Model& model, topology::FaceKey face, const topology::FaceAttr& attr, const LoopDefinition& loop,
    std::span<const geometry::Point2> chain, double travel, const WrapAxis& wrap, bool chord_side_high) {
    std::vector<std::pair<Dart, bool>> others;
    for (const auto& definition : *attr.boundary.loop_list()) {
        if (definition == loop) continue;
        const auto samples = sampled_loop_uvs(model, face, definition.seed(), attr.pcurves);
        if (!samples) return std::unexpected(samples.error());
        others.emplace_back(definition.seed(), lies_beyond(chain, travel, wrap, samples->front()) == chord_side_high);
    }
    return others;
}

// The loop of a cap round one pole among the holes of a face, absent for a
// face of holes alone.
struct CapAmongHoles {
    std::optional<topology::CappingLoop> cap;
};

// For a face whose loops are all holes but at most one cap's loop, that
// loop where there is one; none for any other face.

std::optional<CapAmongHoles> cap_among_holes(std::span<const LoopDefinition> loops) {
    CapAmongHoles found;
    for (const auto& definition : loops) {
        if (definition.is_inner()) continue;
        const auto* capping = std::get_if<topology::CappingLoop>(&definition.value);
        if (capping == nullptr || found.cap) return std::nullopt;
        found.cap = *capping;
    }
    return found;
}

// Hangs each hole of `holes` straight on the hole `loop` of `face`, whose
// loops are all holes: the cut through which it hangs on the rest of the
// face (through the surface's seam and poles, or another hole) moves, by
// its end away from the hole, after the seed use of `loop` unless it leaves
// a corner of `loop` already. Returns those cuts, in the order of `holes`.
// Errors: NoCutAttachment (face, hole) when no cut leads there, ModelEdit
// when a move fails.
std::expected<std::vector<CutAttachment>, FaceImprintSplitError> hang_holes_on_hole(
    model::edit::ModelEdit& edit, topology::FaceKey face, const LoopDefinition& loop,
    std::span<const std::pair<Dart, bool>> holes) {
    std::vector<CutAttachment> cuts;
    for (const auto& hole : holes) {
        const auto& model = edit.model();
        const auto into = cut_into_hole(model, loop.seed(), hole.first);
        if (!into) return std::unexpected(FaceImprintSplitError::NoCutAttachment{face, hole.first});
        const auto uses = walked_loop(model, loop.seed());
        const bool on_loop = std::ranges::any_of(uses, [&](Dart use) {
            const auto there = cuts_at_corner(model, CutAttachment::across(use, model));
            return std::ranges::find(there, into->first) != there.end();
        });
        if (!on_loop) {
            if (auto moved = into->move_after(edit, loop.seed()); !moved) {
                return std::unexpected(FaceImprintSplitError(std::move(moved.error())));
            }
        }
        cuts.push_back(*into);
    }
    return cuts;
}

// Cuts `face`, whose loops are all holes but at most one cap's loop round
// one pole (`cap`), along `cut` from corner `first` of its hole `loop` to
// corner `last`, where the chord with the hole's arc from `last` back to
// `first` (`chain`) travels `travel` along `wrap.axis`, once round between
// the surface's poles: each side of the chord with its arc of the hole then
// bounds a cap, which takes the other holes on its side, except the side
// that takes the cap's loop, which bounds the band between that loop and
// the chord's side. The side through the chord's a-side has the face on its
// left where `boundary_sign` is positive, and left of a run towards
// increasing u lies increasing v (towards increasing v, decreasing u): that
// side's cap holds the high row there. The other loops are first hung
// straight on the hole, so that each can then be hung on its side's loop on
// its own (the cap's loop so joins its band's other loop); the face keeps
// the side that holds its seed (the darts of the whole surface, its seam
// and poles, where they hang on it), the other side becomes a new face
// derived from it. None, before any edit, where the cap's loop lies on the
// side whose pole it does not go round. Errors: MissingPcurve,
// NoCutAttachment, ModelEdit; the edit is then left half done for the
// transaction's rollback.
std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> split_holed_face_into_caps(
    model::edit::ModelEdit& edit, topology::FaceKey face, topology::FaceAttr& attr, const LoopDefinition& loop,
    const std::optional<topology::CappingLoop>& cap, const FaceImprintCut& cut, const std::vector<Dart>& darts,
    std::size_t first, std::size_t last, std::span<const geometry::Point2> chain, double travel, const WrapAxis& wrap,
    double boundary_sign) {
    const auto& model = edit.model();
    const auto& map = model.topology();
    const bool chord_side_high = ((travel > 0.0) == (boundary_sign > 0.0)) == (wrap.axis == geometry::dim2::Axis2::U);
    const auto holes = other_loops_by_side(model, face, attr, loop, chain, travel, wrap, chord_side_high);
    if (!holes) return std::unexpected(holes.error());
    // The cap's loop goes round the pole at the end away from its side, on
    // the chord's side where that pole is the chord side's.
    const auto cap_on_chord_side = [&]() -> std::optional<bool> {
        if (!cap) return std::nullopt;
        return (cap->side == topology::DomainSide::Low) == chord_side_high;
    }();
    if (cap) {
        const auto sampled = std::ranges::find(*holes, cap->seed, &std::pair<Dart, bool>::first);
        if (sampled == holes->end() || sampled->second != *cap_on_chord_side) return std::optional<FaceImprintSplit>{};
    }
    const auto hole_cuts = hang_holes_on_hole(edit, face, loop, *holes);
    if (!hole_cuts) return std::unexpected(hole_cuts.error());

    const auto source_profile = removal::ProfileLookup(model).key(loop.seed());
    VOREL_CHECK(source_profile.has_value(), "face loop must have a registered profile");
    const auto [other_seed, chord_seed, chord] = lay_chord(edit, face, attr, *source_profile, darts, first, last, false,
                                                           cut);
    for (std::size_t k = 0; k < holes->size(); ++k) {
        const Dart side = (*holes)[k].second ? chord_seed : other_seed;
        const auto& hole_cut = (*hole_cuts)[k];
        if (map.cell_representative(hole_cut.first, Dim::Two) == map.cell_representative(side, Dim::Two)) continue;
        if (auto moved = hole_cut.move_after(edit, side); !moved) {
            return std::unexpected(FaceImprintSplitError(std::move(moved.error())));
        }
    }

    VOREL_CHECK(map.cell_representative(chord_seed, Dim::Two) != map.cell_representative(other_seed, Dim::Two),
                "a chord once round a face bounded by holes alone parts it in two");
    const Dart face_seed = model.faces().get(face)->seed();
    const bool chord_side_kept = map.cell_representative(other_seed, Dim::Two) !=
                                 map.cell_representative(face_seed, Dim::Two);
    const Dart kept_seed = chord_side_kept ? chord_seed : other_seed;
    const Dart made_seed = chord_side_kept ? other_seed : chord_seed;
    const bool kept_high = chord_side_kept == chord_side_high;
    // A side bounds a cap closing its own pole, or with the cap's loop the
    // band between the two.
    const auto side_loops = [&](Dart seed, bool high, bool on_chord_side) -> std::vector<LoopDefinition> {
        if (cap_on_chord_side == on_chord_side) {
            return {LoopDefinition::wrapping(seed, wrap.axis), LoopDefinition::wrapping(cap->seed, wrap.axis)};
        }
        return {
            LoopDefinition::capping(seed, wrap.axis, high ? topology::DomainSide::High : topology::DomainSide::Low)};
    };
    std::vector<LoopDefinition> kept_loops = side_loops(kept_seed, kept_high, chord_side_kept);
    std::vector<LoopDefinition> made_loops = side_loops(made_seed, !kept_high, !chord_side_kept);
    topology::PcurveMap made_pcurves;
    if (auto copied = extend_loop_pcurves(model, face, made_seed, attr.pcurves, made_pcurves); !copied) {
        return std::unexpected(copied.error());
    }
    for (const auto& [seed, on_chord_side] : *holes) {
        const bool with_made = on_chord_side != chord_side_kept;
        if (!cap || seed != cap->seed) (with_made ? made_loops : kept_loops).push_back(LoopDefinition::inner(seed));
        if (!with_made) continue;
        if (auto copied = extend_loop_pcurves(model, face, seed, attr.pcurves, made_pcurves); !copied) {
            return std::unexpected(copied.error());
        }
    }
    auto sections = chord_sections(edit, face, cut.pieces, chord);
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged during a chord split");
        record->pcurves = attr.pcurves;
        for (const auto& entry : made_pcurves) record->pcurves.erase(entry.first);
        const bool seed_kept = map.cell_representative(face_seed, Dim::Two) ==
                               map.cell_representative(kept_seed, Dim::Two);
        record->set_boundary(std::move(kept_loops), seed_kept ? face_seed : kept_seed);
    }
    auto made = topology::FaceAttr::with_loops(attr.surface, std::move(made_loops), std::move(made_pcurves));
    const auto new_face = edit.add_face_with_origin(std::move(made), EditOrigin::from(EditKey(face)));
    hand_over_owned_cells(edit, face, kept_seed, new_face);
    return std::optional<FaceImprintSplit>{FaceImprintSplit{std::move(sections), face, new_face}};
}

// The pcurves of the loop at `seed` from `source`, laid end to end: each
// use's moved by whole periods of `surface` to start where the one before
// ends, the seed's as it stands. Joints and arcs of a loop that crosses
// the surface's seam may be stored in different images. Errors:
// MissingPcurve, Nurbs.
std::expected<topology::PcurveMap, FaceImprintSplitError> laid_loop_pcurves(const model::Model& model,
                                                                            topology::FaceKey face, Dart seed,
                                                                            const geometry::dim3::Surface& surface,
                                                                            const topology::PcurveMap& source) {
    topology::PcurveMap laid;
    std::optional<geometry::Point2> end;
    for (const Dart use : walked_loop(model, seed)) {
        const auto found = source.find(use);
        if (found == source.end()) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, use});
        const geometry::Point2 start = found->second.point_at(0.0);
        const geometry::Vector2 shift = end ? periodic_image_near(surface, start, *end) - start
                                            : geometry::Vector2{0.0, 0.0};
        auto moved = found->second.translated(shift.x, shift.y);
        if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
        end = moved->point_at(1.0);
        laid.insert_or_assign(use, std::move(*moved));
    }
    return laid;
}

// The pcurves of the loop at `seed` in `pcurves`, sampled in walk order
// with the loop's last end.
std::vector<geometry::Point2> loop_polyline(const model::Model& model, Dart seed, const topology::PcurveMap& pcurves) {
    std::vector<geometry::Point2> polyline;
    const auto uses = walked_loop(model, seed);
    for (const Dart use : uses) {
        const auto& pcurve = pcurves.at(use);
        for (std::size_t j = 0; j < side_samples; ++j) {
            polyline.push_back(pcurve.point_at(static_cast<double>(j) / side_samples));
        }
    }
    polyline.push_back(pcurves.at(uses.back()).point_at(1.0));
    return polyline;
}

// The whole periods `step` (a period across `wrap.axis`) that bring `point`
// above the polyline `low` (once round along the axis) and below its image
// one `step` further; none when no shift within three periods does.
std::optional<geometry::Vector2> shift_between_images(std::span<const geometry::Point2> low, const WrapAxis& wrap,
                                                      geometry::Vector2 step, geometry::Point2 point) {
    const double travel = along(low.back() - low.front(), wrap.axis);
    for (int k = -3; k <= 3; ++k) {
        const geometry::Vector2 shift = step * static_cast<double>(k);
        const geometry::Point2 moved = point + shift;
        if (lies_beyond(low, travel, wrap, moved) && !lies_beyond(low, travel, wrap, moved - step)) return shift;
    }
    return std::nullopt;
}

// Moves every pcurve of `pcurves` by `shift` into `target`. Error: Nurbs.
std::expected<void, FaceImprintSplitError> add_moved(const topology::PcurveMap& pcurves, geometry::Vector2 shift,
                                                     topology::PcurveMap& target) {
    for (const auto& [dart, pcurve] : pcurves) {
        auto moved = pcurve.translated(shift.x, shift.y);
        if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
        target.insert_or_assign(dart, std::move(*moved));
    }
    return {};
}

// Opens `face`, which lies on a torus and whose loops are all holes, along
// `cut` from corner `first` of its hole `loop` to corner `last`, where the
// chord with the hole's arc from `last` back to `first` (`chain`, the side
// through the chord's a-side) runs once round one periodic axis and not
// round the other. On a torus such a chord parts nothing: the face becomes
// the band between the chord's two sides, each closed by its arc of the
// hole into a loop round that axis. The side with the face on its high side
// across the axis (see `split_holed_face_into_caps`) is the band's low
// loop, the other is laid one period further across, and each other hole
// is moved by whole periods between them; every loop is laid end to end.
// The other holes are first hung straight on the hole, so that the
// surface's cell (its seams and corner) hangs on the holes by a cut of its
// own; that cut then moves to the side that the cell's cycle does not
// reach, which joins the two sides and leaves the cell's darts to
// themselves, as opening the face along a chain once round leaves them.
// Nothing is divided: the split names the face twice. None (nothing
// changed) where the face is no such torus or the chord runs round both
// axes or neither. Errors: MissingPcurve, Nurbs, NoCutAttachment (face, the
// hole's seed) when the cell hangs on the holes by no cut of its own,
// InnerLoopUnassigned for a hole between no two images of the low loop,
// ModelEdit; the edit is then left half done for the transaction's
// rollback.
std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> open_holed_torus_along_chord(
    model::edit::ModelEdit& edit, topology::FaceKey face, topology::FaceAttr& attr, const LoopDefinition& loop,
    const FaceImprintCut& cut, const std::vector<Dart>& darts, std::size_t first, std::size_t last,
    std::span<const geometry::Point2> chain, double boundary_sign) {
    const auto& model = edit.model();
    const auto& map = model.topology();
    const auto* loops = attr.boundary.loop_list();
    const auto periods = attr.surface.periodicity();
    const auto period_u = periods.period_u();
    const auto period_v = periods.period_v();
    if (loops == nullptr || !std::ranges::all_of(*loops, &LoopDefinition::is_inner) || !period_u || !period_v) {
        return std::optional<FaceImprintSplit>{};
    }
    const geometry::Vector2 travel = chain.back() - chain.front();
    const bool round_u = std::abs(travel.x) > *period_u / 2.0;
    const bool round_v = std::abs(travel.y) > *period_v / 2.0;
    if (round_u == round_v) return std::optional<FaceImprintSplit>{};
    const WrapAxis wrap{round_u ? geometry::dim2::Axis2::U : geometry::dim2::Axis2::V, round_u ? *period_u : *period_v};
    const geometry::Vector2 up = round_u ? geometry::Vector2{0.0, *period_v} : geometry::Vector2{*period_u, 0.0};
    const bool chord_side_low = ((along(travel, wrap.axis) > 0.0) == (boundary_sign > 0.0)) == round_u;

    std::vector<std::pair<Dart, bool>> holes;
    for (const Dart seed : attr.inner_vec()) {
        if (seed != loop.seed()) holes.emplace_back(seed, false);
    }
    const auto hole_cuts = hang_holes_on_hole(edit, face, loop, holes);
    if (!hole_cuts) return std::unexpected(hole_cuts.error());
    std::vector<Dart> hole_seeds = {loop.seed()};
    for (const auto& hole : holes) hole_seeds.push_back(hole.first);
    const auto cell = schema_cell(model, hole_seeds);
    if (!cell) return std::unexpected(FaceImprintSplitError::NoCutAttachment{face, loop.seed()});

    const auto source_profile = removal::ProfileLookup(model).key(loop.seed());
    VOREL_CHECK(source_profile.has_value(), "face loop must have a registered profile");
    const auto [other_seed, chord_seed, chord] = lay_chord(edit, face, attr, *source_profile, darts, first, last, false,
                                                           cut);
    const Dart low_seed = chord_side_low ? chord_seed : other_seed;
    const Dart high_seed = chord_side_low ? other_seed : chord_seed;
    const Dart cell_cycle = map.cell_representative(cell->cut_end.first, Dim::Two);
    const Dart away = map.cell_representative(low_seed, Dim::Two) == cell_cycle ? high_seed : low_seed;
    if (auto moved = cell->cut_end.move_after(edit, away); !moved) {
        return std::unexpected(FaceImprintSplitError(std::move(moved.error())));
    }
    VOREL_CHECK(map.cell_representative(low_seed, Dim::Two) == map.cell_representative(high_seed, Dim::Two),
                "a torus opened along a hole chord keeps one boundary cycle");

    // The high loop goes one period across from the low one: the chord's
    // start on its side lies there.
    auto low = laid_loop_pcurves(model, face, low_seed, attr.surface, attr.pcurves);
    if (!low) return std::unexpected(low.error());
    auto high = laid_loop_pcurves(model, face, high_seed, attr.surface, attr.pcurves);
    if (!high) return std::unexpected(high.error());
    const Dart low_chord = chord_side_low ? chord.front()[0] : chord.front()[2];
    const Dart high_chord = chord_side_low ? chord.front()[2] : chord.front()[0];
    const geometry::Point2 low_start = low->at(low_chord).point_at(low_chord == chord.front()[0] ? 0.0 : 1.0);
    const geometry::Point2 high_start = high->at(high_chord).point_at(high_chord == chord.front()[0] ? 0.0 : 1.0);
    const geometry::Point2 target = low_start + up;
    topology::PcurveMap pcurves = *low;
    if (auto added = add_moved(*high, periodic_image_near(attr.surface, high_start, target) - high_start, pcurves);
        !added) {
        return std::unexpected(added.error());
    }
    const auto low_line = loop_polyline(model, low_seed, *low);
    std::vector<LoopDefinition> band_loops = ring_boundary(wrap.axis, low_seed, high_seed);
    for (const auto& hole : holes) {
        auto laid = laid_loop_pcurves(model, face, hole.first, attr.surface, attr.pcurves);
        if (!laid) return std::unexpected(laid.error());
        const auto seed_start = laid->at(hole.first).point_at(0.0);
        const auto shift = shift_between_images(low_line, wrap, up, seed_start);
        if (!shift) return std::unexpected(FaceImprintSplitError::InnerLoopUnassigned{face});
        if (auto added = add_moved(*laid, *shift, pcurves); !added) return std::unexpected(added.error());
        band_loops.push_back(LoopDefinition::inner(hole.first));
    }
    auto sections = chord_sections(edit, face, cut.pieces, chord);
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged while it is opened into a band");
        record->set_boundary(std::move(band_loops), low_seed);
        record->pcurves = std::move(pcurves);
    }
    return std::optional<FaceImprintSplit>{FaceImprintSplit{std::move(sections), face, face}};
}

}  // namespace

std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> apply_hole_chord_split(
    model::edit::ModelEdit& edit, topology::FaceKey face, topology::FaceAttr attr, const LoopDefinition& loop,
    const FaceImprintCut& cut, double boundary_sign) {
    const auto& model = edit.model();
    const auto& map = model.topology();
    if (!model.contains(face)) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto walked = face_loop_at(model, face, loop.seed());
    if (!walked) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, loop.seed()});
    const std::vector<Dart> darts = walked->darts();
    const std::size_t n = darts.size();
    VOREL_CHECK(cut.start < n && cut.end < n && !cut.pieces.empty(), "a hole chord runs between two loop corners");
    // A vertex that the loop passes twice (a hole joined to another there)
    // has a corner per angle: each end goes in at the one it runs into.
    const bool face_left = boundary_sign > 0.0;
    const std::size_t first = corner_holding(model, darts, attr, cut.start,
                                             cut.pieces.front().imprint.pcurve.point_at(corner_probe_fraction),
                                             face_left);
    const std::size_t last = corner_holding(model, darts, attr, cut.end,
                                            cut.pieces.back().imprint.pcurve.point_at(1.0 - corner_probe_fraction),
                                            face_left);
    const bool same_corner = first == last;

    // The region lies on the side of the chord S -> E followed by the arc
    // E -> S when that side turns as the outer loop does. A chord from a
    // corner back to it encloses the region alone, an island touching the
    // hole there (see `is_island_touching_hole`).
    std::vector<geometry::Point2> chord_side;
    for (const auto& step : cut.pieces) {
        for (std::size_t j = 0; j < side_samples; ++j) {
            chord_side.push_back(step.imprint.pcurve.point_at(static_cast<double>(j) / side_samples));
        }
    }
    if (same_corner) {
        const auto island = is_island_touching_hole(model, face, attr, loop, chord_side, boundary_sign);
        if (!island) return std::unexpected(island.error());
        if (!*island) return std::optional<FaceImprintSplit>{};
    }
    const auto arc = same_corner ? std::optional<std::vector<geometry::Point2>>{}
                                 : arc_samples(darts, last, first, attr.pcurves);
    if (!same_corner && !arc) return std::optional<FaceImprintSplit>{};
    if (arc) chord_side.insert(chord_side.end(), arc->begin(), arc->end());
    const auto* loops = attr.boundary.loop_list();
    VOREL_CHECK(loops != nullptr, "a face with a hole has loops");
    // The chord and either arc of the hole may run once around a periodic
    // surface (a band's hole joined to itself round the back): both sides
    // then wrap, and the face falls into two bands, each with the loops on
    // its side; on a face bounded by holes alone between poles, into two
    // caps.
    std::optional<WrapAxis> wrap;
    std::vector<Dart> held;
    bool region_on_chord_side = false;
    std::optional<std::vector<geometry::Point2>> chain;
    if (!same_corner) {
        chain = chained_side(cut, true, false, darts, last, first, attr, face_left);
        if (!chain) return std::optional<FaceImprintSplit>{};
        const geometry::Vector2 travel = chain->back() - chain->front();
        const auto periods = attr.surface.periodicity();
        const auto runs_round = [](double step, std::optional<double> period) {
            return period && std::abs(step) > *period / 2.0;
        };
        if (runs_round(travel.x, periods.period_u()) || runs_round(travel.y, periods.period_v())) {
            wrap = wrap_axis(attr, travel);
            if (!wrap) {
                return open_holed_torus_along_chord(edit, face, attr, loop, cut, darts, first, last, *chain,
                                                    boundary_sign);
            }
            const double across = wrap->axis == geometry::dim2::Axis2::U ? chain->front().y : chain->front().x;
            const auto holes_and_cap = cap_among_holes(*loops);
            if (holes_and_cap && has_poles_across(attr.surface, *wrap, across)) {
                return split_holed_face_into_caps(edit, face, attr, loop, holes_and_cap->cap, cut, darts, first, last,
                                                  *chain, along(travel, wrap->axis), *wrap, boundary_sign);
            }
        }
    }
    if (wrap) {
        const auto hanging = CutAttachment::on_loop(model, darts);
        if (!hanging) return std::optional<FaceImprintSplit>{};
        const geometry::Vector2 travel = chain->back() - chain->front();
        const auto sides = wrapped_sides(model, face, attr, loop, *chain, along(travel, wrap->axis), *wrap,
                                         boundary_sign, *hanging);
        if (!sides) return std::optional<FaceImprintSplit>{};
        region_on_chord_side = sides->region_on_chord_side;
        held = sides->held;
    }
    if (!wrap) {
        const double area = model::views::closed_polyline_signed_area(chain ? *chain : chord_side);
        // Joined at one corner, the chord's side through the hole is the
        // grown hole and its other side the region.
        region_on_chord_side = !same_corner && (area > 0.0) == (boundary_sign > 0.0);
        std::vector<geometry::Point2> region = chain ? *chain : chord_side;
        if (!same_corner && !region_on_chord_side) {
            const auto other = chained_side(cut, false, true, darts, first, last, attr, face_left);
            if (!other) return std::optional<FaceImprintSplit>{};
            region = *other;
        }
        // Other holes inside the region leave with it, each joined to the
        // rest of the face by one cut, which is hung on the region's loop;
        // a hole joined otherwise is left to the refusal.
        for (const Dart seed : attr.inner_vec()) {
            if (seed == loop.seed()) continue;
            const auto samples = sampled_loop_uvs(model, face, seed, attr.pcurves);
            if (!samples || samples->empty()) return std::optional<FaceImprintSplit>{};
            if (region_holds_loop(attr.surface, *samples, region)) held.push_back(seed);
        }
    }
    // Held loops that each hang on the rest by one cut leave along those
    // cuts; else the whole cut tree is hung again piece by piece.
    const auto held_cuts = cuts_to_held_holes(model, face, held);
    std::optional<PartedCutTree> parted;
    if (held_cuts.size() != held.size()) {
        parted = cut_tree_parted_by_chord(model, face, *loops, loop, held);
        if (!parted) return std::optional<FaceImprintSplit>{};
    }
    const auto is_held = [&](const LoopDefinition& definition) {
        return std::ranges::find(held, definition.seed()) != held.end();
    };

    // Cuts leave the hole for the loops it hangs on and for holes hung on
    // it. Each goes, with the cuts beside it at its corner, to a corner of
    // the arc that stays with the hole, off the chord's corners: left on the
    // region's arc, it would tie the loop it leads to to the region, and the
    // cuts of held holes are hung on the region's loop after the split. An
    // arc of one use has no corner of its own: the cuts then go to the arc's
    // last corner, where the chord is attached on the cuts' side that comes
    // back along the arc. Joined at one corner, the whole hole stays with its
    // one cut.
    if (same_corner && !CutAttachment::on_loop(model, darts)) return std::optional<FaceImprintSplit>{};
    if (!same_corner) {
        // The arc that stays: E -> S when the region is on the other side.
        const std::size_t stay_from = region_on_chord_side ? first : last;
        const std::size_t stay_to = region_on_chord_side ? last : first;
        std::optional<std::size_t> target;
        for (std::size_t k = 0; k < n && !target; ++k) {
            if (strictly_between((k + 1) % n, stay_from, stay_to, n)) target = k;
        }
        const Dart stay_use = darts[target.value_or((stay_to + n - 1) % n)];
        bool has_cut = false;
        for (std::size_t k = 0; k < n; ++k) {
            const Dart there = CutAttachment::across(darts[k], model);
            if (!is_cut(model, there)) continue;
            has_cut = true;
            const std::size_t corner = (k + 1) % n;
            if (strictly_between(corner, stay_from, stay_to, n) || corner == stay_to) continue;
            if (auto moved = move_corner_cuts_after(edit, there, stay_use); !moved) {
                return std::unexpected(moved.error());
            }
        }
        if (!has_cut) return std::optional<FaceImprintSplit>{};
    }

    VOREL_CHECK(same_corner || !corner_darts(model, darts, region_on_chord_side ? first : last).cut,
                "the hole's cut was moved off the region's corner");
    const auto source_profile = removal::ProfileLookup(model).key(loop.seed());
    VOREL_CHECK(source_profile.has_value(), "face loop must have a registered profile");
    const auto [other_seed, chord_seed, chord] = lay_chord(edit, face, attr, *source_profile, darts, first, last,
                                                           same_corner, cut);

    const Dart region_seed = region_on_chord_side ? chord_seed : other_seed;
    const Dart hole_seed = region_on_chord_side ? other_seed : chord_seed;
    // The face keeps its other loops, the grown hole joined to them by its
    // cut. The hole's own old seed may have gone with the region.
    Dart kept_seed = hole_seed;
    for (const auto& definition : *attr.boundary.loop_list()) {
        if (definition != loop && !is_held(definition)) {
            kept_seed = definition.seed();
            break;
        }
    }
    const Dart root = map.cell_representative(kept_seed, Dim::Two);
    VOREL_CHECK(map.cell_representative(hole_seed, Dim::Two) == root &&
                    map.cell_representative(region_seed, Dim::Two) != root,
                "the grown hole stays joined to the face, the region comes apart");

    topology::PcurveMap region_pcurves;
    std::vector<LoopDefinition> region_loops = {wrap ? LoopDefinition::wrapping(region_seed, wrap->axis)
                                                     : LoopDefinition::outer(region_seed)};
    std::vector<Dart> region_seeds = {region_seed};
    region_seeds.insert(region_seeds.end(), held.begin(), held.end());
    for (const Dart seed : region_seeds) {
        if (auto copied = extend_loop_pcurves(model, face, seed, attr.pcurves, region_pcurves); !copied) {
            return std::unexpected(copied.error());
        }
    }
    // Where the chord or the hole passes a pole, the region's loop and the
    // grown hole each take the way along the pole's row that bounds their
    // own side: the two uses of an edge from the pole may lie a period
    // apart.
    if (!wrap) {
        if (auto laid = lay_loop_across_collapsed_rows(model, face, region_seed, attr.surface, true, face_left,
                                                       region_pcurves);
            !laid) {
            return std::unexpected(laid.error());
        }
    }
    // Held loops keep their kinds: the rim of a band that goes with a
    // wrapped region stays a rim, ahead of the holes.
    for (const bool inner : {false, true}) {
        for (const auto& definition : *loops) {
            if (is_held(definition) && definition.is_inner() == inner) region_loops.push_back(definition);
        }
    }
    auto sections = chord_sections(edit, face, cut.pieces, chord);
    const LoopDefinition grown = wrap ? LoopDefinition::wrapping(hole_seed, wrap->axis)
                                      : LoopDefinition::inner(hole_seed);
    std::vector<LoopDefinition> kept_loops;
    for (const bool inner : {false, true}) {
        for (const auto& definition : *loops) {
            if (is_held(definition)) continue;
            const LoopDefinition& kept = definition == loop ? grown : definition;
            if (kept.is_inner() == inner) kept_loops.push_back(kept);
        }
    }
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged during a chord split");
        record->pcurves = attr.pcurves;
        for (const auto& entry : region_pcurves) record->pcurves.erase(entry.first);
        record->set_boundary(std::move(kept_loops), record->seed());
        if (!wrap) {
            if (auto laid = lay_loop_across_collapsed_rows(model, face, hole_seed, attr.surface, false, face_left,
                                                           record->pcurves);
                !laid) {
                return std::unexpected(laid.error());
            }
        }
    }
    const auto new_face = edit.add_face_with_origin(topology::FaceAttr::with_loops(attr.surface,
                                                                                   std::move(region_loops),
                                                                                   std::move(region_pcurves)),
                                                    EditOrigin::from(EditKey(face)));
    if (parted) {
        // The subtrees of loops that stay hang on the grown hole, those of
        // loops that leave on the region's loop.
        const std::array<Dart, 2> anchors = {hole_seed, region_seed};
        if (auto hung = hang_subtrees_on_their_pieces(edit, parted->tree, parted->piece_of, anchors); !hung) {
            return std::unexpected(hung.error());
        }
    } else if (auto rehung = rehang_on_loop(edit, held_cuts, new_face, region_seed); !rehung) {
        return std::unexpected(rehung.error());
    }
    hand_over_owned_cells(edit, face, kept_seed, new_face);
    return std::optional<FaceImprintSplit>{FaceImprintSplit{std::move(sections), face, new_face}};
}

}  // namespace vorel::builders::faces
