#pragma once

#include <cstddef>

namespace vorel::geometry::dim3::intersections {

// Piece pairs one recursive subdivision search may visit in one call, over
// all span or patch pairs together (curve-curve, curve-surface and the 2D
// intersection of pcurves).
inline constexpr std::size_t piece_pair_budget = 4096;

// The settings of every intersection search: curve with curve, curve with
// surface, the surface-surface stages and the 2D intersection of pcurves.
// The member defaults are the one standard setting that the Booleans, the
// search for collapsed rows and the blend pcurves use; callers that resolve
// tolerances from their operands overwrite `linear_tolerance` and
// `step_tolerance` only. Every entry point checks `is_valid` first.
struct IntersectionOptions {
    // Distance (mm) under which two points are one point: Newton acceptance,
    // coincidence of segments and sampled spans, planarity of control points.
    double linear_tolerance = 1e-9;
    // Distance (mm) under which a sampled curve lies on a surface and a traced
    // or fitted branch counts as accurate.
    double fit_tolerance = 1e-9;
    // Deviation (mm) under which a fitted branch or pcurve is accepted and a
    // fitted curve is recognised as a line or circle: sqrt(1e-9).
    double simplification_tolerance = 3.1622776601683795e-5;
    // Parameter slack: Newton's last step, range comparisons, piece membership.
    double step_tolerance = 1e-10;
    // Sine (rad) under which directions are parallel or normals agree.
    double angular_tolerance = 1e-8;
    // Bounding-box slack (mm); either zero is allowed.
    double box_margin = 1e-9;
    // Subdivision depth limit of the recursive searches.
    std::size_t max_depth = 32;
    // Box diagonal (mm) under which a piece is no longer subdivided.
    double min_piece_size = 1e-8;
    // Iteration cap of each Newton refinement.
    std::size_t max_newton_iterations = 20;
    // Marching step range (mm) of the surface-surface tracer.
    double min_step = 1e-6;
    double max_step = 0.02;
    // Point budget of one trace direction.
    std::size_t max_trace_points = 4096;
    // Fitting tries to replace fitted branches by recognised lines and circles.
    bool recognize_analytic = true;

    friend constexpr bool operator==(const IntersectionOptions&, const IntersectionOptions&) = default;

    // True when every tolerance and step is finite and positive (the box
    // margin finite and not below zero), every count is non-zero and
    // max_step >= min_step (false when either is NaN).
    [[nodiscard]] bool is_valid() const;
};

}  // namespace vorel::geometry::dim3::intersections
