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

// A boundary edge of a face read with the surface of the other face.
struct EdgeBeside {
    TrimmedCurve curve;
    const Surface* other;
};

// The boundary edges of `face`, each with `other`.
void append_edges(std::vector<EdgeBeside>& edges, const model::Model& model, topology::FaceKey face,
                  const Surface& other) {
    for (const auto& edge : model::views::Face(model, face, false).edges()) {
        edges.push_back({edge.core().trimmed_curve(), &other});
    }
}

// Whether the edge lies on its other surface at the foot of every sample
// of the branch: over the stretch that the branch runs along, the edge is
// the section within the tolerance, whether or not the rest of it lies on
// that surface too.
bool lies_on_beside(const ssi::SurfaceIntersectionBranch& branch, const EdgeBeside& edge, double tolerance) {
    const auto& curve = edge.curve.curve;
    return std::ranges::all_of(branch.samples, [&](const ssi::BranchSample& s) {
        return lies_on(*edge.other, curve.point_at(curve.parameter_at(s.point)), tolerance);
    });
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
    std::vector<EdgeBeside> edges;
    append_edges(edges, model, first, surface_b);
    append_edges(edges, model, second, surface_a);
    const double distance = along_edge * linear_tolerance;
    std::erase_if(answer.intersections, [&](const ssi::SurfaceSurfaceIntersection& item) {
        const auto* branch = item.get_if<ssi::SurfaceIntersectionBranch>();
        if (branch == nullptr || branch->tangential || !crosses_everywhere(*branch, surface_a, surface_b)) {
            return false;
        }
        return std::ranges::any_of(edges, [&](const EdgeBeside& edge) {
            return runs_along(*branch, edge.curve, distance) && lies_on_beside(*branch, edge, linear_tolerance);
        });
    });
    return answer;
}

}  // namespace vorel::builders::boolean
