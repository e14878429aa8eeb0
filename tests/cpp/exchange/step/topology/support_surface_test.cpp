/*
 * Checks how write_support turns geometric surfaces into STEP records. The tests write surfaces
 * into a fresh InstanceBuilder and then walk the written instances by following the references
 * held in their parameters. Small helpers resolve an id to its record and decode directions,
 * points and control point grids, while net_surface builds the NURBS inputs. Successful writes are
 * judged by keywords, parameter positions and instance counts; refusals by the error value and by
 * a builder that stays empty.
 */
#include "exchange/step/topology/support_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/nurbs/control_net.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;
using geometry::dim3::Surface;
using part21::EntityId;
using part21::Record;

// Ids count from 1 in the order of writing, so the id 1 is the entry at index 0. The result refers
// into the builder's storage: read it before writing anything more.
const part21::Instance& instance_of(const InstanceBuilder& builder, EntityId id) {
    return builder.instances().at(id.value - 1).instance;
}

// Takes the first record, which is the whole of a simple instance. An instance of several records,
// such as a rational surface, has to be read through instance_of instead.
const Record& record_of(const InstanceBuilder& builder, EntityId id) { return instance_of(builder, id).records.at(0); }

// The parameter at this index must hold a reference, since the result of as_ref() is dereferenced
// without a check. Index 0 is the entity's name, so references start at 1.
EntityId ref_param(const Record& record, std::size_t index) { return *record.params.at(index).as_ref(); }

// Reads the ratios from the list in parameter 1, after the name. They are returned as written,
// without normalising, so the tests can compare them exactly with a frame's axes.
Vector3 direction_of(const InstanceBuilder& builder, EntityId id) {
    const Record& record = record_of(builder, id);
    EXPECT_EQ(record.keyword, "DIRECTION");
    const auto& ratios = *record.params.at(1).as_list();
    return {*ratios[0].as_real(), *ratios[1].as_real(), *ratios[2].as_real()};
}

// The x direction is the global y axis and the z direction the global x axis, away from the
// origin. Swapped axis and reference directions, or default axes, would therefore show up as
// different numbers.
Frame tilted_frame() { return Frame::from_xz({1.0, 2.0, 3.0}, Vector3{0.0, 1.0, 0.0}, Vector3{1.0, 0.0, 0.0}); }

TEST(SupportSurface, PlanesOnOneFrameShareTheirPlaneAndPlacement) {
    InstanceBuilder builder;
    const Surface plane = geometry::dim3::Plane{tilted_frame()};
    const auto first = write_support(builder, plane);
    ASSERT_TRUE(first.has_value());
    // Has to be taken between the two writes: the second one must return the first id and leave
    // this count as it is.
    const std::size_t written = builder.instances().size();
    const auto second = write_support(builder, plane);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(builder.instances().size(), written);

    // Origin, axis (z_dir), reference (x_dir), placement, plane.
    ASSERT_EQ(written, 5u);
    // Instances appear after the ones they refer to, so the plane, which needs all the others,
    // comes last.
    const std::vector<std::string> keywords{"CARTESIAN_POINT", "DIRECTION", "DIRECTION", "AXIS2_PLACEMENT_3D", "PLANE"};
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        EXPECT_EQ(builder.instances()[i].instance.records[0].keyword, keywords[i]);
    }
    // The two directions have the same keyword, so only the placement's own references tell them
    // apart: parameter 2 is the axis and parameter 3 the reference direction.
    const Record& placement = record_of(builder, ref_param(record_of(builder, *first), 1));
    EXPECT_EQ(direction_of(builder, ref_param(placement, 2)), (Vector3{1.0, 0.0, 0.0}));
    EXPECT_EQ(direction_of(builder, ref_param(placement, 3)), (Vector3{0.0, 1.0, 0.0}));
}

