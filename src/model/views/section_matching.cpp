/*
 * Compares section curves by sampling them at normalised parameters, in two separate passes that
 * change the caller's span in place. `agree_directions` settles which way each curve runs, from
 * the section centres and area normals. `align_seams` then picks where each closed curve starts,
 * by scoring shifts with `seam_cost`. The scoring pairs points index by index and a shift cannot
 * undo a reversal, so the directions have to agree before the seams are aligned.
 */
#include "model/views/section_matching.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vorel::model::views {
namespace {

using geometry::Point3;
using geometry::Vector3;

constexpr std::size_t sample_count = 32;

// The mean of the 32 samples of `turning_normal`.
Point3 section_centre(const ProfileCurve& curve) {
    // A closed curve is sampled at i / 32, as parameter 1 would count its start twice; an open one
    // at i / 31, so that the last sample, 31 / 31, is its far end.
    const double divisor = curve.is_closed() ? static_cast<double>(sample_count)
                                             : static_cast<double>(sample_count - 1);
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    for (std::size_t i = 0; i < sample_count; ++i) {
        const Point3 p = curve.point_at(static_cast<double>(i) / divisor);
        x += p.x;
        y += p.y;
        z += p.z;
    }
    const auto n = static_cast<double>(sample_count);
    return {x / n, y / n, z / n};
}

// The sum of squared distances between the curve's points at the probes
// shifted by s and the reference points.
double seam_cost(const ProfileCurve& curve, const std::vector<double>& probes, const std::vector<Point3>& reference,
                 double s) {
    double cost = 0.0;
    // The sum `probes[j] + s` may leave [0, 1], for example 31/32 + 31/32 = 1.9375, so this relies
    // on `point_at` going round a closed curve.
    for (std::size_t j = 0; j < probes.size(); ++j) {
        cost += (curve.point_at(probes[j] + s) - reference[j]).length_squared();
    }
    return cost;
}

bool has_corner(const ProfileCurve& curve) {
    return std::ranges::any_of(curve.parts(), [](const auto& part) { return part.starts_at_vertex; });
}

// The shift within one probe step of `best` where the cost is least, by
// golden-section search: between two sections without corners (circles
// made in different frames) the best match lies between the probes, and a
// shift left at the nearest probe would twist the skin between them.
double refined_shift(const ProfileCurve& curve, const std::vector<double>& probes, const std::vector<Point3>& reference,
                     double best) {
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    const double step = 1.0 / static_cast<double>(sample_count);
    // With `best` = 0 the bracket is [-0.03125, 0.03125] and the inner points are about -0.0074
    // and 0.0074.
    double lo = best - step;
    double hi = best + step;
    double a = hi - ratio * (hi - lo);
    double b = lo + ratio * (hi - lo);
    double cost_a = seam_cost(curve, probes, reference, a);
    double cost_b = seam_cost(curve, probes, reference, b);
    // Each pass keeps about 0.618 of the bracket, so 0.0625 falls below 1e-12 after some 52
    // passes.
    while (hi - lo > 1e-12) {
        if (cost_a < cost_b) {
            hi = b;
            // The golden ratio makes the old `a` the new `b`, so each pass needs one new cost; `b`
            // must take it before `a` is overwritten.
            b = a;
            cost_b = cost_a;
            a = hi - ratio * (hi - lo);
            cost_a = seam_cost(curve, probes, reference, a);
        } else {
            lo = a;
            a = b;
            cost_a = cost_b;
            b = lo + ratio * (hi - lo);
            cost_b = seam_cost(curve, probes, reference, b);
        }
    }
    const double found = (lo + hi) / 2.0;
    // The search may settle on a lesser dip, so its result must be strictly cheaper than `best` to
    // replace it.
    return seam_cost(curve, probes, reference, found) < seam_cost(curve, probes, reference, best) ? found : best;
}

}  // namespace

std::vector<double> probe_fractions(const ProfileCurve& curve) {
    std::vector<double> fractions;
    fractions.reserve(curve.parts().size() + 1 + sample_count);
    // Corners go first because `align_seams` keeps the earlier of equal candidates. A corner that
    // also lies on a k / 32 fraction is listed twice and so weighs double in the cost.
    for (const auto& part : curve.parts()) {
        if (part.starts_at_vertex) fractions.push_back(part.start);
    }
    if (!curve.is_closed()) fractions.push_back(1.0);
    for (std::size_t k = 0; k < sample_count; ++k) {
        fractions.push_back(static_cast<double>(k) / static_cast<double>(sample_count));
    }
    return fractions;
}

std::expected<void, ProfileCurveError> align_seams(std::span<ProfileCurve> curves) {
    if (curves.size() < 2 || !curves[0].is_closed()) return {};
    const std::vector<double> probes = probe_fractions(curves[0]);
    std::vector<Point3> reference;
    reference.reserve(probes.size());
    for (const double f : probes) reference.push_back(curves[0].point_at(f));
    for (std::size_t i = 1; i < curves.size(); ++i) {
        ProfileCurve& curve = curves[i];
        if (!curve.is_closed()) continue;
        const std::vector<double> candidates = probe_fractions(curve);
        // There is a first candidate even without corners, since the 32 even fractions are listed
        // for every curve.
        double best = candidates.front();
        double best_cost = seam_cost(curve, probes, reference, best);
        for (std::size_t c = 1; c < candidates.size(); ++c) {
            const double cost = seam_cost(curve, probes, reference, candidates[c]);
            if (cost < best_cost) {
                best = candidates[c];
                best_cost = cost;
            }
        }
        // With a corner on either curve the seam stays on a listed candidate, as refining could
        // slide it off a corner.
        if (!has_corner(curves[0]) && !has_corner(curve)) best = refined_shift(curve, probes, reference, best);
        // Dividing by the length turns a distance of 1e-9 along the curve into a fraction: at
        // length 100, shifts up to 1e-11 are skipped. Refinement can give a negative shift, hence
        // the absolute value.
        if (std::fabs(best) <= 1e-9 / curve.length()) continue;
        auto reseamed = curve.reseamed(best);
        if (!reseamed) return std::unexpected(reseamed.error());
        curve = std::move(*reseamed);
    }
    return {};
}

void agree_directions(std::span<ProfileCurve> curves) {
    const std::size_t n = curves.size();
    if (n < 2) return;
    std::vector<Point3> centres;
    centres.reserve(n);
    for (const auto& curve : curves) centres.push_back(section_centre(curve));
    const double first_sense = dot(centres[1] - centres[0], curves[0].turning_normal());
    // Written so that a NaN sense leaves the run as it is too.
    if (!(std::fabs(first_sense) > 1e-9)) return;
    for (std::size_t j = 1; j < n; ++j) {
        // The last section has no next centre and takes the axis leading to it: of three sections,
        // both 1 and 2 use `centres[2] - centres[1]`.
        const Vector3 axis = j + 1 < n ? centres[j + 1] - centres[j] : centres[n - 1] - centres[n - 2];
        const double sense = dot(axis, curves[j].turning_normal());
        // Only opposite signs reverse a curve: senses 5 and -3 give -15. A zero or NaN product
        // leaves it alone.
        if (sense * first_sense < 0.0) curves[j] = curves[j].reversed();
    }
}

}  // namespace vorel::model::views
