#include "blend/check.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "geometry/dim2/curve2.h"
#include "measure/shell_orientation.h"
#include "model/model.h"
#include "model/solid_validation.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/loop_kind.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::blend::check {

namespace {

using errors::BlendError;
using geometry::Point2;
using model::Model;
using topology::FaceKey;

// Slack (mm in parameter space) of the crossing test: sqrt(1e-9).
constexpr double slack = 3.1622776601683795e-05;

struct Segment {
    Point2 a;
    Point2 d;
    // The polyline, the segment's index in it and the polyline's point count.
    std::size_t polyline = 0;
    std::size_t index = 0;
    std::size_t points = 0;
};

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

std::vector<Segment> segments_of(std::span<const Polyline> polylines) {
    std::vector<Segment> segments;
    for (std::size_t p = 0; p < polylines.size(); ++p) {
        const auto& points = polylines[p].points;
        const std::size_t n = points.size();
        const std::size_t count = polylines[p].closed ? n : (n == 0 ? 0 : n - 1);
        for (std::size_t k = 0; k < count; ++k) {
            const Point2& a = points[k];
            const Point2& b = points[(k + 1) % n];
            segments.push_back({a, {b.x - a.x, b.y - a.y}, p, k, n});
        }
    }
    return segments;
}

// Segments k and k + 1 (modulo the point count) of one polyline.
bool follow_each_other(const Segment& s, const Segment& t) {
    if (s.polyline != t.polyline) return false;
    return (s.index + 1) % s.points == t.index || (t.index + 1) % t.points == s.index;
}

// Whether segment i (the earlier) and segment j cross or overlap.
bool meet(const Segment& i, const Segment& j) {
    const double wx = j.a.x - i.a.x;
    const double wy = j.a.y - i.a.y;
    const double c = cross(i.d.x, i.d.y, j.d.x, j.d.y);
    const double l1 = std::hypot(i.d.x, i.d.y);
    const double l2 = std::hypot(j.d.x, j.d.y);
    if (std::abs(c) > 1e-9 * l1 * l2) {
        const double t = cross(wx, wy, j.d.x, j.d.y) / c;
        const double u = cross(wx, wy, i.d.x, i.d.y) / c;
        const double e1 = slack / std::max(l1, slack);
        const double e2 = slack / std::max(l2, slack);
        return -e1 <= t && t <= 1 + e1 && -e2 <= u && u <= 1 + e2;
    }
    const double length_squared = i.d.x * i.d.x + i.d.y * i.d.y;
    if (!(length_squared > 1e-9) || !(std::abs(cross(i.d.x, i.d.y, wx, wy)) <= std::max(l1, 1.0) * slack)) {
        return false;
    }
    const double sa = (i.d.x * wx + i.d.y * wy) / length_squared;
    const double sb = (i.d.x * (wx + j.d.x) + i.d.y * (wy + j.d.y)) / length_squared;
    return std::max(sa, sb) >= -slack && std::min(sa, sb) <= 1.0000316227766017;
}

bool pair_meets(const std::vector<Segment>& segments, std::size_t i, std::size_t j) {
    if (i > j) std::swap(i, j);
    return !follow_each_other(segments[i], segments[j]) && meet(segments[i], segments[j]);
}

// A box around a segment wide enough for every pair the test can accept:
// the crossing slack along both segments, and for a parallel pair the
// distance from the segment's line that the overlap test allows.
struct Box {
    double min_x, min_y, max_x, max_y;
};

Box box_of(const Segment& s) {
    const double length = std::hypot(s.d.x, s.d.y);
    double reach = 2 * slack;
    if (length > 0) reach = std::max(reach, 2 * slack * std::max(length, 1.0) / length);
    if (!std::isfinite(reach)) reach = std::numeric_limits<double>::infinity();
    const double x1 = s.a.x + s.d.x;
    const double y1 = s.a.y + s.d.y;
    return {std::min(s.a.x, x1) - reach, std::min(s.a.y, y1) - reach, std::max(s.a.x, x1) + reach,
            std::max(s.a.y, y1) + reach};
}

bool is_line(const geometry::dim2::TrimmedCurve2& pcurve) { return pcurve.curve.is<geometry::dim2::Line2>(); }

// The most samples a curved pcurve gets.
constexpr std::size_t curved_samples = 16;

// How many pieces a pcurve's polyline takes: one for a line; for a curve 16,
// or fewer when its pieces would be shorter than four slacks. The slack
// widens each piece at both ends, so on a short curve the piece after next
// would seem to reach the piece before it; the test cannot see detail below
// the slack anyway.
std::size_t pieces_of(const geometry::dim2::TrimmedCurve2& pcurve) {
    if (is_line(pcurve)) return 1;
    double length = 0.0;
    Point2 previous = pcurve.point_at(0.0);
    for (std::size_t k = 1; k <= curved_samples; ++k) {
        const Point2 next = pcurve.point_at(static_cast<double>(k) / static_cast<double>(curved_samples));
        length += geometry::distance(previous, next);
        previous = next;
    }
    const double fitting = std::floor(length / (4 * slack));
    // A NaN or huge length keeps the full count.
    if (!(fitting < static_cast<double>(curved_samples))) return curved_samples;
    return std::max<std::size_t>(1, static_cast<std::size_t>(fitting));
}

// The boundary polylines of a face: per loop, the points of each edge use's
// pcurve at k/n of its interval (n from `pieces_of`); a wrapping loop also
// takes its last end point and stays open.
std::vector<Polyline> polylines_of(const Model& model, FaceKey key) {
    const auto* attr = model.faces().get(key);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    std::vector<Polyline> polylines;
    for (const auto& loop : model.face_unchecked(key).loops()) {
        Polyline polyline;
        const geometry::dim2::TrimmedCurve2* last = nullptr;
        for (const auto dart : loop.darts()) {
            const auto found = attr->pcurves.find(dart);
            if (found == attr->pcurves.end()) {
                last = nullptr;
                continue;
            }
            const auto& pcurve = found->second;
            const std::size_t n = pieces_of(pcurve);
            for (std::size_t k = 0; k < n; ++k) {
                polyline.points.push_back(pcurve.point_at(static_cast<double>(k) / static_cast<double>(n)));
            }
            last = &pcurve;
        }
        if (loop.kind().is<model::views::LoopKind::Wrapping>()) {
            if (last != nullptr) polyline.points.push_back(last->point_at(1.0));
            polyline.closed = false;
        }
        polylines.push_back(std::move(polyline));
    }
    return polylines;
}

bool sign_bit_differs(double a, double b) { return std::signbit(a) != std::signbit(b); }

std::expected<void, BlendError> check_face(const Model& model, FaceKey face, const WindingRecord& windings) {
    VOREL_CHECK(model.faces().contains(face), "face should be in the model");
    const BlendError invalid = BlendError::InvalidFace{face};
    if (const auto before = windings.find(face); before != windings.end()) {
        if (const auto now = model.face_unchecked(face).boundary_signed_area()) {
            if (std::abs(*now) <= 1e-9 || sign_bit_differs(*now, before->second)) return std::unexpected(invalid);
        }
    }
    if (boundaries_cross(polylines_of(model, face))) return std::unexpected(invalid);
    return {};
}

}  // namespace

