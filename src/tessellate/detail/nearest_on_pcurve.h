#pragma once

#include <cmath>
#include <numbers>

#include "geometry/point2.h"
#include "geometry/point3.h"
#include "tessellate/detail/distance_order.h"
#include "tessellate/detail/search_points.h"

// The nearest-point search along a pcurve that lays edge samples into a
// face's chart.
namespace vorel::tessellate::detail {

// The golden ratio's fractional part, the step of the section search.
inline constexpr double golden = 0.6180339887498949;
inline constexpr int golden_steps = 40;

// The golden-section search of [lo, hi] for the smallest `key`, where
// `not_above` orders two keys: x1 = hi - g (hi - lo) and x2 = lo + g (hi -
// lo); 40 times, keep [lo, x2] when x1's key is not above x2's, else [x1,
// hi], reusing the key at the kept point. The middle of the last bracket.
template <class Key, class Order>
double golden_search(const Key& key, const Order& not_above, double lo, double hi) {
    double x1 = hi - golden * (hi - lo);
    double x2 = lo + golden * (hi - lo);
    double f1 = key(x1);
    double f2 = key(x2);
    for (int i = 0; i < golden_steps; ++i) {
        if (not_above(f1, f2)) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - golden * (hi - lo);
            f1 = key(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + golden * (hi - lo);
            f2 = key(x2);
        }
    }
    return (lo + hi) / 2.0;
}

// The normalised pcurve parameter in [lo, hi] whose surface point lies
// nearest to `target`, by golden-section search. The search compares
// squared distances in the way `root_not_above` says, so each step
// takes the branch the distances themselves take; where the distances
// follow an angle (`angular_form`) it compares that angle's
// distances, which order alike.
template <class Kind, class Pcurve>
double nearest_on_pcurve(const SearchSurface<Kind>& surface, const Pcurve& pcurve, const geometry::Point3& target,
                         double lo, double hi) {
    if (const auto form = angular_form(surface, pcurve, target)) {
        constexpr double turn = 2.0 * std::numbers::pi;
        const double middle = form->angle_at((lo + hi) / 2.0);
        // Within a turn of psi's image nearest the middle, the window (at
        // most a turn wide) lies less than two turns from it.
        if (std::fabs(form->rate * (hi - lo)) <= turn) {
            const double near_psi = form->psi + turn * std::round((middle - form->psi) / turn);
            const auto key = [&](double s) { return AngularForm::distance(form->angle_at(s), near_psi); };
            return golden_search(key, [](double a, double b) { return a <= b; }, lo, hi);
        }
    }
    const auto key = [&](double s) {
        const geometry::Point2 uv = pcurve.at(s);
        return (surface.at(uv.x, uv.y) - target).length_squared();
    };
    return golden_search(key, [](double a, double b) { return root_not_above(a, b); }, lo, hi);
}

}  // namespace vorel::tessellate::detail
