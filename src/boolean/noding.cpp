#include "boolean/noding.h"

#include <algorithm>
#include <array>
#include <compare>
#include <optional>
#include <utility>

#include "boolean/broad_phase.h"
#include "boolean/turns.h"
#include "geometry/dim3/curve.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using geometry::Point3;
using geometry::dim3::TrimmedCurve;

// Fractions of events inside a span this close to each other are one.
constexpr double fraction_tolerance = 1e-8;

bool within(const Point3& a, const Point3& b, double tolerance) {
    return geometry::distance_squared(a, b) <= tolerance * tolerance;
}

// The fraction of `point` along `curve`, a circle or ellipse angle taken in
// the turn nearest the middle of the interval; 0 on an empty interval.
double fraction_of(const TrimmedCurve& curve, const Point3& point) {
    const double t0 = curve.interval.start.value;
    const double length = curve.interval.end.value - t0;
    double u = curve.curve.parameter_at(point);
    if (curve.curve.is<geometry::dim3::Circle>() || curve.curve.is<geometry::dim3::Ellipse>()) {
        u = nearest_turn_to(u, t0 + 0.5 * length);
    }
    return length == 0.0 ? 0.0 : (u - t0) / length;
}

// A box padded by `tolerance` that holds every point of `curve` over its
// interval: the ends of a line piece, the control hull of the whole curve
// otherwise; none for a helix or a hull that is not usable. Events outside
// it cannot lie on the curve, so testing them is skipped.
std::optional<Bounds> reach_of(const TrimmedCurve& curve, double tolerance) {
    if (curve.curve.is<geometry::dim3::Line>()) {
        const std::array ends{curve.curve.point_at(curve.interval.start.value),
                              curve.curve.point_at(curve.interval.end.value)};
        return Bounds::from_points(ends, tolerance);
    }
    const auto nurbs = curve.curve.to_nurbs();
    if (!nurbs) return std::nullopt;
    std::vector<Point3> hull;
    hull.reserve(nurbs->control_points().size());
    for (const auto& h : nurbs->control_points()) {
        if (!(h.w > 0.0)) return std::nullopt;
        hull.push_back({h.x / h.w, h.y / h.w, h.z / h.w});
    }
    return Bounds::from_points(hull, tolerance);
}

// Whether the piece of `curve` between the fractions a and b lies within
// `tolerance` of its start at its end and its middle, as a piece the
// network builder records nothing for.
bool vanishes(const TrimmedCurve& curve, double a, double b, double tolerance) {
    const double t0 = curve.interval.start.value;
    const double length = curve.interval.end.value - t0;
    const Point3 start = curve.curve.point_at(t0 + length * a);
    return within(curve.curve.point_at(t0 + length * b), start, tolerance) &&
           within(curve.curve.point_at(t0 + length * (a + b) / 2.0), start, tolerance);
}

// The break list of `span`: 0, the fractions of the events that lie on it
// inside with agreeing uses, near repeats dropped, and 1. An event is
// inside when the pieces from either end up to it do not vanish: a
// fraction of the span as the margin would keep an event 1e-8 mm from the
// end of a span 1 mm long, three linear tolerances of a part of scale 3,
// off the span, which would then run past that event's edges unnoded.
std::vector<double> break_list(const model::Model& model, const IntersectionSpan& span,
                               std::span<const IntersectionEvent> events, double tolerance) {
    std::vector<double> breaks;
    const auto& curve = span.curve;
    const auto reach = reach_of(curve, tolerance);
    const double t0 = curve.interval.start.value;
    const double length = curve.interval.end.value - t0;
    for (const auto& event : events) {
        if (reach && !reach->overlaps(Bounds{event.point, event.point})) continue;
        const double s = fraction_of(curve, event.point);
        if (!(s > 0.0 && s < 1.0) || vanishes(curve, 0.0, s, tolerance) || vanishes(curve, s, 1.0, tolerance)) continue;
        if (!within(curve.curve.point_at(t0 + length * s), event.point, tolerance)) continue;
        const auto derived = span_event_uses(span.uses, s);
        if (!uses_are_compatible(model, event.uses, derived, tolerance)) continue;
        breaks.push_back(s);
    }
    std::ranges::sort(breaks, [](double a, double b) { return std::strong_order(a, b) < 0; });
    std::vector<double> kept{0.0};
    kept.reserve(breaks.size() + 2);
    for (const double s : breaks) {
        if (kept.size() == 1 || !(s - kept.back() <= fraction_tolerance)) kept.push_back(s);
    }
    kept.push_back(1.0);
    return kept;
}

