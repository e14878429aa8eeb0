#include "geometry/dim3/nurbs/skinning.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "geometry/dim3/nurbs/interpolation_system.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/tolerance.h"
#include "support/check.h"

namespace vorel::geometry::dim3::nurbs {

namespace {

using geometry::nurbs::SkinningIncompatibility;

// Why `section` cannot be skinned with `reference`, if it cannot: a
// different degree, control point count, knot count, or a knot more than
// 1e-9 (or NaN) away from the reference's.
std::optional<SkinningIncompatibility> incompatibility(const NurbsCurve& section, const NurbsCurve& reference) {
    if (section.degree() != reference.degree()) return SkinningIncompatibility::Degree;
    if (section.control_points().size() != reference.control_points().size()) {
        return SkinningIncompatibility::ControlPointCount;
    }
    const auto knots = section.knots().values();
    const auto reference_knots = reference.knots().values();
    if (knots.size() != reference_knots.size()) return SkinningIncompatibility::KnotVector;
    for (std::size_t i = 0; i < knots.size(); ++i) {
        if (!(std::fabs(knots[i] - reference_knots[i]) <= tolerance::parameter)) {
            return SkinningIncompatibility::KnotVector;
        }
    }
    return std::nullopt;
}

// The first section that does not match section 0, with the reason.
std::expected<void, NurbsError> check_compatible(std::span<const NurbsCurve> sections) {
    for (std::size_t k = 1; k < sections.size(); ++k) {
        if (const auto reason = incompatibility(sections[k], sections.front())) {
            return std::unexpected(NurbsError::IncompatibleSkinningSection{k, *reason});
        }
    }
    return {};
}

// The chord-length shares of the sections along the control point columns
// that move, summed column by column.
class ChordShares {
public:
    explicit ChordShares(std::size_t section_count) : sums_(section_count, 0.0), chord_(section_count, 0.0) {
        VOREL_CHECK(section_count >= 2, "skinning parameters need two sections");
    }

    // Adds every control point column of `sections`: its chord lengths d[k]
    // from section 0, then the fractions d[k] / total added to the sums in
    // ascending column order.
    void add(std::span<const NurbsCurve> sections) {
        const std::size_t m = sums_.size();
        VOREL_CHECK(sections.size() == m, "skinned groups have equal section counts");
        const std::size_t n = sections.front().control_points().size();
        for (const NurbsCurve& section : sections) {
            VOREL_CHECK(section.control_points().size() == n, "skinning sections have equal control point counts");
        }
        for (std::size_t c = 0; c < n; ++c) {
            Point3 previous = sections.front().control_points()[c].cartesian();
            for (std::size_t k = 1; k < m; ++k) {
                const Point3 here = sections[k].control_points()[c].cartesian();
                chord_[k] = chord_[k - 1] + distance(previous, here);
                previous = here;
            }
            const double total = chord_[m - 1];
            if (!(total > tolerance::length)) continue;
            ++moving_;
            for (std::size_t k = 1; k + 1 < m; ++k) sums_[k] += chord_[k] / total;
        }
    }

