#include "boolean/broad_phase.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <ranges>

#include "geometry/dim2/circle2.h"
#include "geometry/dim2/conics.h"
#include "geometry/dim2/ellipse2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/nurbs/bezier_surface.h"
#include "geometry/dim3/surface.h"
#include "model/views/edge.h"
#include "model/views/loop.h"
#include "model/views/loop_kind.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point2;
using geometry::Point3;

// 2^-47: the relative growth that covers rounding of the coordinates.
constexpr double relative_margin = 7.105427357601002e-15;

bool is_finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double axis_margin(double lo, double hi, double pad) {
    return pad + std::max({std::fabs(lo), std::fabs(hi), 1.0}) * relative_margin;
}

// A parameter-plane box, smallest to largest on each axis.
struct UvBox {
    double u_min = std::numeric_limits<double>::infinity();
    double u_max = -std::numeric_limits<double>::infinity();
    double v_min = std::numeric_limits<double>::infinity();
    double v_max = -std::numeric_limits<double>::infinity();

    void add(const Point2& p) {
        u_min = std::min(u_min, p.x);
        u_max = std::max(u_max, p.x);
        v_min = std::min(v_min, p.y);
        v_max = std::max(v_max, p.y);
    }
    [[nodiscard]] bool is_empty() const { return !(u_min <= u_max && v_min <= v_max); }
};

// The control points (x/w, y/w) of the pcurve of the boundary dart `dart`
// on `face`, appended to `box`; false for a missing pcurve, a failed
// conversion, a weight that is not finite and positive or a point that is
// not finite.
bool add_pcurve_points(const model::views::Face& face, topology::Dart dart, UvBox& box) {
    const auto pcurve = face.pcurve(dart);
    if (!pcurve) return false;
    // A line's NURBS form has its two end points as control points, of
    // weight 1, so that they come out unchanged: they are read directly.
    if (const auto* line = pcurve->curve.get_if<geometry::dim2::Line2>()) {
        for (const double t : {pcurve->interval.start.value, pcurve->interval.end.value}) {
            const Point2 p = line->point_at(t);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
            box.add(p);
        }
        return true;
    }
    const auto add_all = [&box](const auto& points) {
        for (const auto& h : points) {
            if (!std::isfinite(h.w) || !(h.w > 0.0)) return false;
            const Point2 p{h.x / h.w, h.y / h.w};
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
            box.add(p);
        }
        return true;
    };
    // A conic's NURBS form is its forward arc's lists made into a curve,
    // reversed when the pcurve runs backwards: the points are read from the
    // lists in the form's order, without the curve built around them, and
    // refused where the form would refuse the lists' knots as out of order.
    const double start = pcurve->interval.start.value;
    const double end = pcurve->interval.end.value;
    if (start < end || end < start) {
        using Lists = geometry::nurbs::ConicArcLists<geometry::dim2::NurbsCurve2::Homogeneous>;
        const bool forward = start < end;
        const double lo = forward ? start : end;
        const double hi = forward ? end : start;
        std::optional<std::expected<Lists, geometry::nurbs::NurbsError>> lists;
        if (const auto* circle = pcurve->curve.get_if<geometry::dim2::Circle2>()) {
            lists = geometry::dim2::arc_lists(*circle, lo, hi);
        } else if (const auto* ellipse = pcurve->curve.get_if<geometry::dim2::Ellipse2>()) {
            lists = geometry::dim2::arc_lists(*ellipse, lo, hi);
        }
        if (lists) {
            if (!*lists || !std::ranges::is_sorted((*lists)->knots)) return false;
            const auto& points = (*lists)->points;
            return forward ? add_all(points) : add_all(points | std::views::reverse);
        }
    }
    const auto nurbs = pcurve->to_nurbs();
    if (!nurbs) return false;
    return add_all(nurbs->control_points());
}

const topology::FaceAttr& face_record(const model::Model& model, topology::FaceKey key, const char* message) {
    const auto* attr = model.faces().get(key);
    VOREL_CHECK(attr != nullptr, message);
    return *attr;
}

