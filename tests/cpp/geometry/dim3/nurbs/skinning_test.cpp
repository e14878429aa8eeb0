/*
 * Checks surfaces lofted through a row of section curves, where the sections run along u and the
 * loft adds the v direction. Small helpers build valid curves, and the tests pass them to skinning
 * and to the functions that choose a v-parameter for each section. Rejected input must give a
 * particular error value, and accepted input must give a surface that passes through its sections
 * at those parameters. The parameters come from chord lengths between matching control points,
 * either of one group of sections or averaged over several groups that must meet along a side.
 */
#include "geometry/dim3/nurbs/skinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/dim3/nurbs/surface.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

// Clamped cubic knots with the single interior knot 0.5 at index 4, which the tests below shift or
// replace. The 9 entries fit five control points, since 3 + 5 + 1 = 9.
const std::vector<double> cubic_knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};

// The results are unwrapped with value() without a check, so callers must pass input that the
// curve accepts: as many weights as points, and p + n + 1 knots for n points.
NurbsCurve make_curve(Degree p, std::vector<Point3> points, std::vector<double> weights, std::vector<double> knots) {
    auto polygon = ControlPolygon::from_cartesian(std::move(points), weights);
    return NurbsCurve::create(p, std::move(polygon).value(), KnotVector::create(std::move(knots)).value()).value();
}

// Section k of a rational loft: a wavy cubic of five points at height
// z = k^1.5 (so the sections are not evenly spaced), with weights that
// change from point to point and from section to section.
NurbsCurve rational_section(std::size_t k, std::vector<double> knots = cubic_knots) {
    // Heights for k = 0, 1, 2, 3 are 0, 1, about 2.83 and about 5.20, so the gaps grow with k.
    const double z = std::pow(static_cast<double>(k), 1.5);
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t i = 0; i < 5; ++i) {
        const double x = static_cast<double>(i);
        points.push_back({x + 0.3 * z, std::sin(x + 0.5 * z), z});
        // Weights stay within 0.6 and 1.2, so they are positive. Section 0 gets 0.6, 0.8, 1.0,
        // 1.2, 0.6 and section 1 gets 1.0, 1.2, 0.6, 0.8, 1.0.
        weights.push_back(0.6 + 0.2 * static_cast<double>((i + 2 * k) % 4));
    }
    return make_curve(3, std::move(points), std::move(weights), std::move(knots));
}

std::vector<NurbsCurve> rational_sections(std::size_t count) {
    std::vector<NurbsCurve> sections;
    // A count of 0 gives an empty list, which the rejection test below needs.
    for (std::size_t k = 0; k < count; ++k) sections.push_back(rational_section(k));
    return sections;
}

// A quadratic section of three points, each given.
NurbsCurve triangle_section(Point3 a, Point3 b, Point3 c) {
    // Unit weights keep the chord lengths between sections easy to work out by hand, and knots
    // without an interior value make the section a single quadratic arc.
    return make_curve(2, {a, b, c}, {1, 1, 1}, {0, 0, 0, 1, 1, 1});
}

TEST(Skinning, RejectsTooFewSectionsAndUnusableDegrees) {
    struct Row {
        const char* name;
        std::size_t sections;
        Degree v_degree;
        NurbsError error;
        const char* message;
    };
    // Rows with two faults fix the order of the checks: one section of degree 0 must be reported
    // as too few sections, not as degree zero. Degree 3 with 3 sections is the first degree that
    // fails, because interpolation of degree q needs q + 1 sections.
    const Row table[] = {
        {"no section", 0, 1, NurbsError::InsufficientSkinningSections{2, 0},
         "skinning needs at least 2 sections, got 0"},
        {"one section", 1, 1, NurbsError::InsufficientSkinningSections{2, 1},
         "skinning needs at least 2 sections, got 1"},
        {"one section of degree 0", 1, 0, NurbsError::InsufficientSkinningSections{2, 1},
         "skinning needs at least 2 sections, got 1"},
        {"degree 0", 3, 0, NurbsError::DegreeZero{}, "NURBS degree must be >= 1"},
        {"degree as high as the sections", 3, 3, NurbsError::SkinningDegreeTooHigh{3, 3},
         "v-degree 3 needs at least 3 + 1 sections, got 3"},
        {"degree above the sections", 2, 7, NurbsError::SkinningDegreeTooHigh{7, 2},
         "v-degree 7 needs at least 7 + 1 sections, got 2"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto result = NurbsSurface::skinned(rational_sections(row.sections), row.v_degree);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.error);
        EXPECT_EQ(result.error().message(), row.message);
    }
}

