#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <expected>
#include <numbers>
#include <string>
#include <vector>

#include "boolean/operations.h"
#include "boolean/solid_boolean.h"
#include "boolean_fixtures.h"
#include "geometry/axis.h"
#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "geometry/rigid.h"
#include "measure/solid_properties.h"
#include "model/solid_validation.h"
#include "model/views/solid.h"
#include "modeling/solids.h"

namespace vorel::builders::boolean {
namespace {

using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Frame;

// A face of a block: its outward plane, normal . p = offset, and its
// corners counterclockwise about the normal.
struct BlockFace {
    Vector3 normal;
    double offset = 0.0;
    std::vector<Point3> corners;
};

// The six faces of the block of side `side` spanned by `frame` from its
// origin.
std::vector<BlockFace> faces_of_block(const Frame& frame, double side) {
    const std::array<Vector3, 3> axes = {frame.x_dir, frame.y_dir, frame.z_dir};
    std::vector<BlockFace> faces;
    for (std::size_t k = 0; k < 3; ++k) {
        const Vector3 u = axes[(k + 1) % 3] * side;
        const Vector3 v = axes[(k + 2) % 3] * side;
        for (const bool far : {false, true}) {
            const Point3 c = far ? frame.origin + axes[k] * side : frame.origin;
            const Vector3 normal = far ? axes[k] : -axes[k];
            std::vector<Point3> corners = {c, c + u, c + u + v, c + v};
            if (!far) corners = {c, c + v, c + u + v, c + u};
            faces.push_back({normal, geometry::dot(normal, c.to_vector()), std::move(corners)});
        }
    }
    return faces;
}

// `polygon`, lying on `face`'s plane, clipped to the side of `plane` that
// its normal points away from. The side of each corner is read from the
// difference of the two planes, whose coefficients are small where the
// planes nearly coincide: two faces at a tiny angle are then cut along one
// line, however the corners round. Points on `plane` stay unless
// `drop_on_plane`.
std::vector<Point3> clipped(const std::vector<Point3>& polygon, const BlockFace& face, const BlockFace& plane,
                            bool drop_on_plane) {
    const Vector3 dn = plane.normal - face.normal;
    const double dd = plane.offset - face.offset;
    std::vector<double> side;
    for (const Point3& p : polygon) side.push_back(geometry::dot(dn, p.to_vector()) - dd);
    std::vector<Point3> kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const std::size_t j = (i + 1) % polygon.size();
        const double a = side[i];
        const double b = side[j];
        if (drop_on_plane ? a < 0.0 : a <= 0.0) kept.push_back(polygon[i]);
        if ((a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0)) {
            kept.push_back(polygon[i] + (polygon[j] - polygon[i]) * (a / (a - b)));
        }
    }
    return kept;
}

bool same_plane(const BlockFace& a, const BlockFace& b) { return a.normal == b.normal && a.offset == b.offset; }

// The volume of the common part of two blocks, from its boundary: the faces
// of each clipped by the planes of the other, a face shared by both counted
// once, each polygon adding its cone from the origin.
double common_volume(const std::vector<BlockFace>& first, const std::vector<BlockFace>& second) {
    double volume = 0.0;
    const auto add_clipped = [&](const std::vector<BlockFace>& faces, const std::vector<BlockFace>& planes,
                                 bool drop_shared) {
        for (const BlockFace& face : faces) {
            std::vector<Point3> polygon = face.corners;
            for (const BlockFace& plane : planes) {
                if (polygon.empty()) break;
                polygon = clipped(polygon, face, plane, drop_shared && same_plane(face, plane));
            }
            for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
                const Vector3 a = polygon[0].to_vector();
                const Vector3 b = polygon[i].to_vector();
                const Vector3 c = polygon[i + 1].to_vector();
                volume += geometry::dot(a, geometry::cross(b, c)) / 6.0;
            }
        }
    };
    add_clipped(first, second, false);
    add_clipped(second, first, true);
    return volume;
}

