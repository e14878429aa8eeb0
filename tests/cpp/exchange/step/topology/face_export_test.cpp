/*
 * Checks the STEP records written for whole faces and shells of primitive solids. Models go
 * through write_face or write_shell with a builder, which collects the instances, and a memo,
 * which lets neighbouring faces share vertices and edge curves. The tests then follow the
 * references from face to bound, loop, oriented edge and curve, and check that the text parses
 * back to the same instances. The later tests swap a face's surface to force errors and look at
 * what is left in the builder.
 */
#include "exchange/step/topology/face_export.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "exchange/step/export_records.h"
#include "exchange/step/part21/parser.h"
#include "exchange/step/part21/writer.h"
#include "geometry/dim3/frame.h"
#include "model/views/solid.h"
#include "modeling/solids.h"

namespace vorel::exchange::step::topology {
namespace {

using geometry::dim3::Frame;
using geometry::dim3::Surface;
using part21::EntityId;
using part21::Record;
using part21::Value;

// Ids start at 1, so instance n is at index n - 1, and at() throws on an id that names nothing.
const Record& record_of(const InstanceBuilder& builder, EntityId id) {
    return builder.instances().at(id.value - 1).instance.records.at(0);
}

std::vector<std::string> keywords(const InstanceBuilder& builder) {
    std::vector<std::string> out;
    for (const auto& instance : builder.instances()) out.push_back(instance.instance.records[0].keyword);
    return out;
}

std::size_t count_keyword(const InstanceBuilder& builder, const std::string& keyword) {
    std::size_t n = 0;
    for (const auto& k : keywords(builder)) n += k == keyword ? 1 : 0;
    return n;
}

using testing::expect_earlier_references;

// Every reference names an earlier instance, and every edge curve is used
// by exactly two oriented edges, in opposite directions: the shells are
// closed and consistently oriented.
void expect_consistent_records(const InstanceBuilder& builder) {
    // Maps each edge curve id to the senses of the oriented edges that use it, with T as true.
    // Parameter 3 of ORIENTED_EDGE refers to the edge curve and parameter 4 is the sense.
    std::map<EntityId, std::vector<bool>> uses;
    for (const auto& instance : builder.instances()) {
        for (const auto& record : instance.instance.records) {
            for (const auto& value : record.params) expect_earlier_references(value, instance.id);
            if (record.keyword == "ORIENTED_EDGE") {
                uses[*record.params.at(3).as_ref()].push_back(record.params.at(4).as_enum()->name == "T");
            }
        }
    }
    // Goes over the instances again rather than over the map, so that an edge curve no oriented
    // edge uses is caught too: the lookup then creates an empty list and the size check fails on
    // 0.
    for (const auto& instance : builder.instances()) {
        if (instance.instance.records[0].keyword != "EDGE_CURVE") continue;
        SCOPED_TRACE(instance.id.display());
        const auto& orientations = uses[instance.id];
        ASSERT_EQ(orientations.size(), 2u);
        EXPECT_NE(orientations[0], orientations[1]);
    }
}

// The text of the builder's instances parses back to the same instances.
void expect_parses_back(InstanceBuilder builder) {
    // Copied first, because the next line moves the builder into finish and it cannot be read
    // afterwards.
    const std::vector<part21::ParsedInstance> written = builder.instances();
    const auto text = part21::exchange_to_string(std::move(builder).finish({}));
    ASSERT_TRUE(text.has_value());
    const auto parsed = part21::parse_exchange(*text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().display();
    ASSERT_EQ(parsed->instances().size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(parsed->instances()[i].id, written[i].id);
        EXPECT_EQ(parsed->instances()[i].instance, written[i].instance);
    }
}

model::views::Sheet outer_sheet(const model::Model& model) {
    // Takes the first solid, so the model must hold at least one.
    const auto& [key, solid] = *model.solids().begin();
    return model::views::Solid(model, key, solid.outer_shell).shells().at(0);
}

TEST(FaceExport, PrimitiveShellsWriteConsistentRecords) {
    const struct {
        const char* name;
        model::Model model;
        // Expected counts for the whole shell. The block's 6 faces of 4 sides make 24 edge uses,
        // which share 12 curves; the cylinder has one point on each of its two circles, and the
        // seam joins them.
        std::size_t faces;
        std::size_t vertex_points;
        std::size_t edge_curves;
    } rows[] = {
        {"block", modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value().model, 6, 8, 12},
        // Two vertexless circles and one seam along the side.
        {"cylinder", modeling::cylinder_at_with(Frame::xyz(), 2.0, 5.0).value().model, 3, 2, 3},
        // One meridian between the two poles.
        {"sphere", modeling::sphere_at_with(Frame::xyz(), 3.0).value().model, 1, 2, 1},
        // Two seam circles through one corner.
        {"torus", modeling::torus_at_with(Frame::xyz(), 5.0, 1.0).value().model, 1, 1, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstanceBuilder builder;
        ExportMemo memo;
        const auto shell = write_shell(builder, row.model, outer_sheet(row.model), memo);
        ASSERT_TRUE(shell.has_value()) << shell.error().display();
        // Ids count up from 1, so an id equal to the number of instances means the shell was
        // written last, after everything it refers to.
        EXPECT_EQ(shell->value, builder.instances().size());
        const Record& record = record_of(builder, *shell);
        EXPECT_EQ(record.keyword, "CLOSED_SHELL");
        const auto& faces = *record.params.at(1).as_list();
        EXPECT_EQ(faces.size(), row.faces);
        for (const auto& face : faces) EXPECT_EQ(record_of(builder, *face.as_ref()).keyword, "ADVANCED_FACE");
        EXPECT_EQ(count_keyword(builder, "ADVANCED_FACE"), row.faces);
        EXPECT_EQ(count_keyword(builder, "VERTEX_POINT"), row.vertex_points);
        EXPECT_EQ(count_keyword(builder, "EDGE_CURVE"), row.edge_curves);
        expect_consistent_records(builder);
        expect_parses_back(std::move(builder));
    }
}

TEST(FaceExport, AQuadrilateralWritesItsRecordsInTwoPasses) {
    const model::Model model = modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value().model;
    const auto faces = outer_sheet(model).faces();
    InstanceBuilder builder;
    ExportMemo memo;
    ASSERT_TRUE(write_face(builder, model, faces[0], memo).has_value());
    // The first pass writes the surface and all four corners, the second a line, an edge curve and
    // an oriented edge for each side. Loop, bound and face close the sequence, so each record
    // follows those it refers to.
    const std::vector<std::string> topological{"PLANE",
                                               "VERTEX_POINT",
                                               "VERTEX_POINT",
                                               "VERTEX_POINT",
                                               "VERTEX_POINT",
                                               "LINE",
                                               "EDGE_CURVE",
                                               "ORIENTED_EDGE",
                                               "LINE",
                                               "EDGE_CURVE",
                                               "ORIENTED_EDGE",
                                               "LINE",
                                               "EDGE_CURVE",
                                               "ORIENTED_EDGE",
                                               "LINE",
                                               "EDGE_CURVE",
                                               "ORIENTED_EDGE",
                                               "EDGE_LOOP",
                                               "FACE_OUTER_BOUND",
                                               "ADVANCED_FACE"};
    std::vector<std::string> written;
    // Drops points, directions, vectors and placements, which come in between as the geometry
    // needs them, so the list shows only the surface, the curves and the topology.
    for (const auto& keyword : keywords(builder)) {
        if (keyword != "CARTESIAN_POINT" && keyword != "DIRECTION" && keyword != "VECTOR" &&
            keyword != "AXIS2_PLACEMENT_3D") {
            written.push_back(keyword);
        }
    }
    EXPECT_EQ(written, topological);
    EXPECT_EQ(memo.edge_curves.size(), 4u);

    // Every other face of the block shares an edge with some face before it
    // and writes no new EDGE_CURVE for that edge.
    const std::size_t before = count_keyword(builder, "EDGE_CURVE");
    // Passes the same memo again; with an empty one all four edges would be written anew.
    ASSERT_TRUE(write_face(builder, model, faces[1], memo).has_value());
    EXPECT_LT(count_keyword(builder, "EDGE_CURVE"), before + 4);
}

TEST(FaceExport, AWholeSphereIsOneBoundAlongOneMeridian) {
    const model::Model model = modeling::sphere_at_with(Frame::xyz(), 3.0).value().model;
    InstanceBuilder builder;
    ExportMemo memo;
    const auto face = write_face(builder, model, outer_sheet(model).faces().at(0), memo);
    ASSERT_TRUE(face.has_value()) << face.error().display();
    const Record& advanced = record_of(builder, *face);
    // Parameter 1 of ADVANCED_FACE lists the bounds, 2 is the surface and 3 tells whether the face
    // agrees with the surface's normal.
    EXPECT_EQ(advanced.params.at(3).as_enum()->name, "T");
    EXPECT_EQ(record_of(builder, *advanced.params.at(2).as_ref()).keyword, "SPHERICAL_SURFACE");
    const auto& bounds = *advanced.params.at(1).as_list();
    ASSERT_EQ(bounds.size(), 1u);
    const Record& bound = record_of(builder, *bounds[0].as_ref());
    EXPECT_EQ(bound.keyword, "FACE_OUTER_BOUND");
    const auto& oriented = *record_of(builder, *bound.params.at(1).as_ref()).params.at(1).as_list();
    // Cut open along one meridian, the sphere has a boundary that goes up it and comes back down,
    // so the loop holds the same edge curve twice, first as T and then as F.
    ASSERT_EQ(oriented.size(), 2u);
    const Record& first = record_of(builder, *oriented[0].as_ref());
    const Record& second = record_of(builder, *oriented[1].as_ref());
    EXPECT_EQ(*first.params[3].as_ref(), *second.params[3].as_ref());
    EXPECT_EQ(first.params[4].as_enum()->name, "T");
    EXPECT_EQ(second.params[4].as_enum()->name, "F");

    // South pole to north pole along a circle, in the circle's sense.
    const Record& seam = record_of(builder, *first.params[3].as_ref());
    // Goes from a VERTEX_POINT to its CARTESIAN_POINT and reads the third coordinate. With radius
    // 3 about the origin, the poles lie at z = -3 and z = 3.
    const auto z_of = [&](const Value& vertex) {
        const Record& point = record_of(builder, *record_of(builder, *vertex.as_ref()).params.at(1).as_ref());
        return *(*point.params.at(1).as_list())[2].as_real();
    };
    EXPECT_NEAR(z_of(seam.params[1]), -3.0, 1e-12);
    EXPECT_NEAR(z_of(seam.params[2]), 3.0, 1e-12);
    EXPECT_EQ(record_of(builder, *seam.params[3].as_ref()).keyword, "CIRCLE");
    EXPECT_EQ(seam.params[4].as_enum()->name, "T");
}

TEST(FaceExport, AWholeTorusRunsTwoSeamsThroughOneCorner) {
    const model::Model model = modeling::torus_at_with(Frame::xyz(), 5.0, 1.0).value().model;
    InstanceBuilder builder;
    ExportMemo memo;
    const auto face = write_face(builder, model, outer_sheet(model).faces().at(0), memo);
    ASSERT_TRUE(face.has_value()) << face.error().display();
    const Record& bound = record_of(builder, *(*record_of(builder, *face).params.at(1).as_list())[0].as_ref());
    const auto& oriented = *record_of(builder, *bound.params.at(1).as_ref()).params.at(1).as_list();
    // Unrolled, the torus is a rectangle whose opposite sides are the same circle in space. The
    // loop runs along one seam, then the other, then back along both in turn, which gives T, T, F,
    // F and equal ids at 0 and 2 and at 1 and 3.
    ASSERT_EQ(oriented.size(), 4u);
    std::vector<std::string> senses;
    std::vector<EntityId> seams;
    for (const auto& use : oriented) {
        const Record& record = record_of(builder, *use.as_ref());
        senses.push_back(record.params[4].as_enum()->name);
        seams.push_back(*record.params[3].as_ref());
    }
    EXPECT_EQ(senses, (std::vector<std::string>{"T", "T", "F", "F"}));
    EXPECT_EQ(seams[0], seams[2]);
    EXPECT_EQ(seams[1], seams[3]);
    EXPECT_NE(seams[0], seams[1]);
    for (const EntityId seam : {seams[0], seams[1]}) {
        const Record& edge = record_of(builder, seam);
        // The rectangle's four corners fall on one point, so each seam is a closed circle that
        // starts and ends at the same vertex.
        EXPECT_EQ(edge.params[1], edge.params[2]);
        EXPECT_EQ(record_of(builder, *edge.params[3].as_ref()).keyword, "CIRCLE");
    }
}

TEST(FaceExport, FailuresBeforeTheFaceWriteNothing) {
    const model::Model sphere = modeling::sphere_at_with(Frame::xyz(), 3.0).value().model;
    const model::Model block = modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value().model;
    const auto sphere_face = (*sphere.faces().begin()).first;
    const auto block_face = (*block.faces().begin()).first;
    // A support whose normal vanishes at (0, 0): its first row collapses.
    using namespace geometry::dim3::nurbs;
    // A 2 by 2 net, used below with degree 1 in both directions. The first row holds (0, 0, 0)
    // twice, so the derivative along that row is zero, and so is the cross product that gives the
    // normal.
    auto net = ControlNet::from_cartesian({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 1}}, std::vector<double>(4, 1.0), 2,
                                          2);
    const auto knots = KnotVector::create({0, 0, 1, 1}).value();
    const Surface pinched = NurbsSurface::create(1, 1, std::move(net).value(), knots, knots).value();
    const geometry::dim3::Curve line = geometry::dim3::Line{{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, 1.0};
    const struct {
        const char* name;
        const model::Model* base;
        vorel::topology::FaceKey key;
        Surface surface;
        std::string error;
    } rows[] = {
        {"unknown_sense", &sphere, sphere_face, pinched,
         "STEP topology: face " + sphere_face.debug() + " has no readable boundary winding, so its sense is unknown"},
        {"ruled", &block, block_face, geometry::dim3::RuledSurface{line, geometry::Vector3{0.0, 0.0, 1.0}},
         "STEP geometry: surface kind `Ruled` has no STEP entity in this build"},
        {"closed_on_a_plane", &sphere, sphere_face, geometry::dim3::Plane{Frame::xyz()},
         "STEP topology: face " + sphere_face.debug() +
             " has no seamed boundary: a face with no boundary runs off the edge of its domain"},
    };
    // The sphere's face has no boundary of its own and depends on the surface closing on itself to
    // provide seams. A plane does not close, so the third row has nothing to cut along.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Two rows point at the same sphere, so the new surface goes onto a clone and the base
        // stays as it was for the next row.
        model::Model model = row.base->clone();
        model.edit_faces().get(row.key)->surface = row.surface;
        InstanceBuilder builder;
        ExportMemo memo;
        const auto face = write_face(builder, model, model.face_unchecked(row.key), memo);
        ASSERT_FALSE(face.has_value());
        EXPECT_EQ(face.error().display(), row.error);
        // These errors must come up before the first instance is written. A memo entry left
        // without its instance would give later faces an id that names nothing.
        EXPECT_TRUE(builder.instances().empty());
        EXPECT_TRUE(memo.vertex_points.empty() && memo.edge_curves.empty());
    }
}

TEST(FaceExport, AShellStopsAtItsFirstFailingFace) {
    model::Model model = modeling::block_at_with(Frame::xyz(), 1.0, 2.0, 3.0).value().model;
    // Position 2 in the sheet's order, which write_shell follows, so two faces are finished before
    // the failure.
    const auto third = outer_sheet(model).faces().at(2).key();
    const geometry::dim3::Curve line = geometry::dim3::Line{{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, 1.0};
    model.edit_faces().get(third)->surface = Surface{
        geometry::dim3::RuledSurface{line, geometry::Vector3{0.0, 0.0, 1.0}}};
    InstanceBuilder builder;
    ExportMemo memo;
    const auto shell = write_shell(builder, model, outer_sheet(model), memo);
    ASSERT_FALSE(shell.has_value());
    EXPECT_EQ(shell.error().display(), "STEP geometry: surface kind `Ruled` has no STEP entity in this build");
    // The finished faces stay in the builder: a failing shell does not undo them, but no
    // CLOSED_SHELL gathers them.
    EXPECT_EQ(count_keyword(builder, "ADVANCED_FACE"), 2u);
    EXPECT_EQ(count_keyword(builder, "CLOSED_SHELL"), 0u);
}

}  // namespace
}  // namespace vorel::exchange::step::topology
