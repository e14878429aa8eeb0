#include "builders/faces/chord_path.h"

#include "builders/faces/exact_side.h"
#include "builders/faces/row_crossings.h"

#include <algorithm>
#include <cmath>

#include "builders/faces/support.h"
#include "model/views/boundary_orientation.h"
#include "model/views/cell_lookup.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using model::views::TrimClassification;

// Samples per step of a chord that comes back to its start corner, when the
// turning sense of its loop is measured.
constexpr std::size_t closing_samples = 16;

// The signed area of the closed polygon through the samples of every step.
double signed_area(std::span<const ChordStep> steps) {
    std::vector<Point2> polygon;
    for (const auto& step : steps) {
        for (std::size_t k = 0; k <= closing_samples; ++k) {
            polygon.push_back(step.imprint.pcurve.point_at(static_cast<double>(k) / closing_samples));
        }
    }
    return model::views::closed_polyline_signed_area(polygon);
}

}  // namespace

// One imprint on the explicit stack of the walk: entered once, then its
// candidates are tried in order.
struct ChordPath::Frame {
    std::size_t imprint = 0;
    bool reversed = false;
    bool entered = false;
    std::vector<std::pair<std::size_t, bool>> candidates;
    std::size_t next = 0;
};

ChordPath::ChordPath(std::span<const FaceImprint> imprints, std::span<const BoundaryCorner> corners,
                     std::span<const ImprintEndVertices> ends, const model::views::FaceTrimDomain& domain,
                     std::size_t start_corner, std::optional<double> reference_orientation, bool branching,
                     std::vector<bool> cut, CollapsedRows rows, std::size_t budget)
    : imprints_(imprints),
      corners_(corners),
      ends_(ends),
      domain_(&domain),
      start_corner_(start_corner),
      reference_orientation_(reference_orientation),
      branching_(branching),
      budget_(budget),
      used_(imprints.size(), false),
      cut_(std::move(cut)),
      rows_(std::move(rows)) {
    VOREL_CHECK(cut_.empty() || cut_.size() == imprints.size(), "a chord walk's cut flags go one per imprint");
}

std::optional<FaceImprintCut> ChordPath::follow(std::size_t imprint, bool reversed) {
    VOREL_CHECK(imprint < imprints_.size(), "chord imprint position out of range");
    // The recursion of a depth-first walk, unrolled: a face may carry
    // thousands of imprints, more than the call stack holds.
    std::vector<Frame> stack;
    stack.push_back({imprint, reversed, false, {}, 0});
    std::size_t taken = 0;
    while (!stack.empty()) {
        if (++taken > budget_) {
            for (const auto& frame : stack) {
                if (frame.entered) leave();
            }
            return std::nullopt;
        }
        Frame& frame = stack.back();
        if (!frame.entered) {
            if (used_[frame.imprint] || (!cut_.empty() && cut_[frame.imprint])) {
                stack.pop_back();
                continue;
            }
            frame.entered = true;
            if (const auto corner = enter(frame.imprint, frame.reversed)) {
                if (closes_at(*corner)) return FaceImprintCut{steps_, start_corner_, *corner};
                leave();
                stack.pop_back();
                continue;
            }
            if (revisits_inner_point()) {
                leave();
                stack.pop_back();
                continue;
            }
            frame.candidates = candidates_at(steps_.back().imprint.pcurve.point_at(1.0));
            if (frame.candidates.size() != 1 && !branching_) frame.candidates.clear();
        }
        if (frame.next < frame.candidates.size()) {
            const auto [next, next_reversed] = frame.candidates[frame.next++];
            stack.push_back({next, next_reversed, false, {}, 0});
            continue;
        }
        leave();
        stack.pop_back();
    }
    return std::nullopt;
}

std::optional<std::size_t> ChordPath::enter(std::size_t imprint, bool reversed) {
    used_[imprint] = true;
    const auto& stored = imprints_[imprint];
    steps_.push_back({imprint, reversed, reversed ? stored.reversed() : stored.clone()});
    return end_corner(steps_.back());
}

void ChordPath::leave() {
    used_[steps_.back().index] = false;
    steps_.pop_back();
}

std::optional<std::size_t> ChordPath::end_corner(const ChordStep& step) const {
    VOREL_CHECK(step.index < ends_.size(), "imprint end vertices out of range");
    const auto& ends = ends_[step.index];
    return corner_of_end(corners_, step.reversed ? ends.first : ends.second, step.imprint.pcurve.point_at(1.0));
}

std::vector<std::pair<std::size_t, bool>> ChordPath::candidates_at(Point2 point) const {
    std::vector<std::pair<std::size_t, bool>> candidates;
    for (std::size_t i = 0; i < imprints_.size(); ++i) {
        if (used_[i] || (!cut_.empty() && cut_[i])) continue;
        const auto& pcurve = imprints_[i].pcurve;
        if (ends_meet(pcurve.point_at(0.0), point)) candidates.emplace_back(i, false);
        if (ends_meet(pcurve.point_at(1.0), point)) candidates.emplace_back(i, true);
    }
    return candidates;
}

bool ChordPath::ends_meet(Point2 a, Point2 b) const {
    return geometry::distance(a, b) <= imprint_tolerance || is_on_one_row(rows_, a, b);
}

bool ChordPath::revisits_inner_point() const {
    const Point2 end = steps_.back().imprint.pcurve.point_at(1.0);
    for (std::size_t k = 1; k + 1 < steps_.size(); ++k) {
        if (ends_meet(steps_[k].imprint.pcurve.point_at(0.0), end)) return true;
    }
    return false;
}