// The volume of the Boolean's one valid solid of two made operands, or its
// refusal.
template <class Made, class Other>
std::expected<double, BooleanError> made_boolean_volume(Made made, Other other, BooleanOperation operation) {
    EXPECT_TRUE(made && other);
    if (!made || !other) return std::unexpected(BooleanError::EmptyResult{});
    model::Model model = std::move(made->model);
    const std::vector<topology::SolidKey> tools = {fixtures::copy_solid_into(model, *other)};
    const auto result = operations::boolean(model, made->key, tools, operation, BooleanOptions{});
    if (!result) return std::unexpected(result.error());
    EXPECT_TRUE(model::validate_solid_manifold(model, result->solid).has_value());
    const auto* attr = model.solids().get(result->solid);
    const auto properties = measure::solid_volume_properties(model, model::views::Solid(model, result->solid,
                                                                                        attr->outer_shell));
    EXPECT_TRUE(properties.has_value());
    return properties ? properties->amount : 0.0;
}

// The volume of the Boolean of two blocks of side `side`, or its refusal.
std::expected<double, BooleanError> boolean_volume(const Frame& target, const Frame& tool, double side,
                                                   BooleanOperation operation) {
    return made_boolean_volume(modeling::block_at_with(target, side, side, side),
                               modeling::block_at_with(tool, side, side, side), operation);
}

// A block of 2 about the origin with its copy turned about an axis through
// its centre. Off the coordinate axes, the turned faces cross the block's
// faces along lines that meet the block's edges where the copy's edges do,
// and a face splits into wedges that touch at such points. Each answer has
// the volume of the clipped blocks; the copy turned by 1e-9 rad is the
// block within the tolerance; at 1e-8 and 1e-7 rad the slivers are narrower
// than 100 linear tolerances and may be refused, but an answer is exact. A
// cut whose slivers touch only at points is refused as disconnected.
TEST(SolidBooleanTurnedCopies, GiveTheVolumesOfTheClippedBlocks) {
    constexpr double side = 2.0;
    constexpr double block = side * side * side;
    const Frame frame = Frame::from_xy({-1, -1, -1}, {1, 0, 0}, {0, 1, 0});
    const std::vector<BlockFace> faces = faces_of_block(frame, side);
    const std::array<Vector3, 5> axes = {Vector3{0, 0, 1}, Vector3{1, 0, 0}, Vector3{1, 1, 1}, Vector3{0.3, -0.5, 0.8},
                                         Vector3{1, 2, 0}};
    for (const Vector3& axis : axes) {
        for (const double angle : {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4}) {
            const std::string name = "turned by " + std::to_string(angle) + " about (" + std::to_string(axis.x) + ", " +
                                     std::to_string(axis.y) + ", " + std::to_string(axis.z) + ")";
            SCOPED_TRACE(name);
            const auto motion = geometry::Rigid::rotation_about({{0, 0, 0}, axis / axis.length()}, angle);
            const Frame turned = frame.moved(motion);
            const double common = common_volume(faces, faces_of_block(turned, side));
            if (axis == Vector3{0, 0, 1}) {
                // About z, each corner of the turned square sticks out by a
                // triangle of area (tan(a/2) + (1 - sin a) / cos a)(cos a + sin a - 1) / 2.
                const double rise = std::sin(angle) - 2 * std::sin(angle / 2) * std::sin(angle / 2);
                const double corner = (std::tan(angle / 2) + (1 - std::sin(angle)) / std::cos(angle)) * rise / 2;
                EXPECT_NEAR(common, block - 8 * corner, 1e-14);
            }
            const bool thin = angle > 5e-9 && angle < 5e-7;
            struct Row {
                const char* name;
                BooleanOperation operation;
                double volume;
            };
            for (const Row row : {Row{"fuse", BooleanOperation::Fuse, 2 * block - common},
                                  Row{"common", BooleanOperation::Intersect, common},
                                  Row{"cut", BooleanOperation::Cut, block - common}}) {
                SCOPED_TRACE(row.name);
                const auto volume = boolean_volume(frame, turned, side, row.operation);
                if (volume) {
                    EXPECT_NEAR(*volume, row.volume, 1e-9 * block);
                    continue;
                }
                const bool empty = row.volume < 1e-9 * block && volume.error().get_if<BooleanError::EmptyResult>();
                const bool disconnected = row.operation == BooleanOperation::Cut &&
                                          volume.error().get_if<BooleanError::DisconnectedResult>() != nullptr;
                EXPECT_TRUE(thin || empty || disconnected) << volume.error().display();
            }
        }
    }
}

