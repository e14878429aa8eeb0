/*
 * Decides whether the intersection network of an operand pair may be used for cutting, returning
 * the first failed test as an error value. The pair check looks at the diagnostics first and hands
 * the network on only for solids. The network check then walks the spans, testing each one while
 * tallying the imprint ends at its events, and judges those tallies only once every span has
 * passed. A face key or event index that does not resolve trips VOREL_CHECK instead of returning
 * an error.
 */
#include "boolean/network_checks.h"

#include <cstddef>
#include <vector>

#include "geometry/param.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

// Samples at n / 8 for n = 0 .. 8 along the pcurve and the span's curve.
constexpr std::size_t pcurve_sample_steps = 8;

// False for an empty use list, so a span without uses is refused as one-sided.
bool has_use_on_side(const IntersectionSpan& span, bool side) {
    for (const auto& use : span.uses) {
        if (use.side() == side) return true;
    }
    return false;
}

// The first sample at which the face's surface along the use's pcurve lies
// farther than `limit` (mm) from the span's curve is PcurveDisagreement.
std::expected<void, BooleanError> check_face_use(const model::Model& model, const IntersectionSpan& span,
                                                 std::size_t index, const IntersectionSpanUse::Face& use,
                                                 double limit) {
    VOREL_CHECK(model.contains(use.face), "face should be in the model");
    const auto* face = model.faces().get(use.face);
    VOREL_CHECK(face != nullptr, "face key should be in map");
    for (std::size_t n = 0; n <= pcurve_sample_steps; ++n) {
        const double x = static_cast<double>(n) / static_cast<double>(pcurve_sample_steps);
        const auto uv = use.pcurve.point_at(x);
        const auto on_surface = face->surface.point_at(uv.x, uv.y);
        // Both curves are read at the same fraction x, so the pcurve has to run in the span's
        // direction: at x = 0.25 a reversed one would be compared with the wrong quarter.
        const auto on_curve = span.curve.curve.point_at(span.curve.interval.at(geometry::NormalizedParam{x}).value);
        const double distance = (on_surface - on_curve).length();
        if (distance > limit) return std::unexpected(BooleanError::PcurveDisagreement{index, distance});
    }
    return {};
}

}  // namespace

std::expected<void, BooleanError> check_coverage(const BooleanDiagnostics& diagnostics) {
    if (!diagnostics.is_incomplete()) return {};
    return std::unexpected(BooleanError::IncompleteCoverage{Owned<BooleanDiagnostics>::make(diagnostics)});
}

std::expected<void, BooleanError> check_solid_network(const model::Model& model, const IntersectionNetwork& network,
                                                      double simplification_tolerance) {
    std::vector<std::size_t> degree(network.events.size(), 0);
    // Read only after the span loop, so an edge-curve span exempts its events wherever it stands
    // in the order.
    std::vector<bool> exempt(network.events.size(), false);
    for (std::size_t k = 0; k < network.spans.size(); ++k) {
        const auto& span = network.spans[k];
        if (!has_use_on_side(span, false) || !has_use_on_side(span, true)) {
            return std::unexpected(BooleanError::OneSidedSpan{k});
        }
        for (const auto& use : span.uses) {
            const auto* face = use.get_if<IntersectionSpanUse::Face>();
            if (face == nullptr) continue;
            if (auto agreed = check_face_use(model, span, k, *face, simplification_tolerance); !agreed) return agreed;
        }
        // Guards the indexing of both tallies below.
        VOREL_CHECK(span.start < degree.size() && span.end < degree.size(), "span events should be in range");
        switch (span.source) {
            case SpanSource::Imprint:
                // A closed span that starts and ends at one event adds two there, which keeps the
                // count even.
                ++degree[span.start];
                ++degree[span.end];
                break;
            // Adds no degree and no exemption: an event where only such spans end stays at 0 and
            // passes.
            case SpanSource::TangentialImprint: break;
            case SpanSource::EdgeCurve:
                exempt[span.start] = true;
                exempt[span.end] = true;
                break;
        }
    }
    for (std::size_t e = 0; e < network.events.size(); ++e) {
        const auto& event = network.events[e];
        // Two imprint ends at an event pass and three fail, but a single end passes where an
        // edge-curve span also ends.
        if (!event.tangential && !exempt[e] && degree[e] % 2 != 0) {
            return std::unexpected(BooleanError::OpenIntersectionLoop{e, event.point});
        }
    }
    for (const auto& region : network.regions) {
        if (region.boundary.empty()) {
            return std::unexpected(BooleanError::UnboundedCoincidence{region.first_face, region.second_face});
        }
    }
    return {};
}

std::expected<void, BooleanError> check_pair_plan(const model::Model& model, const CellIntersections& plan,
                                                  double simplification_tolerance) {
    if (auto covered = check_coverage(plan.diagnostics); !covered) return covered;
    // Success here means that only the coverage was tested.
    if (!plan.operands[0].is<topology::SolidKey>()) return {};
    return check_solid_network(model, plan.network, simplification_tolerance);
}

}  // namespace vorel::builders::boolean
