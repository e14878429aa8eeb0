#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "boolean/ball_on_block.h"
#include "boolean/ball_on_side_frames.h"
#include "builders/revolve/face_revolve.h"
#include "exchange/step/boolean_scenes.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_export.h"
#include "exchange/step/step_reader.h"
#include "geometry/dim3/frame.h"
#include "measure/solid_properties.h"
#include "model/edit/model_edit.h"
#include "model/solid_validation.h"
#include "model/views/merge_topology.h"
#include "model/views/solid.h"
#include "modeling/faces.h"
#include "modeling/solids.h"
#include "tessellate/closed_mesh.h"
#include "tessellate/keyed.h"

namespace vorel::exchange::step {
namespace {

using builders::boolean::BooleanOperation;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using testing::at;
using testing::SolidShape;

constexpr double pi = std::numbers::pi;

SolidShape block(Point3 corner, double x, double y, double z) {
    return modeling::block_at_with(at(corner.x, corner.y, corner.z), x, y, z).value();
}
SolidShape sphere(Point3 centre, double radius) {
    return modeling::sphere_at_with(at(centre.x, centre.y, centre.z), radius).value();
}
SolidShape cylinder(Point3 base, double radius, double height) {
    return modeling::cylinder_at_with(at(base.x, base.y, base.z), radius, height).value();
}
// A sphere whose frame is turned so that its seam inverts a period away
// from where its return run lands.
SolidShape turned_sphere(double radius) {
    const Frame turned = Frame::from_xy(Point3{0, 0, 0},
                                        Vector3{0.2746048748011105, -0.44200169905169895, 0.8539476920578203},
                                        Vector3{0.7925881267159721, 0.6068726099077979, 0.0592426934951818});
    return modeling::sphere_at_with(turned, radius).value();
}
SolidShape torus(double major, double minor) { return modeling::torus_at_with(at(0, 0, 0), major, minor).value(); }

model::views::Solid view_of(const model::Model& model, vorel::topology::SolidKey key) {
    return {model, key, model.solids().get(key)->outer_shell};
}

double volume_of(const model::Model& model, vorel::topology::SolidKey key) {
    const auto properties = measure::solid_volume_properties(model, view_of(model, key));
    EXPECT_TRUE(properties.has_value()) << properties.error().display();
    return properties ? properties->amount : std::nan("");
}

std::size_t faces_of(const model::Model& model, vorel::topology::SolidKey key) {
    const auto* record = model.solids().get(key);
    std::size_t n = view_of(model, key).faces().size();
    if (record->inner_shells) {
        for (const auto shell : *record->inner_shells) n += model::views::Solid(model, key, shell).faces().size();
    }
    return n;
}

// `operation` of `target` with `tool` as the scenes make it; a step that
// fails fails the test.
SolidShape boolean_of(SolidShape target, const SolidShape& tool, BooleanOperation operation) {
    auto result = testing::boolean_of(std::move(target), tool, operation);
    EXPECT_TRUE(result.has_value());
    return std::move(result).value();
}

// The STEP text of `solid`, read back strictly.
std::expected<StepImport, StepError> round_trip(const SolidShape& solid) {
    const auto exchange = map_to_exchange(solid.model, solid.key, StepWriteOptions{});
    if (!exchange) return std::unexpected(exchange.error());
    // Every bound names a loop of edges: a face with holes only writes its
    // holes, never an empty outer bound.
    for (const auto& instance : exchange->instances()) {
        const auto& record = instance.instance.records[0];
        if (record.keyword != "EDGE_LOOP") continue;
        const auto* edges = record.params.size() > 1 ? record.params[1].as_list() : nullptr;
        EXPECT_TRUE(edges != nullptr && !edges->empty()) << instance.id.display() << " is an empty loop";
    }
    const auto text = part21::exchange_to_string(*exchange);
    EXPECT_TRUE(text.has_value());
    return step_from_string(text.value_or(""), true);
}

// The volume of a torus of radii R and r with z <= h (|h| <= r), by
// Pappus: the part of its section below h, whose centroid lies at R.
double torus_below(double major, double minor, double h) {
    const double segment_above = minor * minor * std::acos(h / minor) - h * std::sqrt(minor * minor - h * h);
    return 2 * pi * major * (pi * minor * minor - segment_above);
}

// Two cylinders in turned frames (x and y directions given) whose common
// part is a band of the thin one between two ellipses whose vertices lie at
// different angles: the band's seam runs diagonally in its chart.
SolidShape crossing_cylinders() {
    const Frame thin = Frame::from_xy(Point3{0, 0, 0},
                                      Vector3{0.4195923836318747, -0.09210248541141802, -0.9030278864903128},
                                      Vector3{0.6611290411692559, -0.6506638840675572, 0.3735570918785257});
    const Frame flat = Frame::from_xy(Point3{-0.29203675745374047, -0.8010704492355379, -0.2091491346506698},
                                      Vector3{-0.508573908705134, -0.3211685726756667, -0.7988762903665728},
                                      Vector3{-0.8590194454020615, 0.25244847977845364, 0.44537103349755713});
    return boolean_of(modeling::cylinder_at_with(thin, 0.1332142395292203, 1.2926059995829793).value(),
                      modeling::cylinder_at_with(flat, 5.309127383627264, 0.9698489502035305).value(),
                      BooleanOperation::Intersect);
}

// A turned cube with a ball fused over one face whose cutting plane passes
// near the ball's centre: the section circle runs close to the poles of the
// ball's chart, where its pcurve converges slowly.
SolidShape ball_on_a_turned_cube() {
    const Frame cube = Frame::from_xy(Point3{0, 0, 0},
                                      Vector3{0.9668654303741234, -0.10056402885929747, -0.2346446582538105},
                                      Vector3{-0.23432814529590076, 0.015116888333474132, -0.9720400197570552});
    const Frame ball = Frame::from_xy(Point3{1.7852008120140468, 3.6277824366669567, -2.338917000381935},
                                      Vector3{-0.781777984836738, 0.524579839109262, 0.33710410087198694},
                                      Vector3{-0.4917064801655882, -0.851080940860647, 0.18408142075430686});
    const double side = 3.8200778279892287;
    return boolean_of(modeling::block_at_with(cube, side, side, side).value(),
                      modeling::sphere_at_with(ball, 1.421505888609443).value(), BooleanOperation::Fuse);
}

// A block a million times the usual size with a ball cut from its inside
// in a turned frame: a void whose sphere's seam runs from pole to pole,
// where rounding leaves the poles' images some 1e-15 off their rows.
SolidShape large_block_with_a_void() {
    const Frame ball = Frame::from_xy(Point3{9859300.813050188, 19403138.125088625, 37088102.60647218},
                                      Vector3{0.8847848403328795, 0.4367927298887149, 0.1623819492230742},
                                      Vector3{0.33904311943493787, -0.3643297432231223, -0.8673601336047211});
    return boolean_of(block({0, 0, 0}, 37683322.67795488, 42029895.07847845, 47181009.32260139),
                      modeling::sphere_at_with(ball, 4562857.185833166).value(), BooleanOperation::Cut);
}

// A cube and a ball in a tilted frame whose top plane passes just below
// the ball's pole and whose two side planes cut holes in the ball's face:
// that face has a seam from its top circle to the other pole, and the cuts
// that join its holes to the outer loop once left from the pole, which
// healing removes with the seam.
SolidShape ball_below_a_plane_with_holes(BooleanOperation operation) {
    const Frame ball = Frame::from_xy(Point3{1.6373059711243303, 1.7498335516229313, 1.5372052356847572},
                                      Vector3{1, 0, 0}, Vector3{0, 0.9760324231734819, 0.2176251568962123});
    const double side = 2.3684115294386596;
    return boolean_of(block({0, 0, 0}, side, side, side), modeling::sphere_at_with(ball, 0.8716087316004651).value(),
                      operation);
}

// A torus and a slab (a thin block) about the same axis, in a turned
// frame, intersected: each plane of the slab cuts the torus in two circles
// about its axis, and the torus faces run across its seams.
struct TorusInASlab {
    Vector3 x;
    Vector3 y;
    Point3 corner;
    double side;
    double thickness;
    Point3 centre;
    double major;
    double minor;

