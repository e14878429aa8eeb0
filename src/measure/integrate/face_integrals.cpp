#include "measure/integrate/face_integrals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ranges>

#include "geometry/rigid.h"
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

// The box of a list of points as `Reference::around` folds it: each
// corner coordinate the first of the least (greatest) values met. Folding
// the boxes of consecutive runs of points the same way gives the box of the
// whole list, whatever the runs, as long as no coordinate is NaN.
using SampleBox = std::array<geometry::Point3, 2>;

SampleBox merged(const SampleBox& box, const SampleBox& next) {
    const auto& [lo, hi] = box;
    return {geometry::Point3{std::min(lo.x, next[0].x), std::min(lo.y, next[0].y), std::min(lo.z, next[0].z)},
            geometry::Point3{std::max(hi.x, next[1].x), std::max(hi.y, next[1].y), std::max(hi.z, next[1].z)}};
}

std::optional<SampleBox> box_of(std::span<const geometry::Point3> points) {
    if (points.empty()) return std::nullopt;
    SampleBox box{points.front(), points.front()};
    for (const auto& p : points.subspan(1)) box = merged(box, {p, p});
    return box;
}

bool has_nan(std::span<const geometry::Point3> points) {
    return std::ranges::any_of(points, [](const geometry::Point3& p) {
        return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
    });
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// A face of a measured list: the share kept for it where the face reads
// alike, else its domain and what it read to build it; and the box of its
// sample points either way.
struct MeasuredFace {
    model::FaceMeasureCache::Shared kept;
    std::optional<FaceDomain> domain;
    std::optional<model::views::FaceMeasureReads> reads;
    std::optional<SampleBox> box;
};

// The faces in order, each from its kept share or built now. The first face
// whose domain fails ends the list with its error; a sample point with a
// NaN coordinate, whose place in the fold would matter, ends it without a
// list.
std::expected<std::optional<std::vector<MeasuredFace>>, MeasureError> measured_faces(
    std::span<const model::views::Face> faces) {
    std::vector<MeasuredFace> measured;
    measured.reserve(faces.size());
    for (const auto& face : faces) {
        auto& cache = face.model().realization_cache().face_volumes;
        auto kept = cache.find(face.key(), face.is_reversed());
        if (kept != nullptr && kept->reads.alike(face)) {
            measured.push_back({kept, std::nullopt, std::nullopt, kept->share.sample_box});
            continue;
        }
        auto domain = face_domain(face);
        if (!domain) return std::unexpected(domain.error());
        const auto samples = domain->sample_points();
        if (has_nan(samples)) return std::nullopt;
        measured.push_back({nullptr, std::move(*domain), model::views::FaceMeasureReads::of(face), box_of(samples)});
    }
    return measured;
}

// Keeps the share just measured for `face`, with what the face read.
void keep_share(const model::views::Face& face, MeasuredFace& measured, model::FaceVolumeShare share) {
    const auto& model = face.model();
    auto& cache = model.realization_cache().face_volumes;
    // Not a conditional expression: its arms would meet in a copy, and the
    // fresh reads would be copied rather than moved.
    auto reads = [&measured] {
        if (measured.reads) return std::move(*measured.reads);
        return measured.kept->reads;
    }();
    measured.reads.reset();
    cache.keep(face.key(), face.is_reversed(),
               std::make_shared<const model::KeptFaceVolume>(model::KeptFaceVolume{std::move(reads), share}));
    // The entries of faces gone from the model go once they outnumber the
    // live faces.
    cache.prune(2 * model.faces().size() + 64, [&model](topology::FaceKey key) { return model.contains(key); });
}

}  // namespace

std::vector<geometry::Point3> KeyedDomain::sample_points() const {
    auto points = domain.sample_points();
    for (auto& p : points) p = p + origin;
    return points;
}

Reference KeyedDomain::local(const Reference& reference) const { return {reference.center - origin, reference.scale}; }