TEST(Skinning, ReportsTheFirstSectionThatDiffersFromTheFirst) {
    using Reason = geometry::nurbs::SkinningIncompatibility;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> shifted = cubic_knots;
    // The shift is four times the 5e-10 that a later test expects to be accepted, so the two tests
    // enclose the knot tolerance from both sides.
    shifted[4] += 2e-9;
    std::vector<double> with_nan = cubic_knots;
    // Comparisons with NaN are false, so a check that only asks whether the difference exceeds the
    // tolerance would let this knot pass. The table expects it to be rejected.
    with_nan[4] = nan;
    // Five control points, as in the cubic sections, so the count cannot explain the rejection.
    // The knots differ as well, which makes the expected answer show that the degree is compared
    // before the knots.
    const NurbsCurve quadratic = make_curve(2, {{0, 0, 9}, {1, 1, 9}, {2, 0, 9}, {3, 1, 9}, {4, 0, 9}}, {1, 1, 1, 1, 1},
                                            {0, 0, 0, 0.3, 0.6, 1, 1, 1});
    // Same degree as the other sections but one more point and therefore one more knot (3 + 6 + 1
    // = 10). The expected reason is the point count, so it must be compared before the knots.
    const NurbsCurve six_points = make_curve(3, {{0, 0, 9}, {1, 1, 9}, {2, 0, 9}, {3, 1, 9}, {4, 0, 9}, {5, 1, 9}},
                                             {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1});
    struct Row {
        const char* name;
        std::vector<NurbsCurve> sections;
        NurbsError error;
    };
    const Row table[] = {
        {"degree",
         {rational_section(0), rational_section(1), quadratic},
         NurbsError::IncompatibleSkinningSection{2, Reason::Degree}},
        {"control point count",
         {rational_section(0), six_points, rational_section(2)},
         NurbsError::IncompatibleSkinningSection{1, Reason::ControlPointCount}},
        {"knot 2e-9 away",
         {rational_section(0), rational_section(1), rational_section(2, shifted)},
         NurbsError::IncompatibleSkinningSection{2, Reason::KnotVector}},
        {"NaN knot",
         {rational_section(0), rational_section(1, with_nan), rational_section(2)},
         NurbsError::IncompatibleSkinningSection{1, Reason::KnotVector}},
        // Section 0 is the reference: when it is the odd one out, section 1
        // is reported.
        {"first section differs",
         {rational_section(0, shifted), rational_section(1), rational_section(2)},
         NurbsError::IncompatibleSkinningSection{1, Reason::KnotVector}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Degree 2 is valid for the three sections in each row, so the incompatibility is the only
        // thing left to report.
        const auto result = NurbsSurface::skinned(row.sections, 2);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.error);
    }
    // Index 2 picks the row with the knot 2e-9 away, so reordering the table would break this
    // check.
    EXPECT_EQ(NurbsSurface::skinned(table[2].sections, 2).error().message(),
              "section 2 is not compatible with section 0: knot vectors differ");
}

TEST(Skinning, AcceptsKnotsWithinTheToleranceAndKeepsTheFirstSectionsKnots) {
    std::vector<double> shifted = cubic_knots;
    shifted[4] += 5e-10;
    const std::vector<NurbsCurve> sections = {rational_section(0), rational_section(1), rational_section(2, shifted)};
    const auto surface = NurbsSurface::skinned(sections, 2);
    ASSERT_TRUE(surface.has_value()) << surface.error().message();
    // Exact equality: the accepted difference in section 2 must not be averaged into the u-knots
    // of the surface.
    EXPECT_EQ(surface->knots_u(), sections[0].knots());
}