    SolidShape operator()() const {
        return boolean_of(modeling::block_at_with(Frame::from_xy(corner, x, y), side, side, thickness).value(),
                          modeling::torus_at_with(Frame::from_xy(centre, x, y), major, minor).value(),
                          BooleanOperation::Intersect);
    }

    // The common volume by Pappus: the slab's bottom and top lie at
    // `bottom` and bottom + thickness along the torus's axis.
    double volume(double bottom) const {
        const auto below = [&](double h) { return torus_below(major, minor, std::clamp(h, -minor, minor)); };
        return below(bottom + thickness) - below(bottom);
    }
};

// A slab through the middle of a torus: an outer and an inner band, the
// inner one across the torus's u seam and around its inner equator.
const TorusInASlab torus_in_a_turned_slab{{0.6676578955515315, -0.62989661257171, -0.39681632020165836},
                                          {-0.42078075474996846, -0.7590042915859618, 0.4968460946672906},
                                          {-0.4061167575815535, 2.924329271059576, -0.07215231339498751},
                                          4.169081892208803,
                                          0.5115078993897211,
                                          {0, 0, 0},
                                          0.8601371664813803,
                                          0.5295567975882208};
// A slab whose bottom passes below the torus, 1e4 from the origin: one
// torus face around both equators.
const TorusInASlab far_torus_below_a_plane{{0.1561108475709032, 0.9876309026968844, 0.01464934499667514},
                                           {0.8079996069640087, -0.11915860327310379, -0.5770076796820042},
                                           {-1862.464922263784, 7444.951279351337, -6406.214964503838},
                                           5.83677153174243,
                                           1.482940736388557,
                                           {-1860.297349112257, 7447.601713181188, -6408.784790793536},
                                           1.1050849344004372,
                                           0.840505576180373};

// A turned cube less a ball whose centre lies just above the cube's top,
// in a frame that puts the ball's pole some 3e-4 from the section circle:
// the circle's image turns through half a period of the chart within a
// short stretch there.
const Frame cube_near_a_pole = Frame::from_xy(Point3{0, 0, 0},
                                              Vector3{0.3722966523199547, -0.8157703863535313, 0.44262159845624927},
                                              Vector3{-0.88811072647146, -0.4516316272369003, -0.08537101853489318});
const Frame ball_near_a_pole = Frame::from_xy(Point3{0.04411985135304791, -0.8458221637026487, -0.688656635754981},
                                              Vector3{-0.49863649242766206, 0.6717972606819949, 0.5477682803518349},
                                              Vector3{0.6043792356558699, 0.7224449979593399, -0.33585557079130934});
constexpr double cube_side = 0.803216090648621;
constexpr double ball_radius = 0.28316277217788016;

SolidShape cube_less_a_ball_near_its_pole() {
    return boolean_of(modeling::block_at_with(cube_near_a_pole, cube_side, cube_side, cube_side).value(),
                      modeling::sphere_at_with(ball_near_a_pole, ball_radius).value(), BooleanOperation::Cut);
}

// The cube's volume less the cap of the ball below its top.
double cube_less_a_ball_near_its_pole_volume() {
    const double above_top = cube_near_a_pole.coordinates_of(ball_near_a_pole.origin).z - cube_side;
    const double h = ball_radius - above_top;
    return std::pow(cube_side, 3) - pi * h * h * (3.0 * ball_radius - h) / 3.0;
}

// The unit sphere less x >= 0.3 scaled by `k` as a whole: the seam of its
// face runs from pole to pole, whose images rounding puts off their rows
// by a part of the radius, not of a millimetre.
SolidShape sphere_with_one_hole_scaled(double k) {
    return boolean_of(sphere({0, 0, 0}, k), block({0.3 * k, -2 * k, -2 * k}, 2 * k, 4 * k, 4 * k),
                      BooleanOperation::Cut);
}
constexpr double sphere_with_one_hole_volume = 4.0 / 3.0 * pi - pi * 0.49 * 2.3 / 3.0;

// A torus less a wide cylinder whose base plane cuts it: the plane's
// section of the torus closes at a vertex of its own, and the Boolean keeps
// that closed curve whole under both edges it was split into, so that the
// vertex's parameter lies at either end of the curve.
SolidShape torus_less_a_cylinder_base() {
    const Frame torus = Frame::from_xy(Point3{0, 0, 0},
                                       Vector3{0.025023654135540307, -0.6509471466099248, 0.7587105041147789},
                                       Vector3{0.2074086434804326, -0.7390533041240341, -0.6409226694952792});
    const Frame cylinder = Frame::from_xy(Point3{0.4719346267536533, -1.9378113910476031, 1.3204412464357838},
                                          Vector3{-0.9137428642284382, 0.1921187300903347, 0.3580005190220925},
                                          Vector3{0.12281769241437439, 0.9705259482049633, -0.207352835261216});
    return boolean_of(modeling::torus_at_with(torus, 1.0975876195843652, 0.5737634553988221).value(),
                      modeling::cylinder_at_with(cylinder, 3.0568556494408763, 5.644065238582652).value(),
                      BooleanOperation::Cut);
}

// A thin cylinder less a ball over its top: the ball's face holds the
// ball's pole, and its loop runs down the seam to the pole and back, so
// that it closes in the chart only with the return run a period over.
SolidShape cylinder_less_a_ball_over_its_top() {
    const Frame cylinder = Frame::from_xy(Point3{0, 0, 0},
                                          Vector3{-0.8830861944549939, -0.33238672382335893, 0.33117644691156944},
                                          Vector3{-0.4433336323886928, 0.3599155061795898, -0.82092394215575});
    const Frame ball = Frame::from_xy(Point3{0.12298601039874549, -0.31411549913200604, -0.13768332821896612},
                                      Vector3{0.2705337856187957, -0.6943368233853584, 0.6668641889694582},
                                      Vector3{0.040248515104949645, -0.6839314271821284, -0.7284352132787542});
    return boolean_of(modeling::cylinder_at_with(cylinder, 0.10889605725645218, 0.40596234371069073).value(),
                      modeling::sphere_at_with(ball, 0.13065805392321792).value(), BooleanOperation::Cut);
}

// A torus fused with a cylinder whose base plane cuts it: the Boolean's
// section of the plane and the torus once lay 3.6e-7 off the torus, beyond
// the text's uncertainty of 1e-7; its curves and pcurves now lie within
// 2.5e-10 of both faces.
SolidShape torus_fused_with_a_cylinder() {
    const Frame torus = Frame::from_xy(Point3{0, 0, 0},
                                       Vector3{0.9254124636472527, -0.377936788987423, 0.027848799905889177},
                                       Vector3{-0.09082464458261305, -0.29253675382534294, -0.9519312641140497});
    const Frame cylinder = Frame::from_xy(Point3{0.19891723922674975, 0.016244615086531577, -0.4314746875463459},
                                          Vector3{0.8173204634712201, -0.5167920816606151, 0.2547806984920129},
                                          Vector3{0.25245294996110246, 0.7186771241294674, 0.6478971363642035});
    return boolean_of(modeling::torus_at_with(torus, 0.36868633996226413, 0.26350006830113587).value(),
                      modeling::cylinder_at_with(cylinder, 0.464018765894454, 1.5570445178173578).value(),
                      BooleanOperation::Fuse);
}

// A ball less a torus through it: the Boolean's pcurves on the ball once
// missed the torus by up to 1.4e-6 and its section curves lay 1.7e-7 off
// the torus, so the faces read back from those curves enclosed a volume
// 1.6e-8 (relative) from the written one; they now lie within 3e-9 of both
// faces (the pair's scale is some 30 mm).
SolidShape ball_less_a_torus() {
    const Frame ball = Frame::from_xy(Point3{0, 0, 0},
                                      Vector3{0.07562456689985853, -0.9718044459849479, -0.22333168974665724},
                                      Vector3{-0.2735602035523458, -0.23559967319234265, 0.9325543464185132});
    const Frame torus = Frame::from_xy(Point3{0.5342731561579406, -4.106638677379303, -2.494196848750314},
                                       Vector3{-0.8031546217883565, -0.3948479846587363, 0.44613643934444147},
                                       Vector3{-0.1303896133233532, 0.847181580121058, 0.515055258240292});
    return boolean_of(modeling::sphere_at_with(ball, 3.43757122681312).value(),
                      modeling::torus_at_with(torus, 5.641017334313847, 2.343428008277246).value(),
                      BooleanOperation::Cut);
}

// A unit cube with a cylinder of radius 0.25 sunk 6e-8 into its top: the
// wall of the common disc and of the pocket the cut leaves is narrower
// than the text's uncertainty, yet joins two rims at vertices of their own.
constexpr double sunk_base = 1.0 - 6e-8;
// The depth the solids hold: 1 less the base as a double, exactly.
constexpr double sunk_depth = 1.0 - sunk_base;
SolidShape cube_and_a_sunk_cylinder(BooleanOperation operation) {
    return boolean_of(block({0, 0, 0}, 1, 1, 1), cylinder({0.5, 0.5, sunk_base}, 0.25, 1), operation);
}

// The square [1, 4] x [0, 3] of the x-z plane less the square [2, 3] x
// [1, 2], turned half a turn about the z axis, fused with a ball of radius
// 0.54 centred in the hole's plane y = 0, its poles on a line along x in
// that plane: the ball keeps one face with two holes and no outer loop,
// and the rim of one hole runs through a pole.
SolidShape holed_half_turn_and_a_ball() {
    const std::array<Point3, 4> outer{Point3{1, 0, 0}, Point3{4, 0, 0}, Point3{4, 0, 3}, Point3{1, 0, 3}};
    const std::vector<std::vector<Point3>> holes{{Point3{2, 0, 1}, Point3{2, 0, 2}, Point3{3, 0, 2}, Point3{3, 0, 1}}};
    auto face = modeling::polygon_with_holes_with(Frame::from_xy({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), outer, holes)
                    .value();
    const auto turned =
        builders::revolve::add_revolved_face(face.model, face.key, {Point3{0, 0, 0}, Vector3{0, 0, 1}}, pi).value();
    const Frame poles_along_x = Frame::from_xy({2.43, 0, 1.55}, {0, 1, 0}, {0, 0, 1});
    return boolean_of(SolidShape{std::move(face.model), turned.solid},
                      modeling::sphere_at_with(poles_along_x, 0.54).value(), BooleanOperation::Fuse);
}

struct Case {
    const char* name;
    std::function<SolidShape()> make;
    // The volume from a formula, when the case has one.
    std::optional<double> volume;
    // How close (relative) the volume read back stays to the one written.
    double round_trip = 1e-9;
    // Whether a section edge of the Boolean lies off a face beyond the
    // text's uncertainty: the read must then say so (an approximated
    // pcurve), and must not otherwise.
    bool edges_off_their_faces = false;
};

// The torus cut at z = 0.1 as the Boolean makes it: its torus face measures
// 4e-9 relative above the formula's area (the Boolean's section pcurves),
// while the text holds the two exact circles, so the solid read back meets
// the formula within 1e-9 and the written one only within this.
constexpr double inexact_boolean = 1e-8;

const Case cases[] = {
    {"hemispherical_pocket",
     [] { return boolean_of(block({-1, -1, -2}, 2, 2, 2), sphere({0, 0, 0}, 0.5), BooleanOperation::Cut); },
     8.0 - 2.0 / 3.0 * pi * 0.125},
    {"toroidal_groove", [] { return boolean_of(block({-3, -3, -2}, 6, 6, 2), torus(2, 0.5), BooleanOperation::Cut); },
     72.0 - pi* pi * 0.5},
    {"sphere_off_a_corner",
     [] { return boolean_of(block({0, 0, 0}, 2, 2, 2), sphere({1.7, 1.8, 1.9}, 1.0), BooleanOperation::Cut); },
     std::nullopt},
    {"torus_below_z_0_1", [] { return testing::torus_below_z_0_1().value(); }, torus_below(2, 0.5, 0.1),
     inexact_boolean},
    {"torus_below_z_0", [] { return boolean_of(torus(2, 0.5), block({-3, -3, 0}, 6, 6, 1), BooleanOperation::Cut); },
     pi* pi * 0.5},
    {"torus_half_beyond_y_0",
     [] { return boolean_of(torus(2, 0.5), block({-3, 0, -1}, 6, 3, 2), BooleanOperation::Cut); }, pi* pi * 0.5},
    {"torus_notched",
     [] { return boolean_of(torus(2, 0.5), block({2.2, -0.2, -1}, 1, 0.4, 2), BooleanOperation::Cut); }, std::nullopt},
    {"sphere_cut_at_x_0_3", [] { return testing::sphere_with_one_hole().value(); },
     4.0 / 3.0 * pi - pi * 0.49 * 2.3 / 3.0},
    {"drilled_sphere",
     [] { return boolean_of(sphere({0, 0, 0}, 1.0), cylinder({0, 0, -2}, 0.3, 4), BooleanOperation::Cut); },
     4.0 / 3.0 * pi* std::pow(0.91, 1.5)},
    {"sphere_fused_with_a_block",
     [] { return boolean_of(sphere({0, 0, 0}, 1.0), block({0.5, -0.25, -0.25}, 1, 0.5, 0.5), BooleanOperation::Fuse); },
     std::nullopt},
    {"sphere_in_a_turned_frame", [] { return turned_sphere(3.959091915642684); },
     4.0 / 3.0 * pi* std::pow(3.959091915642684, 3)},
    {"band_of_a_turned_cylinder", crossing_cylinders, std::nullopt},
    {"turned_tori_fused", [] { return testing::fused_tori().value(); }, std::nullopt},
    // The volume from the cap formula, as the Boolean campaign computes it.
    {"ball_on_a_turned_cube", ball_on_a_turned_cube, 61.7030895804628},
    {"large_block_with_a_void", large_block_with_a_void,
     37683322.67795488 * 42029895.07847845 * 47181009.32260139 - 4.0 / 3.0 * pi* std::pow(4562857.185833166, 3)},
    // The volumes from the cap formulas, as the Boolean campaign computes
    // them.
    {"ball_below_a_plane_with_holes", [] { return ball_below_a_plane_with_holes(BooleanOperation::Intersect); },
     2.559758765016904},
    {"cube_less_a_ball_below_its_top", [] { return ball_below_a_plane_with_holes(BooleanOperation::Cut); },
     10.725545330314358},
    {"cylinder_pocket",
     [] { return boolean_of(block({0, 0, 0}, 4, 4, 2), cylinder({2, 2, 1}, 1, 2), BooleanOperation::Cut); }, 32.0 - pi},
    {"cylinder_through_hole",
     [] { return boolean_of(block({0, 0, 0}, 4, 4, 2), cylinder({2, 2, -1}, 1, 4), BooleanOperation::Cut); },
     32.0 - 2 * pi},
    {"torus_in_a_turned_slab", torus_in_a_turned_slab, torus_in_a_turned_slab.volume(-0.1766820611181903)},
    {"far_torus_below_a_plane", far_torus_below_a_plane, far_torus_below_a_plane.volume(-1.137202293341032)},
    {"cube_less_a_ball_near_its_pole", cube_less_a_ball_near_its_pole, cube_less_a_ball_near_its_pole_volume()},
    {"sphere_with_one_hole_at_a_thousandth", [] { return sphere_with_one_hole_scaled(1e-3); },
     sphere_with_one_hole_volume * 1e-9},
    {"sphere_with_one_hole_at_a_million", [] { return sphere_with_one_hole_scaled(1e6); },
     sphere_with_one_hole_volume * 1e18},
    {"torus_less_a_cylinder_base", torus_less_a_cylinder_base, std::nullopt},
    {"cylinder_less_a_ball_over_its_top", cylinder_less_a_ball_over_its_top, std::nullopt},
    {"torus_fused_with_a_cylinder", torus_fused_with_a_cylinder, std::nullopt},
    {"ball_less_a_torus", ball_less_a_torus, std::nullopt},
    {"cube_less_a_cylinder_sunk_6e_8", [] { return cube_and_a_sunk_cylinder(BooleanOperation::Cut); },
     1.0 - pi * 0.0625 * sunk_depth},
    {"disc_of_a_cylinder_sunk_6e_8", [] { return cube_and_a_sunk_cylinder(BooleanOperation::Intersect); },
     pi * 0.0625 * sunk_depth},
    {"holed_half_turn_fused_with_a_ball_with_poles_in_its_plane", holed_half_turn_and_a_ball, std::nullopt},
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

class StepRoundTrip : public ::testing::TestWithParam<Case> {};

// A Boolean result written and read back strictly is one solid with the
// volume and the faces it had, and it still meshes.
TEST_P(StepRoundTrip, ReadsBackTheSameSolid) {
    const Case& row = GetParam();
    const SolidShape written = row.make();
    ASSERT_TRUE(model::validate_solid_manifold(written.model, written.key).has_value());
    const double volume = volume_of(written.model, written.key);
    if (row.volume) {
        EXPECT_NEAR(volume, *row.volume, 1e-6 * *row.volume);
    }

    const auto read = round_trip(written);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    ASSERT_EQ(read->solids.size(), 1u);
    const SolidShape& back = read->solids.front();
    EXPECT_TRUE(model::validate_solid_manifold(back.model, back.key).has_value());
    const double read_volume = volume_of(back.model, back.key);
    EXPECT_NEAR(read_volume, volume, row.round_trip * volume);
    if (row.volume) {
        EXPECT_NEAR(read_volume, *row.volume, 1e-9 * *row.volume);
    }
    EXPECT_EQ(faces_of(back.model, back.key), faces_of(written.model, written.key));
    // The seams the text gives closed faces are healed away: a ball's seam
    // run down to its pole and back leaves one loop round the pole.
    EXPECT_EQ(view_of(back.model, back.key).edges().size(), view_of(written.model, written.key).edges().size());
    const bool approximated = std::ranges::any_of(read->report.skipped, [](const ImportSkip& skip) {
        return std::holds_alternative<ImportSkipReason::ApproximatedPcurve>(skip.reason.value);
    });
    EXPECT_EQ(approximated, row.edges_off_their_faces);
    const auto mesh = tessellate::tessellate_with(view_of(back.model, back.key), tessellate::TessellationSettings{});
    ASSERT_TRUE(mesh.has_value()) << tessellate::display(mesh.error().error);
    EXPECT_FALSE(mesh->indices.empty());
}

// Whether a read-back solid's mesh is checked for being closed and
// oriented, each edge of it used once either way.
enum class MeshCheck { Meshes, Closed };

// A solid read back strictly from its own text: one solid, nothing
// skipped or approximated, of each volume in `volumes` within 1e-9
// relative, with the faces it had, and it meshes; with `MeshCheck::Closed`
// it also has the edges it had (the seams written for its closed faces
// healed away) and its mesh closes.
void expect_reads_back_exactly(const SolidShape& written, std::initializer_list<double> volumes,
                               MeshCheck check = MeshCheck::Meshes) {
    const auto read = round_trip(written);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    ASSERT_EQ(read->solids.size(), 1u);
    for (const auto& skip : read->report.skipped) ADD_FAILURE() << skip.display();
    const SolidShape& back = read->solids.front();
    EXPECT_TRUE(model::validate_solid_manifold(back.model, back.key).has_value());
    const double read_volume = volume_of(back.model, back.key);
    for (const double volume : volumes) EXPECT_NEAR(read_volume, volume, 1e-9 * volume);
    EXPECT_EQ(faces_of(back.model, back.key), faces_of(written.model, written.key));
    const auto mesh = tessellate::tessellate_with(view_of(back.model, back.key), tessellate::TessellationSettings{});
    ASSERT_TRUE(mesh.has_value()) << tessellate::display(mesh.error().error);
    EXPECT_FALSE(mesh->indices.empty());
    if (check != MeshCheck::Closed) return;
    EXPECT_EQ(view_of(back.model, back.key).edges().size(), view_of(written.model, written.key).edges().size());
    for (const auto& open : tessellate::fixtures::open_edges(tessellate::fixtures::shared_mesh(*mesh))) {
        ADD_FAILURE() << "open mesh edge " << open;
    }
}

// A ball of radius 0.5 centred on a block's side (or d off it), its poles
// lying in the side's plane: the side cuts it along a circle through its
// poles or passing them at d, whose image on the ball turns by half a
// period right beside each pole (at d = 0 two meridians meeting there).
// Each Boolean reads back as the caps beyond the plane x = 0 make it.
TEST(StepRoundTripPoles, BallsCutAlongCirclesThroughTheirPolesReadBackExactly) {
    const double r = 0.5;
    const double ball = 4.0 / 3.0 * pi * r * r * r;
    for (const double d : {0.0, 1e-9, -1e-9, 1e-7, -1e-7, 1e-5, -1e-5}) {
        const double h = r - d;
        const double outside = pi * h * h * (3 * r - h) / 3;
        const auto frames = test_scenes::ball_on_side_frames(d);
        const std::pair<BooleanOperation, double> operations[] = {
            {BooleanOperation::Fuse, 8 + outside},
            {BooleanOperation::Cut, 8 - (ball - outside)},
            {BooleanOperation::Intersect, ball - outside},
        };
        for (const auto& [name, frame] : frames) {
            for (const auto& [operation, volume] : operations) {
                SCOPED_TRACE(::testing::Message()
                             << name << " at " << d << ", operation " << static_cast<int>(operation));
                expect_reads_back_exactly(boolean_of(block({0, 0, 0}, 2, 2, 2),
                                                     modeling::sphere_at_with(frame, r).value(), operation),
                                          {volume});
            }
        }
    }
}

// A cylinder of radius 0.5 across one of radius 1, its axis 0.5 from the
// wide one's, so that the walls touch from inside at one point, where each
// result is pinched: every Boolean reads back as the one solid written,
// whose volumes keep fuse + common = wide + thin and cut + common = wide.
// The thin one is 4 long, or 1.9 with its ends inside the wide one.
TEST(StepRoundTripPinched, CylindersTouchingFromInsideReadBackExactly) {
    // On the axes, and turned off them about (1, -2, 3).
    const std::pair<Point3, std::array<Vector3, 2>> placements[] = {
        {{0, 0, 0}, {Vector3{1, 0, 0}, Vector3{0, 1, 0}}},
        {{1, -2, 3}, {Vector3{2.0 / 3, -2.0 / 3, 1.0 / 3}, Vector3{2.0 / 3, 1.0 / 3, -2.0 / 3}}},
    };
    const double wide = pi * 4;
    for (const auto& [centre, axes] : placements) {
        const auto& [x, y] = axes;
        const Vector3 z = cross(x, y);
        for (const double length : {4.0, 1.9}) {
            SCOPED_TRACE(::testing::Message() << "wide cylinder at " << centre.x << ", thin one " << length << " long");
            const auto make = [&](BooleanOperation operation) {
                return boolean_of(modeling::cylinder_at_with(Frame::from_xz(centre - 2 * z, x, z), 1, 4).value(),
                                  modeling::cylinder_at_with(Frame::from_xz(centre + 0.5 * y - length / 2 * x, y, x),
                                                             0.5, length)
                                      .value(),
                                  operation);
            };
            const SolidShape fused = make(BooleanOperation::Fuse);
            const SolidShape cut = make(BooleanOperation::Cut);
            const SolidShape common = make(BooleanOperation::Intersect);
            const double fused_volume = volume_of(fused.model, fused.key);
            const double cut_volume = volume_of(cut.model, cut.key);
            const double common_volume = volume_of(common.model, common.key);
            EXPECT_NEAR(fused_volume + common_volume, wide + pi * 0.25 * length, 1e-9 * wide);
            EXPECT_NEAR(cut_volume + common_volume, wide, 1e-9 * wide);
            expect_reads_back_exactly(fused, {fused_volume});
            expect_reads_back_exactly(cut, {cut_volume});
            expect_reads_back_exactly(common, {common_volume});
        }
    }
}

// A unit ball less a half-space through its centre, the plane through its
// poles or along its equator, in frames that put the poles on and off the
// plane: each half reads back as half the ball.
TEST(StepRoundTripPoles, HalvesOfABallReadBackExactly) {
    const double half = 2.0 / 3.0 * pi;
    const std::pair<const char*, Frame> frames[] = {
        {"poles along z", at(0, 0, 0)},
        {"poles along y", Frame::from_xy({0, 0, 0}, {0, 0, 1}, {1, 0, 0})},
        {"poles turned in the plane x = 0", Frame::from_xy({0, 0, 0}, {0.6, 0.8, 0}, {0, 0, 1})},
    };
    const std::pair<const char*, Point3> half_spaces[] = {{"beyond x = 0", {0, -2, -2}}, {"above z = 0", {-2, -2, 0}}};
    for (const auto& [name, frame] : frames) {
        for (const auto& [side, corner] : half_spaces) {
            const bool across_x = corner.x == 0.0;
            for (const auto operation : {BooleanOperation::Cut, BooleanOperation::Intersect}) {
                SCOPED_TRACE(::testing::Message()
                             << name << ", " << side << ", operation " << static_cast<int>(operation));
                expect_reads_back_exactly(boolean_of(modeling::sphere_at_with(frame, 1.0).value(),
                                                     block(corner, across_x ? 2 : 4, 4, across_x ? 4 : 2), operation),
                                          {half});
            }
        }
    }
}

// A unit ball centred on a corner of the block [0, 2]^3, or moved d (the
// parameter) into it along the corner's diagonal, its pole axis along each
// of the corner's edges: that edge meets the ball at a pole (or within
// about d of one), where the ball's face (an eighth of the ball or the
// other seven) has a vertex, so that the face's lone loop runs through or
// beside the pole and its image there may turn either way round it. Each
// result reads back as the solid written and as the octant's formula make
// it, and its mesh closes.
class StepRoundTripBallOnACorner : public ::testing::TestWithParam<double> {};

TEST_P(StepRoundTripBallOnACorner, ReadsBackExactly) {
    const double d = GetParam();
    const double ball = 4.0 / 3.0 * pi;
    const double inside = test_scenes::ball_on_corner_inside(d);
    const std::pair<BooleanOperation, double> operations[] = {
        {BooleanOperation::Fuse, 8 + ball - inside},
        {BooleanOperation::Cut, 8 - inside},
        {BooleanOperation::Intersect, inside},
    };
    for (const double x : {0.0, 2.0}) {
        for (const double y : {0.0, 2.0}) {
            for (const double z : {0.0, 2.0}) {
                const auto centre = test_scenes::ball_on_corner_centre({x, y, z}, d);
                for (const auto& [name, frame] : test_scenes::ball_frames_along_axes(centre)) {
                    for (const auto& [operation, volume] : operations) {
                        SCOPED_TRACE(::testing::Message() << name << " on (" << x << ", " << y << ", " << z
                                                          << "), operation " << static_cast<int>(operation));
                        const SolidShape written = boolean_of(block({0, 0, 0}, 2, 2, 2),
                                                              modeling::sphere_at_with(frame, 1.0).value(), operation);
                        const double written_volume = volume_of(written.model, written.key);
                        EXPECT_NEAR(written_volume, volume, 1e-9 * volume);
                        expect_reads_back_exactly(written, {written_volume, volume}, MeshCheck::Closed);
                    }
                }
            }
        }
    }
}

// "not_moved", or "in_by_Me_N" for an offset of Me-N ("out_by_Me_N" for
// -Me-N).
std::string offset_name(const ::testing::TestParamInfo<double>& info) {
    const double d = info.param;
    if (d == 0.0) return "not_moved";
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(d)) + 1e-9));
    const int digit = static_cast<int>(std::round(std::fabs(d) / std::pow(10.0, exponent)));
    return std::string(d > 0 ? "in" : "out") + "_by_" + std::to_string(digit) + "e_" + std::to_string(-exponent);
}

INSTANTIATE_TEST_SUITE_P(Offsets, StepRoundTripBallOnACorner,
                         ::testing::Values(0.0, 1e-9, 5e-9, 2e-8, 1e-7, 1e-5, -2e-8), offset_name);

// A unit ball centred at y = 1.1 on an edge along y of the block [0, 2]^3,
// or moved d (the parameter) into it, d from both sides at the edge, its
// pole axis along x, y or z. Along y the edge meets the ball at a pole (or
// passes it at about d); along x or z the plane of one side holds the pole
// axis (or lies d off it), so that the ball's face has a lone loop one of
// whose edges passes a pole, its image there turning by half a turn within
// a stretch of the order of d, and the face may hold the pole. Each result
// reads back as the solid written, and as the formula makes it within what
// the Boolean meets there (1e-8 relative: 2.6e-9 at 1e-7 on two edges),
// and its mesh closes. With its poles along the edge x = 2 the ball's face
// holding the pole is written with a seam from its vertex 1.4 d beside the
// pole to the pole and back, a stretch longer than the written uncertainty
// at 1e-7; the loop left when the seam is healed away goes once round the
// pole, though its pcurves, fitted to edges that swing round the pole 1.4 d
// off, part there by a few roundings over that distance. At 5e-9 and 6e-9
// each side's section circle starts within the step tolerance of where it
// crosses the edge, d from it, and its pcurve is carried along itself there.
class StepRoundTripBallOnAnEdge : public ::testing::TestWithParam<double> {};

TEST_P(StepRoundTripBallOnAnEdge, ReadsBackExactly) {
    const double d = GetParam();
    const double ball = 4.0 / 3.0 * pi;
    const double inside = test_scenes::ball_on_edge_inside(d);
    const std::pair<BooleanOperation, double> operations[] = {
        {BooleanOperation::Fuse, 8 + ball - inside},
        {BooleanOperation::Cut, 8 - inside},
        {BooleanOperation::Intersect, inside},
    };
    for (const double x : {0.0, 2.0}) {
        for (const double z : {0.0, 2.0}) {
            const Point3 centre{test_scenes::moved_in(x, d), 1.1, test_scenes::moved_in(z, d)};
            for (const auto& [name, frame] : test_scenes::ball_frames_along_axes(centre)) {
                for (const auto& [operation, volume] : operations) {
                    SCOPED_TRACE(::testing::Message() << name << " on the edge at x = " << x << ", z = " << z
                                                      << ", operation " << static_cast<int>(operation));
                    const SolidShape written = boolean_of(block({0, 0, 0}, 2, 2, 2),
                                                          modeling::sphere_at_with(frame, 1.0).value(), operation);
                    const double written_volume = volume_of(written.model, written.key);
                    EXPECT_NEAR(written_volume, volume, 1e-8 * volume);
                    // Within 3e-9 the fuse's ball face reads back with its
                    // edges' pcurves swung round the pole along its row, a
                    // run of points laid along it where the loop passes the
                    // pole: its mesh still takes the sides' polylines.
                    expect_reads_back_exactly(written, {written_volume}, MeshCheck::Closed);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, StepRoundTripBallOnAnEdge,
                         ::testing::Values(0.0, 1e-9, 2e-9, 3e-9, 5e-9, 6e-9, 1e-8, 1e-7, 1e-6, 1e-5), offset_name);

INSTANTIATE_TEST_SUITE_P(Booleans, StepRoundTrip, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorel::exchange::step
