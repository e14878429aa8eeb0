#include "boolean/face_face_contacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "boolean/edge_edge_contacts.h"
#include "boolean/edge_face_contacts.h"
#include "boolean/face_pair_fixtures.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/line.h"
#include "geometry/rigid.h"
#include "model/views/edge.h"
#include "modeling/faces.h"

namespace vorel::builders::boolean {
namespace {

namespace dim3 = geometry::dim3;
using fixtures::FacePairScene;
using geometry::Point2;
using geometry::Point3;
using topology::FaceKey;

constexpr double tol = 1e-9;

// The frame of the plane y = y0 whose (u, v) run along x and z.
dim3::Frame upright_frame(const Point3& origin) { return dim3::Frame{origin, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}; }

dim3::Frame level_frame(const Point3& origin) { return dim3::Frame{origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }

dim3::Frame flipped_frame(const Point3& origin) { return dim3::Frame{origin, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}}; }

std::expected<Probed, BooleanError> probe(FacePairScene& scene, FaceKey a, FaceKey b,
                                          const BooleanOptions& options = {}) {
    PreparedGeometry prepared;
    TrimCache trims;
    return probe_face_face(scene.model(), prepared, trims, a, b, options, 1e-4);
}

bool is_plain(const Probed& probed) {
    return probed.deferred.empty() && probed.incomplete.empty() && probed.unaccepted_branches == 0 &&
           probed.coincident_regions == 0;
}

TEST(FaceFaceContacts, ParallelPlanarFacesCoincideOnlyWhereTheyOverlap) {
    struct Row {
        const char* name;
        dim3::Frame frame_b;
        double size_b;
        bool coincident;
    };
    // Face A: the unit square [0, 1]^2 of z = 0 (the 4 x 4 square for the
    // row that holds B inside).
    const std::vector<Row> rows = {
        {"shifted by half a side", level_frame({0.5, 0, 0}), 1.0, true},
        {"facing the other way", flipped_frame({0.5, 0.5, 0}), 1.0, true},
        {"sharing one edge", level_frame({1, 0, 0}), 1.0, false},
        {"beside each other", level_frame({2, 0, 0}), 1.0, false},
        {"two tolerances above", level_frame({0.5, 0, 2 * tol}), 1.0, false},
        // A strip narrower than the tolerance is a touch along the shared
        // side, where the network merges the two sides into one span.
        {"over a strip half a tolerance wide", level_frame({1 - 0.5 * tol, 0, 0}), 1.0, false},
        {"over a strip two tolerances wide", level_frame({1 - 2 * tol, 0, 0}), 1.0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FacePairScene scene;
        const FaceKey a = scene.rectangle(dim3::Frame::xyz(), 1.0, 1.0);
        const FaceKey b = scene.rectangle(row.frame_b, row.size_b, row.size_b);
        const auto probed = probe(scene, a, b);
        ASSERT_TRUE(probed.has_value());
        EXPECT_TRUE(is_plain(*probed));
        if (row.coincident) {
            EXPECT_EQ(probed->contacts, std::vector<Contact>{Contact::CoincidentFaces{}});
        } else {
            EXPECT_TRUE(probed->contacts.empty());
        }
    }

    // An L about a unit square in its notch, touching it along two sides
    // only: the mean of the L's boundary points, (4/3, 4/3), lies in the
    // square but not in the L, so it shows no overlap. Moved into the notch's corner, the
    // square overlaps the L.
    const auto l_shape = modeling::polygon_with_holes_with(
        dim3::Frame::xyz(), std::vector<Point3>{{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, {});
    ASSERT_TRUE(l_shape.has_value());
    for (const auto& [origin, coincident] : {std::pair{Point3{1, 1, 0}, false}, std::pair{Point3{0.5, 0.5, 0}, true}}) {
        SCOPED_TRACE(origin.x);
        FacePairScene scene;
        const FaceKey l_face = scene.add(l_shape->model, l_shape->key);
        const FaceKey square = scene.rectangle(level_frame(origin), 1.0, 1.0);
        for (const auto& [first, second] : {std::pair{l_face, square}, std::pair{square, l_face}}) {
            const auto probed = probe(scene, first, second);
            ASSERT_TRUE(probed.has_value());
            EXPECT_EQ(probed->contacts.empty(), !coincident);
        }
    }

    // B wholly inside A: A's probe points all miss B, B's lie inside A.
    FacePairScene scene;
    const FaceKey a = scene.rectangle(dim3::Frame::xyz(), 4.0, 4.0);
    const FaceKey b = scene.rectangle(level_frame({1, 1, 0}), 1.0, 1.0);
    for (const auto& [first, second] : {std::pair{a, b}, std::pair{b, a}}) {
        const auto probed = probe(scene, first, second);
        ASSERT_TRUE(probed.has_value());
        EXPECT_EQ(probed->contacts, std::vector<Contact>{Contact::CoincidentFaces{}});
    }
}

TEST(FaceFaceContacts, PlanesApartBuildNoTrim) {
    FacePairScene scene;
    const FaceKey a = scene.rectangle(dim3::Frame::xyz(), 1.0, 1.0);
    const FaceKey b = scene.rectangle(level_frame({0, 0, 1}), 1.0, 1.0);
    scene.model().edit_faces().get(b)->pcurves = {};
    PreparedGeometry prepared;
    TrimCache trims;
    const auto probed = probe_face_face(scene.model(), prepared, trims, a, b, BooleanOptions{}, 1e-4);
    ASSERT_TRUE(probed.has_value());
    EXPECT_TRUE(probed->contacts.empty());
    EXPECT_TRUE(trims.domains.empty());
}

TEST(FaceFaceContacts, CrossingPlanarFacesImprintTheirCommonStretch) {
    // A: x in [-2, 2], y in [-0.5, 0.5] of z = 0. B, upright in y = 0: x in
    // [-0.5, 0.5], z from `low` up 4. Their planes meet along the x axis.
    struct Row {
        const char* name;
        double low;
        bool imprinted;
    };
    const std::vector<Row> rows = {
        {"crossing like a plus sign", -2.0, true},
        {"B above the line", 1.0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FacePairScene scene;
        const FaceKey a = scene.rectangle(level_frame({-2, -0.5, 0}), 4.0, 1.0);
        const FaceKey b = scene.rectangle(upright_frame({-0.5, 0, row.low}), 1.0, 4.0);
        const auto probed = probe(scene, a, b);
        ASSERT_TRUE(probed.has_value());
        EXPECT_TRUE(is_plain(*probed));
        if (!row.imprinted) {
            EXPECT_TRUE(probed->contacts.empty());
            continue;
        }
        ASSERT_EQ(probed->contacts.size(), 2u);
        struct Expected {
            ContactCell cell;
            Point2 start;
            Point2 end;
        };
        const Expected expected[] = {{ContactCell::First, {1.5, 0.5}, {2.5, 0.5}},
                                     {ContactCell::Second, {0.0, 2.0}, {1.0, 2.0}}};
        for (std::size_t k = 0; k < 2; ++k) {
            const auto* imprint = probed->contacts[k].get_if<Contact::Imprint>();
            ASSERT_NE(imprint, nullptr);
            EXPECT_EQ(imprint->cell, expected[k].cell);
            EXPECT_FALSE(imprint->tangential);
            const auto& curve = imprint->imprint.curve;
            ASSERT_TRUE(curve.curve.is<dim3::Line>());
            EXPECT_EQ(curve.interval, (geometry::Interval{{0.0}, {1.0}}));
            EXPECT_LT(geometry::distance(curve.curve.point_at(0.0), {-0.5, 0, 0}), 1e-12);
            EXPECT_LT(geometry::distance(curve.curve.point_at(1.0), {0.5, 0, 0}), 1e-12);
            const auto& pcurve = imprint->imprint.pcurve;
            ASSERT_TRUE(pcurve.curve.is<geometry::dim2::Line2>());
            EXPECT_LT(geometry::distance(pcurve.point_at(0.0), expected[k].start), 1e-12);
            EXPECT_LT(geometry::distance(pcurve.point_at(1.0), expected[k].end), 1e-12);
        }
    }
}

TEST(FaceFaceContacts, NearlyParallelPlanarFacesCrossWhereTheyPartBeyondTheTolerance) {
    // A: the square [0, 2]^2 of z = 0. B: the same square turned by `angle`
    // about the line y = 1 of that plane, within the angular tolerance
    // (1e-8) of A's. Its sides part from A by sin(angle) mm: beyond the
    // linear tolerance the planes cross along that line, which A and B both
    // hold from x = 0 to 2; within it they are one plane.
    struct Row {
        const char* name;
        double angle;
        bool crossing;
    };
    const std::vector<Row> rows = {
        {"turned by 5e-9 rad", 5e-9, true},
        {"turned by -3e-9 rad", -3e-9, true},
        {"turned by 5e-10 rad", 5e-10, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double c = std::cos(row.angle);
        const double s = std::sin(row.angle);
        FacePairScene scene;
        const FaceKey a = scene.rectangle(level_frame({0, 0, 0}), 2.0, 2.0);
        const FaceKey b = scene.rectangle(dim3::Frame{{0, 1 - c, -s}, {1, 0, 0}, {0, c, s}, {0, -s, c}}, 2.0, 2.0);
        const auto probed = probe(scene, a, b);
        ASSERT_TRUE(probed.has_value());
        EXPECT_TRUE(probed->deferred.empty() && probed->incomplete.empty() && probed->unaccepted_branches == 0);
        if (!row.crossing) {
            EXPECT_EQ(probed->contacts, std::vector<Contact>{Contact::CoincidentFaces{}});
            continue;
        }
        ASSERT_EQ(probed->contacts.size(), 2u);
        for (const auto& contact : probed->contacts) {
            const auto* imprint = contact.get_if<Contact::Imprint>();
            ASSERT_NE(imprint, nullptr);
            const auto& curve = imprint->imprint.curve;
            const Point3 start = curve.curve.point_at(curve.interval.start.value);
            const Point3 end = curve.curve.point_at(curve.interval.end.value);
            EXPECT_LT(std::fmin(geometry::distance(start, {0, 1, 0}) + geometry::distance(end, {2, 1, 0}),
                                geometry::distance(start, {2, 1, 0}) + geometry::distance(end, {0, 1, 0})),
                      1e-9);
        }
    }
}

// The straight boundary edges of `face` that pass within the tolerance of
// `p`.
std::vector<topology::EdgeKey> edges_through(FacePairScene& scene, FaceKey face, const Point3& p) {
    std::vector<topology::EdgeKey> through;
    for (const auto& edge : model::views::Face(scene.model(), face, false).edges()) {
        if (edge.core().trimmed_curve().contains(p, tol)) through.push_back(edge.core().key());
    }
    return through;
}

// The point contacts that the edge probes find where `p` lies on the
// boundaries: of the edges through `p` of `a` with those of `b`, else of
// each of them with the other face.
std::vector<Point3> boundary_crossings_at(FacePairScene& scene, FaceKey a, FaceKey b, const Point3& p) {
    const auto through_a = edges_through(scene, a, p);
    const auto through_b = edges_through(scene, b, p);
    std::vector<Contact> contacts;
    const auto add = [&](const std::expected<Probed, BooleanError>& probed) {
        EXPECT_TRUE(probed.has_value());
        if (probed) contacts.insert(contacts.end(), probed->contacts.begin(), probed->contacts.end());
    };
    for (const auto edge_a : through_a) {
        for (const auto edge_b : through_b) {
            add(probe_edge_edge(scene.model(), PairKind::EdgeEdge{edge_a, edge_b}, BooleanOptions{}, 1e-4));
        }
    }
    if (contacts.empty()) {
        PreparedGeometry prepared;
        TrimCache trims;
        for (const auto edge : through_a) {
            add(probe_edge_face(scene.model(), prepared, trims, edge, b, BooleanOptions{}, 1e-4));
        }
        for (const auto edge : through_b) {
            add(probe_edge_face(scene.model(), prepared, trims, edge, a, BooleanOptions{}, 1e-4));
        }
    }
    std::vector<Point3> points;
    for (const auto& contact : contacts) {
        if (const auto* point = contact.get_if<Contact::Point>()) points.push_back(point->point);
    }
    return points;
}

TEST(FaceFaceContacts, CrossingsAlongEdgesEndWhereTheEdgeProbesCrossTheBoundaries) {
    // A side of block(2, 2, 2) and a side of its copy turned by `angle`
    // about `axis` through the centre. Either the planes cross at that
    // angle, and are placed across their line only to the rounding of their
    // frames over it, or their line runs along an edge of a face at that
    // angle and leaves the face where it crosses the edge, found along the
    // line only as poorly. The ends must be where the edge probes put the
    // crossing of the faces' boundaries there, one point for the network:
    // found from the planes they lay up to 2.3e-8 mm off.
    struct Side {
        geometry::Vector3 normal;
        Point3 at;
    };
    struct Row {
        const char* name;
        geometry::Vector3 axis;
        double angle;
        Side a;
        Side b;
    };
    const Side front{{0, 1, 0}, {1, 0, 1}};
    const Side left{{1, 0, 0}, {0, 1, 1}};
    const Side back{{0, 1, 0}, {1, 2, 1}};
    const Side top{{0, 0, 1}, {1, 1, 2}};
    const std::vector<Row> rows = {
        {"fronts turned by 1e-8 rad about x", {1, 0, 0}, 1e-8, front, front},
        {"fronts turned by -1e-8 rad about x", {1, 0, 0}, -1e-8, front, front},
        {"fronts turned by 2e-8 rad about x", {1, 0, 0}, 2e-8, front, front},
        {"fronts turned by 3e-8 rad about x", {1, 0, 0}, 3e-8, front, front},
        {"front and left turned by 1e-7 rad about (1, 2, 0)", {1, 2, 0}, 1e-7, front, left},
        {"top and back turned by 1e-7 rad about (0.3, -0.5, 0.8)", {0.3, -0.5, 0.8}, 1e-7, top, back},
        {"tops turned by 1e-7 rad about (0.2, 0.1, 1)", {0.2, 0.1, 1}, 1e-7, top, top},
        {"top and left turned by 1e-7 rad about (0.2, 0.1, 1)", {0.2, 0.1, 1}, 1e-7, top, left},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const dim3::Frame frame = dim3::Frame::xyz();
        const auto motion = geometry::Rigid::rotation_about({{1, 1, 1}, row.axis / row.axis.length()}, row.angle);
        const auto block = modeling::block_at_with(frame, 2.0, 2.0, 2.0);
        const auto turned = modeling::block_at_with(frame.moved(motion), 2.0, 2.0, 2.0);
        ASSERT_TRUE(block.has_value() && turned.has_value());
        const auto is = [](const Side& side) {
            return [&side](const dim3::Surface& surface) {
                const auto* plane = surface.get_if<dim3::Plane>();
                return plane != nullptr && std::fabs(dot(plane->frame.z_dir, side.normal)) > 0.9 &&
                       std::fabs(dot(plane->frame.z_dir, side.at - plane->frame.origin)) < 0.5;
            };
        };
        FacePairScene scene;
        const FaceKey a = scene.face_of(block->model, is(row.a));
        const FaceKey b = scene.face_of(turned->model, is(row.b));
        const auto probed = probe(scene, a, b);
        ASSERT_TRUE(probed.has_value()) << probed.error().display();
        ASSERT_FALSE(probed->contacts.empty());
        for (const auto& contact : probed->contacts) {
            const auto* imprint = contact.get_if<Contact::Imprint>();
            ASSERT_NE(imprint, nullptr);
            const auto& curve = imprint->imprint.curve;
            for (const double t : {curve.interval.start.value, curve.interval.end.value}) {
                const Point3 end = curve.curve.point_at(t);
                const auto crossings = boundary_crossings_at(scene, a, b, end);
                ASSERT_FALSE(crossings.empty());
                const auto nearest = std::ranges::min(crossings, {},
                                                      [&](const Point3& p) { return geometry::distance(p, end); });
                EXPECT_LE(geometry::distance(end, nearest), tol);
            }
        }
    }
}

TEST(FaceFaceContacts, PassesTrimErrorsOn) {
    struct Row {
        const char* name;
        dim3::Frame frame_b;
        bool erase_pcurves;
        std::size_t max_depth;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"coplanar without trim curves", level_frame({0.5, 0, 0}), true, 32, nullptr},
        {"crossing without trim curves", upright_frame({0, 0.5, -1}), true, 32, nullptr},
        {"crossings that cannot be searched", upright_frame({0, 0.5, -1}), false, 0,
         "Boolean trim intersection failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FacePairScene scene;
        const FaceKey a = scene.rectangle(dim3::Frame::xyz(), 1.0, 1.0);
        const FaceKey b = scene.rectangle(row.frame_b, 1.0, 2.0);
        if (row.erase_pcurves) scene.model().edit_faces().get(b)->pcurves = {};
        BooleanOptions options;
        options.intersection.max_depth = row.max_depth;
        const auto probed = probe(scene, a, b, options);
        ASSERT_FALSE(probed.has_value());
        if (row.message != nullptr) {
            EXPECT_EQ(probed.error().display(), row.message);
        } else {
            const auto* missing = probed.error().get_if<BooleanError::MissingTrimCurve>();
            ASSERT_NE(missing, nullptr);
            EXPECT_EQ(missing->face, b);
        }
    }
}

}  // namespace
}  // namespace vorel::builders::boolean