// The common volume of the torus (R, r) about the z axis and its copy moved
// by `shift` in the xy plane, both symmetric about that plane: over each
// point of the plane, twice the lesser of the two tubes' half heights,
// integrated by the midpoint rule over rho = R + r sin(alpha) (which takes
// away the root at the first tube's rims) and the angle about the axis; to
// about 1e-7 of itself.
double moved_tori_common(double major, double minor, const Vector3& shift) {
    constexpr double pi = std::numbers::pi;
    constexpr int steps = 1500;
    const auto half_height = [&](double rho) {
        const double across = rho - major;
        return std::sqrt(std::fmax(minor * minor - across * across, 0.0));
    };
    double sum = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double alpha = -pi / 2 + (i + 0.5) * pi / steps;
        const double rho = major + minor * std::sin(alpha);
        const double own = minor * std::cos(alpha);
        for (int j = 0; j < steps; ++j) {
            const double phi = (j + 0.5) * 2.0 * pi / steps;
            const double other = half_height(std::hypot(rho * std::cos(phi) - shift.x, rho * std::sin(phi) - shift.y));
            sum += 2.0 * std::fmin(own, other) * rho * own;
        }
    }
    return sum * (pi / steps) * (2.0 * pi / steps);
}

// A torus (2, 0.5) with its copy turned about an axis through its centre,
// or moved in its equator plane: they touch at four points of the plane
// that mirrors one onto the other, where four branches of the section meet.
// The fuse and the common together hold both tori; moved, the common has
// the volume of the two tubes' overlap over the plane. The cut falls into
// two slivers and is refused as disconnected.
TEST(SolidBooleanTurnedCopies, ToriTouchingTheirCopiesGiveTheFuseAndTheCommon) {
    constexpr double pi = std::numbers::pi;
    constexpr double major = 2.0;
    constexpr double minor = 0.5;
    constexpr double torus = 2.0 * pi * pi * major * minor * minor;
    struct Row {
        const char* name;
        Vector3 axis;
        double angle;
        Vector3 shift;
    };
    const std::vector<Row> rows{
        {"turned 0.1 about x", {1, 0, 0}, 0.1, {}},
        {"turned 1e-3 about a slanted axis", {0.3, -0.5, 0.8}, 1e-3, {}},
        {"turned 1e-6 about (1, 1, 1)", {1, 1, 1}, 1e-6, {}},
        {"turned 1e-5 about x, touching on both seams", {1, 0, 0}, 1e-5, {}},
        {"turned 1e-6 about y", {0, 1, 0}, 1e-6, {}},
        {"turned 0.4 about (1, 2, 0)", {1, 2, 0}, 0.4, {}},
        {"moved by (0.3, 0.1, 0)", {}, 0.0, {0.3, 0.1, 0}},
        {"moved by 1e-4 along x", {}, 0.0, {1e-4, 0, 0}},
        {"moved by 0.9 along y", {}, 0.0, {0, 0.9, 0}},
    };
    const Frame frame = Frame::xyz();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto motion = row.angle != 0.0
                                ? geometry::Rigid::rotation_about({{0, 0, 0}, row.axis / row.axis.length()}, row.angle)
                                : geometry::Rigid::translation_by(row.shift);
        const Frame moved = frame.moved(motion);
        const auto volume = [&](BooleanOperation operation) {
            return made_boolean_volume(modeling::torus_at_with(frame, major, minor),
                                       modeling::torus_at_with(moved, major, minor), operation);
        };
        const auto fuse = volume(BooleanOperation::Fuse);
        const auto common = volume(BooleanOperation::Intersect);
        ASSERT_TRUE(fuse.has_value()) << fuse.error().display();
        ASSERT_TRUE(common.has_value()) << common.error().display();
        EXPECT_NEAR(*fuse + *common, 2.0 * torus, 1e-9 * torus);
        EXPECT_LT(*common, torus);
        if (row.angle == 0.0) {
            EXPECT_NEAR(*common, moved_tori_common(major, minor, row.shift), 1e-6 * torus);
        }
        const auto cut = volume(BooleanOperation::Cut);
        ASSERT_FALSE(cut.has_value());
        const auto* pieces = cut.error().get_if<BooleanError::DisconnectedResult>();
        ASSERT_NE(pieces, nullptr) << cut.error().display();
        EXPECT_EQ(pieces->solids, 2U);
    }
}

