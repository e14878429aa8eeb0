#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "blend/fillet.h"
#include "boolean_fixtures.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "measure/solid_properties.h"
#include "model/views/solid.h"
#include "modeling/solids.h"
#include "tessellate/closed_mesh.h"
#include "tessellate/keyed.h"

// Booleans of a block with every edge rounded against a primitive. The
// rounded block's faces are planes, cylinders along its edges and sphere
// patches at its corners, so the other operand's faces cut the corner
// patches along circles that may pass close to a patch's pole.
namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using topology::SolidKey;

constexpr double pi = std::numbers::pi;

using Rows = std::array<std::array<double, 3>, 3>;
using Make = fixtures::MakeSolid;

constexpr Rows identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The frame at `origin` whose x and y axes are the first two columns of the
// rows `axes`.
Frame from_rows(const Point3& origin, const Rows& axes) {
    return Frame::from_xy(origin, Vector3{axes[0][0], axes[1][0], axes[2][0]},
                          Vector3{axes[0][1], axes[1][1], axes[2][1]});
}

// A block x by y by z at `frame` with all twelve edges rounded to `radius`.
Make rounded_block(const Frame& frame, double x, double y, double z, double radius) {
    return [=]() -> std::optional<modeling::SolidShape> {
        auto block = modeling::block_at_with(frame, x, y, z);
        EXPECT_TRUE(block.has_value());
        if (!block) return std::nullopt;
        blend::target::BlendTarget target;
        for (const auto& [key, edge] : block->model.edges()) target.push_back(blend::target::BlendSelection{key});
        const auto done = fillet::operations::fillet(block->model, target, radius);
        EXPECT_TRUE(done.has_value()) << done.error().display();
        if (!done) return std::nullopt;
        const SolidKey key = (*block->model.solids().begin()).first;
        return modeling::SolidShape{std::move(block->model), key};
    };
}

// Each straight run of an edge loses a square less a quarter disc, each
// corner a cube less an eighth of a ball.
double rounded_block_volume(double x, double y, double z, double r) {
    return x * y * z - (4 - pi) * r * r * (x + y + z - 6 * r) - (8 - 4 * pi / 3) * r * r * r;
}

Make block_of(const Frame& frame, double x, double y, double z) {
    return fixtures::maker([=] { return modeling::block_at_with(frame, x, y, z); });
}

Make sphere_of(const Frame& frame, double radius) {
    return fixtures::maker([=] { return modeling::sphere_at_with(frame, radius); });
}

Make cylinder_of(const Frame& frame, double radius, double height) {
    return fixtures::maker([=] { return modeling::cylinder_at_with(frame, radius, height); });
}