TEST(Skinning, TwoSectionsMakeARuledSurface) {
    const std::vector<NurbsCurve> sections = {rational_section(0), rational_section(3)};
    const auto surface = NurbsSurface::skinned(sections, 1);
    ASSERT_TRUE(surface.has_value()) << surface.error().message();
    EXPECT_EQ(surface->degree_u(), 3u);
    EXPECT_EQ(surface->degree_v(), 1u);
    EXPECT_EQ(surface->knots_u(), sections[0].knots());
    // Degree 1 with two sections needs 2 + 1 + 1 = 4 knots, which leaves none in the interior.
    EXPECT_EQ(surface->knots_v(), KnotVector::create({0, 0, 1, 1}).value());
    const ControlNet& net = surface->control_points();
    ASSERT_EQ(net.nu(), 5u);
    ASSERT_EQ(net.nv(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        // At v = 0 and v = 1 just one of the two linear basis functions is nonzero, so
        // interpolation returns the sections' own control points. That is why the comparison is
        // exact. In the net, c counts along u and k along v.
        for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(net.at(c, k), sections[k].control_points()[c]);
    }
}

TEST(Skinning, ReproducesRationalSectionsAsIsocurves) {
    const std::vector<NurbsCurve> sections = rational_sections(6);
    // Computed on its own so the test knows at which v to look for each section; it must agree
    // with the parameters that skinning chooses internally.
    const std::vector<double> parameters = skinning_parameters(sections).value();
    // Degree 5 is the highest that six sections allow.
    for (Degree v_degree : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(testing::Message() << "v-degree " << v_degree);
        const auto surface = NurbsSurface::skinned(sections, v_degree);
        ASSERT_TRUE(surface.has_value()) << surface.error().message();
        EXPECT_EQ(surface->degree_v(), v_degree);
        EXPECT_EQ(surface->domain_v(), (std::pair<double, double>{0.0, 1.0}));
        EXPECT_EQ(surface->control_points().nv(), sections.size());
        for (std::size_t k = 0; k < sections.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "section " << k);
            // isocurve_v fixes v and returns the curve along u, which is the direction of the
            // sections.
            const auto isocurve = surface->isocurve_v(parameters[k]);
            ASSERT_TRUE(isocurve.has_value());
            EXPECT_EQ(isocurve->knots(), sections[k].knots());
            // Comparing homogeneous control points, weights included, is stricter than comparing
            // sampled points: the isocurve must have the section's parametrization as well as its
            // shape.
            for (std::size_t c = 0; c < 5; ++c) {
                const HPoint& got = isocurve->control_points()[c];
                const HPoint& want = sections[k].control_points()[c];
                EXPECT_NEAR(got.x, want.x, 1e-12);
                EXPECT_NEAR(got.y, want.y, 1e-12);
                EXPECT_NEAR(got.z, want.z, 1e-12);
                EXPECT_NEAR(got.w, want.w, 1e-12);
            }
        }
    }
}

TEST(SkinningParameters, FollowTheChordLengthsOfTheColumns) {
    // Every point moves by 2 from one section to the next.
    const std::vector<NurbsCurve> even = {triangle_section({0, 0, 0}, {1, 0, 0}, {2, 1, 0}),
                                          triangle_section({0, 0, 2}, {1, 0, 2}, {2, 1, 2}),
                                          triangle_section({0, 0, 4}, {1, 0, 4}, {2, 1, 4})};
    // Each column has covered 2 of its total length 4 at the middle section, which gives 0.5. The
    // values are exact binary fractions, so they can be compared with equality.
    EXPECT_EQ(skinning_parameters(even).value(), (std::vector<double>{0, 0.5, 1}));

    // Column 0 is an apex shared by every section and takes no part; column 1
    // moves 1 then 3 (a quarter of its length), column 2 moves 2 then 2.
    const std::vector<NurbsCurve> apex = {triangle_section({0, 0, 5}, {1, 0, 0}, {2, 1, 0}),
                                          triangle_section({0, 0, 5}, {1, 0, 1}, {2, 1, 2}),
                                          triangle_section({0, 0, 5}, {1, 0, 4}, {2, 1, 4})};
    // The two moving columns give 1/4 and 2/4, with mean 0.375. Counting the resting apex as a
    // third column would change that mean.
    EXPECT_EQ(skinning_parameters(apex).value(), (std::vector<double>{0, 0.375, 1}));
    const auto surface = NurbsSurface::skinned(apex, 2);
    ASSERT_TRUE(surface.has_value());
    // u = 1 follows column 2, and 0.375 is the parameter of section 1, so the surface must pass
    // through that section's end point (2, 1, 2).
    const Point3 middle = surface->point_at(1.0, 0.375);
    EXPECT_NEAR(middle.x, 2.0, 1e-14);
    EXPECT_NEAR(middle.z, 2.0, 1e-14);
}