// The signed distance of `p` from the tube of the ring torus (R, r) about
// the z axis of `frame`: negative inside.
double off_tube(const Frame& frame, double major, double minor, const Point3& p) {
    const Vector3 w = p - frame.origin;
    return std::hypot(std::hypot(dot(w, frame.x_dir), dot(w, frame.y_dir)) - major, dot(w, frame.z_dir)) - minor;
}

// The common volume of the torus (R, r) about the z axis through the
// origin and the torus (R, r) of `other`, from the torus's own coordinates:
// over a midpoint grid of the angle about the axis and the angle about the
// tube, the stretches of each ray from the tube's centre circle that lie in
// the other tube (its ends found by halving between samples on either side)
// give the volume element rho (R + rho cos(phi)) in closed form.
double tori_common(double major, double minor, const Frame& other) {
    constexpr double pi = std::numbers::pi;
    constexpr int turns = 720;
    constexpr int meridian = 360;
    constexpr int samples = 48;
    double sum = 0.0;
    for (int i = 0; i < turns; ++i) {
        const double theta = 2.0 * pi * (i + 0.5) / turns;
        const Vector3 out{std::cos(theta), std::sin(theta), 0.0};
        const Point3 centre = Point3{0, 0, 0} + major * out;
        for (int j = 0; j < meridian; ++j) {
            const double phi = 2.0 * pi * (j + 0.5) / meridian;
            const Vector3 ray = std::cos(phi) * out + Vector3{0, 0, std::sin(phi)};
            const auto inside = [&](double rho) { return off_tube(other, major, minor, centre + rho * ray) < 0.0; };
            const auto moment = [&](double rho) { return rho * rho * (0.5 * major + rho * std::cos(phi) / 3.0); };
            double from = 0.0;
            bool was = inside(0.0);
            for (int k = 1; k <= samples; ++k) {
                double lo = minor * (k - 1) / samples;
                double hi = minor * k / samples;
                const bool is = inside(hi);
                if (is == was) continue;
                for (int step = 0; step < 50; ++step) {
                    const double mid = 0.5 * (lo + hi);
                    (inside(mid) == was ? lo : hi) = mid;
                }
                if (was) sum += moment(lo) - moment(from);
                from = lo;
                was = is;
            }
            if (was) sum += moment(minor) - moment(from);
        }
    }
    return sum * (2.0 * pi / turns) * (2.0 * pi / meridian);
}