// Records the piece of `span` between the fractions a and b; its entry in
// the refinement, unless it vanished.
std::optional<SpanRefinement> record_piece(IntersectionNetworkBuilder& builder, const IntersectionSpan& span, double a,
                                           double b) {
    const auto& curve = span.curve;
    const double t0 = curve.interval.start.value;
    const double length = curve.interval.end.value - t0;
    TrimmedCurve piece{curve.curve, {{t0 + length * a}, {t0 + length * b}}};
    const Point3 start_point = piece.curve.point_at(piece.interval.start.value);
    std::vector<IntersectionSpanUse> uses;
    uses.reserve(span.uses.size());
    for (const auto& use : span.uses) uses.push_back(restricted_span_use(use, a, b));
    const auto start_uses = span_event_uses(span.uses, a);
    const auto end_uses = span_event_uses(span.uses, b);
    const auto held = builder.record_span(std::move(piece), span.source, start_uses, end_uses, std::move(uses));
    if (!held) return std::nullopt;
    const auto& holder = builder.spans[*held];
    const bool reversed = !builder.is_at_event(holder.start, start_point);
    return SpanRefinement{IntersectionSpanId{*held}, a, b, reversed};
}

}  // namespace

NodingPass node_spans(const model::Model& model, const IntersectionNetwork& first,
                      std::span<const IntersectionEvent> events, double tolerance) {
    NodingPass pass{IntersectionNetworkBuilder(model, tolerance), {}};
    auto& builder = pass.builder;
    for (const auto& event : events) builder.record_event(event.point, event.tangential, event.uses);
    pass.refinements.reserve(first.spans.size());
    for (const auto& span : first.spans) {
        const auto breaks = break_list(model, span, events, tolerance);
        std::vector<SpanRefinement> refinement;
        for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
            if (auto entry = record_piece(builder, span, breaks[i], breaks[i + 1])) refinement.push_back(*entry);
        }
        pass.refinements.push_back(std::move(refinement));
    }
    for (const auto& region : first.regions) add_region_once(builder, region.first_face, region.second_face);
    return pass;
}

std::expected<NodedNetwork, BooleanError> node_to_fixed_point(const model::Model& model,
                                                              const IntersectionNetwork& first, double tolerance,
                                                              std::size_t max_passes) {
    std::vector<IntersectionEvent> current = first.events;
    for (std::size_t passes = 0;;) {
        auto pass = node_spans(model, first, current, tolerance);
        if (pass.builder.events.size() <= current.size()) {
            auto network = std::move(pass.builder).finish();
            if (!network) return std::unexpected(BooleanError::InconsistentNetwork{network.error()});
            return NodedNetwork{std::move(*network), std::move(pass.refinements)};
        }
        current = std::move(pass.builder.events);
        if (++passes >= max_passes) return std::unexpected(BooleanError::NodingNotConverged{max_passes});
    }
}

void write_refinements(SpanImprints& span_imprints, const SpanRefinements& refinements) {
    for (auto& [face, imprints] : span_imprints) {
        for (auto& imprint : imprints) {
            VOREL_CHECK(imprint.span.index < refinements.size(), "span imprint should name a first-network span");
            imprint.refinement = refinements[imprint.span.index];
        }
    }
}

void drop_boundary_retraces(const model::Model& model, const IntersectionNetwork& network,
                            SpanImprints& span_imprints) {
    for (auto entry = span_imprints.begin(); entry != span_imprints.end();) {
        const auto boundary = face_edge_keys(model, entry->first);
        const auto along_boundary = [&](const SpanImprint& imprint, const SpanRefinement& piece) {
            return std::ranges::any_of(network.span(piece.span.index).uses, [&](const IntersectionSpanUse& use) {
                const auto* edge = use.get_if<IntersectionSpanUse::Edge>();
                return edge != nullptr && edge->side == imprint.side && boundary.contains(edge->edge);
            });
        };
        std::erase_if(entry->second, [&](const SpanImprint& imprint) {
            return !imprint.refinement.empty() && std::ranges::all_of(imprint.refinement, [&](const auto& piece) {
                return along_boundary(imprint, piece);
            });
        });
        entry = entry->second.empty() ? span_imprints.erase(entry) : std::next(entry);
    }
}

}  // namespace vorel::builders::boolean