TEST(SkinningParameters, SharedByGroupsAreTheMeanOverAllTheirColumns) {
    // Two groups of line pieces with a common end chain (the point moving
    // 1 then 3, a quarter); the first group's other chain moves 2 then 2
    // (a half), the second's 3 then 1 (three quarters). On its own each
    // group would interpolate the common chain at its own parameter, 0.375
    // or 0.5, and the two surfaces would part along their common side; at
    // the shared (0.25 + 0.5 + 0.25 + 0.75) / 4 = 0.4375 both pass through
    // the same points there.
    const auto line = [](Point3 a, Point3 b) { return make_curve(1, {a, b}, {1, 1}, {0, 0, 1, 1}); };
    // The common chain (1, 0, 0), (1, 0, 1), (1, 0, 4) is the end of these lines, u = 1, and the
    // start of the lines in the second group, u = 0.
    const std::vector<NurbsCurve> first = {line({0, 0, 0}, {1, 0, 0}), line({0, 0, 2}, {1, 0, 1}),
                                           line({0, 0, 4}, {1, 0, 4})};
    const std::vector<NurbsCurve> second = {line({1, 0, 0}, {2, 0, 0}), line({1, 0, 1}, {2, 0, 3}),
                                            line({1, 0, 4}, {2, 0, 4})};
    const std::vector<std::vector<NurbsCurve>> groups{first, second};
    EXPECT_EQ(skinning_parameters(first).value(), (std::vector<double>{0, 0.375, 1}));
    EXPECT_EQ(skinning_parameters(second).value(), (std::vector<double>{0, 0.5, 1}));
    const std::vector<double> shared = shared_skinning_parameters(groups).value();
    EXPECT_EQ(shared, (std::vector<double>{0, 0.4375, 1}));

    // The common chain's quadratic through (1, 0, 0), (1, 0, 1), (1, 0, 4) at
    // the shared parameters: z(v) = a v + b v^2 with z(0.4375) = 1, z(1) = 4.
    const double t = 0.4375;
    // From a + b = 4 and a t + b t^2 = 1 follows b (t^2 - t) = 1 - 4t. With t = 0.4375 this gives
    // b of about 3.048 and a of about 0.952.
    const double b = (1.0 - 4.0 * t) / (t * t - t);
    const double a = 4.0 - b;
    // skinned_at takes the section parameters from the caller. Three sections at degree 2 leave no
    // interior v-knot, so each chain is one quadratic and the formula above holds over the whole
    // domain.
    const auto left = skinned_at(first, 2, shared);
    const auto right = skinned_at(second, 2, shared);
    ASSERT_TRUE(left.has_value());
    ASSERT_TRUE(right.has_value());
    for (const double v : {0.1, 0.3, 0.4375, 0.6, 0.9}) {
        SCOPED_TRACE(v);
        const Point3 on_left = left->point_at(1.0, v);
        const Point3 on_right = right->point_at(0.0, v);
        EXPECT_NEAR(distance(on_left, on_right), 0.0, 1e-14);
        EXPECT_NEAR(on_left.x, 1.0, 1e-14);
        EXPECT_NEAR(on_left.z, a * v + b * v * v, 1e-14);
    }
    // Apart from the shared parameters the two sides part.
    const auto own_left = NurbsSurface::skinned(first, 2);
    const auto own_right = NurbsSurface::skinned(second, 2);
    ASSERT_TRUE(own_left.has_value());
    ASSERT_TRUE(own_right.has_value());
    // With their own parameters 0.375 and 0.5, the common chain at v = 0.7 has heights of about
    // 2.35 and 1.96, a gap of roughly 0.39.
    EXPECT_GT(distance(own_left->point_at(1.0, 0.7), own_right->point_at(0.0, 0.7)), 0.1);
}

TEST(SkinningParameters, RejectsSectionsThatDoNotMoveApart) {
    const NurbsCurve a = triangle_section({0, 0, 0}, {1, 0, 0}, {2, 1, 0});
    const NurbsCurve b = triangle_section({0, 0, 1}, {1, 0, 1}, {2, 1, 1});
    const NurbsCurve c = triangle_section({0, 0, 3}, {1, 0, 2}, {2, 1, 4});
    struct Row {
        const char* name;
        std::vector<NurbsCurve> sections;
        NurbsError error;
    };
    // With three equal sections no column has a length to divide by. In the second row the columns
    // place both copies of b at 1/3, 1/2 and 1/4, so the mean 13/36 appears twice and the
    // parameters do not increase strictly.
    const Row table[] = {
        {"no column moves", {a, a, a}, NurbsError::DegenerateInterpolationSamples{}},
        {"sections 1 and 2 coincide", {a, b, b, c}, NurbsError::InvalidInterpolationParameters{}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(skinning_parameters(row.sections).error(), row.error);
        // Degree 1 suits both rows, so skinning must pass on the parameter error itself.
        EXPECT_EQ(NurbsSurface::skinned(row.sections, 1).error(), row.error);
        // Repeating the same group leaves the mean unchanged, so the shared version must fail with
        // the same error.
        const std::vector<std::vector<NurbsCurve>> groups{row.sections, row.sections};
        EXPECT_EQ(shared_skinning_parameters(groups).error(), row.error);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs
