#include "boolean/classify.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>

#include "boolean/boundary_probe.h"
#include "boolean/neighborhood.h"
#include "builders/faces/support.h"
#include "geometry/dim3/surface_speed.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/loop.h"
#include "support/check.h"
#include "tessellate/face.h"

namespace vorel::builders::boolean::classify {

namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Surface;
using model::views::FaceTrimDomain;
using model::views::TrimClassification;

tessellate::TessellationSettings probe_settings() { return {probe_grid_u, probe_grid_v, probe_segments_per_turn}; }

// Mesh centroids tried one at a time before the rest are sorted.
constexpr std::size_t drawn_candidates = 4;

// Points per side of a search grid, and how many grids refine the first.
constexpr std::size_t grid_points = 25;
constexpr std::size_t refining_grids = 3;

struct Box2 {
    Point2 min;
    Point2 max;
};

// A parameter point and its score.
struct Scored {
    Point2 uv;
    double score = 0.0;
};

// The score of `uv` as a probe (the larger, the better) when it lies inside
// the trim and scores above `least`; else none.
using Score = std::function<std::optional<double>(const FaceTrimDomain& domain, Point2 uv, double least)>;

// The distance of an inside point from the trim boundary.
std::optional<double> trim_distance(const FaceTrimDomain& domain, Point2 uv, double least) {
    const TrimClassification where = domain.classify(uv);
    const auto* inside = where.get_if<TrimClassification::Inside>();
    if (inside == nullptr || !(inside->distance > least)) return std::nullopt;
    return inside->distance;
}

// The box the grids search: the surface's domain for a face bounded by
// holes only, else the box of the first loop's polyline, else nothing.
Box2 trim_box(const FaceTrimDomain& domain) {
    if (const auto& box = domain.surface_box()) return {box->first, box->second};
    if (domain.polylines().empty() || domain.polylines().front().empty()) return {};
    const auto& points = domain.polylines().front();
    Box2 box{points.front(), points.front()};
    for (const Point2& p : points) {
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
    }
    return box;
}

// The grid step over [lo, hi]: a 24th of it, never below the smallest
// normal double so that a flat box still advances.
double grid_step(double lo, double hi) {
    return std::max((hi - lo) / static_cast<double>(grid_points - 1), std::numeric_limits<double>::min());
}

// The best inside point of the 25 x 25 grid from `origin` by `step`, row by
// row: the first inside point, replaced only by one of strictly higher
// score.
std::optional<Scored> search_grid(const FaceTrimDomain& domain, Point2 origin, Point2 step, const Score& score) {
    std::optional<Scored> best;
    for (std::size_t j = 0; j < grid_points; ++j) {
        for (std::size_t i = 0; i < grid_points; ++i) {
            const Point2 uv{origin.x + static_cast<double>(i) * step.x, origin.y + static_cast<double>(j) * step.y};
            const double least = best ? best->score : -std::numeric_limits<double>::infinity();
            if (const auto value = score(domain, uv, least)) best = Scored{uv, *value};
        }
    }
    return best;
}

// The first mesh centroid, largest triangle first, clear of the boundary by
// more than `threshold` and taken by `admits` (any, without it) at its
// point on the surface, the probe itself: on a curved face the centroid
// lies off the surface by its triangle's sag, which may clear it of a face
// the surface lies on within the linear tolerance. The mesh is laid over
// the trim's own chart, which is the face's.
std::optional<Point2> mesh_candidate(const model::views::Face& view, const Surface& surface,
                                     const FaceTrimDomain& domain, Point2 centre, double threshold,
                                     const std::function<bool(const Point3&)>& admits = {}) {
    tessellate::SegmentCounts counts(probe_segments_per_turn);
    const auto mesh = tessellate::tessellate_face(view, domain.domain(), probe_settings(), counts);
    if (!mesh) return std::nullopt;
    struct Candidate {
        Point3 centroid;
        double weight = 0.0;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(mesh->indices.size() / 3);
    const auto corner = [&](std::uint32_t index) -> const Point3& {
        VOREL_CHECK(index < mesh->positions.size(), "triangle index outside the mesh");
        return mesh->positions[index];
    };
    for (std::size_t k = 0; k + 2 < mesh->indices.size(); k += 3) {
        const Point3& p0 = corner(mesh->indices[k]);
        const Point3& p1 = corner(mesh->indices[k + 1]);
        const Point3& p2 = corner(mesh->indices[k + 2]);
        const Point3 centroid{(p0.x + p1.x + p2.x) / 3.0, (p0.y + p1.y + p2.y) / 3.0, (p0.z + p1.z + p2.z) / 3.0};
        candidates.push_back({centroid, cross(p1 - p0, p2 - p0).length_squared()});
    }
    const auto accepted = [&](const Candidate& candidate) -> std::optional<Point2> {
        const auto found = surface.param_at(candidate.centroid);
        if (!found) return std::nullopt;
        const Point2 uv = faces::periodic_image_near(surface, *found, centre);
        if (admits && !admits(surface.point_at(uv.x, uv.y))) return std::nullopt;
        const TrimClassification where = domain.classify(uv);
        const auto* inside = where.get_if<TrimClassification::Inside>();
        if (inside != nullptr && inside->distance > threshold) return uv;
        return std::nullopt;
    };
    // The first few in the order of the stable sort by falling weight are
    // drawn one at a time (the heaviest, the earliest of equals): the first
    // is nearly always accepted. A NaN weight has no place in that order, so
    // it leaves the order to the sort alone.
    const bool ordered = std::ranges::none_of(candidates, [](const Candidate& c) { return std::isnan(c.weight); });
    std::size_t drawn = 0;
    if (ordered) {
        std::vector<bool> taken(candidates.size(), false);
        for (; drawn < drawn_candidates && drawn < candidates.size(); ++drawn) {
            std::optional<std::size_t> heaviest;
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                if (!taken[k] && (!heaviest || candidates[k].weight > candidates[*heaviest].weight)) heaviest = k;
            }
            taken[*heaviest] = true;
            if (const auto uv = accepted(candidates[*heaviest])) return uv;
        }
        if (drawn == candidates.size()) return std::nullopt;
    }
    std::ranges::stable_sort(candidates, [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
    for (std::size_t k = drawn; k < candidates.size(); ++k) {
        if (const auto uv = accepted(candidates[k])) return uv;
    }
    return std::nullopt;
}

// The grid search of the trim box: a first grid over the box, then grids
// refining around each previous grid's own best point; the best point when
// its score exceeds `threshold`.
std::optional<Point2> grid_candidate(const FaceTrimDomain& domain, const Box2& box, double threshold,
                                     const Score& score = trim_distance) {
    Point2 step{grid_step(box.min.x, box.max.x), grid_step(box.min.y, box.max.y)};
    auto grid_best = search_grid(domain, box.min, step, score);
    if (!grid_best) return std::nullopt;
    Scored best = *grid_best;
    for (std::size_t k = 0; k < refining_grids; ++k) {
        const Point2 centre = grid_best->uv;
        const Point2 lo{centre.x - step.x, centre.y - step.y};
        const Point2 hi{centre.x + step.x, centre.y + step.y};
        step = {grid_step(lo.x, hi.x), grid_step(lo.y, hi.y)};
        grid_best = search_grid(domain, lo, step, score);
        if (!grid_best) return std::nullopt;
        if (grid_best->score > best.score) best = *grid_best;
    }
    if (!(best.score > threshold)) return std::nullopt;
    return best.uv;
}

// The faces that an operand's lineage lists, in key order, each once.
std::vector<topology::FaceKey> current_faces(const BooleanLineage& lineage) {
    std::set<topology::FaceKey> faces;
    for (const auto& [source, fragments] : lineage.faces) faces.insert(fragments.begin(), fragments.end());
    return {faces.begin(), faces.end()};
}

// How far (in the face's parameters) from the boundary of `domain` a point
// found inside lies inside the exact trim: the on-boundary tolerance, or
// the classification's doubt near the polylines where that is larger.
double trim_doubt(const FaceTrimDomain& domain) {
    return std::fmax(domain.tolerance(), domain.classification_deviation());
}

// How far (in the face's parameters) a probe of `face` must lie from the
// boundary of `domain`, the face's own trim domain. Judged against the
// exact boundary: the polylines stand for it only as well as they follow
// the pcurves, exactly where these are lines (or where the trim places
// points near them by lines and circles), so a sliver between such edges
// gets a probe however thin it is above the clearance. fmax ignores a NaN
// operand.
double probe_threshold(const topology::FaceAttr& attr, const FaceTrimDomain& domain, double clearance) {
    const Box2 box = trim_box(domain);
    return std::fmax(geometry::dim3::length_in_parameters(attr.surface, box.min, box.max, clearance),
                     trim_doubt(domain));
}

Point2 box_centre(const Box2& box) { return {(box.min.x + box.max.x) / 2.0, (box.min.y + box.max.y) / 2.0}; }

// The probe of `face` searched in `domain`, the face's own trim domain.
std::expected<FragmentProbe, BooleanError> probe_in(const model::Model& model, topology::FaceKey face,
                                                    const FaceTrimDomain& domain, double clearance) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    const model::views::Face view(model, face, false);
    const Box2 box = trim_box(domain);
    const double threshold = probe_threshold(*attr, domain, clearance);
    const Point2 centre = box_centre(box);

    auto uv = mesh_candidate(view, attr->surface, domain, centre, threshold);
    if (!uv) uv = grid_candidate(domain, box, threshold);
    if (!uv) uv = boundary_candidate(domain, threshold);
    // A strip wider than the clearance but narrower than twice it holds no
    // point that far from both sides (a wall's strip between its rim and
    // a rim of the other operand lying in it, turned 1e-6 rad off it). Its
    // middle lies half its width from each, over half the clearance: as far
    // from the sections along its sides as the strip lets any point lie,
    // and still many linear tolerances off them.
    if (!uv) {
        const double half = geometry::dim3::length_in_parameters(attr->surface, box.min, box.max, clearance / 2.0);
        uv = strip_middle_candidate(domain, std::fmax(half, domain.tolerance()));
    }
    if (!uv) return std::unexpected(BooleanError::NoInteriorProbe{BooleanCell::of(face)});
    return FragmentProbe{attr->surface.point_at(uv->x, uv->y), view.normal_at(uv->x, uv->y)};
}

// A face as a caster holds it: its ray face (its trim domain, built with
// the step tolerance that the probes use too, and its box) and the caster's
// place among the operands.
struct HeldFace {
    const RayFace* face = nullptr;
    std::size_t caster = 0;
};

using HeldFaces = std::unordered_map<topology::FaceKey, HeldFace>;

// Every face of every caster, by the first caster that holds it.
HeldFaces caster_faces(std::span<const SolidRayCaster> casters) {
    HeldFaces faces;
    for (std::size_t k = 0; k < casters.size(); ++k) {
        for (const RayFace& face : casters[k].faces()) faces.try_emplace(face.face, HeldFace{&face, k});
    }
    return faces;
}

// A face met across an edge of another face's loops, with a dart of that
// edge.
struct AcrossEdge {
    topology::Dart edge;
    topology::FaceKey face;
};

// Every face but `face` itself met across an edge of its loops, in loop
// order; a face may be met more than once. Every face along an edge holds a
// dart of the edge; the face of each is read off its representative, so
// that no face is walked.
std::vector<AcrossEdge> faces_across_edges(const model::Model& model, topology::FaceKey face) {
    std::vector<AcrossEdge> met;
    const auto& loops = model::views::Face(model, face, false).loops();
    for (const auto& loop : loops) {
        for (const topology::Dart dart : loop.darts()) {
            for (const topology::Dart other : model.topology().cell(dart, topology::Dim::One)) {
                const auto key = model.get_key<model::Cell2>(model.cell_representative(other, topology::Dim::Two));
                if (!key || *key == face) continue;
                met.push_back({dart, *key});
            }
        }
    }
    return met;
}

// The point of an edge halfway along its curve's interval and the curve's
// tangent there (either way along the edge).
struct EdgeMiddle {
    Point3 point;
    Vector3 tangent;
};

// The middle of the edge of `dart`; none for an edge without a record or a
// point that is not finite.
std::optional<EdgeMiddle> edge_middle_of(const model::Model& model, topology::Dart dart) {
    const auto key = model.get_key<model::Cell1>(model.cell_representative(dart, topology::Dim::One));
    if (!key) return std::nullopt;
    const auto* attr = model.edges().get(*key);
    if (attr == nullptr) return std::nullopt;
    const auto trimmed = model::views::EdgeCore(model, *key, attr->dart).trimmed_curve();
    const double t = trimmed.interval.at(geometry::NormalizedParam{0.5}).value;
    const Point3 middle = trimmed.curve.point_at(t);
    if (!std::isfinite(middle.x) || !std::isfinite(middle.y) || !std::isfinite(middle.z)) return std::nullopt;
    return EdgeMiddle{middle, trimmed.curve.derivative_at(t, 1)};
}

// The point of the edge of `dart` halfway along its curve's interval.
std::optional<Point3> edge_middle(const model::Model& model, topology::Dart dart) {
    const auto middle = edge_middle_of(model, dart);
    if (!middle) return std::nullopt;
    return middle->point;
}

// Whether a box is known to miss the bounds: both present and apart.
bool misses(const std::optional<Bounds>& box, const std::optional<Bounds>& bounds) {
    return box && bounds && !box->overlaps(*bounds);
}

// How far (rad) a fragment too thin for a probe may turn from a face it
// lies on. Lying on the face within the linear tolerance, it turns from it
// by about its width over the face's radius of curvature, far less than
// this; a sliver standing across a face, less than the tolerance high,
// turns by about a right angle.
constexpr double lying_angle = 1e-3;

// How far (rad) a fragment too thin for a probe must turn off a face of
// another operand along an edge of it for that turn to tell its side: ten
// times `lying_angle`, and far above the turn of a fitted section's tangent
// along an edge many linear tolerances long.
constexpr double crossing_angle = 1e-2;

// The verdicts on one fragment, whose probe is searched on the first
// caster that needs it. A fragment lies wholly outside an operand, its
// probe included, when its box misses that operand's bounds, and also when
// it shares an edge with a face of its own operand whose box misses them:
// that edge lies outside the operand, so the fragment has points outside
// it, and a fragment never crosses another operand's boundary, nor lies on
// it when part of its own boundary is away from it.
class FragmentVerdicts {
public:
    // `own` is the fragment's face in its operand's caster, absent when no
    // caster holds it. `by_turn` lets a fragment too thin for a probe take
    // the side it turns to (`side_turned_to`), whose grid search is dear:
    // it is asked for only of fragments that no neighbour can classify.
    FragmentVerdicts(const model::Model& model, const BoundaryFragment& fragment, std::optional<HeldFace> own,
                     const HeldFaces& held, const BooleanTolerances& tolerances, bool by_turn)
        : model_(&model), fragment_(&fragment), own_(own), held_(&held), tolerances_(&tolerances), by_turn_(by_turn) {}

    std::expected<FragmentClass, BooleanError> against(const SolidRayCaster& caster) {
        const auto& bounds = caster.bounds();
        if (own_ && misses(own_->face->box, bounds)) return FragmentClass::Outside;
        if (own_ && bounds &&
            std::ranges::any_of(neighbours(), [&](const RayFace* face) { return misses(face->box, bounds); })) {
            return FragmentClass::Outside;
        }
        if (!probe_ && !unprobed_) {
            auto found = own_ ? probe_in(*model_, fragment_->face, own_->face->domain(), tolerances_->probe_clearance)
                              : SolidDomain::probe(*model_, fragment_->face, tolerances_->step_tolerance,
                                                   tolerances_->probe_clearance);
            if (found) {
                probe_ = *found;
            } else {
                unprobed_ = std::move(found.error());
            }
        }
        if (!probe_) {
            const bool thin = own_ && unprobed_->is<BooleanError::NoInteriorProbe>();
            if (!thin) return std::unexpected(*unprobed_);
            if (const auto off = probe_off(caster)) return caster.classify(off->point, off->normal, fragment_->face);
            if (const auto on = lying_on(caster)) return *on;
            if (!by_turn_) return std::unexpected(*unprobed_);
            if (const auto side = side_turned_to(caster)) return *side;
            return std::unexpected(*unprobed_);
        }
        auto verdict = caster.classify(probe_->point, probe_->normal, fragment_->face);
        if (!verdict || !own_ || !is_on(*verdict)) return verdict;
        // A face lying on the operand's face is on it everywhere; one that
        // only touches it (a plane tangent to a cylinder along a line) is on
        // it along the touch alone, where the probe says nothing of its side.
        const auto clear = probe_clear_of(caster);
        if (!clear) return verdict;
        return caster.classify(clear->point, clear->normal, fragment_->face);
    }

private:
    static bool is_on(FragmentClass verdict) {
        return verdict == FragmentClass::OnSame || verdict == FragmentClass::OnOpposite;
    }

    // A probe of the fragment off every face of `caster`, as clear of its
    // own boundary as its first probe, if any: a mesh centroid, else the
    // point of the grids over its trim farthest from the caster. A strip
    // between two sections with a face that bulges off it by just over the
    // linear tolerance (an end face under a bar's wall lifted by that much)
    // lies off that face only near its middle, where a mesh across the
    // strip has no centroid (they lie a third of the way across). Judged on
    // it there, the strip would stay in a fuse beside the other operand's
    // face over it, which lies off this operand and stays too.
    std::optional<FragmentProbe> probe_clear_of(const SolidRayCaster& caster) const {
        const auto* attr = model_->faces().get(fragment_->face);
        VOREL_CHECK(attr != nullptr, "face should be in the model");
        const auto& domain = own_->face->domain();
        const double threshold = probe_threshold(*attr, domain, tolerances_->probe_clearance);
        const model::views::Face view(*model_, fragment_->face, false);
        auto uv = mesh_candidate(view, attr->surface, domain, box_centre(trim_box(domain)), threshold,
                                 [&](const Point3& point) { return caster.is_clear_of(point); });
        if (!uv) uv = farthest_grid_point(caster, threshold, tolerances_->linear_tolerance);
        if (!uv) return std::nullopt;
        return FragmentProbe{attr->surface.point_at(uv->x, uv->y), view.normal_at(uv->x, uv->y)};
    }

    // The point of the grids over the fragment's trim, farther than
    // `inside` from its boundary, that lies farthest from the faces of
    // `caster`, when that is farther than `least`.
    std::optional<Point2> farthest_grid_point(const SolidRayCaster& caster, double inside, double least) const {
        const auto* attr = model_->faces().get(fragment_->face);
        VOREL_CHECK(attr != nullptr, "face should be in the model");
        const auto& domain = own_->face->domain();
        // The distance from the caster first: it is cheaper than the trim's.
        const Score off = [&](const FaceTrimDomain& trim, Point2 at, double above) -> std::optional<double> {
            const double clear = caster.distance_bound(attr->surface.point_at(at.x, at.y), above);
            if (!(clear > above) || !trim_distance(trim, at, inside)) return std::nullopt;
            return clear;
        };
        return grid_candidate(domain, trim_box(domain), least, off);
    }

    // A probe of a fragment too thin for one as clear of its own boundary:
    // the point of the grids over its trim that lies surely inside it and
    // farthest from the faces of `caster`, when that is farther than the
    // clearance. The fragment lies on one side of the caster's boundary
    // throughout, and only its edges along that boundary need the clearance:
    // a point as far from the boundary itself is as far from them.
    std::optional<FragmentProbe> probe_off(const SolidRayCaster& caster) const {
        const auto uv = farthest_grid_point(caster, trim_doubt(own_->face->domain()), tolerances_->probe_clearance);
        if (!uv) return std::nullopt;
        const auto* attr = model_->faces().get(fragment_->face);
        VOREL_CHECK(attr != nullptr, "face should be in the model");
        const model::views::Face view(*model_, fragment_->face, false);
        return FragmentProbe{attr->surface.point_at(uv->x, uv->y), view.normal_at(uv->x, uv->y)};
    }

    // The verdict on a fragment too thin for a probe that lies on a face of
    // `caster`: each edge of its loops lies on the caster's boundary at its
    // middle, and the grid point over its trim farthest inside it lies on
    // one face, parallel to it, whose coincidence verdict it takes, as a
    // probe of a wider fragment there would. Edges are cut where they leave
    // a section or a face they lie on, so such a fragment runs along the
    // face between edges on it; one that spans a gap in the boundary or
    // bulges off it between its edges is off every face at its middle, and
    // one standing across a face within the tolerance is not parallel to it.
    std::optional<FragmentClass> lying_on(const SolidRayCaster& caster) const {
        for (const auto& loop : model::views::Face(*model_, fragment_->face, false).loops()) {
            for (const topology::Dart dart : loop.darts()) {
                const auto middle = edge_middle(*model_, dart);
                if (!middle || !caster.is_on(*middle)) return std::nullopt;
            }
        }
        const auto* attr = model_->faces().get(fragment_->face);
        VOREL_CHECK(attr != nullptr, "face should be in the model");
        const auto& domain = own_->face->domain();
        const auto uv = grid_candidate(domain, trim_box(domain), trim_doubt(domain));
        if (!uv) return std::nullopt;
        const model::views::Face view(*model_, fragment_->face, false);
        return caster.lying_on(attr->surface.point_at(uv->x, uv->y), view.normal_at(uv->x, uv->y), lying_angle);
    }

    // The verdict on a fragment too thin for a probe that turns off the
    // caster's boundary along its edges: at the middle of each edge of its
    // loops that lies on the caster's boundary where that is smooth (away
    // from the operand's own edges), the fragment leaves the boundary
    // square to the edge towards a point of it that lies off the caster by
    // more than the linear tolerance. Where it turns off by more than
    // `crossing_angle`, it lies on the side it turns to, since it never
    // crosses the caster's boundary: outside along the boundary's normal,
    // inside against it. Every edge that tells must tell the same side.
    std::optional<FragmentClass> side_turned_to(const SolidRayCaster& caster) const {
        const auto uv = farthest_grid_point(caster, trim_doubt(own_->face->domain()), tolerances_->linear_tolerance);
        if (!uv) return std::nullopt;
        const auto* attr = model_->faces().get(fragment_->face);
        VOREL_CHECK(attr != nullptr, "face should be in the model");
        const Point3 inner = attr->surface.point_at(uv->x, uv->y);
        const Vector3 normal = model::views::Face(*model_, fragment_->face, false).normal_at(uv->x, uv->y);
        std::optional<FragmentClass> side;
        for (const auto& loop : model::views::Face(*model_, fragment_->face, false).loops()) {
            for (const topology::Dart dart : loop.darts()) {
                const auto told = side_across(caster, dart, inner, normal);
                if (!told) continue;
                if (side && *side != *told) return std::nullopt;
                side = told;
            }
        }
        return side;
    }

    // The side of `caster` the fragment turns to from the edge of `dart`
    // (see `side_turned_to`), `inner` a point of it off the caster and
    // `normal` its normal there; none where the edge tells none.
    std::optional<FragmentClass> side_across(const SolidRayCaster& caster, topology::Dart dart, const Point3& inner,
                                             const Vector3& normal) const {
        const auto middle = edge_middle_of(*model_, dart);
        if (!middle) return std::nullopt;
        const auto face_normal = caster.smooth_normal_at(middle->point, lying_angle);
        if (!face_normal) return std::nullopt;
        // Square to the edge in the fragment's surface, towards `inner`.
        // That point must lie well across the edge from its middle, not
        // along it: along a curved edge, the edge's own bend could carry a
        // point far along it to the wrong side of its tangent.
        const Vector3 square = cross(normal, middle->tangent);
        const Vector3 reach = inner - middle->point;
        const double across = dot(reach, square) / square.length();
        if (!(std::abs(across) >= 0.5 * reach.length())) return std::nullopt;
        const double turn = (across > 0.0 ? 1.0 : -1.0) * dot(square, *face_normal) / square.length();
        if (!(std::abs(turn) > std::sin(crossing_angle))) return std::nullopt;
        return turn > 0.0 ? FragmentClass::Outside : FragmentClass::Inside;
    }

    // The other faces of the fragment's own caster around the edges of its
    // loops, listed on first use; a face may be listed more than once.
    const std::vector<const RayFace*>& neighbours() {
        if (neighbours_) return *neighbours_;
        neighbours_.emplace();
        for (const AcrossEdge& across : faces_across_edges(*model_, fragment_->face)) {
            const auto found = held_->find(across.face);
            if (found == held_->end() || found->second.caster != own_->caster) continue;
            neighbours_->push_back(found->second.face);
        }
        return *neighbours_;
    }

    const model::Model* model_;
    const BoundaryFragment* fragment_;
    std::optional<HeldFace> own_;
    const HeldFaces* held_;
    const BooleanTolerances* tolerances_;
    bool by_turn_ = false;
    std::optional<FragmentProbe> probe_;
    // Why the fragment has no probe, once the search for one failed.
    std::optional<BooleanError> unprobed_;
    std::optional<std::vector<const RayFace*>> neighbours_;
};

// A fragment too thin for an interior probe: its index among the
// fragments, the caster of its operand and the error that says so.
struct Unprobed {
    std::size_t fragment = 0;
    std::size_t caster = 0;
    BooleanError error;
};

bool is_side(const ClassRecord& record) {
    return record.verdict == FragmentClass::Inside || record.verdict == FragmentClass::Outside;
}

// The records of a neighbour of the fragment `face` (a fragment of the same
// caster across one of its edges, already classified inside or outside
// each operand it was visited against) whose edge is clear of each of those
// operands at its middle. A fragment never crosses another operand's
// boundary, and where their edge is off that boundary both fragments lie on
// one side of it, so the fragment's visit would give the neighbour's
// records. Edges are cut where they leave a section or a face they lie on,
// so an edge clear of the boundary at its middle does not lie along it: an
// edge along a section, which may part in from out, is never crossed.
std::optional<ClassRecords> neighbour_records(const model::Model& model, topology::FaceKey face, std::size_t caster,
                                              std::span<const SolidRayCaster> casters, const HeldFaces& held,
                                              const std::unordered_map<topology::FaceKey, std::size_t>& index_of,
                                              std::span<const std::optional<ClassRecords>> found) {
    for (const AcrossEdge& across : faces_across_edges(model, face)) {
        const auto holder = held.find(across.face);
        const auto index = index_of.find(across.face);
        if (holder == held.end() || holder->second.caster != caster || index == index_of.end()) continue;
        const auto& records = found[index->second];
        if (!records || !std::ranges::all_of(*records, is_side)) continue;
        const auto middle = edge_middle(model, across.edge);
        if (!middle) continue;
        if (std::ranges::all_of(*records,
                                [&](const ClassRecord& r) { return casters[r.operand].is_clear_of(*middle); })) {
            return records;
        }
    }
    return std::nullopt;
}

// Gives each fragment left without a probe the records of a neighbour
// (`neighbour_records`), over and over while that classifies more of them,
// since a neighbour may have had no probe either. The fragments left
// without records.
std::vector<Unprobed> classify_by_neighbours(std::span<const BoundaryFragment> fragments,
                                             std::vector<Unprobed> unprobed, const model::Model& model,
                                             std::span<const SolidRayCaster> casters, const HeldFaces& held,
                                             std::span<std::optional<ClassRecords>> found) {
    std::unordered_map<topology::FaceKey, std::size_t> index_of;
    for (std::size_t k = 0; k < fragments.size(); ++k) index_of.emplace(fragments[k].face, k);
    for (bool progress = true; progress && !unprobed.empty();) {
        progress = false;
        std::erase_if(unprobed, [&](const Unprobed& item) {
            auto records = neighbour_records(model, fragments[item.fragment].face, item.caster, casters, held, index_of,
                                             found);
            if (!records) return false;
            found[item.fragment] = std::move(*records);
            progress = true;
            return true;
        });
    }
    return unprobed;
}

// The records of every fragment, each found.
std::vector<ClassRecords> all_records(std::vector<std::optional<ClassRecords>> found) {
    std::vector<ClassRecords> records;
    records.reserve(found.size());
    for (auto& record : found) records.push_back(std::move(*record));
    return records;
}

}  // namespace

std::expected<FragmentProbe, BooleanError> probe(const model::Model& model, topology::FaceKey face,
                                                 double trim_tolerance, double clearance) {
    VOREL_CHECK(model.contains(face) && model.faces().get(face) != nullptr, "face should be in the model");
    const auto domain = FaceTrimDomain::create(model::views::Face(model, face, false), trim_tolerance);
    if (!domain) return std::unexpected(BooleanError::MissingTrimCurve{domain.error().face, domain.error().edge});
    return probe_in(model, face, *domain, clearance);
}

std::expected<std::vector<ClassRecords>, BooleanError> run(std::span<const BoundaryFragment> fragments,
                                                           std::span<const BooleanLineage> lineages,
                                                           const model::Model& model, const BooleanOptions& options,
                                                           const BooleanTolerances& tolerances,
                                                           BooleanOperation operation) {
    std::vector<SolidRayCaster> casters;
    casters.reserve(lineages.size());
    for (const BooleanLineage& lineage : lineages) {
        auto caster = SolidRayCaster::build(model, current_faces(lineage), tolerances, options.ray_count);
        if (!caster) return std::unexpected(std::move(caster.error()));
        casters.push_back(std::move(*caster));
    }
    const auto held = caster_faces(casters);
    const auto own_face = [&](std::size_t k) -> std::optional<HeldFace> {
        const auto holder = held.find(fragments[k].face);
        if (holder == held.end() || !model.contains(fragments[k].face)) return std::nullopt;
        return holder->second;
    };
    const auto visit = [&](std::size_t k, bool by_turn) {
        FragmentVerdicts verdicts(model, fragments[k], own_face(k), held, tolerances, by_turn);
        return visit_operands(operation, fragments[k].input, casters.size(),
                              [&](std::size_t other) { return verdicts.against(casters[other]); });
    };
    std::vector<std::optional<ClassRecords>> found(fragments.size());
    // Fragments too thin for a probe are classified from their neighbours
    // once every other fragment is. Those no neighbour classifies then try
    // the side they turn to, and lend their records in turn.
    std::vector<Unprobed> unprobed;
    for (std::size_t k = 0; k < fragments.size(); ++k) {
        auto visited = visit(k, false);
        const auto own = own_face(k);
        if (!visited && own && visited.error().is<BooleanError::NoInteriorProbe>()) {
            unprobed.push_back({k, own->caster, std::move(visited.error())});
            continue;
        }
        if (!visited) return std::unexpected(std::move(visited.error()));
        found[k] = std::move(*visited);
    }
    unprobed = classify_by_neighbours(fragments, std::move(unprobed), model, casters, held, found);
    if (unprobed.empty()) return all_records(std::move(found));
    std::vector<Unprobed> unturned;
    for (Unprobed& item : unprobed) {
        auto visited = visit(item.fragment, true);
        if (visited) {
            found[item.fragment] = std::move(*visited);
        } else if (visited.error().is<BooleanError::NoInteriorProbe>()) {
            unturned.push_back(std::move(item));
        } else {
            return std::unexpected(std::move(visited.error()));
        }
    }
    unturned = classify_by_neighbours(fragments, std::move(unturned), model, casters, held, found);
    if (!unturned.empty()) return std::unexpected(std::move(unturned.front().error));
    return all_records(std::move(found));
}

}  // namespace vorel::builders::boolean::classify
