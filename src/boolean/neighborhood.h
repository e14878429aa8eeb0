#pragma once

#include <cstddef>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "boolean/broad_phase.h"
#include "boolean/errors.h"
#include "boolean/select.h"
#include "boolean/tolerance.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/prepared_surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/model.h"
#include "model/views/face_trim_domain.h"
#include "topology/cell_key.h"

// Where a point lies against one operand of a solid Boolean: on one of its
// faces (with the same or the opposite orientation), or inside or outside
// it by the parity of ray crossings along several directions.
namespace vorel::builders::boolean {

// How rays meet one face.
enum class RayPredicate : std::uint8_t {
    // Closed form against the support plane.
    Plane,
    // Closed form against the face's cylinder, sphere or cone.
    Analytic,
    // The general search against a prepared surface over the face's
    // parameter box.
    Prepared,
};

// One face of an operand, ready for rays. Borrows the model, like its
// caster; not for use from several threads at once.
struct RayFace {
    topology::FaceKey face;
    RayPredicate predicate = RayPredicate::Plane;
    const model::Model* model = nullptr;
    // The face's trim, built with `trim_tolerance` (the step budget) on
    // first use: most faces of an operand are never met by a ray near
    // enough to need it. The caster's build has made sure it can be built.
    double trim_tolerance = 0.0;
    mutable std::optional<model::views::FaceTrimDomain> trim;
    // The support plane; zero unless the predicate is Plane.
    geometry::Point3 plane_origin;
    geometry::Vector3 plane_normal;
    // The centre of the face's parameter box, (0, 0) without one: periodic
    // parameters are moved next to it.
    geometry::Point2 uv_centre;
    // Present exactly when the predicate is Prepared.
    std::shared_ptr<const geometry::dim3::intersections::PreparedSurface> prepared;
    // The face's box as the caster's bounds take it in; absent where the
    // face has none.
    std::optional<Bounds> box;

    [[nodiscard]] const model::views::FaceTrimDomain& domain() const;
};

// The classifier of one operand: its box, its faces and the ray count.
// Borrows the model, which must outlive it and stay unchanged.
class SolidRayCaster {
public:
    // The caster of the operand whose current faces are `faces`, in that
    // order. Errors: NoClassifier for a face that needs a prepared surface
    // but has no parameter box; IntersectionFailed when that surface cannot
    // be prepared; MissingTrimCurve when a face's trim cannot be unwrapped.
    [[nodiscard]] static std::expected<SolidRayCaster, BooleanError> build(const model::Model& model,
                                                                           std::span<const topology::FaceKey> faces,
                                                                           const BooleanTolerances& tolerances,
                                                                           std::size_t rays);

    // The verdict on `point`, whose fragment has the oriented normal
    // `normal`, for the fragment `cell` (named by the ambiguity error).
    // Errors: AmbiguousClassification.
    [[nodiscard]] std::expected<FragmentClass, BooleanError> classify(const geometry::Point3& point,
                                                                      const geometry::Vector3& normal,
                                                                      topology::FaceKey cell) const;

    // Whether `point` lies farther than the linear tolerance from every
    // face: outside the face's box by more, or off its support surface by
    // more, measured to the nearest surface point where a closed form gives
    // it (plane, cylinder, sphere, torus) or bounded below on a circle
    // moved along a slant or through the torus a revolved circle traces.
    // False next to a face on any other surface.
    [[nodiscard]] bool is_clear_of(const geometry::Point3& point) const;
    // A lower bound of the distance from `point` to the operand's faces:
    // the least over the faces of the larger of the point's distance
    // outside the face's box and, on those surfaces, its distance (or that
    // bound) from the face's support surface; infinity without faces. Once
    // the bound is known to be no more than `enough` it returns at once, a
    // value no more than `enough`.
    [[nodiscard]] double distance_bound(const geometry::Point3& point,
                                        double enough = -std::numeric_limits<double>::infinity()) const;
    // Whether `point` lies on the operand's boundary: within the linear
    // tolerance of a face's support surface, inside that face's trim or off
    // it by no more than the trim's own doubt (a point on an edge between
    // two faces).
    [[nodiscard]] bool is_on(const geometry::Point3& point) const;
    // The verdict on a fragment through `point` with the oriented normal
    // `normal` that lies on a face there: OnSame or OnOpposite for the
    // first face within the linear tolerance of `point` and holding it
    // inside its trim, when the face's normal there and `normal` are
    // parallel or opposite within `angle` (rad); else none.
    [[nodiscard]] std::optional<FragmentClass> lying_on(const geometry::Point3& point, const geometry::Vector3& normal,
                                                        double angle) const;
    // The oriented unit normal at `point` of the faces within the linear
    // tolerance of it that hold it inside their trims or by their edges,
    // when their normals there lie within `angle` (rad) of each other: one
    // face, or faces of one smooth surface cut apart along an edge through
    // the point. None where no face lies that near, or faces meet at a
    // greater angle there (at an edge of the operand).
    [[nodiscard]] std::optional<geometry::Vector3> smooth_normal_at(const geometry::Point3& point, double angle) const;

    [[nodiscard]] const std::optional<Bounds>& bounds() const { return bounds_; }
    [[nodiscard]] const std::vector<RayFace>& faces() const { return faces_; }
    // How many ray directions were cast since the caster was built (each
    // direction once, accepted or abandoned).
    [[nodiscard]] std::size_t directions_cast() const { return directions_cast_; }

private:
    SolidRayCaster(const model::Model& model, std::optional<Bounds> bounds, std::vector<RayFace> faces,
                   const BooleanTolerances& tolerances, std::size_t rays)
        : model_(&model), bounds_(bounds), faces_(std::move(faces)), tolerances_(tolerances), rays_(rays) {}

    // The face coincidence test: OnSame or OnOpposite for the first face
    // holding the point inside its trim whose normal there makes a cosine
    // of at least `least_alignment` in magnitude with `normal`.
    [[nodiscard]] std::optional<FragmentClass> coincidence(const geometry::Point3& point,
                                                           const geometry::Vector3& normal,
                                                           double least_alignment = 0.0) const;
    // The number of faces the ray from `point` along `direction` crosses, or
    // none when the direction must be abandoned: among others, when two
    // faces are crossed at one point.
    [[nodiscard]] std::optional<std::size_t> crossings(const geometry::Point3& point,
                                                       const geometry::Vector3& direction) const;

    const model::Model* model_;
    std::optional<Bounds> bounds_;
    std::vector<RayFace> faces_;
    BooleanTolerances tolerances_;
    std::size_t rays_;
    mutable std::size_t directions_cast_ = 0;
    // The hits counted along the current direction, kept between calls so
    // that casting allocates once.
    mutable std::vector<geometry::Point3> counted_;
};

// The direction of index `index` among `count` spread over the sphere on
// the golden-angle spiral, from near +z (index 0) to near -z.
[[nodiscard]] geometry::Vector3 ray_direction(std::size_t index, std::size_t count);

// The intersection options of every ray: the defaults with the Boolean's
// linear and step budgets.
[[nodiscard]] geometry::dim3::intersections::IntersectionOptions ray_options(const BooleanTolerances& tolerances);

}  // namespace vorel::builders::boolean