// A torus (1.5, 0.5) with its copy turned about an axis through its centre
// by less or more than twice the Villarceau angle (2 asin(r / R), 0.68 rad),
// or moved in its plane by less or more than twice the tube's radius or
// twice R - r, and turned and moved at once. Turned by exactly twice the
// Villarceau angle (or pi less it) a bisecting plane holds two Villarceau
// circles that cross where it touches both tori, and turned just past it
// (down to 1e-6 rad past it, or moved just past or short of twice r, down
// to 2e-8 from it) two curves of a cut turn sharply where they pass close to each other,
// as do the two curves of one cut turned just short of it (down to 2e-5 rad
// short, each then fitted in pieces);
// moved just short of 2R (to within 3e-7 of it) the sphere's two curves
// pass ever closer to each other. Turned or moved far, every
// section goes round the tube and meets a section of the other cut at two
// touching points, so that the two tori cross in two lenses: the common
// part and the cut fall into two solids and are refused as disconnected;
// moved by exactly twice r (the outer equator of each touching the inner
// one of the other) or past twice R - r, the tubes overlap in one piece
// and only the cut falls into two; moved by exactly twice R - r, the two
// lenses of the common part touch where the inner equators do, and the
// cut is one solid. Every answer agrees with the common volume of
// `tori_common`, and the fuse and the common with each other to rounding.
TEST(SolidBooleanTurnedCopies, ToriTurnedOrMovedFarFromTheirCopiesGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    constexpr double major = 1.5;
    constexpr double minor = 0.5;
    constexpr double torus = 2.0 * pi * pi * major * minor * minor;
    struct Row {
        const char* name;
        Vector3 axis;
        double angle;
        Vector3 shift;
        bool common_in_two;
        bool cut_in_two;
    };
    const Vector3 x{1, 0, 0};
    const Vector3 diameter{0.6, 0.8, 0};
    const double villarceau = 2.0 * std::asin(minor / major);
    const std::vector<Row> rows{
        {"turned 0.5 about x", x, 0.5, {}, false, true},
        {"turned 0.8 about x", x, 0.8, {}, true, true},
        {"turned 1.2 about x", x, 1.2, {}, true, true},
        {"turned pi/2 about x", x, 0.5 * pi, {}, true, true},
        {"turned twice the Villarceau angle about x", x, villarceau, {}, false, true},
        {"turned twice the Villarceau angle about a slanted diameter", diameter, villarceau, {}, false, true},
        {"turned pi less twice the Villarceau angle about x", x, pi - villarceau, {}, false, true},
        {"turned 5e-5 short of twice the Villarceau angle about x", x, villarceau - 5e-5, {}, false, true},
        {"turned 3e-5 short of twice the Villarceau angle about x", x, villarceau - 3e-5, {}, false, true},
        {"turned 2e-5 short of twice the Villarceau angle about a slanted diameter",
         diameter,
         villarceau - 2e-5,
         {},
         false,
         true},
        {"turned 1e-4 past twice the Villarceau angle about x", x, villarceau + 1e-4, {}, true, true},
        {"turned 3e-5 past twice the Villarceau angle about x", x, villarceau + 3e-5, {}, true, true},
        {"turned 1e-6 past twice the Villarceau angle about a slanted diameter",
         diameter,
         villarceau + 1e-6,
         {},
         true,
         true},
        {"turned 2e-3 past twice the Villarceau angle about a slanted diameter",
         diameter,
         villarceau + 2e-3,
         {},
         true,
         true},
        {"turned 0.5 about a slanted diameter", diameter, 0.5, {}, false, true},
        {"turned 0.8 about a slanted diameter", diameter, 0.8, {}, true, true},
        {"turned 1.2 about a slanted diameter", diameter, 1.2, {}, true, true},
        {"turned pi/2 about a slanted diameter", diameter, 0.5 * pi, {}, true, true},
        {"moved by 0.5 along x", {}, 0.0, {0.5, 0, 0}, false, true},
        {"moved by twice r along x", {}, 0.0, {1.0, 0, 0}, false, true},
        {"moved by twice r along a diameter", {}, 0.0, {0.6, 0.8, 0}, false, true},
        {"moved by 2e-3 past twice r along x", {}, 0.0, {1.002, 0, 0}, true, true},
        {"moved by 1e-3 past twice r along a diameter", {}, 0.0, {0.6006, 0.8008, 0}, true, true},
        {"moved by 2e-4 past twice r along a diameter", {}, 0.0, {0.60012, 0.80016, 0}, true, true},
        {"moved by 1e-5 past twice r along x", {}, 0.0, {1.00001, 0, 0}, true, true},
        {"moved by 1e-6 past twice r along x", {}, 0.0, {1.000001, 0, 0}, true, true},
        {"moved by 2e-7 past twice r along a diameter", {}, 0.0, {0.60000012, 0.80000016, 0}, true, true},
        {"moved by 2e-8 past twice r along x", {}, 0.0, {1.00000002, 0, 0}, true, true},
        {"moved by 2e-8 short of twice r along a diameter", {}, 0.0, {0.599999988, 0.799999984, 0}, false, true},
        {"moved by 1.2 along x", {}, 0.0, {1.2, 0, 0}, true, true},
        {"moved by 1.5 along a diameter", {}, 0.0, {0.9, 1.2, 0}, true, true},
        {"moved by 1.8 along y", {}, 0.0, {0, 1.8, 0}, true, true},
        {"moved by twice R - r along x", {}, 0.0, {2.0, 0, 0}, true, false},
        {"moved by twice R - r along a diameter", {}, 0.0, {1.2, 1.6, 0}, true, false},
        {"moved by 2.2 along x", {}, 0.0, {2.2, 0, 0}, false, true},
        {"moved by 2.5 along a diameter", {}, 0.0, {1.5, 2.0, 0}, false, true},
        {"moved by 2.8 along y", {}, 0.0, {0, 2.8, 0}, false, true},
        {"moved by 2.98, just short of twice R, along x", {}, 0.0, {2.98, 0, 0}, false, true},
        {"moved by 2.98 along a diameter", {}, 0.0, {1.788, 2.384, 0}, false, true},
        {"moved by 2.995, within 5e-3 of twice R, along x", {}, 0.0, {2.995, 0, 0}, false, true},
        {"moved by 2.999 along a diameter", {}, 0.0, {1.7994, 2.3992, 0}, false, true},
        {"moved by 5e-4 short of twice R along a diameter", {}, 0.0, {1.7997, 2.3996, 0}, false, true},
        {"moved by 3e-5 short of twice R along x", {}, 0.0, {2.99997, 0, 0}, false, true},
        {"moved by 1e-6 short of twice R along a diameter", {}, 0.0, {1.7999994, 2.3999992, 0}, false, true},
        {"moved by 3e-7 short of twice R along x", {}, 0.0, {2.9999997, 0, 0}, false, true},
        {"turned pi/3 about x and moved 0.3 along it", x, pi / 3.0, {0.3, 0, 0}, true, false},
    };
    const Frame frame = Frame::xyz();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto motion = geometry::Rigid::translation_by(row.shift);
        if (row.angle != 0.0) {
            motion = geometry::Rigid::rotation_about({{0, 0, 0}, row.axis / row.axis.length()}, row.angle)
                         .compose(motion);
        }
        const Frame moved = frame.moved(motion);
        const auto volume = [&](BooleanOperation operation) {
            return made_boolean_volume(modeling::torus_at_with(frame, major, minor),
                                       modeling::torus_at_with(moved, major, minor), operation);
        };
        const double common = tori_common(major, minor, moved);
        const auto expect_in_two = [](const std::expected<double, BooleanError>& answer) {
            ASSERT_FALSE(answer.has_value());
            const auto* pieces = answer.error().get_if<BooleanError::DisconnectedResult>();
            ASSERT_NE(pieces, nullptr) << answer.error().display();
            EXPECT_EQ(pieces->solids, 2U);
        };
        const double budget = 1e-4 * torus;
        const auto fuse = volume(BooleanOperation::Fuse);
        ASSERT_TRUE(fuse.has_value()) << fuse.error().display();
        EXPECT_NEAR(*fuse, 2.0 * torus - common, budget);
        const auto intersect = volume(BooleanOperation::Intersect);
        if (row.common_in_two) {
            expect_in_two(intersect);
        } else {
            ASSERT_TRUE(intersect.has_value()) << intersect.error().display();
            EXPECT_NEAR(*intersect, common, budget);
            EXPECT_NEAR(*fuse + *intersect, 2.0 * torus, 1e-9 * torus);
        }
        const auto cut = volume(BooleanOperation::Cut);
        if (row.cut_in_two) {
            expect_in_two(cut);
        } else {
            ASSERT_TRUE(cut.has_value()) << cut.error().display();
            EXPECT_NEAR(*cut, torus - common, budget);
            EXPECT_NEAR(*fuse - *cut, torus, 1e-9 * torus);
        }
    }
}