bool ChordPath::closes_at(std::size_t corner) const {
    if (corner != start_corner_ && corners_.size() > 1) return lies_inside();
    if (!reference_orientation_) return false;
    const double area = signed_area(steps_);
    if (std::abs(area) <= imprint_tolerance) return false;
    if (std::signbit(area) == std::signbit(*reference_orientation_)) return false;
    return lies_inside();
}

bool ChordPath::lies_inside() const {
    const double tolerance = std::max(domain_->tolerance(), domain_->effective_tolerance());
    // The sample farthest from the boundary polylines among those nearer
    // than their sampling tolerance but off the boundary itself: a chord that
    // runs that close to the boundary everywhere (one cutting a small corner
    // off a large face) is judged by it.
    std::optional<bool> nearest_verdict;
    double farthest = domain_->tolerance();
    for (const auto& step : steps_) {
        for (const double s : {0.5, 0.25, 0.75}) {
            const auto where = domain_->classify(step.imprint.pcurve.point_at(s));
            if (const auto* inside = where.get_if<TrimClassification::Inside>()) {
                if (inside->distance > tolerance) return true;
                if (inside->distance > farthest) {
                    farthest = inside->distance;
                    nearest_verdict = true;
                }
            } else if (const auto* outside = where.get_if<TrimClassification::Outside>()) {
                if (outside->distance > tolerance) return false;
                if (outside->distance > farthest) {
                    farthest = outside->distance;
                    nearest_verdict = false;
                }
            }
        }
    }
    // Every sample lies within the polylines' sampling of the boundary, where
    // a curved boundary may lie on the other side of them than its polyline:
    // the exact boundary decides where it can.
    if (domain_->polyline_deviation() > 0.0 && !steps_.empty()) {
        if (const auto exact = is_inside_by_exact_crossings(*domain_, steps_.front().imprint.pcurve.point_at(0.5))) {
            return *exact;
        }
    }
    return nearest_verdict.value_or(false);
}

std::vector<topology::LoopDefinition> bounding_loops(std::span<const topology::LoopDefinition> loops) {
    std::vector<topology::LoopDefinition> kept;
    for (const auto& loop : loops) {
        if (!loop.is_inner()) kept.push_back(loop);
    }
    return kept;
}

std::optional<std::size_t> snap_boundary_corner_on(const geometry::dim3::Surface& surface,
                                                   std::span<const BoundaryCorner> corners, Point2 uv) {
    std::optional<std::size_t> candidate;
    double candidate_distance = 0.0;
    const auto periods = surface.periodicity();
    const bool periodic = periods.period_u() || periods.period_v();
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const Point2 corner = corners[c].uv;
        const Point2 image = periodic ? periodic_image_near(periods, uv, corner) : uv;
        // The distance is at least each coordinate's difference, so a corner
        // that far away in either cannot snap.
        if (std::abs(image.x - corner.x) > 2.0 * imprint_tolerance ||
            std::abs(image.y - corner.y) > 2.0 * imprint_tolerance) {
            continue;
        }
        const double d = geometry::distance(image, corner);
        if (d <= imprint_tolerance && (!candidate || d < candidate_distance)) {
            candidate = c;
            candidate_distance = d;
        }
    }
    return candidate;
}

std::expected<BoundaryCorner, FaceImprintSplitError> boundary_corner_at(const model::Model& model,
                                                                        topology::FaceKey face,
                                                                        topology::Dart outgoing) {
    VOREL_CHECK(model::views::edge_at(model, outgoing).has_value(), "LoopCorner outgoing dart must have an edge");
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    const auto pcurve = model::views::Face(model, face, false).pcurve(outgoing);
    if (!pcurve) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, outgoing});
    const auto vertex = model::views::vertex_at(model, outgoing);
    if (!vertex) return BoundaryCorner{pcurve->point_at(0.0), std::nullopt};
    const auto* record = model.vertices().get(*vertex);
    VOREL_CHECK(record != nullptr, "vertex key should be in map");
    const auto uv = attr->surface.param_at(record->point);
    VOREL_CHECK(uv.has_value(), "surface inversion must answer");
    // On a seam without a period the vertex inverts onto either edge of the
    // chart: the corner lies on the side where its dart's pcurve starts.
    const double seam_gap = imprint_tolerance * (1.0 + geometry::distance(record->point, geometry::Point3{}));
    return BoundaryCorner{seam_side_near(attr->surface, periodic_image_near_pcurve(attr->surface, *pcurve, *uv),
                                         pcurve->point_at(0.0), seam_gap),
                          vertex};
}

std::optional<std::size_t> corner_of_end(std::span<const BoundaryCorner> corners,
                                         const std::optional<topology::VertexKey>& vertex, Point2 point) {
    if (vertex) {
        // A vertex on a seam without a period is a corner on each side of
        // the chart: the end is at the one nearer its point.
        std::optional<std::size_t> found;
        double found_distance = 0.0;
        for (std::size_t c = 0; c < corners.size(); ++c) {
            if (corners[c].vertex != vertex) continue;
            const double d = geometry::distance(corners[c].uv, point);
            if (!found || d < found_distance) {
                found = c;
                found_distance = d;
            }
        }
        if (found) return found;
    }
    std::optional<std::size_t> nearest;
    double nearest_distance = 0.0;
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const double d = geometry::distance(corners[c].uv, point);
        if (d <= imprint_tolerance && (!nearest || d < nearest_distance)) {
            nearest = c;
            nearest_distance = d;
        }
    }
    return nearest;
}

bool has_profile_among(const model::Model& model, std::optional<topology::ProfileKey> profile,
                       std::span<const topology::Dart> darts) {
    if (!profile) return false;
    return std::ranges::any_of(darts, [&](topology::Dart dart) { return model.profile_key(dart) == profile; });
}

}  // namespace vorel::builders::faces