namespace {

// The centre of the box of the domain's sample points, or zero where they
// give none (no sample, or one that is not a number).
geometry::Vector3 local_origin(const FaceDomain& domain) {
    const auto samples = domain.sample_points();
    if (has_nan(samples)) return {0.0, 0.0, 0.0};
    const auto box = box_of(samples);
    if (!box) return {0.0, 0.0, 0.0};
    const auto& [lo, hi] = *box;
    const geometry::Vector3 centre{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0};
    const bool finite = std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z);
    return finite ? centre : geometry::Vector3{0.0, 0.0, 0.0};
}

KeyedDomain keyed_about_centre(topology::FaceKey key, const FaceDomain& domain) {
    const auto origin = local_origin(domain);
    auto local = std::make_unique<const geometry::dim3::Surface>(
        domain.surface().moved(geometry::Rigid::translation_by(-origin)));
    FaceDomain moved(domain.pieces(), *local, domain.u_origin());
    return {key, origin, std::move(local), std::move(moved)};
}

}  // namespace

std::expected<std::vector<KeyedDomain>, MeasureError> face_domains(std::span<const model::views::Face> faces) {
    std::vector<KeyedDomain> domains;
    domains.reserve(faces.size());
    for (const auto& face : faces) {
        auto domain = face_domain(face);
        if (!domain) return std::unexpected(domain.error());
        domains.push_back(keyed_about_centre(face.key(), *domain));
    }
    return domains;
}