bool boundaries_cross_by_pairs(std::span<const Polyline> polylines) {
    const auto segments = segments_of(polylines);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            if (pair_meets(segments, i, j)) return true;
        }
    }
    return false;
}

bool boundaries_cross(std::span<const Polyline> polylines) {
    const auto segments = segments_of(polylines);
    std::vector<Box> boxes;
    boxes.reserve(segments.size());
    for (const auto& segment : segments) boxes.push_back(box_of(segment));
    std::vector<std::size_t> order(segments.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return boxes[a].min_x < boxes[b].min_x; });
    // Sort and sweep along x: each segment meets the active ones whose boxes
    // still reach its start. A box with a NaN side falls back to the pairs.
    for (const auto& box : boxes) {
        if (std::isnan(box.min_x) || std::isnan(box.max_x) || std::isnan(box.min_y) || std::isnan(box.max_y)) {
            return boundaries_cross_by_pairs(polylines);
        }
    }
    std::vector<std::size_t> active;
    for (const std::size_t s : order) {
        const Box& box = boxes[s];
        std::erase_if(active, [&](std::size_t a) { return boxes[a].max_x < box.min_x; });
        for (const std::size_t a : active) {
            if (boxes[a].max_y < box.min_y || box.max_y < boxes[a].min_y) continue;
            if (pair_meets(segments, a, s)) return true;
        }
        active.push_back(s);
    }
    return false;
}

WindingRecord record_windings(const Model& model, const surgery::Surgery& surgery) {
    std::vector<FaceKey> candidates;
    for (const auto& cut : surgery.cuts) {
        for (const auto& side : cut.sides) candidates.push_back(side.face);
    }
    for (const auto key : surgery.consumed_vertices) {
        const auto* vertex = model.vertices().get(key);
        if (vertex == nullptr) continue;
        for (const auto& face : model::views::Vertex(model, key, vertex->dart).faces()) {
            candidates.push_back(face.key());
        }
    }
    WindingRecord windings;
    for (const FaceKey face : candidates) {
        if (windings.contains(face)) continue;
        VOREL_CHECK(model.faces().contains(face), "face should be in the model");
        if (const auto area = model.face_unchecked(face).boundary_signed_area()) windings.emplace(face, *area);
    }
    return windings;
}

std::expected<void, BlendError> check_faces(const Model& model, const execute::SurgeryOutcome& outcome,
                                            const WindingRecord& windings) {
    for (const auto* faces : {&outcome.faces, &outcome.new_faces}) {
        for (const FaceKey face : *faces) {
            if (auto checked = check_face(model, face, windings); !checked) return checked;
        }
    }
    return {};
}

std::expected<void, BlendError> check_solids(const Model& model, std::span<const topology::SolidKey> solids) {
    for (const auto solid : solids) {
        auto valid = model::validate_solid_manifold(model, solid);
        if (valid) valid = measure::validate_new_manifold_solid_orientation(model, solid);
        if (!valid) return std::unexpected(BlendError(BlendError::InvalidSolid{valid.error(), solid}));
    }
    return {};
}

}  // namespace vorel::builders::blend::check