// The box of the whole surface over its own domain; none when the domain is
// unbounded.
std::optional<Bounds> whole_surface_bounds(const geometry::dim3::Surface& surface, double pad) {
    const auto domain = surface.domain();
    const double u0 = domain.u.min();
    const double u1 = domain.u.max();
    const double v0 = domain.v.min();
    const double v1 = domain.v.max();
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1)) return std::nullopt;
    const auto box = surface.bbox_over(u0, u1, v0, v1);
    if (!box) return std::nullopt;
    const auto corners = box->corners();
    if (!corners) return std::nullopt;
    return Bounds::from_points(*corners, pad);
}

// The box of the Bezier patches of a NURBS surface under the parameter box.
std::optional<Bounds> nurbs_patch_bounds(const geometry::dim3::nurbs::NurbsSurface& surface, const UvBox& uv,
                                         double pad) {
    const auto [u_start, u_end] = surface.domain_u();
    const auto [v_start, v_end] = surface.domain_v();
    if (uv.u_min < u_start || uv.u_max > u_end || uv.v_min < v_start || uv.v_max > v_end) return std::nullopt;
    const auto patches = surface.bezier_spans();
    if (!patches) return std::nullopt;
    std::vector<Point3> points;
    for (const auto& patch : *patches) {
        const auto [a, b] = patch.domain_u();
        const auto [c, d] = patch.domain_v();
        if (!(b >= uv.u_min && a <= uv.u_max && d >= uv.v_min && c <= uv.v_max)) continue;
        for (const auto& h : patch.control_points().points()) {
            if (!std::isfinite(h.w) || !(h.w > 0.0)) return std::nullopt;
            points.push_back(Point3{h.x / h.w, h.y / h.w, h.z / h.w});
        }
    }
    return Bounds::from_points(points, pad);
}

// A cap's loop bounds its face on one side only: the face runs on from the
// loop to the degenerate row nearest beyond it at the capped end (a ball's
// pole beyond a hole around the other pole, a cone's apex), as the face's
// trim closes over that row, so the box reaches the row.
void reach_capped_row(const geometry::dim3::Surface& surface, const model::views::LoopKind::Capping& cap, UvBox& box) {
    const bool wraps_u = cap.axis == geometry::dim2::Axis2::U;
    double& lo = wraps_u ? box.v_min : box.u_min;
    double& hi = wraps_u ? box.v_max : box.u_max;
    const bool high = cap.side == geometry::dim2::DomainSide::High;
    const double edge = high ? lo : hi;
    std::optional<double> nearest;
    for (const double row : surface.degenerate_rows(wraps_u ? geometry::dim2::Axis2::V : geometry::dim2::Axis2::U)) {
        const bool beyond = high ? row > edge : row < edge;
        if (beyond && (!nearest || std::abs(row - edge) < std::abs(*nearest - edge))) nearest = row;
    }
    if (!nearest) return;
    lo = std::min(lo, *nearest);
    hi = std::max(hi, *nearest);
}

// The parameter box of the control points of the pcurves along `loops`, in
// order; none when a pcurve gives none.
std::optional<UvBox> loops_uv_box(const model::views::Face& face, std::span<const model::views::Loop> loops) {
    UvBox uv;
    for (const auto& loop : loops) {
        for (const topology::Dart dart : loop.darts()) {
            if (!add_pcurve_points(face, dart, uv)) return std::nullopt;
        }
        if (const auto* cap = loop.kind().get_if<model::views::LoopKind::Capping>()) {
            reach_capped_row(face_record(face.model(), face.key(), "face key should be in map").surface, *cap, uv);
        }
    }
    return uv;
}

// The box of `face` over the parameter box `uv` of its loops' pcurves.
std::optional<Bounds> bounds_over(const model::views::Face& face, const UvBox& uv, double pad) {
    if (uv.is_empty()) return std::nullopt;
    const auto& attr = face_record(face.model(), face.key(), "face key should be in map");
    if (const auto* nurbs = attr.surface.get_if<geometry::dim3::nurbs::NurbsSurface>()) {
        return nurbs_patch_bounds(*nurbs, uv, pad);
    }
    const auto box = attr.surface.bbox_over(uv.u_min, uv.u_max, uv.v_min, uv.v_max);
    if (!box) return std::nullopt;
    const auto corners = box->corners();
    if (!corners) return std::nullopt;
    return Bounds::from_points(*corners, pad);
}

