#include "builders/faces/loop_queries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "builders/faces/chord_path.h"
#include "builders/faces/support.h"
#include "geometry/nearest_on_segment.h"
#include "model/profile_iterator.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::faces {
namespace {

// The loop among `loops` whose darts hold `seed`, started there: the first
// such loop in order.
std::optional<model::views::Loop> loop_holding(std::span<const model::views::Loop> loops, topology::Dart seed) {
    for (const auto& candidate : loops) {
        if (std::ranges::find(candidate.darts(), seed) != candidate.darts().end()) return candidate.starting_at(seed);
    }
    return std::nullopt;
}

// The corner at every dart of `loop`, in loop order, appended to `corners`.
std::expected<void, FaceImprintSplitError> add_loop_corners(const model::Model& model, topology::FaceKey face,
                                                            const model::views::Loop& loop,
                                                            std::vector<BoundaryCorner>& corners) {
    for (const topology::Dart outgoing : loop.darts()) {
        auto corner = boundary_corner_at(model, face, outgoing);
        if (!corner) return std::unexpected(corner.error());
        corners.push_back(*corner);
    }
    return {};
}

}  // namespace

std::vector<topology::Dart> walked_loop(const model::Model& model, topology::Dart seed) {
    // The seed is a face loop's, whose profile is registered; the walk does
    // not look the profile up, which would rebuild the profile index after
    // every edit. The wire walk passes over the cuts a face owns, so a hole
    // joined to the loop by a cut is not part of its walk.
    const auto walk = model::ProfileIterator(model, seed).collect();
    std::vector<topology::Dart> uses;
    for (std::size_t k = 0; k < walk.size(); k += 2) uses.push_back(walk[k]);
    return uses;
}

bool is_cut(const model::Model& model, topology::Dart dart) {
    const auto& cuts = model.embedding().cells[topology::index_of(topology::Dim::One)];
    return topology::embedding::is_embedded_cell(model.topology(), cuts, dart);
}

std::vector<topology::Dart> cuts_at_corner(const model::Model& model, topology::Dart next) {
    const auto& map = model.topology();
    std::vector<topology::Dart> cuts;
    for (topology::Dart dart = next; is_cut(model, dart);
         dart = map.alpha(topology::Dim::One, map.alpha(topology::Dim::Two, dart))) {
        if (std::ranges::find(cuts, dart) != cuts.end()) break;
        cuts.push_back(dart);
    }
    return cuts;
}

topology::Dart use_past_cuts(const model::Model& model, topology::Dart next) {
    const auto cuts = cuts_at_corner(model, next);
    if (cuts.empty()) return next;
    const auto& map = model.topology();
    return map.alpha(topology::Dim::One, map.alpha(topology::Dim::Two, cuts.back()));
}

std::optional<model::views::Loop> face_loop_at(const model::Model& model, topology::FaceKey face, topology::Dart seed) {
    return loop_holding(model::views::Face(model, face, false).loops(), seed);
}

std::expected<std::vector<geometry::Point2>, FaceImprintSplitError> sampled_loop_uvs(
    const model::Model& model, topology::FaceKey face, topology::Dart seed, const topology::PcurveMap& pcurves) {
    std::vector<geometry::Point2> samples;
    std::vector<geometry::Point2> unwrapped;
    const auto* attr = model.faces().get(face);
    const auto periods = attr != nullptr
                             ? attr->surface.periodicity()
                             : geometry::dim3::SurfacePeriodicity{geometry::dim3::SurfacePeriodicity::None{}};
    std::optional<geometry::Point2> end;
    for (const topology::Dart dart : walked_loop(model, seed)) {
        const auto found = pcurves.find(dart);
        if (found == pcurves.end()) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, dart});
        const auto& pcurve = found->second;
        const auto start = pcurve.point_at(0.0);
        const auto shift = end ? periodic_image_near(periods, start, *end) - start : geometry::Vector2{};
        for (std::size_t k = 0; k < loop_samples_per_edge; ++k) {
            samples.push_back(pcurve.point_at(static_cast<double>(k) / loop_samples_per_edge));
            unwrapped.push_back(samples.back() + shift);
        }
        end = pcurve.point_at(1.0) + shift;
    }
    // A loop whose uses lie in several periodic images but that bounds a
    // region comes back to its start once each use follows on from the one
    // before; a loop round a period does not, and stays as stored.
    const auto comes_back = [&](std::optional<double> period, double gap) { return !period || gap < *period / 2.0; };
    if (end && comes_back(periods.period_u(), std::abs(end->x - unwrapped.front().x)) &&
        comes_back(periods.period_v(), std::abs(end->y - unwrapped.front().y))) {
        return unwrapped;
    }
    return samples;
}