std::expected<Reference, MeasureError> domains_reference(std::span<const KeyedDomain> domains) {
    std::vector<geometry::Point3> points;
    for (const auto& keyed : domains) {
        const auto samples = keyed.sample_points();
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

namespace {

// (x - c_x) times the normal's x: of degree one in each.
const IntegrationRule volume_rule = IntegrationRule::fixed(green::PolynomialIntegrand{1, 1});

// The flux of (x - c_x, 0, 0) at a support point.
auto volume_flux(double c_x) {
    return [c_x](double, double, const geometry::SurfaceDerivatives& at) {
        return Values<1>{(at.point.x - c_x) * geometry::cross(at.d_u, at.d_v).x};
    };
}

// `signed_volume_of` with every face's domain built and integrated, none
// kept: for faces whose sample points are not all numbers.
std::expected<double, MeasureError> signed_volume_unkept(std::span<const model::views::Face> faces) {
    const auto domains = face_domains(faces);
    if (!domains) return std::unexpected(domains.error());
    const auto reference = domains_reference(*domains);
    if (!reference) return std::unexpected(reference.error());
    double volume = 0.0;
    for (const auto& keyed : *domains) {
        const auto value = keyed.domain.integrate<1>(volume_flux(keyed.local(*reference).center.x), volume_rule);
        if (!value) return std::unexpected(MeasureError::FaceToleranceNotReached{keyed.key});
        volume += (*value)[0];
    }
    if (!std::isfinite(volume)) return std::unexpected(MeasureError::NonFiniteResult{});
    return volume;
}

}  // namespace

std::expected<VolumesByOrder, MeasureError> signed_volumes_by_order(std::span<const model::views::Face> faces,
                                                                    std::span<const std::size_t> orders) {
    const auto domains = face_domains(faces);
    if (!domains) return std::unexpected(domains.error());
    const auto reference = domains_reference(*domains);
    if (!reference) return std::unexpected(reference.error());
    VolumesByOrder result;
    result.volumes.assign(orders.size(), 0.0);
    for (const auto& keyed : *domains) {
        const auto values = keyed.domain.integrate_by_orders<1>(volume_flux(keyed.local(*reference).center.x),
                                                                green::PolynomialIntegrand{1, 1}, orders);
        for (std::size_t k = 0; k < orders.size(); ++k) result.volumes[k] += values[k][0];
        if (!values.empty()) result.magnitude += std::abs(values.back()[0]);
    }
    const bool finite = std::isfinite(result.magnitude) &&
                        std::ranges::all_of(result.volumes, [](double v) { return std::isfinite(v); });
    if (!finite) return std::unexpected(MeasureError::NonFiniteResult{});
    return result;
}

// The shares of faces that read alike since they were measured are taken
// as kept where the reference centre is the same, and summed in the same
// order, so that the volume comes out bit for bit as if every face were
// measured anew.
std::expected<double, MeasureError> signed_volume_of(std::span<const model::views::Face> faces) {
    auto listed = measured_faces(faces);
    if (!listed) return std::unexpected(listed.error());
    if (!*listed) return signed_volume_unkept(faces);
    auto& measured = **listed;
    std::optional<SampleBox> box;
    for (const auto& face : measured) {
        if (face.box) box = box ? merged(*box, *face.box) : *face.box;
    }
    if (!box) return std::unexpected(MeasureError::DegenerateMeasure{});
    const auto reference = Reference::around(*box);
    if (!reference) return std::unexpected(reference.error());
    const double c_x = reference->center.x;
    const auto flux = volume_flux(c_x);
    double volume = 0.0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        auto& face = measured[i];
        if (face.kept && same_bits(face.kept->share.origin_x, c_x)) {
            volume += face.kept->share.flux;
            continue;
        }
        if (!face.domain) {
            auto domain = face_domain(faces[i]);
            if (!domain) return std::unexpected(domain.error());
            face.domain.emplace(std::move(*domain));
        }
        const auto value = face.domain->integrate<1>(flux, volume_rule);
        if (!value) return std::unexpected(MeasureError::FaceToleranceNotReached{faces[i].key()});
        volume += (*value)[0];
        keep_share(faces[i], face, {face.box, c_x, (*value)[0]});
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

std::vector<std::optional<std::array<double, 10>>> domains_moments(std::span<const KeyedDomain> domains,
                                                                   const Reference& reference, MomentDensity density,
                                                                   IntegrationRule rule) {
    const auto integrated = [&](const KeyedDomain& keyed, const IntegrationRule& by) {
        const auto local = keyed.local(reference);
        const auto moments_at = [&](double, double, const geometry::SurfaceDerivatives& at) {
            return density(local, at);
        };
        return keyed.domain.integrate<10>(moments_at, by);
    };
    std::vector<std::optional<std::array<double, 10>>> values;
    values.reserve(domains.size());
    double reached = 0.0;
    for (const auto& keyed : domains) {
        auto value = integrated(keyed, rule);
        if (value) {
            reached += std::ranges::max(*value | std::views::transform([](double c) { return std::abs(c); }));
            values.emplace_back(*value);
        } else {
            values.emplace_back();
        }
    }
    const double goal = reference.attainable_tolerance(rule.tolerance) * reached / static_cast<double>(domains.size());
    for (std::size_t i = 0; i < domains.size(); ++i) {
        if (values[i] || !(goal > 0.0)) continue;
        auto again = integrated(domains[i], rule.with_absolute(goal));
        if (again) values[i] = *again;
    }
    return values;
}

std::expected<MeasuredProperties, MeasureError> sheet_faces_surface_properties(
    std::span<const model::views::Face> faces) {
    const auto domains = face_domains(faces);
    if (!domains) return std::unexpected(domains.error());
    const auto reference = domains_reference(*domains);
    if (!reference) return std::unexpected(reference.error());
    auto values = domains_moments(*domains, *reference, face_area_moments,
                                  IntegrationRule::checked(measuring_tolerance));
    Moments sums;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) return std::unexpected(MeasureError::FaceToleranceNotReached{(*domains)[i].key});
        auto& value = *values[i];
        if (value[0] < 0.0) {
            for (auto& component : value) component = -component;
        }
        sums.add(value, reference->scale, 1.0);
    }
    return assemble_properties(*reference, sums);
}

}  // namespace vorel::measure::integrate