// A primitive's faces cut a corner patch of the rounded block along a
// circle that passes about 0.14 rad from the patch's pole, where the
// circle's pcurve needs hundreds of spans; the search for its crossings
// with the patch's three trim edges had more span pairs than its budget,
// found none, and the section on the patch was lost ("intersection loop is
// open"). The operands' volumes come from their formulas, and
// fuse + common = a + b, cut + common = a.
TEST(SolidBooleanFilleted, SectionsRoundACornerPatchsPoleKeepTheVolumeIdentities) {
    struct Pair {
        std::string name;
        Make a;
        Make b;
        double volume_a;
        double volume_b;
    };
    const std::vector<Pair> pairs{
        {"thin block across a corner",
         rounded_block(from_rows({0, 0, 0}, {{{-0.6973037721994504, 0.02343574757959699, 0.7163925006669196},
                                              {-0.6816116812876248, -0.33088640758826116, -0.6526252379471642},
                                              {0.22174978062824385, -0.9433795370945464, 0.24670241949078087}}}),
                       1.262899505220632, 0.7424966324471923, 1.1183923469375154, 0.10178495223423592),
         block_of(from_rows({0.471286551389567, -0.2652634637522455, 0.5167926026830659},
                            {{{0.4588656241254555, -0.8845346951470362, 0.08390895111426364},
                              {-0.8685261559869467, -0.42662804850637714, 0.25229115044760897},
                              {-0.18736236378337554, -0.18864485497563932, -0.9640064643604451}}}),
                  0.10839908239454131, 2.684548511978205, 0.25099289799180974),
         rounded_block_volume(1.262899505220632, 0.7424966324471923, 1.1183923469375154, 0.10178495223423592),
         0.10839908239454131 * 2.684548511978205 * 0.25099289799180974},
        {"ball over a corner",
         rounded_block(from_rows({0, 0, 0}, {{{0.2048293165532612, 0.8744185307409518, 0.43981494310352726},
                                              {-0.11305832160242207, -0.4251981516195378, 0.8980113294250645},
                                              {0.9722462481268659, -0.23366378614617095, 0.011767244667688193}}}),
                       1.0440433969313616, 0.9375669728284941, 2.3767161184856858, 0.14808114687435606),
         sphere_of(from_rows({1.825003236321095, 1.7895340061845215, 0.004048066074159251},
                             {{{-0.35700453473915017, 0.48115005954511925, -0.8006512239267554},
                               {0.7045043903003123, -0.42413706708278975, -0.5690178489063368},
                               {-0.6133688337560594, -0.7672042547627963, -0.1875534730432744}}}),
                   1.0033553055152586),
         rounded_block_volume(1.0440433969313616, 0.9375669728284941, 2.3767161184856858, 0.14808114687435606),
         4.0 / 3.0 * pi * std::pow(1.0033553055152586, 3)},
        {"long slab through the block",
         rounded_block(from_rows({0, 0, 0}, {{{0.7393426504832306, -0.49126428256446086, -0.46046916275995853},
                                              {-0.39889182570764115, 0.23138015745980645, -0.8873266220042652},
                                              {0.5424553037440564, 0.8397158015723539, -0.024892087691531728}}}),
                       1.348526060482925, 3.7460371762620226, 0.7120273783348631, 0.181805253219306),
         block_of(from_rows({-3.387820246024233, 1.1929092669714372, -0.6609773353289592},
                            {{{0.904480587082342, 0.11511242677462716, -0.41068722501830757},
                              {-0.37266270429448245, 0.6816343682467818, -0.629680154405976},
                              {0.20745451650688415, 0.722581287625736, 0.6594231618270836}}}),
                  7.963359371313182, 0.22171964259090426, 0.8223912501711497),
         rounded_block_volume(1.348526060482925, 3.7460371762620226, 0.7120273783348631, 0.181805253219306),
         7.963359371313182 * 0.22171964259090426 * 0.8223912501711497},
        // The ball's bottom pole dips 0.0135 under a rounded upright edge:
        // the trace of their section stopped on the circle round the pole
        // and another trace ran on through it, and the section's stretch
        // imprinted twice was refused ("Boolean face imprint failed") after
        // seconds of search along the two pcurves.
        {"ball whose pole dips under a rounded edge", rounded_block(from_rows({0, 0, 0}, identity), 2, 2, 2, 0.3),
         sphere_of(from_rows({0.05, 0.16, 2.49}, identity), 0.88), rounded_block_volume(2, 2, 2, 0.3),
         4.0 / 3.0 * pi * std::pow(0.88, 3)},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        fixtures::expect_volume_identities(pair.a, pair.b, pair.volume_a, pair.volume_b);
    }
}

// A flat cylinder's wall is crossed twice from rim to rim, each time along
// a flat face of the rounded block and then on across the rounded edge
// beside it. The two sections meet tangentially where the faces join, so a
// touch is found a hair beside that shared end: the section's piece there
// shrank onto the node and the rest no longer counted as the whole section,
// the two rims were never joined across the wall and the imprint was
// refused ("Boolean face imprint failed").
// Upright rods along the vertical round of the rounded block [0, 2]^3
// (radius 0.3) at the edge x = y = 2, their walls touching it along a line
// that runs on through the corner patches above and below, which each
// touch the wall at a point: from outside the cut leaves the block whole;
// from inside, the volume identities hold. A block of side a with its
// edges rounded to r keeps a^3 - 12 (1 - pi/4) r^2 (a - 2r) - 8 (1 - pi/6) r^3.
TEST(SolidBooleanFilleted, RodsTouchingAnEdgeRoundThroughTheCornersGiveExactVolumes) {
    const double r = 0.3;
    const double rounded = 8.0 - 12.0 * (1.0 - pi / 4.0) * r * r * (2.0 - 2.0 * r) - 8.0 * (1.0 - pi / 6.0) * r * r * r;
    const Make block = rounded_block(Frame::xyz(), 2, 2, 2, r);
    const double out = std::sqrt(0.5);
    const auto rod = [](double x, double radius) {
        return fixtures::maker([=] {
            return modeling::cylinder_at_with(Frame::from_xy({x, x, -0.5}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), radius,
                                              3.0);
        });
    };
    const auto cut = fixtures::measured_boolean(block, {rod(1.7 + 0.4 * out, 0.1)}, BooleanOperation::Cut);
    ASSERT_TRUE(cut.has_value());
    EXPECT_NEAR(*cut, rounded, 1e-9 * rounded);
    fixtures::expect_volume_identities(block, rod(1.7 - 0.1 * out, 0.2), rounded, 3.0 * pi * 0.04);
}