bool is_inner_only(std::span<const model::views::Loop> loops) {
    return std::ranges::all_of(loops, [](const model::views::Loop& loop) {
        return loop.kind().is<model::views::LoopKind::Inner>();
    });
}

// The (u, v) ranges of `face_uv_bounds` for a face with inner loops only:
// its surface's domain when that is finite.
std::optional<std::pair<geometry::Interval, geometry::Interval>> domain_ranges(const geometry::dim3::Surface& surface) {
    const auto domain = surface.domain();
    const double values[] = {domain.u.min(), domain.u.max(), domain.v.min(), domain.v.max()};
    if (!std::ranges::all_of(values, [](double x) { return std::isfinite(x); })) return std::nullopt;
    return std::pair{geometry::Interval{{values[0]}, {values[1]}}, geometry::Interval{{values[2]}, {values[3]}}};
}

// The (u, v) ranges of a parameter box; none when it is empty.
std::optional<std::pair<geometry::Interval, geometry::Interval>> box_ranges(const UvBox& uv) {
    if (uv.is_empty()) return std::nullopt;
    return std::pair{geometry::Interval{{uv.u_min}, {uv.u_max}}, geometry::Interval{{uv.v_min}, {uv.v_max}}};
}

// The box of one face for `of_faces` and, when `with_ranges`, its (u, v)
// ranges as `face_uv_bounds` gives them: its own box when an outer or
// wrapping loop bounds it and no capping loop caps it, else its whole
// surface's. The loops are walked once, for their kinds, for the box and
// for the ranges, which read the same control points as the box.
FaceBoxAndRanges operand_face_boxes(const model::Model& model, topology::FaceKey key, double pad, bool with_ranges) {
    const auto& attr = face_record(model, key, "face should be in the model");
    const model::views::Face face(model, key, false);
    const auto loops = face.loops();
    bool bounded = false;
    bool capped = false;
    for (const auto& loop : loops) {
        const auto& kind = loop.kind();
        if (kind.is<model::views::LoopKind::Capping>()) capped = true;
        if (kind.is<model::views::LoopKind::Outer>() || kind.is<model::views::LoopKind::Wrapping>()) bounded = true;
    }
    const bool own_box = bounded && !capped;
    const bool inner_only = is_inner_only(loops);
    // A bounded face has a loop that is not inner, so its box and its
    // ranges come from the same control points.
    std::optional<UvBox> uv;
    if (own_box || (with_ranges && !inner_only)) uv = loops_uv_box(face, loops);
    FaceBoxAndRanges boxes;
    boxes.box = own_box ? (uv ? bounds_over(face, *uv, pad) : std::nullopt) : whole_surface_bounds(attr.surface, pad);
    if (with_ranges) boxes.ranges = inner_only ? domain_ranges(attr.surface) : (uv ? box_ranges(*uv) : std::nullopt);
    return boxes;
}

}  // namespace

