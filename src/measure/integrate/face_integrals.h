#pragma once

#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "geometry/surface_geometry.h"
#include "measure/green/face_domain.h"
#include "measure/measure_error.h"
#include "measure/measured_properties.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::measure::integrate {

// The relative tolerance of adaptive face integrals.
inline constexpr double measuring_tolerance = 1e-10;

// A face's domain with the key of its face, integrated about a local
// origin: the domain borrows the face's support moved so that `origin`, the
// centre of the face's sample points, sits at zero. Surface points far from
// zero are rounded to the place value of their distance, not of the face's
// size; evaluated about the face's own centre they carry the face's own
// accuracy wherever it lies. Integrands add `origin` back where they need
// model coordinates.
struct KeyedDomain {
    topology::FaceKey key;
    geometry::Vector3 origin;
    std::unique_ptr<const geometry::dim3::Surface> local_surface;
    green::FaceDomain domain;

    // The domain's sample points in model coordinates.
    [[nodiscard]] std::vector<geometry::Point3> sample_points() const;
    // `reference` with its centre in the domain's local coordinates.
    [[nodiscard]] Reference local(const Reference& reference) const;
};

// The domains of `faces` in order: each face unwrapped once, its loops as
// boundary pieces; a face without outer boundary gets its support's whole
// rectangle run against its holes (or, without holes, by the view's
// orientation). The first failing face ends the list with
// UnreadableFaceDomain or UnboundedFace.
[[nodiscard]] std::expected<std::vector<KeyedDomain>, MeasureError> face_domains(
    std::span<const model::views::Face> faces);

// `Reference::around` the sample points of every domain in order.
[[nodiscard]] std::expected<Reference, MeasureError> domains_reference(std::span<const KeyedDomain> domains);

// The ten area moments at a surface point: J = |S_u x S_v| times 1, q_x,
// q_y, q_z, q_x^2, q_y^2, q_z^2, q_x q_y, q_x q_z, q_y q_z with q = (P - c)
// / s.
[[nodiscard]] std::array<double, 10> face_area_moments(const Reference& reference,
                                                       const geometry::SurfaceDerivatives& at);
// The ten flux terms against n = S_u x S_v whose divergences are the
// volume moment densities in normalised coordinates: over a closed outward
// shell component 0 times s is the volume, components 1 to 3 times s^2 the
// first and 4 to 9 times s^3 the second moments about c.
[[nodiscard]] std::array<double, 10> face_volume_moments(const Reference& reference,
                                                         const geometry::SurfaceDerivatives& at);

// The ten moment components of each domain in order, integrated by the
// checked rule `rule` with `density` (`face_area_moments` or
// `face_volume_moments`) about the domain's local reference. A face that
// does not reach the rule's tolerance relative to its own size is measured
// once more against an absolute goal: the tolerance (raised to what
// `reference` can attain) times the summed largest components of the faces
// that did reach it, shared equally among all faces. A face far smaller
// than the rest, or a sliver whose boundary is rounded as finely as its
// width, so passes where its error is below what the measure of all the
// faces can show; faces that reach the tolerance on their own are
// integrated as without the goal. None for a face that fails both.
using MomentDensity = std::array<double, 10> (*)(const Reference&, const geometry::SurfaceDerivatives&);
[[nodiscard]] std::vector<std::optional<std::array<double, 10>>> domains_moments(std::span<const KeyedDomain> domains,
                                                                                 const Reference& reference,
                                                                                 MomentDensity density,
                                                                                 green::IntegrationRule rule);

// The flux of (x - c_x, 0, 0) through `faces` with the sense their loops
// carry, by the fixed rule: the enclosed volume (mm^3) for a closed shell,
// positive when its faces point outward. The errors of `face_domains` and
// `domains_reference`, NonFiniteResult for a non-finite sum.
[[nodiscard]] std::expected<double, MeasureError> signed_volume_of(std::span<const model::views::Face> faces);

// The signed volume of `faces` as `signed_volume_of` takes it, once per
// entry of `orders`: by the fixed rule of that many Gauss-Legendre nodes
// per interval (1 to 4 or 8; more where the integrand is a polynomial that
// needs them), every face's domain built once for all orders and nothing
// kept. Also the sum of the magnitudes of the faces' shares at the last
// order, against which a volume's rounding is judged. The errors of
// `face_domains` and `domains_reference`, NonFiniteResult for a sum that is
// not finite.
struct VolumesByOrder {
    std::vector<double> volumes;
    double magnitude = 0.0;
};
[[nodiscard]] std::expected<VolumesByOrder, MeasureError> signed_volumes_by_order(
    std::span<const model::views::Face> faces, std::span<const std::size_t> orders);

// The faces of the shell that holds `dart`, each once: a face with loops in
// its stored orientation, a face without loops as the sheet reaches it. A
// dart without a sheet is an internal failure.
[[nodiscard]] std::vector<model::views::Face> shell_faces(const model::Model& model, topology::Dart dart);

// A face of `shell_faces_with_loops` with the loops of that view.
struct ShellFace {
    model::views::Face face;
    std::vector<model::views::Loop> loops;
};

// The `shell_faces` of `dart`, each with its loops read once.
[[nodiscard]] std::vector<ShellFace> shell_faces_with_loops(const model::Model& model, topology::Dart dart);

// `signed_volume_of` the `shell_faces` of `dart`.
[[nodiscard]] std::expected<double, MeasureError> signed_shell_volume(const model::Model& model, topology::Dart dart);

// Area (mm^2), centroid and inertia of `faces` as one surface, each face
// counted with its area whatever its sense, by the checked rule.
// FaceToleranceNotReached for a face that does not converge, and the
// errors of the domains and of the assembly.
[[nodiscard]] std::expected<MeasuredProperties, MeasureError> sheet_faces_surface_properties(
    std::span<const model::views::Face> faces);

}  // namespace vorel::measure::integrate