// The three kinds share one layout of name, placement and then the radii, which lets one loop
// check them all. The torus gives its major radius before the minor one.
TEST(SupportSurface, AnalyticKindsCarryTheirRadii) {
    const struct {
        const char* name;
        Surface surface;
        const char* keyword;
        std::vector<double> reals;
    } rows[] = {
        {"cylinder", geometry::dim3::Cylinder{tilted_frame(), 2.5}, "CYLINDRICAL_SURFACE", {2.5}},
        {"sphere", geometry::dim3::Sphere{tilted_frame(), 4.0}, "SPHERICAL_SURFACE", {4.0}},
        {"torus", geometry::dim3::Torus{tilted_frame(), 5.0, 1.5}, "TOROIDAL_SURFACE", {5.0, 1.5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstanceBuilder builder;
        const auto id = write_support(builder, row.surface);
        ASSERT_TRUE(id.has_value());
        const Record& record = record_of(builder, *id);
        EXPECT_EQ(record.keyword, row.keyword);
        // Asserted before the loop below indexes the parameters unchecked. The torus, with two
        // radii, must have 2 + 2 = 4 of them.
        ASSERT_EQ(record.params.size(), 2 + row.reals.size());
        EXPECT_EQ(record_of(builder, ref_param(record, 1)).keyword, "AXIS2_PLACEMENT_3D");
        for (std::size_t i = 0; i < row.reals.size(); ++i) EXPECT_EQ(*record.params[2 + i].as_real(), row.reals[i]);
    }
}

// The written angle lies between 0 and a right angle and keeps the slope |tan a| of the stored
// angle a. The axis is turned round just where tan a is negative: tan 2.5 is about -0.75, so that
// row is flipped and written as pi - 2.5, about 0.64, while tan -2.5 is about +0.75 and keeps its
// axis.
TEST(SupportSurface, ConesAreWrittenWithAPositiveHalfAngle) {
    const struct {
        const char* name;
        double stored;
        double written;
        bool flipped;
    } rows[] = {
        {"positive", 0.5, 0.5, false},
        {"negative", -0.5, 0.5, true},
        {"obtuse", 2.5, std::numbers::pi - 2.5, true},
        {"obtuse_negative", -2.5, std::numbers::pi - 2.5, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstanceBuilder builder;
        const Frame frame = tilted_frame();
        const auto id = write_support(builder, geometry::dim3::Cone{frame, 3.0, row.stored});
        ASSERT_TRUE(id.has_value());
        const Record& record = record_of(builder, *id);
        EXPECT_EQ(record.keyword, "CONICAL_SURFACE");
        EXPECT_EQ(*record.params[2].as_real(), 3.0);
        // A tolerance rather than equality, because the reduction from an obtuse angle involves pi
        // and may round differently from the table's expression.
        EXPECT_NEAR(*record.params[3].as_real(), row.written, 1e-15);
        const Record& placement = record_of(builder, ref_param(record, 1));
        const double sign = row.flipped ? -1.0 : 1.0;
        // Only the axis changes sign. The reference direction and the radius stay as stored, as
        // the neighbouring checks show.
        EXPECT_EQ(direction_of(builder, ref_param(placement, 2)), frame.z_dir * sign);
        EXPECT_EQ(direction_of(builder, ref_param(placement, 3)), frame.x_dir);
    }
}

TEST(SupportSurface, RefusesConeAnglesOutsideTheOpenQuarterTurn) {
    // The limits have a margin: 5e-10 short of a right angle and 1e-10 away from zero are refused
    // like the limits themselves. NaN must be refused too, though it fails every ordered
    // comparison.
    for (const double angle : {0.0, std::numbers::pi / 2, std::numbers::pi / 2 - 5e-10, -1e-10, std::nan("")}) {
        SCOPED_TRACE(angle);
        InstanceBuilder builder;
        const auto id = write_support(builder, geometry::dim3::Cone{Frame::xyz(), 1.0, angle});
        ASSERT_FALSE(id.has_value());
        // The cause is nested two deep: the write error holds a GeometryError, which in turn holds
        // the InvalidConeAngle. Each level is asserted before the next one is dereferenced.
        const auto* error = std::get_if<GeometryError>(&id.error().value);
        ASSERT_NE(error, nullptr);
        const auto* cone = std::get_if<GeometryError::InvalidConeAngle>(&error->value);
        ASSERT_NE(cone, nullptr);
        // NaN is unequal to itself, so the equality used for the other angles could not succeed
        // here.
        if (std::isnan(angle)) {
            EXPECT_TRUE(std::isnan(cone->half_angle));
        } else {
            // The error carries the angle as the caller gave it, before any reduction: -1e-10
            // keeps its sign.
            EXPECT_EQ(cone->half_angle, angle);
            EXPECT_NE(id.error().display().find(GeometryError{*error}.display()), std::string::npos);
        }
        // A refused cone leaves no placement, point or direction behind, so the builder holds no
        // instances that nothing refers to.
        EXPECT_TRUE(builder.instances().empty());
    }
}

TEST(SupportSurface, RuledSupportHasNoEntity) {
    InstanceBuilder builder;
    const geometry::dim3::Curve line = geometry::dim3::Line{{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, 1.0};
    const Surface ruled = geometry::dim3::RuledSurface{line, Vector3{0.0, 0.0, 1.0}};
    const auto id = write_support(builder, ruled);
    ASSERT_FALSE(id.has_value());
    // Compares the whole text, so a change of wording, or of the name by which the surface kind is
    // reported, has to be made here as well.
    EXPECT_EQ(id.error().display(), "STEP geometry: surface kind `Ruled` has no STEP entity in this build");
    EXPECT_TRUE(builder.instances().empty());
}

TEST(SupportSurface, RevolutionWritesItsProfileAndAxis) {
    InstanceBuilder builder;
    // A line parallel to the axis at distance 2 sweeps a cylinder of radius 2. The record is still
    // a revolution: the surface's type decides the entity, not its shape.
    const geometry::dim3::Curve profile = geometry::dim3::Line{{{2.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}, 1.0};
    const Surface revolution = geometry::dim3::SurfaceOfRevolution{profile,
                                                                   geometry::Axis{{0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}};
    const auto id = write_support(builder, revolution);
    ASSERT_TRUE(id.has_value());
    const Record& record = record_of(builder, *id);
    EXPECT_EQ(record.keyword, "SURFACE_OF_REVOLUTION");
    EXPECT_EQ(record_of(builder, ref_param(record, 1)).keyword, "LINE");
    // An axis placement of this kind has just a location and a direction, with no reference
    // direction, unlike the placement under a plane.
    const Record& axis = record_of(builder, ref_param(record, 2));
    EXPECT_EQ(axis.keyword, "AXIS1_PLACEMENT");
    EXPECT_EQ(record_of(builder, ref_param(axis, 1)).keyword, "CARTESIAN_POINT");
    EXPECT_EQ(direction_of(builder, ref_param(axis, 2)), (Vector3{0.0, 0.0, 1.0}));
}

using geometry::dim3::nurbs::ControlNet;
using geometry::dim3::nurbs::KnotVector;
using geometry::dim3::nurbs::NurbsSurface;

// The net (i, j) -> (i, j, i j) with nu by nv points, u fastest, of degree
// one in u and two in v (v clamped over [0, 1] with an inner knot 0.5 when
// nv is 4).
NurbsSurface net_surface(std::size_t nu, std::size_t nv, const std::vector<double>& weights) {
    std::vector<Point3> points;
    for (std::size_t j = 0; j < nv; ++j) {
        for (std::size_t i = 0; i < nu; ++i) points.push_back({double(i), double(j), double(i * j)});
    }
    // The weights follow the order of the points, one for each, so the caller must pass nu * nv of
    // them. A failure here or in the creation below surfaces as an exception from value().
    auto net = ControlNet::from_cartesian(std::move(points), weights, nu, nv).value();
    // This degree makes u a single Bezier span with only end knots: nu = 2 gives degree 1 and the
    // knots 0, 0, 1, 1.
    const std::size_t p = nu - 1;
    std::vector<double> u(p + 1, 0.0);
    u.insert(u.end(), p + 1, 1.0);
    std::vector<double> v{0.0, 0.0, 0.0};
    // Degree 2 needs nv + 3 knots: six for nv = 3, seven with the inner knot for nv = 4. Other
    // values of nv do not match the vector built here.
    if (nv == 4) v.push_back(0.5);
    v.insert(v.end(), 3, 1.0);
    return NurbsSurface::create(p, 2, std::move(net), KnotVector::create(u).value(), KnotVector::create(v).value())
        .value();
}

Point3 point_of(const InstanceBuilder& builder, EntityId id) {
    const Record& record = record_of(builder, id);
    EXPECT_EQ(record.keyword, "CARTESIAN_POINT");
    const auto& xyz = *record.params.at(1).as_list();
    return {*xyz[0].as_real(), *xyz[1].as_real(), *xyz[2].as_real()};
}

// The control point rows of a written surface, as points: row i, entry j.
std::vector<std::vector<Point3>> point_rows(const InstanceBuilder& builder, const part21::Value& rows) {
    // Resolving each reference to its coordinates makes the comparison independent of the ids the
    // points happened to get.
    std::vector<std::vector<Point3>> out;
    for (const auto& row : *rows.as_list()) {
        out.emplace_back();
        for (const auto& entry : *row.as_list()) out.back().push_back(point_of(builder, *entry.as_ref()));
    }
    return out;
}

// ASSERT macros need a function that returns void, and they leave only this helper: the calling
// test goes on after a failure here.
void expect_rows_in_u_order(const std::vector<std::vector<Point3>>& rows, std::size_t nu, std::size_t nv) {
    ASSERT_EQ(rows.size(), nu);
    for (std::size_t i = 0; i < nu; ++i) {
        ASSERT_EQ(rows[i].size(), nv);
        // The net stores this point at i + j * nu, with u fastest, but the record has u as its
        // outer index. A transposed grid would swap the first two coordinates and is caught.
        for (std::size_t j = 0; j < nv; ++j) EXPECT_EQ(rows[i][j], (Point3{double(i), double(j), double(i * j)}));
    }
}

TEST(SupportSurface, EqualWeightsGiveTheSimpleBSplineRecord) {
    InstanceBuilder builder;
    // The common weight is 2 and not 1, which shows that equality among the weights is enough for
    // the form without weights.
    const auto id = write_support(builder, net_surface(2, 4, std::vector<double>(8, 2.0)));
    ASSERT_TRUE(id.has_value());
    const auto& instance = instance_of(builder, *id);
    ASSERT_EQ(instance.records.size(), 1u);
    const Record& record = instance.records[0];
    EXPECT_EQ(record.keyword, "B_SPLINE_SURFACE_WITH_KNOTS");
    EXPECT_EQ(*record.params[1].as_integer(), 1);
    EXPECT_EQ(*record.params[2].as_integer(), 2);
    expect_rows_in_u_order(point_rows(builder, record.params[3]), 2, 4);
    EXPECT_EQ(record.params[5].as_enum()->name, "F");  // u_closed
    EXPECT_EQ(record.params[6].as_enum()->name, "F");  // v_closed
    // Knots are written as distinct values with separate counts. The seven v knots 0, 0, 0, 0.5,
    // 1, 1, 1 thus become the multiplicities 3, 1, 3 checked below.
    const auto multiplicities = [](const part21::Value& list) {
        std::vector<std::int64_t> out;
        for (const auto& m : *list.as_list()) out.push_back(*m.as_integer());
        return out;
    };
    EXPECT_EQ(multiplicities(record.params[8]), (std::vector<std::int64_t>{2, 2}));
    EXPECT_EQ(multiplicities(record.params[9]), (std::vector<std::int64_t>{3, 1, 3}));
}

TEST(SupportSurface, UnequalWeightsGiveTheSevenRecordInstance) {
    InstanceBuilder builder;
    const std::vector<double> weights{1.0, 2.0, 1.0, 1.0, 3.0, 1.0, 1.0, 0.5};
    const auto id = write_support(builder, net_surface(2, 4, weights));
    ASSERT_TRUE(id.has_value());
    const auto& records = instance_of(builder, *id).records;
    // The partial records of one complex instance stand in alphabetical order of their keywords,
    // as the Part 21 exchange format requires.
    const std::vector<std::string> keywords{"BOUNDED_SURFACE",
                                            "B_SPLINE_SURFACE",
                                            "B_SPLINE_SURFACE_WITH_KNOTS",
                                            "GEOMETRIC_REPRESENTATION_ITEM",
                                            "RATIONAL_B_SPLINE_SURFACE",
                                            "REPRESENTATION_ITEM",
                                            "SURFACE"};
    ASSERT_EQ(records.size(), keywords.size());
    for (std::size_t i = 0; i < keywords.size(); ++i) EXPECT_EQ(records[i].keyword, keywords[i]);
    // Each partial record holds only its own attributes. The name belongs to REPRESENTATION_ITEM,
    // so the points are at index 2 here and not at 3 as in the simple record. They are plain
    // coordinates, not multiplied by their weights.
    expect_rows_in_u_order(point_rows(builder, records[1].params[2]), 2, 4);
    const auto& weight_rows = *records[4].params[0].as_list();
    ASSERT_EQ(weight_rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& row = *weight_rows[i].as_list();
        ASSERT_EQ(row.size(), 4u);
        // The weights are regrouped like the points: row 0 takes the entries 0, 2, 4, 6, which are
        // 1, 1, 3, 1, and row 1 takes 2, 1, 1, 0.5.
        for (std::size_t j = 0; j < 4; ++j) EXPECT_EQ(*row[j].as_real(), weights[i + j * 2]);
    }
}

TEST(SupportSurface, ClosedFlagsNeedTwoRowsThatMeet) {
    // One row in u: its first and last entries are one point, yet the
    // surface does not close in u. In v the net runs back to its start.
    InstanceBuilder builder;
    auto net = ControlNet::from_cartesian({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, std::vector<double>(3, 1.0), 1, 3);
    const auto surface = NurbsSurface::create(0, 2, std::move(net).value(), KnotVector::create({0, 1}).value(),
                                              KnotVector::create({0, 0, 0, 1, 1, 1}).value());
    ASSERT_TRUE(surface.has_value());
    const auto id = write_support(builder, *surface);
    ASSERT_TRUE(id.has_value());
    const Record& record = record_of(builder, *id);
    // With one row, comparing the first row with the last compares it with itself, so the flag
    // also has to depend on the number of rows.
    EXPECT_EQ(record.params[5].as_enum()->name, "F");
    EXPECT_EQ(record.params[6].as_enum()->name, "T");
}

TEST(SupportSurface, EqualNurbsSupportsAreTwoInstancesOverSharedPoints) {
    InstanceBuilder builder;
    const NurbsSurface surface = net_surface(2, 3, std::vector<double>(6, 1.0));
    const auto first = write_support(builder, surface);
    const auto second = write_support(builder, surface);
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_NE(*first, *second);
    // The parameters hold references, so equal lists mean the very same point instances and not
    // just equal coordinates.
    EXPECT_EQ(record_of(builder, *first).params[3], record_of(builder, *second).params[3]);
    // The 2 by 3 net gives six points, written once, and each call adds one surface instance.
    // Planes differ: writing one again returns the first id.
    EXPECT_EQ(builder.instances().size(), 6u + 2u);
}

}  // namespace
}  // namespace vorel::exchange::step::topology
