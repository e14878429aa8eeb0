#include "measure/integrate/face_integrals.h"

#include <cmath>

#include "model/model.h"
#include "model/views/loop.h"
#include "model/views/sheet.h"
#include "model/views/unwrapped_face_domain.h"
#include "support/check.h"

namespace vorel::measure::integrate {
namespace {

using geometry::Point2;
using green::FaceDomain;
using green::IntegrationRule;
using green::Piece;

// q = (P - c) / s.
geometry::Vector3 normalised(const Reference& reference, const geometry::Point3& p) {
    const geometry::Vector3 d = p - reference.center;
    return {d.x / reference.scale, d.y / reference.scale, d.z / reference.scale};
}

// The support's rectangle [u_lo, u_hi] x [v_lo, v_hi] as four segments,
// counter-clockwise or each side reversed.
void push_rectangle(std::vector<Piece>& pieces, double u_lo, double u_hi, double v_lo, double v_hi,
                    bool counter_clockwise) {
    const std::array<Point2, 4> corners{{{u_lo, v_lo}, {u_hi, v_lo}, {u_hi, v_hi}, {u_lo, v_hi}}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Point2 a = corners[i];
        const Point2 b = corners[(i + 1) % 4];
        if (counter_clockwise) {
            pieces.push_back(Piece::Segment{a, b});
        } else {
            pieces.push_back(Piece::Segment{b, a});
        }
    }
}

// The domain of a face without outer boundary: its support's whole
// rectangle, run against the holes.
std::expected<FaceDomain, MeasureError> closed_face_domain(const model::views::Face& face,
                                                           const geometry::dim3::Surface& surface,
                                                           const model::views::UnwrappedFaceDomain& unwrapped) {
    const auto range = surface.domain();
    const double u_lo = range.u.start.value;
    const double u_hi = range.u.end.value;
    const double v_lo = range.v.start.value;
    const double v_hi = range.v.end.value;
    if (!std::isfinite(u_lo) || !std::isfinite(u_hi) || !std::isfinite(v_lo) || !std::isfinite(v_hi)) {
        return std::unexpected(MeasureError::UnboundedFace{face.key()});
    }
    std::vector<Piece> pieces;
    for (std::size_t i = 1; i < unwrapped.loops.size(); ++i) green::push_loop(pieces, unwrapped.loops[i]);
    const bool counter_clockwise = pieces.empty() ? !face.is_reversed()
                                                  : FaceDomain(pieces, surface, u_lo).parameter_area() < 0.0;
    push_rectangle(pieces, u_lo, u_hi, v_lo, v_hi, counter_clockwise);
    return FaceDomain(std::move(pieces), surface, u_lo);
}

std::expected<FaceDomain, MeasureError> face_domain(const model::views::Face& face) {
    const auto* record = face.model().faces().get(face.key());
    VOREL_CHECK(record != nullptr, "face key should be in map");
    const auto unwrapped = model::views::UnwrappedFaceDomain::of_face(face);
    if (!unwrapped) return std::unexpected(MeasureError::UnreadableFaceDomain{face.key(), unwrapped.error()});
    VOREL_CHECK(!unwrapped->loops.empty(), "an unwrapped domain always has an enclosing loop, if an empty one");
    if (unwrapped->loops.front().curves.empty()) return closed_face_domain(face, record->surface, *unwrapped);
    std::vector<Piece> pieces;
    for (const auto& loop : unwrapped->loops) green::push_loop(pieces, loop);
    return FaceDomain(std::move(pieces), record->surface, unwrapped->min.x);
}

}  // namespace

std::expected<std::vector<KeyedDomain>, MeasureError> face_domains(std::span<const model::views::Face> faces) {
    std::vector<KeyedDomain> domains;
    domains.reserve(faces.size());
    for (const auto& face : faces) {
        auto domain = face_domain(face);
        if (!domain) return std::unexpected(domain.error());
        domains.push_back({face.key(), std::move(*domain)});
    }
    return domains;
}

std::expected<Reference, MeasureError> domains_reference(std::span<const KeyedDomain> domains) {
    std::vector<geometry::Point3> points;
    for (const auto& keyed : domains) {
        const auto samples = keyed.domain.sample_points();
        points.insert(points.end(), samples.begin(), samples.end());
    }
    return Reference::around(points);
}

std::array<double, 10> face_area_moments(const Reference& reference, const geometry::SurfaceDerivatives& at) {
    return weighted_moments(reference, at.point, geometry::cross(at.d_u, at.d_v).length());
}

std::array<double, 10> face_volume_moments(const Reference& reference, const geometry::SurfaceDerivatives& at) {
    const auto n = geometry::cross(at.d_u, at.d_v);
    const auto q = normalised(reference, at.point);
    const double xx = q.x * q.x;
    const double yy = q.y * q.y;
    const double zz = q.z * q.z;
    return {q.x * n.x,
            xx / 2.0 * n.x,
            yy / 2.0 * n.y,
            zz / 2.0 * n.z,
            xx * q.x / 3.0 * n.x,
            yy * q.y / 3.0 * n.y,
            zz * q.z / 3.0 * n.z,
            xx * q.y / 2.0 * n.x,
            xx * q.z / 2.0 * n.x,
            yy * q.z / 2.0 * n.y};
}

std::expected<double, MeasureError> signed_volume_of(std::span<const model::views::Face> faces) {
    const auto domains = face_domains(faces);
    if (!domains) return std::unexpected(domains.error());
    const auto reference = domains_reference(*domains);
    if (!reference) return std::unexpected(reference.error());
    const double c_x = reference->center.x;
    const auto flux = [c_x](double, double, const geometry::SurfaceDerivatives& at) {
        return Values<1>{(at.point.x - c_x) * geometry::cross(at.d_u, at.d_v).x};
    };
    double volume = 0.0;
    for (const auto& keyed : *domains) {
        // (x - c_x) times the normal's x: of degree one in each.
        const auto value = keyed.domain.integrate<1>(flux, IntegrationRule::fixed(green::PolynomialIntegrand{1, 1}));
        if (!value) return std::unexpected(MeasureError::FaceToleranceNotReached{keyed.key});
        volume += (*value)[0];
    }
    if (!std::isfinite(volume)) return std::unexpected(MeasureError::NonFiniteResult{});
    return volume;
}

std::vector<ShellFace> shell_faces_with_loops(const model::Model& model, topology::Dart dart) {
    const auto sheet = model.sheet_key(dart);
    VOREL_CHECK(sheet.has_value(), "a measured shell must have a registered sheet");
    std::vector<ShellFace> faces;
    for (auto& face : model::views::Sheet(model, *sheet, dart).faces()) {
        // The orientation of a view only turns its loops round, so the
        // stored orientation's loops say whether the face has any.
        const model::views::Face stored(model, face.key(), false);
        auto loops = stored.loops();
        if (loops.empty()) {
            faces.push_back({face, {}});
            continue;
        }
        VOREL_CHECK(model.faces().get(face.key()) != nullptr, "face should be in the model");
        faces.push_back({stored, std::move(loops)});
    }
    return faces;
}

std::vector<model::views::Face> shell_faces(const model::Model& model, topology::Dart dart) {
    std::vector<model::views::Face> faces;
    for (auto& shell_face : shell_faces_with_loops(model, dart)) faces.push_back(shell_face.face);
    return faces;
}

std::expected<double, MeasureError> signed_shell_volume(const model::Model& model, topology::Dart dart) {
    return signed_volume_of(shell_faces(model, dart));
}

std::expected<MeasuredProperties, MeasureError> sheet_faces_surface_properties(
    std::span<const model::views::Face> faces) {
    const auto domains = face_domains(faces);
    if (!domains) return std::unexpected(domains.error());
    const auto reference = domains_reference(*domains);
    if (!reference) return std::unexpected(reference.error());
    const auto moments_at = [&](double, double, const geometry::SurfaceDerivatives& at) {
        return face_area_moments(*reference, at);
    };
    Moments sums;
    for (const auto& keyed : *domains) {
        auto value = keyed.domain.integrate<10>(moments_at, IntegrationRule::adaptive(measuring_tolerance));
        if (!value) return std::unexpected(MeasureError::FaceToleranceNotReached{keyed.key});
        if ((*value)[0] < 0.0) {
            for (auto& component : *value) component = -component;
        }
        sums.add(*value, reference->scale, 1.0);
    }
    return assemble_properties(*reference, sums);
}

}  // namespace vorel::measure::integrate
