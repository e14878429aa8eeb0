/*
 * Turns a surface into a bounded NURBS form and its Bezier patches for repeated intersection
 * searches. `create` picks a window by the kind of surface and hands it to `over`, which converts
 * the surface and passes the result to `from_nurbs`, where the patches are cut and wrapped as
 * pieces of depth 0. A caller that already holds a NURBS form enters at `from_nurbs`. A failed
 * conversion or split is returned as the error, before any object is built.
 */
#include "geometry/dim3/intersections/prepared_surface.h"

#include <algorithm>
#include <numbers>
#include <variant>

#include "geometry/dim3/intersections/prepared_curve.h"

namespace vorel::geometry::dim3::intersections {

namespace {

using geometry::nurbs::NurbsError;

constexpr double pi = std::numbers::pi;

struct Window {
    double u0;
    double u1;
    double v0;
    double v1;
};

// The NURBS form of `surface` over `window` where the kind has a windowed
// form, else of the whole surface.
std::expected<nurbs::NurbsSurface, NurbsError> nurbs_form(const Surface& surface, const Window& w) {
    return std::visit(
        [&](const auto& kind) -> std::expected<nurbs::NurbsSurface, NurbsError> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, nurbs::NurbsSurface>) {
                return kind;
            } else if constexpr (std::is_same_v<Kind, RuledSurface>) {
                return kind.to_nurbs();
            } else {
                // The window reaches the conversion only here; a kind without `to_nurbs_over`
                // needs its own branch above, or the visit does not compile.
                return kind.to_nurbs_over(w.u0, w.u1, w.v0, w.v1);
            }
        },
        surface.value);
}

// Directions without a natural end get the unit interval, so `create` covers only part of a plane,
// cylinder or cone; callers that need another extent use `over`.
Window default_window(const Surface& surface) {
    if (surface.is<Plane>()) return {0.0, 1.0, 0.0, 1.0};
    if (surface.is<Sphere>()) return {0.0, 2.0 * pi, -pi / 2.0, pi / 2.0};
    if (surface.is<Torus>()) return {0.0, 2.0 * pi, 0.0, 2.0 * pi};
    // The whole turn; its profile is taken whole.
    if (surface.is<SurfaceOfRevolution>()) return {0.0, 0.0, 0.0, 2.0 * pi};
    // Cylinder and cone; the other kinds take no window.
    return {0.0, 2.0 * pi, 0.0, 1.0};
}

}  // namespace

// As in PreparedCurve, evaluator_ reads the member nurbs_, which must stay declared before it.
PreparedSurface::PreparedSurface(Surface surface, nurbs::NurbsSurface nurbs, std::vector<SurfacePiece> patches)
    : surface_(std::move(surface)), nurbs_(std::move(nurbs)), evaluator_(nurbs_), patches_(std::move(patches)) {
    usable_weights_ = std::ranges::all_of(patches_, [](const SurfacePiece& piece) {
        return std::ranges::all_of(piece.patch().control_points().points(),
                                   [](const nurbs::HPoint& point) { return is_usable_weight(point.w); });
    });
}

std::expected<PreparedSurface, NurbsError> PreparedSurface::create(const Surface& surface) {
    const Window w = default_window(surface);
    return over(surface, w.u0, w.u1, w.v0, w.v1);
}

std::expected<PreparedSurface, NurbsError> PreparedSurface::over(const Surface& surface, double u0, double u1,
                                                                 double v0, double v1) {
    auto nurbs = nurbs_form(surface, {u0, u1, v0, v1});
    if (!nurbs) return std::unexpected(std::move(nurbs.error()));
    return from_nurbs(surface, std::move(*nurbs));
}

std::expected<PreparedSurface, NurbsError> PreparedSurface::from_nurbs(Surface surface, nurbs::NurbsSurface nurbs) {
    // The split has to come first, since `nurbs` is moved into the result below.
    auto patches = nurbs.bezier_spans();
    if (!patches) return std::unexpected(std::move(patches.error()));
    std::vector<SurfacePiece> pieces;
    pieces.reserve(patches->size());
    for (nurbs::BezierSurface& patch : *patches) pieces.emplace_back(std::move(patch), 0);
    return PreparedSurface{std::move(surface), std::move(nurbs), std::move(pieces)};
}

}  // namespace vorel::geometry::dim3::intersections