std::expected<void, FaceImprintSplitError> extend_loop_pcurves(const model::Model& model, topology::FaceKey face,
                                                               topology::Dart seed, const topology::PcurveMap& source,
                                                               topology::PcurveMap& target) {
    for (const topology::Dart dart : walked_loop(model, seed)) {
        const auto found = source.find(dart);
        if (found == source.end()) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, dart});
        target.insert_or_assign(dart, found->second);
    }
    return {};
}

double loop_travel(const model::Model& model, const topology::PcurveMap& pcurves, topology::Dart seed,
                   geometry::dim2::Axis2 axis) {
    double travel = -0.0;
    for (const topology::Dart dart : walked_loop(model, seed)) {
        const auto found = pcurves.find(dart);
        if (found == pcurves.end()) continue;
        const auto step = found->second.point_at(1.0) - found->second.point_at(0.0);
        travel += axis == geometry::dim2::Axis2::U ? step.x : step.y;
    }
    return travel;
}

std::expected<std::vector<BoundaryCorner>, FaceImprintSplitError> loop_boundary_edges(const model::Model& model,
                                                                                      topology::FaceKey face,
                                                                                      topology::Dart seed) {
    if (!model.contains(face)) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto loop = face_loop_at(model, face, seed);
    if (!loop) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, seed});
    std::vector<BoundaryCorner> corners;
    if (auto added = add_loop_corners(model, face, *loop, corners); !added) return std::unexpected(added.error());
    return corners;
}

std::expected<std::vector<BoundaryCorner>, FaceImprintSplitError> face_boundary_edges(const model::Model& model,
                                                                                      topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    std::vector<BoundaryCorner> corners;
    const auto* loops = attr->boundary.loop_list();
    if (loops == nullptr) return corners;
    const auto bounding = bounding_loops(*loops);
    if (bounding.empty()) return corners;
    // The face's loops are walked once for all its bounding loops: the model
    // does not change in between.
    const auto views = model::views::Face(model, face, false).loops();
    for (const auto& loop : bounding) {
        const auto view = loop_holding(views, loop.seed());
        if (!view) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, loop.seed()});
        if (auto added = add_loop_corners(model, face, *view, corners); !added) return std::unexpected(added.error());
    }
    return corners;
}

bool SplitSide::is_bounded() const {
    return kind.is<model::views::LoopKind::Outer>() || kind.is<model::views::LoopKind::Inner>();
}

bool polygon_holds(geometry::Point2 point, std::span<const geometry::Point2> polygon) {
    // Sides shorter than this are points.
    constexpr double degenerate_squared_length = 0x1p-52;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = polygon[i];
        const auto side = polygon[(i + 1) % n] - a;
        const double length_squared = side.length_squared();
        double t = 0.0;
        if (length_squared > degenerate_squared_length) {
            t = std::clamp(((point - a).x * side.x + (point - a).y * side.y) / length_squared, 0.0, 1.0);
        }
        const geometry::Point2 foot{a.x + t * side.x, a.y + t * side.y};
        if (geometry::distance(point, foot) <= imprint_tolerance) return true;
    }
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = polygon[i];
        const auto b = polygon[(i + 1) % n];
        if ((a.y > point.y) == (b.y > point.y)) continue;
        const double crossing = a.x + (point.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (point.x < crossing) inside = !inside;
    }
    return inside;
}