// The volume of the torus (R, r) about the z axis inside the box [lo, hi]:
// over each height z = r sin(alpha) and each x, the stretch of y where
// (R - w)^2 <= x^2 + y^2 <= (R + w)^2 (w the tube's half width there) meets
// the box's, in closed form, integrated by the midpoint rule; to about 1e-7
// of the torus.
double torus_in_box(double major, double minor, const Point3& lo, const Point3& hi) {
    constexpr double pi = std::numbers::pi;
    constexpr int heights = 400;
    constexpr int columns = 20000;
    const auto overlap = [](double a, double b, double c, double d) {
        return std::fmax(0.0, std::fmin(b, d) - std::fmax(a, c));
    };
    double sum = 0.0;
    for (int i = 0; i < heights; ++i) {
        const double alpha = -pi / 2 + (i + 0.5) * pi / heights;
        const double z = minor * std::sin(alpha);
        if (z < lo.z || z > hi.z) continue;
        const double w = minor * std::cos(alpha);
        const double from = std::fmax(lo.x, -(major + w));
        const double to = std::fmin(hi.x, major + w);
        if (!(to > from)) continue;
        double area = 0.0;
        for (int j = 0; j < columns; ++j) {
            const double x = from + (j + 0.5) * (to - from) / columns;
            const double outer = std::sqrt(std::fmax((major + w) * (major + w) - x * x, 0.0));
            const double inner = std::sqrt(std::fmax((major - w) * (major - w) - x * x, 0.0));
            area += overlap(-outer, -inner, lo.y, hi.y) + overlap(inner, outer, lo.y, hi.y);
        }
        sum += area * (to - from) / columns * w;
    }
    return sum * pi / heights;
}