    // The mean shares, 0 first and exactly 1 last.
    [[nodiscard]] std::expected<std::vector<double>, NurbsError> parameters() const {
        if (moving_ == 0) return std::unexpected(NurbsError::DegenerateInterpolationSamples{});
        const std::size_t m = sums_.size();
        std::vector<double> parameters(m);
        parameters.front() = 0.0;
        for (std::size_t k = 1; k + 1 < m; ++k) parameters[k] = sums_[k] / static_cast<double>(moving_);
        parameters.back() = 1.0;
        for (std::size_t k = 1; k < m; ++k) {
            // Written as "not less" so that a NaN (an infinite control point) is refused too.
            if (!(parameters[k - 1] < parameters[k])) {
                return std::unexpected(NurbsError::InvalidInterpolationParameters{});
            }
        }
        return parameters;
    }

private:
    std::vector<double> sums_;
    std::vector<double> chord_;
    std::size_t moving_ = 0;
};

}  // namespace

std::expected<std::vector<double>, NurbsError> skinning_parameters(std::span<const NurbsCurve> sections) {
    ChordShares shares(sections.size());
    shares.add(sections);
    return shares.parameters();
}

std::expected<std::vector<double>, NurbsError> shared_skinning_parameters(
    std::span<const std::vector<NurbsCurve>> groups) {
    VOREL_CHECK(!groups.empty(), "shared skinning parameters need a group");
    ChordShares shares(groups.front().size());
    for (const auto& group : groups) shares.add(group);
    return shares.parameters();
}

namespace {

// The refusals common to both ways of skinning, in their documented order.
std::expected<void, NurbsError> check_skinnable(std::span<const NurbsCurve> sections, Degree v_degree) {
    const std::size_t m = sections.size();
    if (m < 2) return std::unexpected(NurbsError::InsufficientSkinningSections{2, m});
    // Knot averaging divides by the degree, and a surface of degree 0 across
    // the sections would not pass through them.
    if (v_degree == 0) return std::unexpected(NurbsError::DegreeZero{});
    if (v_degree >= m) return std::unexpected(NurbsError::SkinningDegreeTooHigh{v_degree, m});
    return check_compatible(sections);
}

// The control net through checked sections at `parameters` across them,
// with its knots in v.
std::expected<std::pair<ControlNet, KnotVector>, NurbsError> skinned_net(std::span<const NurbsCurve> sections,
                                                                         Degree v_degree,
                                                                         std::span<const double> parameters) {
    const std::size_t m = sections.size();
    VOREL_CHECK(parameters.size() == m, "one skinning parameter per section");
    auto knots_v = KnotVector::averaged(parameters, v_degree);
    if (!knots_v) return std::unexpected(knots_v.error());
    // One banded factorisation for every column: memory stays linear in the
    // number of sections.
    const auto system = InterpolationSystem::create(parameters, v_degree, *knots_v);
    if (!system) return std::unexpected(system.error());

    // Column c of the net runs across the sections through their control
    // points c, weights included.
    const std::size_t n = sections.front().control_points().size();
    std::vector<HPoint> points(n * m);
    std::vector<HPoint> column(m);
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t k = 0; k < m; ++k) column[k] = sections[k].control_points()[c];
        const auto solved = system->solve(std::span<const HPoint>(column));
        if (!solved) return std::unexpected(solved.error());
        for (std::size_t k = 0; k < m; ++k) points[k * n + c] = (*solved)[k];
    }
    auto net = ControlNet::from_homogeneous(std::move(points), n, m);
    if (!net) return std::unexpected(net.error());
    return std::pair{std::move(*net), std::move(*knots_v)};
}

}  // namespace

std::expected<NurbsSurface, NurbsError> NurbsSurface::skinned(std::span<const NurbsCurve> sections, Degree v_degree) {
    if (auto usable = check_skinnable(sections, v_degree); !usable) return std::unexpected(usable.error());
    const auto parameters = skinning_parameters(sections);
    if (!parameters) return std::unexpected(parameters.error());
    return skinned_at(sections, v_degree, *parameters);
}

std::expected<NurbsSurface, NurbsError> skinned_at(std::span<const NurbsCurve> sections, Degree v_degree,
                                                   std::span<const double> parameters) {
    if (auto usable = check_skinnable(sections, v_degree); !usable) return std::unexpected(usable.error());
    auto net = skinned_net(sections, v_degree, parameters);
    if (!net) return std::unexpected(net.error());
    const NurbsCurve& reference = sections.front();
    return NurbsSurface::create(reference.degree(), v_degree, std::move(net->first), reference.knots(),
                                std::move(net->second));
}

}  // namespace vorel::geometry::dim3::nurbs