namespace {

// The corners of the box round `points`.
std::pair<geometry::Point2, geometry::Point2> box_of(std::span<const geometry::Point2> points) {
    geometry::Point2 low = points.front();
    geometry::Point2 high = points.front();
    for (const auto& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return {low, high};
}

// The distance from `p` to the nearest side of the closed `polygon`.
double distance_to_sides(geometry::Point2 p, std::span<const geometry::Point2> polygon) {
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        nearest = std::min(nearest, geometry::distance_to_segment(p, polygon[k], polygon[(k + 1) % polygon.size()]));
    }
    return nearest;
}

// The shifts by whole periods of `surface` that bring the box of the loop
// sampled by `samples` onto the box of `polygon`, with the tolerance
// `polygon_holds` allows: one per image of the loop that the polygon may
// hold. Judged by the first sample's images, as the loop moves as one.
std::vector<geometry::Vector2> images_onto(const geometry::dim3::Surface& surface,
                                           std::span<const geometry::Point2> samples,
                                           std::span<const geometry::Point2> polygon) {
    const auto [low, high] = box_of(polygon);
    const auto [loop_low, loop_high] = box_of(samples);
    const geometry::Point2 first = samples.front();
    const geometry::Vector2 room{imprint_tolerance, imprint_tolerance};
    const geometry::Point2 reach_low = low - (loop_high - first) - room;
    const geometry::Point2 reach_high = high + (first - loop_low) + room;
    return periodic_shifts_into(surface, first, reach_low, reach_high);
}

// How far past a side's boundary the samples of a hole on that side may
// lie when none holds them all: a section that passes outside the face by
// up to twice the imprint tolerance (a block's face 1e-9 mm into a hole's
// top line, past the hole's vertex there) is left to the split, whose cut
// then runs that close inside the hole's vertex.
constexpr double hole_reach = 2.0 * imprint_tolerance;

// Whether `polygon` holds every sample of the loop sampled by `samples`, or
// passes within `reach` of it, in one of the loop's images that
// `images_onto` gives, or as it stands without a surface. A loop across the
// polygon's boundary is held by no image; an empty loop or polygon: false.
bool holds_whole_loop(const geometry::dim3::Surface* surface, std::span<const geometry::Point2> samples,
                      std::span<const geometry::Point2> polygon, double reach = 0.0) {
    if (samples.empty() || polygon.empty()) return false;
    const auto shifts = surface != nullptr ? images_onto(*surface, samples, polygon)
                                           : std::vector<geometry::Vector2>{geometry::Vector2{}};
    const auto holds = [&](geometry::Point2 p) {
        return polygon_holds(p, polygon) || (reach > 0.0 && distance_to_sides(p, polygon) <= reach);
    };
    return std::ranges::any_of(shifts, [&](geometry::Vector2 shift) {
        return std::ranges::all_of(samples, [&](geometry::Point2 p) { return holds(p + shift); });
    });
}

}  // namespace

geometry::Point2 clearest_sample(std::span<const geometry::Point2> samples, std::span<const geometry::Point2> polygon) {
    return *std::ranges::max_element(samples, {}, [&](geometry::Point2 p) { return distance_to_sides(p, polygon); });
}

bool region_holds_loop(const geometry::dim3::Surface& surface, std::span<const geometry::Point2> samples,
                       std::span<const geometry::Point2> polygon) {
    if (samples.empty() || polygon.empty()) return false;
    std::vector<geometry::Point2> moved(samples.size());
    return std::ranges::any_of(images_onto(surface, samples, polygon), [&](geometry::Vector2 shift) {
        std::ranges::transform(samples, moved.begin(), [&](geometry::Point2 p) { return p + shift; });
        return polygon_holds(clearest_sample(moved, polygon), polygon);
    });
}

std::expected<std::pair<std::vector<topology::Dart>, std::vector<topology::Dart>>, FaceImprintSplitError>
partition_inner_loops(const model::Model& model, topology::FaceKey face, std::span<const topology::Dart> inner_seeds,
                      const topology::PcurveMap& face_pcurves, const SplitSide& a, const SplitSide& b) {
    std::pair<std::vector<topology::Dart>, std::vector<topology::Dart>> parts;
    if (inner_seeds.empty()) return parts;
    const auto polygon_a = sampled_loop_uvs(model, face, a.seed, a.pcurves);
    if (!polygon_a) return std::unexpected(polygon_a.error());
    const auto polygon_b = sampled_loop_uvs(model, face, b.seed, b.pcurves);
    if (!polygon_b) return std::unexpected(polygon_b.error());
    const auto* attr = model.faces().get(face);
    const geometry::dim3::Surface* surface = attr != nullptr ? &attr->surface : nullptr;
    for (const topology::Dart seed : inner_seeds) {
        const auto samples = sampled_loop_uvs(model, face, seed, face_pcurves);
        if (!samples) return std::unexpected(samples.error());
        if (a.is_bounded() != b.is_bounded()) {
            const bool a_bounded = a.is_bounded();
            const auto& bounded_polygon = a_bounded ? *polygon_a : *polygon_b;
            const bool to_bounded = samples->empty() || holds_whole_loop(surface, *samples, bounded_polygon);
            (to_bounded == a_bounded ? parts.first : parts.second).push_back(seed);
            continue;
        }
        bool in_a = holds_whole_loop(surface, *samples, *polygon_a);
        bool in_b = holds_whole_loop(surface, *samples, *polygon_b);
        if (!in_a && !in_b) {
            in_a = holds_whole_loop(surface, *samples, *polygon_a, hole_reach);
            in_b = holds_whole_loop(surface, *samples, *polygon_b, hole_reach);
        }
        if (in_a == in_b) return std::unexpected(FaceImprintSplitError::InnerLoopUnassigned{face});
        (in_a ? parts.first : parts.second).push_back(seed);
    }
    return parts;
}

}  // namespace vorel::builders::faces