// A block whose face lies in the plane of the torus's top circle, over part
// of the circle (the face then touches the torus along an arc of it) or
// under it (the face's edges cross the circle where the block cuts the
// tube). Touching from above, the common part is empty, the cut is the
// torus and the fuse, two solids along the arc, is refused as
// disconnected; from under it, every answer agrees with `torus_in_box`,
// but where the block, a bar across the whole ring, cuts the torus in two.
TEST(SolidBooleanTorusContacts, BlocksWithAFaceOnTheTopCircleGiveExactVolumes) {
    constexpr double pi = std::numbers::pi;
    constexpr double major = 1.5;
    constexpr double minor = 0.5;
    constexpr double torus = 2.0 * pi * pi * major * minor * minor;
    struct Row {
        const char* name;
        Point3 corner;
        Vector3 size;
        bool above;
        bool in_two;
    };
    const std::vector<Row> rows{
        {"over the circle from x = 1.2", {1.2, -1, 0.5}, {1, 2, 1}, true, false},
        {"over a corner of the circle", {1.2, 0.3, 0.5}, {1, 1, 1}, true, false},
        {"over half the circle", {-3, 0, 0.5}, {6, 3, 1}, true, false},
        {"over a bar across the circle", {-3, -0.3, 0.5}, {6, 0.6, 1}, true, false},
        {"under the circle from x = 1.2", {1.2, -1, -0.5}, {1, 2, 1}, false, false},
        {"under half the circle", {-3, 0, -0.5}, {6, 3, 1}, false, false},
        {"a bar under the circle", {-3, -0.3, -0.5}, {6, 0.6, 1}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Frame at = Frame::from_xz(row.corner, {1, 0, 0}, {0, 0, 1});
        const double box = row.size.x * row.size.y * row.size.z;
        const double common = torus_in_box(major, minor, row.corner, row.corner + row.size);
        const auto volume = [&](BooleanOperation operation) {
            return made_boolean_volume(modeling::torus_at_with(Frame::xyz(), major, minor),
                                       modeling::block_at_with(at, row.size.x, row.size.y, row.size.z), operation);
        };
        const auto in_two = [](const std::expected<double, BooleanError>& answer) {
            ASSERT_FALSE(answer.has_value());
            const auto* pieces = answer.error().get_if<BooleanError::DisconnectedResult>();
            ASSERT_NE(pieces, nullptr) << answer.error().display();
            EXPECT_EQ(pieces->solids, 2U);
        };
        const auto fuse = volume(BooleanOperation::Fuse);
        const auto intersect = volume(BooleanOperation::Intersect);
        const auto cut = volume(BooleanOperation::Cut);
        if (row.above) {
            EXPECT_EQ(common, 0.0);
            in_two(fuse);
            ASSERT_FALSE(intersect.has_value());
            EXPECT_NE(intersect.error().get_if<BooleanError::EmptyResult>(), nullptr) << intersect.error().display();
            ASSERT_TRUE(cut.has_value()) << cut.error().display();
            EXPECT_NEAR(*cut, torus, 1e-9 * torus);
            continue;
        }
        ASSERT_TRUE(fuse.has_value()) << fuse.error().display();
        EXPECT_NEAR(*fuse, torus + box - common, 1e-6 * torus);
        if (row.in_two) {
            in_two(intersect);
            in_two(cut);
            continue;
        }
        ASSERT_TRUE(intersect.has_value()) << intersect.error().display();
        ASSERT_TRUE(cut.has_value()) << cut.error().display();
        EXPECT_NEAR(*intersect, common, 1e-6 * torus);
        EXPECT_NEAR(*fuse + *intersect, torus + box, 1e-9 * torus);
        EXPECT_NEAR(*cut + *intersect, torus, 1e-9 * torus);
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
