#include "boolean/edge_bound_contact.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <vector>

#include "boolean/face_pair_fixtures.h"
#include "boolean/general_face_pair.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/rodrigues.h"
#include "geometry/dim3/torus.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
using fixtures::FacePairScene;
using geometry::Point3;
using geometry::Vector3;
using topology::FaceKey;

constexpr double pi = std::numbers::pi;
constexpr double tol = 1e-9;
constexpr double major = 20.0;
constexpr double minor = 5.0;

// A rigid turn about an axis through the origin.
struct Turn {
    Vector3 axis;
    double angle = 0.0;

    [[nodiscard]] Vector3 of(const Vector3& v) const { return dim3::rodrigues_rotate(axis, angle, v); }
    [[nodiscard]] Point3 of(const Point3& p) const { return Point3{0, 0, 0} + of(p - Point3{0, 0, 0}); }
    [[nodiscard]] dim3::Frame of(const Point3& origin, const Vector3& x, const Vector3& z) const {
        return dim3::Frame{of(origin), of(x), of(cross(z, x)), of(z)};
    }
};

// A face of a surface over a parameter box.
struct Patch {
    dim3::Surface surface;
    std::array<double, 4> box;
};

// The torus about the z axis through `centre`, over u in [u0, u1].
Patch quarter(const Turn& turn, const Point3& centre, double u0, double u1) {
    return {dim3::Torus{turn.of(centre, {1, 0, 0}, {0, 0, 1}), major, minor}, {u0, u1, 0.0, 2 * pi}};
}

// The cylinder of `radius` about the line through (R, 0, 0) along `axis`,
// over heights [v0, v1].
Patch leg(const Turn& turn, const Vector3& axis, double radius, double v0, double v1) {
    return {dim3::Cylinder{turn.of({major, 0, 0}, {0, 0, 1}, axis), radius}, {0.0, 2 * pi, v0, v1}};
}

FaceKey add(FacePairScene& scene, const Patch& patch) {
    return scene.patch(patch.surface, patch.box[0], patch.box[1], patch.box[2], patch.box[3]);
}

struct Row {
    const char* name;
    Patch (*first)(const Turn&);
    Patch (*second)(const Turn&);
    bool separated;
};

Patch first_quarter(const Turn& turn) { return quarter(turn, {0, 0, 0}, 0.0, pi / 2); }
Patch down_y(const Turn& turn, double radius, double v0) { return leg(turn, {0, -1, 0}, radius, v0, v0 + 30.0); }

// The walls of the quarter of the torus about z with x, y > 0 and of legs
// and bends at its end on y = 0, where the torus's points rise by (R + r
// cos v) sin u above the plane. A leg of the tube's radius is tangent to
// the torus all round the end's rim; one that reaches back past the plane
// crosses the torus near that rim.
const std::vector<Row> rows = {
    {"leg continuing the tube", first_quarter, [](const Turn& t) { return down_y(t, minor, 0.0); }, true},
    {"leg standing off the end", first_quarter, [](const Turn& t) { return down_y(t, minor, 0.5); }, true},
    {"thicker leg round the end", first_quarter, [](const Turn& t) { return down_y(t, minor + 1.0, 0.0); }, true},
    {"leg reaching back past the end", first_quarter, [](const Turn& t) { return down_y(t, minor, -0.5); }, false},
    {"leg reaching back by more than the tolerance", first_quarter,
     [](const Turn& t) { return down_y(t, minor, -1e3 * tol); }, false},
    {"leg tilted across the end", first_quarter,
     [](const Turn& t) { return leg(t, dim3::rodrigues_rotate({0, 0, 1}, 0.01, {0, -1, 0}), minor, 0.0, 30.0); },
     false},
    {"quarter over more than half a turn", [](const Turn& t) { return quarter(t, {0, 0, 0}, 0.0, 1.1 * pi); },
     [](const Turn& t) { return down_y(t, minor, 0.0); }, false},
    {"bend turning the other way", first_quarter, [](const Turn& t) { return quarter(t, {40, 0, 0}, pi, 1.5 * pi); },
     true},
    {"bend turning back over the quarter", first_quarter,
     [](const Turn& t) { return quarter(t, {40, 0, 0}, 0.5 * pi, pi); }, false},
};

TEST(EdgeBoundContact, SeparatesFacesOnlyWhereAnEndPlaneHoldsThemApart) {
    const std::array turns = {Turn{{0, 0, 1}, 0.0}, Turn{Vector3{0.3, -0.5, 0.7}.normalized(), 1.1}};
    for (const auto& turn : turns) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(turn.angle);
            FacePairScene scene;
            const FaceKey a = add(scene, row.first(turn));
            const FaceKey b = add(scene, row.second(turn));
            EXPECT_EQ(can_meet_only_on_edges(scene.model(), a, b, tol), row.separated);
            EXPECT_EQ(can_meet_only_on_edges(scene.model(), b, a, tol), row.separated);
        }
    }
}

TEST(EdgeBoundContact, GeneralProbeLeavesSeparatedFacesToTheEdgeProbes) {
    FacePairScene scene;
    const FaceKey a = add(scene, first_quarter(Turn{{0, 0, 1}, 0.0}));
    const FaceKey b = add(scene, down_y(Turn{{0, 0, 1}, 0.0}, minor, 0.0));
    PreparedGeometry prepared;
    TrimCache trims;
    const auto probed = probe_general_face_pair(scene.model(), prepared, trims, a, b, {});
    ASSERT_TRUE(probed.has_value());
    EXPECT_TRUE(probed->contacts.empty());
    EXPECT_TRUE(probed->deferred.empty());
    EXPECT_TRUE(probed->incomplete.empty());
    // Nothing was marched.
    EXPECT_TRUE(prepared.surfaces.empty());
}

}  // namespace
}  // namespace vorel::builders::boolean
