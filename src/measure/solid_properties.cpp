#include "measure/solid_properties.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <span>
#include <vector>

#include "measure/green/face_domain.h"
#include "measure/integrate/face_integrals.h"
#include "measure/quadrature.h"
#include "model/model.h"

namespace vorel::measure {
namespace {

using integrate::KeyedDomain;

// The face domains of every shell one after another, with where each
// shell's run ends; the first face that cannot be read, in shell order and
// face order, ends the list.
struct ShellDomains {
    std::vector<KeyedDomain> domains;
    std::vector<std::size_t> ends;
};

std::expected<ShellDomains, MeasureError> shell_domains(const model::Model& model,
                                                        const std::vector<model::views::Sheet>& shells) {
    std::vector<std::vector<model::views::Face>> faces;
    faces.reserve(shells.size());
    for (const auto& shell : shells) faces.push_back(integrate::shell_faces(model, shell.dart()));
    ShellDomains all;
    for (const auto& shell : faces) {
        auto keyed = integrate::face_domains(shell);
        if (!keyed) return std::unexpected(keyed.error());
        std::ranges::move(*keyed, std::back_inserter(all.domains));
        all.ends.push_back(all.domains.size());
    }
    return all;
}

// The volume moments of one shell from its faces' outward fluxes with the
// sense their loops carry, no sign changed per face.
Moments shell_moments(const Reference& reference, std::span<const std::array<double, 10>> shell) {
    Moments sums;
    for (const auto& value : shell) sums.add(value, reference.scale, reference.scale);
    return sums;
}

}  // namespace

std::expected<MeasuredProperties, MeasureError> solid_volume_properties(const model::Model& model,
                                                                        const model::views::Solid& solid) {
    const auto solid_shells = solid.shells();
    for (std::size_t l = 0; l < solid_shells.size(); ++l) {
        if (!solid_shells[l].is_closed()) return std::unexpected(MeasureError::OpenShell{l});
    }
    const auto shells = shell_domains(model, solid_shells);
    if (!shells) return std::unexpected(shells.error());
    const std::span<const KeyedDomain> domains = shells->domains;
    const auto reference = integrate::domains_reference(domains);
    if (!reference) return std::unexpected(reference.error());
    // The volume moments: cubic in the point, linear in the normal.
    const auto rule = green::IntegrationRule::checked(integrate::measuring_tolerance, green::PolynomialIntegrand{3, 1});
    const auto values = integrate::domains_moments(domains, *reference, integrate::face_volume_moments, rule);
    Moments total;
    std::size_t begin = 0;
    for (std::size_t l = 0; l < shells->ends.size(); ++l) {
        const std::size_t end = shells->ends[l];
        std::vector<std::array<double, 10>> moments;
        for (std::size_t i = begin; i < end; ++i) {
            if (!values[i]) return std::unexpected(MeasureError::FaceToleranceNotReached{domains[i].key});
            moments.push_back(*values[i]);
        }
        const auto shell = shell_moments(*reference, moments);
        begin = end;
        const double volume = shell.amount;
        if (!std::isfinite(volume)) return std::unexpected(MeasureError::NonFiniteResult{});
        // The outer shell encloses material, a void is enclosed by it: a
        // shell of volume exactly 0 is wrong either way.
        const bool wrong = l == 0 ? !(volume > 0.0) : !(volume < 0.0);
        if (wrong) return std::unexpected(MeasureError::WrongShellOrientation{l});
        total += shell;
    }
    return assemble_properties(*reference, total);
}

}  // namespace vorel::measure
