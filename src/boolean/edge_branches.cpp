#include "boolean/edge_branches.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

namespace ssi = geometry::dim3::intersections;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Surface;
using geometry::dim3::TrimmedCurve;

// Points along an edge at which it must lie on the other surface.
constexpr std::size_t edge_samples = 32;
// A sample of a branch lies along an edge within this many linear
// tolerances: the trace's points lie on both surfaces to about one, and
// where the surfaces cross at the angle phi, off their exact section by that
// over sin(phi).
constexpr double along_edge = 100.0;
// The least sine of the angle between the two surfaces' normals at every
// sample: where they cross at a smaller angle, a section of their own may
// run beside the edge within the distance above.
constexpr double least_crossing_sine = 0.05;

const Surface& face_surface(const model::Model& model, topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    return attr->surface;
}

bool lies_on(const Surface& surface, const Point3& q, double tolerance) {
    const auto uv = surface.param_at(q);
    return uv && geometry::distance(surface.point_at(uv->x, uv->y), q) <= tolerance;
}

bool lies_on_surface(const TrimmedCurve& edge, const Surface& surface, double tolerance) {
    const double t0 = edge.interval.start.value;
    const double t1 = edge.interval.end.value;
    for (std::size_t k = 0; k <= edge_samples; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(edge_samples);
        if (!lies_on(surface, edge.curve.point_at(t0 + f * (t1 - t0)), tolerance)) return false;
    }
    return true;
}

// The boundary edges of `face` that lie on `other`.
std::vector<TrimmedCurve> edges_on(const model::Model& model, topology::FaceKey face, const Surface& other,
                                   double tolerance) {
    std::vector<TrimmedCurve> found;
    for (const auto& edge : model::views::Face(model, face, false).edges()) {
        auto curve = edge.core().trimmed_curve();
        if (lies_on_surface(curve, other, tolerance)) found.push_back(std::move(curve));
    }
    return found;
}

double sine_between(const Vector3& a, const Vector3& b) {
    const double lengths = a.length() * b.length();
    return lengths > 0.0 ? cross(a, b).length() / lengths : 0.0;
}

// Whether the surfaces cross at every sample of the branch at an angle
// whose sine is at least `least_crossing_sine`.
bool crosses_everywhere(const ssi::SurfaceIntersectionBranch& branch, const Surface& a, const Surface& b) {
    return std::ranges::all_of(branch.samples, [&](const ssi::BranchSample& s) {
        return sine_between(a.normal_at(s.uv_a.x, s.uv_a.y), b.normal_at(s.uv_b.x, s.uv_b.y)) >= least_crossing_sine;
    });
}

bool runs_along(const ssi::SurfaceIntersectionBranch& branch, const TrimmedCurve& edge, double distance) {
    return !branch.samples.empty() && std::ranges::all_of(branch.samples, [&](const ssi::BranchSample& s) {
        return edge.contains(s.point, distance);
    });
}

}  // namespace

ssi::SurfaceSurfaceIntersections without_edge_branches(ssi::SurfaceSurfaceIntersections answer,
                                                       const model::Model& model, topology::FaceKey first,
                                                       topology::FaceKey second, double linear_tolerance) {
    const auto has_branch = [](const ssi::SurfaceSurfaceIntersection& item) {
        return item.is<ssi::SurfaceIntersectionBranch>();
    };
    if (std::ranges::none_of(answer.intersections, has_branch)) return answer;
    const Surface& surface_a = face_surface(model, first);
    const Surface& surface_b = face_surface(model, second);
    std::vector<TrimmedCurve> edges = edges_on(model, first, surface_b, linear_tolerance);
    std::ranges::move(edges_on(model, second, surface_a, linear_tolerance), std::back_inserter(edges));
    if (edges.empty()) return answer;
    const double distance = along_edge * linear_tolerance;
    std::erase_if(answer.intersections, [&](const ssi::SurfaceSurfaceIntersection& item) {
        const auto* branch = item.get_if<ssi::SurfaceIntersectionBranch>();
        if (branch == nullptr || branch->tangential || !crosses_everywhere(*branch, surface_a, surface_b)) {
            return false;
        }
        return std::ranges::any_of(edges,
                                   [&](const TrimmedCurve& edge) { return runs_along(*branch, edge, distance); });
    });
    return answer;
}

}  // namespace vorel::builders::boolean