std::optional<Bounds> Bounds::from_points(std::span<const Point3> points, double pad) {
    if (points.empty()) return std::nullopt;
    Point3 lo = points.front();
    Point3 hi = points.front();
    for (const Point3& p : points) {
        if (!is_finite(p)) return std::nullopt;
        lo = Point3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = Point3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const double mx = axis_margin(lo.x, hi.x, pad);
    const double my = axis_margin(lo.y, hi.y, pad);
    const double mz = axis_margin(lo.z, hi.z, pad);
    return Bounds{{lo.x - mx, lo.y - my, lo.z - mz}, {hi.x + mx, hi.y + my, hi.z + mz}};
}

std::optional<Bounds> Bounds::of_faces(const model::Model& model, std::span<const topology::FaceKey> faces,
                                       double pad) {
    std::vector<std::optional<Bounds>> boxes;
    boxes.reserve(faces.size());
    // Every face is boxed, even after one failed: each is looked up once.
    for (const auto key : faces) boxes.push_back(operand_face_boxes(model, key, pad, false).box);
    return united_boxes(boxes);
}

std::optional<Bounds> Bounds::united_boxes(std::span<const std::optional<Bounds>> boxes) {
    if (boxes.empty()) return std::nullopt;
    std::optional<Bounds> all;
    for (const auto& box : boxes) {
        if (!box) return std::nullopt;
        all = all ? all->united(*box) : *box;
    }
    return all;
}

std::vector<FaceBoxAndRanges> Bounds::faces_with_ranges(const model::Model& model,
                                                        std::span<const topology::FaceKey> faces, double pad) {
    std::vector<FaceBoxAndRanges> boxes;
    boxes.reserve(faces.size());
    for (const auto key : faces) boxes.push_back(operand_face_boxes(model, key, pad, true));
    return boxes;
}

Bounds Bounds::united(const Bounds& other) const {
    return {{std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z)},
            {std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z)}};
}

bool Bounds::overlaps(const Bounds& other) const {
    return other.min.x <= max.x && min.x <= other.max.x && other.min.y <= max.y && min.y <= other.max.y &&
           other.min.z <= max.z && min.z <= other.max.z;
}

std::optional<Bounds> face_bounds(const model::views::Face& face, double pad) {
    return operand_face_boxes(face.model(), face.key(), pad, false).box;
}

std::optional<std::pair<geometry::Interval, geometry::Interval>> face_uv_bounds(const model::views::Face& face) {
    const auto& attr = face_record(face.model(), face.key(), "face key should be in map");
    const auto loops = face.loops();
    if (is_inner_only(loops)) return domain_ranges(attr.surface);
    const auto uv = loops_uv_box(face, loops);
    if (!uv) return std::nullopt;
    return box_ranges(*uv);
}

std::optional<FaceBvh> FaceBvh::build(std::vector<Item> items) {
    if (items.empty()) return std::nullopt;
    return build_node(items);
}

FaceBvh FaceBvh::build_node(std::span<Item> items) {
    FaceBvh node;
    node.bounds_ = items.front().second;
    for (const auto& item : items) node.bounds_ = node.bounds_.united(item.second);
    if (items.size() == 1) {
        node.face_ = items.front().first;
        return node;
    }
    const double ex = node.bounds_.max.x - node.bounds_.min.x;
    const double ey = node.bounds_.max.y - node.bounds_.min.y;
    const double ez = node.bounds_.max.z - node.bounds_.min.z;
    // Ties go to the later axis: z before y before x.
    int axis = std::is_lteq(std::strong_order(ex, ey)) ? 1 : 0;
    const double taken = axis == 1 ? ey : ex;
    if (!std::is_gt(std::strong_order(taken, ez))) axis = 2;
    const auto centre_sum = [axis](const Bounds& b) {
        if (axis == 0) return b.min.x + b.max.x;
        if (axis == 1) return b.min.y + b.max.y;
        return b.min.z + b.max.z;
    };
    std::ranges::sort(items, [&](const Item& a, const Item& b) {
        const auto order = std::strong_order(centre_sum(a.second), centre_sum(b.second));
        if (order != 0) return std::is_lt(order);
        return a.first.word() < b.first.word();
    });
    const std::size_t half = items.size() / 2;
    node.left_ = std::make_unique<FaceBvh>(build_node(items.first(half)));
    node.right_ = std::make_unique<FaceBvh>(build_node(items.subspan(half)));
    return node;
}

void FaceBvh::query(const std::optional<Bounds>& query, std::vector<topology::FaceKey>& out) const {
    // Recurse into the left child, continue with the right one in the loop,
    // so the stack grows with the depth of left turns only.
    const FaceBvh* node = this;
    while (node != nullptr) {
        if (query && !query->overlaps(node->bounds_)) return;
        if (node->is_leaf()) {
            out.push_back(node->face_);
            return;
        }
        node->left_->query(query, out);
        node = node->right_.get();
    }
}

}  // namespace vorel::builders::boolean
