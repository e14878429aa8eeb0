#include "exchange/step/convert/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "exchange/step/convert/read_text.h"

namespace vorel::exchange::step::convert {
namespace {

using geometry::Point3;
using geometry::Vector3;
using part21::EntityId;
using testing::expect_near;
using testing::ReadText;
using testing::referrer;

TEST(ReadPoint, ScalesCoordinatesIntoMillimetres) {
    struct Row {
        const char* name;
        std::string data;
        // Factor from file units to millimetres, multiplied into each coordinate.
        double scale;
        Point3 expected;
    };
    const Row rows[] = {
        {"integers widen", "#1=CARTESIAN_POINT('',(0,0,1));", 1.0, {0.0, 0.0, 1.0}},
        {"metres", "#1=CARTESIAN_POINT('',(0,0,1));", 1000.0, {0.0, 0.0, 1000.0}},
        {"member of a complex instance",
         "#1=(CARTESIAN_POINT('',(1.5,-2.,3.))REPRESENTATION_ITEM(''));",
         2.0,
         {3.0, -4.0, 6.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ReadText text(row.data);
        const auto point = read_point(text.exchange, referrer, EntityId{1}, row.scale);
        ASSERT_TRUE(point.has_value()) << point.error().display();
        // Exact comparison is possible because these products have no rounding: 1.5 * 2 = 3, -2 *
        // 2 = -4.
        EXPECT_EQ(*point, row.expected);
    }
}

TEST(ReadDirection, NormalisesAndRefusesZero) {
    struct Row {
        const char* name;
        std::string data;
        Vector3 expected;
    };
    // 1.E300 squared would be 1.E600, far past the largest double, and 3.E-300 squared would
    // become 0, so a plain root of the sum of squares gives infinity or 0. The length of (0,
    // 3.E-300, 4.E-300) is 5.E-300, which leaves (0, 0.6, 0.8).
    const Row rows[] = {
        {"long ratios", "#1=DIRECTION('',(0.,0.,2.));", {0.0, 0.0, 1.0}},
        {"integers", "#1=DIRECTION('',(3,0,4));", {0.6, 0.0, 0.8}},
        // Squares that overflow or underflow still give a unit vector.
        {"huge ratios", "#1=DIRECTION('',(1.E300,0.,1.E300));", {std::sqrt(0.5), 0.0, std::sqrt(0.5)}},
        {"tiny ratios", "#1=DIRECTION('',(0.,3.E-300,4.E-300));", {0.0, 0.6, 0.8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ReadText text(row.data);
        const auto direction = read_direction(text.exchange, referrer, EntityId{1});
        ASSERT_TRUE(direction.has_value()) << direction.error().display();
        expect_near(*direction, row.expected, 1e-15);
    }
}

// Shared by the error tests for directions and placements. `error` is the full text, with the
// instance that is blamed and its line.
struct ErrorRow {
    const char* name;
    std::string data;
    std::string error;
};

TEST(ReadDirection, ReportsWhatItCannotRead) {
    const ErrorRow rows[] = {
        {"zero", "#1=DIRECTION('',(0.,0.,0.));", "#1 on line 5: a direction with no length has no orientation"},
        {"a point", "#1=CARTESIAN_POINT('',(0.,0.,1.));",
         "#1 on line 5 is a CARTESIAN_POINT, but DIRECTION was expected"},
        {"two ratios", "#1=DIRECTION('',(0.,1.));",
         "#1 on line 5: DIRECTION attribute 1 is not a list of the expected length"},
        {"no attributes", "#1=DIRECTION();", "#1 on line 5: DIRECTION attribute 0 is not a name"},
        {"undefined", "#2=DIRECTION('',(0.,0.,1.));", "#0 on line 0 refers to #1, which is not defined"},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ReadText text(row.data);
        const auto direction = read_direction(text.exchange, referrer, EntityId{1});
        ASSERT_FALSE(direction.has_value());
        EXPECT_EQ(direction.error().display(), row.error);
    }
}

constexpr const char* directions =
    "#10=CARTESIAN_POINT('',(1.,2.,3.));\n"
    "#11=DIRECTION('',(0.,0.,1.));\n"
    "#12=DIRECTION('',(1.,0.,0.));\n"
    "#13=DIRECTION('',(1.,1.,0.));\n"
    "#14=DIRECTION('',(1.,1.,1.));\n"
    "#15=DIRECTION('',(0.,0.,-3.));\n";

TEST(ReadPlacement, BuildsRightHandedFrames) {
    const double h = std::sqrt(0.5);
    struct Row {
        const char* name;
        std::string placement;
        Vector3 x;
        Vector3 y;
        Vector3 z;
    };
    // The axis becomes z, the reference without its part along z becomes x, and y is z cross x.
    // For the diagonal axis z = (h, h, 0): (1, 0, 0) - h * z = (0.5, -0.5, 0), which normalises to
    // (h, -h, 0), and y = (0, 0, -1). Absent, $ and * all select the default for a direction.
    const Row rows[] = {
        {"name and location only", "#1=AXIS2_PLACEMENT_3D('',#10);", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"both directions unset", "#1=AXIS2_PLACEMENT_3D('',#10,$,$);", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"derived directions", "#1=AXIS2_PLACEMENT_3D('',#10,*,*);", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"axis z without ref", "#1=AXIS2_PLACEMENT_3D('',#10,#11,$);", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"axis x without ref", "#1=AXIS2_PLACEMENT_3D('',#10,#12,$);", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"diagonal axis without ref", "#1=AXIS2_PLACEMENT_3D('',#10,#13);", {h, -h, 0}, {0, 0, -1}, {h, h, 0}},
        {"axis -z without ref", "#1=AXIS2_PLACEMENT_3D('',#10,#15,$);", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {"both given", "#1=AXIS2_PLACEMENT_3D('',#10,#12,#11);", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        {"ref made perpendicular", "#1=AXIS2_PLACEMENT_3D('',#10,#11,#14);", {h, h, 0}, {-h, h, 0}, {0, 0, 1}},
        {"extra attributes ignored", "#1=AXIS2_PLACEMENT_3D('',#10,#11,#12,7);", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ReadText text(row.placement + "\n" + directions);
        // A scale other than 1 shows that only the location is scaled: (1, 2, 3) becomes (10, 20,
        // 30), while the directions keep unit length.
        const auto frame = read_placement(text.exchange, referrer, EntityId{1}, 10.0);
        ASSERT_TRUE(frame.has_value()) << frame.error().display();
        EXPECT_EQ(frame->origin, (Point3{10.0, 20.0, 30.0}));
        expect_near(frame->x_dir, row.x);
        expect_near(frame->y_dir, row.y);
        expect_near(frame->z_dir, row.z);
    }
}

// Without a ref_direction every axis gives a frame whose x direction is
// (1, 0, 0) projected, or (0, 1, 0) projected for an axis along x; an axis
// close to x keeps the small component of x that it implies.
TEST(ReadPlacement, DefaultReferenceHoldsForAxesNearX) {
    // For the axis (1, e, 0) the projection of (1, 0, 0) is (e, -1, 0) / |.|,
    // for (1, e, -e) it is (2e, -1, 1) / |.|: a cancellation in the first
    // component would lose e.
    struct Row {
        // The ratio list as STEP text, used both in the DIRECTION record and as the trace name.
        const char* axis;
        Vector3 x;
    };
    const double e5 = 1e-5;
    const double e8 = 1e-8;
    const double e10 = 1e-10;
    // With e = 1.E-10 the x direction is near +y, the projection of (0, 1, 0), while with 1.E-8 it
    // comes from (1, 0, 0) and its y part is negative. The change of reference therefore lies
    // between these two offsets, and moving it past either one flips the sign of an expected
    // frame.
    const Row rows[] = {
        {"(1.,1.E-10,0.)", Vector3{-e10, 1, 0} / std::sqrt(1 + e10 * e10)},
        {"(-1.,0.,1.E-12)", {0, 1, 0}},
        {"(1.,1.E-8,-1.E-8)", Vector3{2 * e8, -1, 1} / std::sqrt(2 + 4 * e8 * e8)},
        {"(1.,1.E-5,0.)", Vector3{e5, -1, 0} / std::sqrt(1 + e5 * e5)},
        {"(0.,1.,0.)", {1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.axis);
        const ReadText text(std::string("#1=AXIS2_PLACEMENT_3D('',#2,#3);\n#2=CARTESIAN_POINT('',(0.,0.,0.));\n") +
                            "#3=DIRECTION(''," + row.axis + ");");
        const auto frame = read_placement(text.exchange, referrer, EntityId{1}, 1.0);
        ASSERT_TRUE(frame.has_value()) << frame.error().display();
        const Vector3& z = frame->z_dir;
        expect_near(frame->x_dir, row.x, 1e-15);
        // The tolerance is relative to the small component: for 1e-10 it allows 1e-16, tighter
        // than the absolute 1e-15 above. Where 0 is expected the tolerance is 0 as well, so the
        // component must be exactly 0.
        EXPECT_NEAR(frame->x_dir.x, row.x.x, 1e-6 * std::abs(row.x.x));
        EXPECT_NEAR(dot(frame->x_dir, z), 0.0, 1e-15);
        // x cross y equal to z confirms that the frame is right-handed, with y of unit length.
        expect_near(cross(frame->x_dir, frame->y_dir), z, 1e-15);
    }
}

TEST(ReadPlacement, ReportsWhatItCannotRead) {
    const ErrorRow rows[] = {
        {"ref parallel to axis", "#1=AXIS2_PLACEMENT_3D('',#10,#11,#15);", "#1 on line 5: frame direction is zero"},
        {"name only", "#1=AXIS2_PLACEMENT_3D('');", "#1 on line 5: AXIS2_PLACEMENT_3D attribute 1 is not a reference"},
        {"location unset", "#1=AXIS2_PLACEMENT_3D('',$,#11,#12);",
         "#1 on line 5: AXIS2_PLACEMENT_3D attribute 1 is not a reference"},
        {"axis a number", "#1=AXIS2_PLACEMENT_3D('',#10,3.,#12);",
         "#1 on line 5: AXIS2_PLACEMENT_3D attribute 2 is not a reference or $"},
        // The attribute checks run before any reference is followed.
        {"ref a text", "#1=AXIS2_PLACEMENT_3D('',#99,#11,'x');",
         "#1 on line 5: AXIS2_PLACEMENT_3D attribute 3 is not a reference or $"},
        {"location undefined", "#1=AXIS2_PLACEMENT_3D('',#99,#11,#12);",
         "#1 on line 5 refers to #99, which is not defined"},
        {"axis a point", "#1=AXIS2_PLACEMENT_3D('',#10,#10,#12);",
         "#10 on line 6 is a CARTESIAN_POINT, but DIRECTION was expected"},
        {"two-dimensional placement", "#1=AXIS2_PLACEMENT_2D('',#10,#12);",
         "#1 on line 5 is a AXIS2_PLACEMENT_2D, but AXIS2_PLACEMENT_3D was expected"},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ReadText text(row.data + "\n" + directions);
        const auto frame = read_placement(text.exchange, referrer, EntityId{1}, 1.0);
        ASSERT_FALSE(frame.has_value());
        EXPECT_EQ(frame.error().display(), row.error);
    }
}

TEST(WritePoint, SharesEqualValuesAndKeepsThemUnscaled) {
    InstanceBuilder builder;
    // Equal points share one instance, but a direction with the same numbers gets its own, since
    // it is a different entity.
    const EntityId a = write_point(builder, {1.0, 2.0, 3.0});
    const EntityId b = write_point(builder, {1.0, 2.0, 3.0});
    const EntityId c = write_direction(builder, {1.0, 2.0, 3.0});
    const EntityId d = write_direction(builder, {0.0, 0.0, 2.0});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Finishing consumes the builder, so every record has to be written before this. The ids
    // handed out earlier stay usable in the exchange.
    auto exchange = std::move(builder).finish({});
    const auto point = read_point(exchange, referrer, a, 1.0);
    ASSERT_TRUE(point.has_value());
    EXPECT_EQ(*point, (Point3{1.0, 2.0, 3.0}));
    // Written as given: the record keeps the length 2.
    const auto& record = exchange.get(d)->instance.records[0];
    EXPECT_EQ(record.keyword, "DIRECTION");
    // The stored attribute is compared directly because read_direction would normalise it and hide
    // the length. Attribute 0 is the name, so the ratios are attribute 1.
    EXPECT_EQ(record.params[1],
              part21::Value::list({part21::Value::real(0.0), part21::Value::real(0.0), part21::Value::real(2.0)}));
}

}  // namespace
}  // namespace vorel::exchange::step::convert