TEST(SolidBooleanFilleted, SectionsRunningOnAcrossARoundedEdgeCutACylinderWall) {
    constexpr double x = 2.4944075413629525;
    constexpr double y = 0.8015815988202324;
    constexpr double z = 3.985346041294929;
    constexpr double r = 0.15621408365780426;
    constexpr double radius = 1.7310023059241768;
    constexpr double height = 0.15231509498930046;
    const Make a = rounded_block(from_rows({0, 0, 0},
                                           {{{-0.8149270036707819, -0.5422327405665346, 0.20464025446100842},
                                             {0.033413973836921074, -0.3964636042153411, -0.9174421599670503},
                                             {0.5785995895613707, -0.7408105463546576, 0.34120704765453913}}}),
                                 x, y, z, r);
    const Make b = cylinder_of(from_rows({-0.5025056764101521, -0.5922039722053278, 0.23020289827214335},
                                         {{{0.5248508434657686, 0.851153514024394, 0.008323921984070115},
                                           {0.3294590879263486, -0.21215339064807415, 0.9200258954068979},
                                           {0.7848492221414312, -0.4801339754698176, -0.3917691464415478}}}),
                               radius, height);
    fixtures::expect_volume_identities(a, b, rounded_block_volume(x, y, z, r), pi * radius * radius * height);
}

// A flat cylinder whose cap plane cuts a rounded edge's cylinder face along
// an ellipse that crosses the cap's rim twice, 0.016 apart and nearly along
// it, and the operands' volumes.
struct GrazedCap {
    static constexpr double x = 0.5719155468394393;
    static constexpr double y = 0.8567784046577583;
    static constexpr double z = 3.4285474419557875;
    static constexpr double r = 0.10960873163330834;
    static constexpr double radius = 1.566031974132335;
    static constexpr double height = 0.19548583024554858;
    Make a = rounded_block(from_rows({0, 0, 0}, {{{0.551647816414127, 0.08025788237139928, -0.8302068169816386},
                                                  {-0.503124174763088, 0.8259003091236192, -0.25446953483368434},
                                                  {0.6652448807878848, 0.5580746829114978, 0.4959857829401404}}}),
                           x, y, z, r);
    Make b = cylinder_of(from_rows({-0.01933508515159854, -0.9580767683299034, 1.5588815908141482},
                                   {{{0.14020185454227896, 0.9040169089035407, -0.40385253298622853},
                                     {0.39455173104039487, -0.42510799555930046, -0.8146239154631918},
                                     {-0.9081147347752558, -0.045128932272332556, -0.41628236565584364}}}),
                         radius, height);
    [[nodiscard]] double a_volume() const { return rounded_block_volume(x, y, z, r); }
    [[nodiscard]] double b_volume() const { return pi * radius * radius * height; }
};

// Both crossings lay in one pair of pieces when the curve search tried
// Newton, which found one of them: the piece of the ellipse between them,
// outside the cap, was kept ("intersection loop is open").
TEST(SolidBooleanFilleted, AnEllipseCrossingACapsRimTwiceCloseTogetherKeepsTheVolumeIdentities) {
    const GrazedCap pair;
    fixtures::expect_volume_identities(pair.a, pair.b, pair.a_volume(), pair.b_volume());
}

// The fuse keeps the cap with the ellipse's short piece running along the
// rim, closer to it than the sag of the rim's chords at the default
// settings: the cap's boundary polygon crossed itself until the rim was
// sampled finer, alike on the cap and on the wall beside it. The mesh is
// one closed surface near the fuse's volume.
TEST(SolidBooleanFilleted, ACapWhoseLoopRunsAlongItsRimWithinTheChordSagMeshesClosed) {
    namespace mesh_checks = tessellate::fixtures;
    const GrazedCap pair;
    auto target = pair.a();
    const auto tool = pair.b();
    ASSERT_TRUE(target && tool);
    const std::vector<SolidKey> tools{fixtures::copy_solid_into(target->model, *tool)};
    const auto result = operations::boolean(target->model, target->key, tools, BooleanOperation::Fuse,
                                            BooleanOptions{});
    ASSERT_TRUE(result.has_value()) << result.error().display();
    const model::Model& model = target->model;
    const model::views::Solid view(model, result->solid, model.solids().get(result->solid)->outer_shell);
    const auto volume = measure::solid_volume_properties(model, view);
    ASSERT_TRUE(volume.has_value());
    const tessellate::TessellationSettings settings;
    const auto record = tessellate::tessellate_with(view, settings);
    ASSERT_TRUE(record.has_value()) << tessellate::display(record.error().error);
    const auto mesh = mesh_checks::shared_mesh(*record);
    const auto open = mesh_checks::open_edges(mesh);
    EXPECT_TRUE(open.empty()) << open.size() << " open edges, first " << open.front();
    const double sag = mesh_checks::sag_bound(model, *record, settings);
    EXPECT_NEAR(mesh_checks::enclosed_volume(mesh), volume->amount, sag * mesh_checks::triangle_area(mesh));
}

}  // namespace
}  // namespace vorel::builders::boolean
