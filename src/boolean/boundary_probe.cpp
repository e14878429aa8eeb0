#include "boolean/boundary_probe.h"

#include <cmath>

#include "geometry/vector2.h"

namespace vorel::builders::boolean::classify {

namespace {

using geometry::Point2;
using geometry::Vector2;
using model::views::TrimClassification;

// The halving steps tried across a piece: from the chart's size down by
// 2^-60 at most, which reaches any step a double tells from the size.
constexpr int halvings = 60;

// Ternary steps that centre a point found inside between the boundary it
// was stepped from and the one across.
constexpr int centring_steps = 40;

struct Best {
    std::optional<Point2> uv;
    double distance = 0.0;
};

// The distance of `uv` from the boundary when it is inside, else -1.
double inside_distance(const model::views::FaceTrimDomain& domain, Point2 uv) {
    const TrimClassification where = domain.classify(uv);
    const auto* inside = where.get_if<TrimClassification::Inside>();
    return inside != nullptr ? inside->distance : -1.0;
}

// Keeps `uv` when it is inside and farther from the boundary than the best.
void consider(const model::views::FaceTrimDomain& domain, Point2 uv, Best& best) {
    const double distance = inside_distance(domain, uv);
    if (distance > best.distance) best = {uv, distance};
}

// The step along `across` from `middle`, between half and twice `step`,
// whose point lies farthest inside: the distance rises from the piece
// and falls towards the boundary across, once each in a thin face.
double centred_step(const model::views::FaceTrimDomain& domain, Point2 middle, Vector2 across, double step) {
    double lo = 0.5 * step;
    double hi = 2.0 * step;
    for (int k = 0; k < centring_steps; ++k) {
        const double a = lo + (hi - lo) / 3.0;
        const double b = hi - (hi - lo) / 3.0;
        if (inside_distance(domain, middle + a * across) < inside_distance(domain, middle + b * across)) {
            lo = a;
        } else {
            hi = b;
        }
    }
    return 0.5 * (lo + hi);
}

// Steps off `middle` along `across` by halving steps, then centres the
// first step that lands inside.
void step_across(const model::views::FaceTrimDomain& domain, Point2 middle, Vector2 across, double size,
                 double threshold, Best& best) {
    double step = size;
    for (int k = 0; k < halvings && step > threshold; ++k, step *= 0.5) {
        if (inside_distance(domain, middle + step * across) < 0.0) continue;
        consider(domain, middle + step * across, best);
        consider(domain, middle + centred_step(domain, middle, across, step) * across, best);
        return;
    }
}

// The best point stepped across every piece of the domain's loops from its
// middle, both ways, farther from the polylines than `least`.
std::optional<Point2> best_step_across(const model::views::FaceTrimDomain& domain, double least) {
    const auto& chart = domain.domain();
    const double size = std::hypot(chart.max.x - chart.min.x, chart.max.y - chart.min.y);
    if (!(size > 0.0) || !std::isfinite(size)) return std::nullopt;
    Best best{std::nullopt, least};
    for (const auto& loop : chart.loops) {
        for (const auto& piece : loop.curves) {
            const Point2 middle = piece.chart_point(0.5);
            const Vector2 along = piece.pcurve.curve.derivative_at(piece.pcurve.native_at(0.5));
            const double speed = std::hypot(along.x, along.y);
            if (!(speed > 0.0) || !std::isfinite(speed)) continue;
            const Vector2 across{-along.y / speed, along.x / speed};
            step_across(domain, middle, across, size, least, best);
            step_across(domain, middle, -1.0 * across, size, least, best);
        }
    }
    return best.uv;
}

}  // namespace

std::optional<Point2> boundary_candidate(const model::views::FaceTrimDomain& domain, double threshold) {
    if (domain.classification_deviation() != 0.0 || domain.polyline_deviation() == 0.0) return std::nullopt;
    return best_step_across(domain, threshold);
}

std::optional<Point2> strip_middle_candidate(const model::views::FaceTrimDomain& domain, double least) {
    // Where the classification places points near the polylines by the
    // exact pieces, the distance it reports within twice their deviation is
    // exact, and a larger one is over by at most the deviation, so still
    // above it: a `least` under the deviation needs no margin.
    if (domain.classification_deviation() == 0.0 && least <= domain.polyline_deviation()) {
        return best_step_across(domain, least);
    }
    const double doubt = std::fmax(domain.polyline_deviation(), domain.classification_deviation());
    if (!(doubt < least)) return std::nullopt;
    return best_step_across(domain, least + doubt);
}

}  // namespace vorel::builders::boolean::classify
