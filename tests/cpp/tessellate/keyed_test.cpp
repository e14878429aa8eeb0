#include "tessellate/keyed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "blend/chamfer.h"
#include "blend/fillet.h"
#include "builders/revolve/face_revolve.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/helix.h"
#include "geometry/dim3/sphere.h"
#include "measure/solid_properties.h"
#include "model/views/registered_shapes.h"
#include "modeling/faces.h"
#include "modeling/loft/loft_input.h"
#include "modeling/solids.h"
#include "modeling/sweep.h"
#include "tessellate/closed_mesh.h"
#include "tessellate/tessellate_fixtures.h"
#include "tessellate/viewer/tcv_export.h"

namespace vorel::tessellate {
namespace {

using geometry::Point3;
using geometry::Vector3;
using model::Model;
using model::views::Face;
using topology::Dart;
namespace fixtures = model::views::fixtures;
namespace fixtures_mesh = tessellate::fixtures;
namespace views = model::views;

constexpr double pi = std::numbers::pi;
const TessellationSettings settings{64, 32, 64};

// The block shell of `fixtures::block_shell` registered as a solid.
struct BlockSolid {
    fixtures::BlockShell block;
    topology::SolidKey key;

    [[nodiscard]] views::Solid view() const { return {block.model, key, Dart{0}}; }
};

BlockSolid block_solid() {
    BlockSolid solid{fixtures::block_shell(), {}};
    solid.key = solid.block.model.edit_solids().insert({{}, Dart{0}, std::nullopt});
    return solid;
}

// The ranges tile their buffer in order from 0.
template <class Key>
void expect_tiling(const std::vector<CellRange<Key>>& ranges, std::size_t buffer) {
    std::uint64_t next = 0;
    for (const auto& range : ranges) {
        EXPECT_EQ(range.start, next);
        next += range.count;
    }
    EXPECT_EQ(next, buffer);
}

TEST(Assemble, BlockGivesSixFacesTwelveEdgesAndEightVertices) {
    const BlockSolid solid = block_solid();
    const auto record = tessellate_with(solid.view(), settings);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->positions.size(), 24u);
    EXPECT_EQ(record->normals.size(), 24u);
    EXPECT_EQ(record->indices.size(), 36u);
    ASSERT_EQ(record->faces.size(), 6u);
    ASSERT_EQ(record->edges.size(), 12u);
    ASSERT_EQ(record->vertices.size(), 8u);
    expect_tiling(record->faces, record->indices.size());
    expect_tiling(record->edges, record->edge_points.size());
    for (const auto& range : record->faces) EXPECT_EQ(range.count, 6u);
    for (const auto& range : record->edges) EXPECT_EQ(range.count, 2u);
    // Each face's indices point into the four positions it brought, and
    // those lie on one side of the cube with the side's outward normal.
    for (std::size_t f = 0; f < record->faces.size(); ++f) {
        SCOPED_TRACE(f);
        const auto& range = record->faces[f];
        for (std::uint64_t i = range.start; i < range.start + range.count; ++i) {
            EXPECT_GE(record->indices[i], 4 * f);
            EXPECT_LT(record->indices[i], 4 * f + 4);
        }
        const Vector3 n = record->normals[4 * f];
        bool at_bottom = true;
        for (std::size_t v = 4 * f; v < 4 * f + 4; ++v) {
            EXPECT_EQ(record->normals[v], n);
            const Point3& p = record->positions[v];
            EXPECT_NEAR(geometry::dot(p - Point3{0.5, 0.5, 0.5}, n), 0.5, 1e-12);
            at_bottom = at_bottom && p.z == 0.0;
        }
        if (at_bottom) {
            EXPECT_EQ(n, (Vector3{0, 0, -1}));
        }
    }
    // Every edge runs between two corners, and every vertex is a corner.
    for (const Point3& p : record->edge_points) {
        for (double c : {p.x, p.y, p.z}) EXPECT_TRUE(c == 0.0 || c == 1.0);
    }
    std::set<topology::VertexKey> keys;
    for (const auto& [key, point] : record->vertices) {
        keys.insert(key);
        EXPECT_EQ(point, solid.block.model.vertices().get(key)->point);
    }
    EXPECT_EQ(keys.size(), 8u);
}

TEST(Assemble, RepeatedCellsOccurOnceAtTheirFirstOccurrence) {
    const BlockSolid solid = block_solid();
    const auto faces = solid.view().faces();
    const auto edges = solid.view().edges();
    const auto vertices = solid.view().vertices();
    const std::vector<Face> listed{faces[1], faces[0], faces[1]};
    const std::vector<views::Edge> listed_edges{edges[2], edges[2], edges[0]};
    const std::vector<views::Vertex> listed_vertices{vertices[3], vertices[3]};
    const auto record = assemble(listed, listed_edges, listed_vertices, settings);
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->faces.size(), 2u);
    EXPECT_EQ(record->faces[0].key, faces[1].key());
    EXPECT_EQ(record->faces[0].start, 0u);
    EXPECT_EQ(record->faces[1].key, faces[0].key());
    ASSERT_EQ(record->edges.size(), 2u);
    EXPECT_EQ(record->edges[0].key, edges[2].core().key());
    EXPECT_EQ(record->edges[1].key, edges[0].core().key());
    ASSERT_EQ(record->vertices.size(), 1u);
    expect_tiling(record->faces, record->indices.size());
    expect_tiling(record->edges, record->edge_points.size());
}

TEST(Assemble, TheFirstFaceThatFailsEndsTheCall) {
    BlockSolid solid = block_solid();
    // Flatten the third face's chart onto a line: no area.
    const Face third = solid.view().faces()[2];
    topology::FaceAttr* attr = solid.block.model.edit_faces().get(third.key());
    ASSERT_NE(attr, nullptr);
    std::size_t e = 0;
    for (auto& [dart, pcurve] : attr->pcurves) {
        pcurve = fixtures::chart_segment({static_cast<double>(e), 0.0}, {static_cast<double>(e + 1), 0.0});
        ++e;
    }
    const auto record = tessellate_with(solid.view(), settings);
    ASSERT_FALSE(record.has_value());
    EXPECT_EQ(record.error(), (FaceTessellationFailure{third.key(), TessellateError::EmptyBoundary}));
}

// One edge between two registered vertices over `curve` from a to b.
struct CurveEdge {
    Model model;
    topology::EdgeKey edge;
};

CurveEdge curve_edge(geometry::dim3::Curve curve, double a, double b) {
    CurveEdge shape{fixtures::model_of(fixtures::single_edge(false)), {}};
    (void)shape.model.edit_vertices().insert({Dart{0}, curve.point_at(a), {}});
    (void)shape.model.edit_vertices().insert({Dart{1}, curve.point_at(b), {}});
    shape.edge = shape.model.edit_edges().insert({Dart{0}, std::move(curve), {}});
    return shape;
}

TEST(Assemble, EdgesAndProfilesGiveOnlyPolylinesAndVertices) {
    struct Row {
        std::string name;
        CurveEdge shape;
        std::size_t points;
    };
    std::vector<Row> rows;
    rows.push_back({"straight", curve_edge(fixtures::x_line(), 0.0, 2.0), 2});
    rows.push_back({"quarter arc", curve_edge(fixtures::circle(2.0), 0.0, pi / 2.0), 17});
    rows.push_back({"helix of 900 turns",
                    curve_edge(geometry::dim3::Helix{geometry::dim3::Frame::xyz(), 1.0, 0.5}, 0.0, 1800.0 * pi), 8193});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const views::EdgeCore core(row.shape.model, row.shape.edge, Dart{0});
        const auto from_edge = tessellate_with(core, {0, 0, 64});
        const auto from_profile = tessellate_with(views::Profile(row.shape.model, Dart{0}), {0, 0, 64});
        for (const auto* record : {&from_edge, &from_profile}) {
            ASSERT_TRUE(record->has_value());
            const Tessellation& t = **record;
            EXPECT_TRUE(t.positions.empty() && t.normals.empty() && t.indices.empty() && t.faces.empty());
            ASSERT_EQ(t.edges.size(), 1u);
            EXPECT_EQ(t.edges[0].count, row.points);
            ASSERT_EQ(t.edge_points.size(), row.points);
            const auto ends = core.trimmed_curve();
            EXPECT_LE(geometry::distance(t.edge_points.front(), ends.curve.point_at(ends.interval.start.value)), 1e-9);
            EXPECT_LE(geometry::distance(t.edge_points.back(), ends.curve.point_at(ends.interval.end.value)), 1e-9);
            EXPECT_EQ(t.vertices.size(), 2u);
        }
    }
}

TEST(Assemble, ClosedEdgeWithoutVerticesGivesOneRangeAndNoVertex) {
    const auto circle = fixtures::vertexless_circle(1.0);
    const auto record = tessellate_with(views::EdgeCore(circle.model, circle.edge, Dart{0}), settings);
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->edges.size(), 1u);
    EXPECT_EQ(record->edges[0].count, 65u);
    EXPECT_TRUE(record->vertices.empty());
    for (const Point3& p : record->edge_points) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
}

TEST(Assemble, FaceRecordsAndRepeatedRunsAgree) {
    const auto band = fixtures::cylinder_band(1.0, 2.0);
    const Face face(band.model, band.face, false);
    const auto first = tessellate_with(face, settings);
    const auto second = tessellate_with(face, settings);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*first, *second);
    ASSERT_EQ(first->faces.size(), 1u);
    // The two circles, each once, with 65 points.
    ASSERT_EQ(first->edges.size(), 2u);
    for (const auto& range : first->edges) EXPECT_EQ(range.count, 65u);
    EXPECT_EQ(first->vertices.size(), 2u);
    const BlockSolid solid = block_solid();
    EXPECT_EQ(tessellate_with(solid.view(), settings), tessellate_with(solid.view(), settings));
}

TEST(Assemble, FaceWithoutLoopsHasNoEdgesOrVerticesAndFailsOnAPlane) {
    const auto sphere = tessellate::fixtures::closed_face(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0});
    const auto record = tessellate_with(Face(sphere.model, sphere.key, false), settings);
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->faces.size(), 1u);
    EXPECT_EQ(record->faces[0].count, 3u * 3968u);
    EXPECT_EQ(record->positions.size(), 1986u);
    EXPECT_TRUE(record->edges.empty() && record->edge_points.empty() && record->vertices.empty());
    const auto plane = tessellate::fixtures::closed_face(fixtures::xy_plane());
    const auto failed = tessellate_with(Face(plane.model, plane.key, false), settings);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), (FaceTessellationFailure{plane.key, TessellateError::UnboundedDomain}));
}

// A primitive solid, or nothing when the modeling layer refuses it.
using SolidMaker = std::function<std::optional<modeling::SolidShape>()>;

template <class Made>
std::optional<modeling::SolidShape> solid_or_none(Made made) {
    if (!made) return std::nullopt;
    return std::move(*made);
}

geometry::dim3::Frame tilted_frame(Point3 origin) {
    return geometry::dim3::Frame::from_xy(origin, Vector3{0.6, 0.8, 0.0}, Vector3{-0.8 * 0.6, 0.6 * 0.6, 0.8});
}

struct ClosedSolidCase {
    const char* name;
    SolidMaker make;
    double volume;  // mm^3, from the solid's formula
};

const ClosedSolidCase closed_solid_cases[] = {
    {"block", [] { return solid_or_none(modeling::block_at_with(geometry::dim3::Frame::xyz(), 2.0, 3.0, 4.0)); }, 24.0},
    {"tilted block",
     [] { return solid_or_none(modeling::block_at_with(tilted_frame({1.0, -2.0, 0.5}), 1.0, 5.0, 0.2)); }, 1.0},
    {"cylinder", [] { return solid_or_none(modeling::cylinder_at_with(geometry::dim3::Frame::xyz(), 1.0, 2.0)); },
     2.0 * pi},
    {"tilted wide cylinder",
     [] { return solid_or_none(modeling::cylinder_at_with(tilted_frame({3.0, 1.0, -1.0}), 7.0, 0.5)); },
     pi * 49.0 * 0.5},
    {"sphere", [] { return solid_or_none(modeling::sphere_at_with(geometry::dim3::Frame::xyz(), 1.0)); },
     4.0 * pi / 3.0},
    {"torus", [] { return solid_or_none(modeling::torus_at_with(geometry::dim3::Frame::xyz(), 3.0, 1.0)); },
     2.0 * pi* pi * 3.0},
};

// The solid's mesh is one closed surface wound outwards: each edge of the
// index buffer runs once each way between points the faces share exactly,
// no two triangles cut through each other, the enclosed volume is within
// the sag bound times the area of the solid's volume, every triangle's
// centroid lies within twice the sag bound of its face's surface, and the
// viewer's document of the solid is written.
void expect_closed_near(const Model& model, topology::SolidKey key, double volume, const char* name) {
    const views::Solid view(model, key, model.solids().get(key)->outer_shell);
    const auto record = tessellate_with(view, settings);
    ASSERT_TRUE(record.has_value());
    const fixtures_mesh::SharedMesh mesh = fixtures_mesh::shared_mesh(*record);
    const auto open = fixtures_mesh::open_edges(mesh);
    EXPECT_TRUE(open.empty()) << open.size() << " open edges, first " << open.front();
    EXPECT_TRUE(fixtures_mesh::crossing_triangles(mesh, 7, 1e-9).empty());
    const double sag = fixtures_mesh::sag_bound(model, *record, settings);
    const double area = fixtures_mesh::triangle_area(mesh);
    EXPECT_NEAR(fixtures_mesh::enclosed_volume(mesh), volume, sag * area);
    EXPECT_LE(fixtures_mesh::largest_centroid_distance(mesh, model), fixtures_mesh::centroid_sag_factor * sag);
    const auto document = viewer::to_tcv_json(model, key, {name, "#e8b024", 1.0, settings});
    EXPECT_TRUE(document.has_value()) << document.error().display();
}

TEST(AssembledSolid, MeshIsClosedOrientedAndNearTheSolid) {
    for (const ClosedSolidCase& row : closed_solid_cases) {
        SCOPED_TRACE(row.name);
        const auto solid = row.make();
        ASSERT_TRUE(solid.has_value());
        expect_closed_near(solid->model, solid->key, row.volume, row.name);
    }
}

// The disc of `radius` about (0, 0, z) facing +z, its circle starting
// `start` rad round from +x.
std::optional<model::views::Shape<model::views::FaceTag>> disc_at(double radius, double z, double start = 0.0) {
    auto disc = modeling::circle_with(geometry::dim3::Frame::from_xz({0.0, 0.0, z},
                                                                     Vector3{std::cos(start), std::sin(start), 0.0},
                                                                     Vector3{0.0, 0.0, 1.0}),
                                      radius);
    if (!disc) return std::nullopt;
    return std::move(*disc);
}

// The square of `side` about (x, 0, z) facing +z.
std::optional<model::views::Shape<model::views::FaceTag>> square_at(double side, double z, double x = 0.0) {
    const double h = side / 2.0;
    const std::vector<Point3> corners{{x - h, -h, z}, {x + h, -h, z}, {x + h, h, z}, {x - h, h, z}};
    auto square = modeling::polygon_with(corners);
    if (!square) return std::nullopt;
    return std::move(*square);
}

using SectionMaker = std::function<std::optional<model::views::Shape<model::views::FaceTag>>()>;

// The solid lofted through the sections, or nothing when one cannot be
// made or the loft refuses.
std::optional<modeling::SolidShape> lofted(const std::vector<SectionMaker>& makers) {
    std::vector<model::views::Shape<model::views::FaceTag>> sections;
    for (const SectionMaker& make : makers) {
        auto section = make();
        if (!section) return std::nullopt;
        sections.push_back(std::move(*section));
    }
    auto loft = modeling::loft::LoftInput<model::views::FaceTag>::loft_sections(sections, std::nullopt);
    if (!loft) return std::nullopt;
    return modeling::SolidShape{std::move(loft->model), loft->key};
}

// The volume of the frustum of a cone between radii r0 and r1, h apart.
double frustum_volume(double r0, double r1, double h) { return pi * h * (r0 * r0 + r0 * r1 + r1 * r1) / 3.0; }

// Lofted solids share their caps' edges with the columns' faces: a disc's
// circle, an arc of it cut where a square's corners meet it, a square's
// side along the straight end of a twisted column, a column's side
// sampled finer than the grid's steps. Volumes: frusta of
// cones for discs about one axis; the three discs (radii 1, 1/2, 1 a unit
// apart) skin a quadratic radius 1 - 2v + 2v^2 over z = 2v, pi r^2
// integrated to 14 pi / 15; discs with squares, whose column surfaces
// follow the arcs' rational parameters, have the volume the solid
// measures (NaN in the table).
const ClosedSolidCase lofted_solid_cases[] = {
    {"two discs", [] { return lofted({[] { return disc_at(1.0, 0.0); }, [] { return disc_at(0.5, 1.0); }}); },
     frustum_volume(1.0, 0.5, 1.0)},
    {"three discs",
     [] {
         return lofted(
             {[] { return disc_at(1.0, 0.0); }, [] { return disc_at(0.5, 1.0); }, [] { return disc_at(1.0, 2.0); }});
     },
     14.0 * pi / 15.0},
    {"discs whose circles start apart",
     [] { return lofted({[] { return disc_at(1.0, 0.0); }, [] { return disc_at(0.5, 1.0, 2.0); }}); },
     frustum_volume(1.0, 0.5, 1.0)},
    {"disc and square", [] { return lofted({[] { return disc_at(1.0, 0.0); }, [] { return square_at(1.0, 1.0); }}); },
     std::numeric_limits<double>::quiet_NaN()},
    {"disc, square and disc",
     [] {
         return lofted(
             {[] { return disc_at(1.0, 0.0); }, [] { return square_at(1.0, 1.0); }, [] { return disc_at(1.0, 2.0); }});
     },
     std::numeric_limits<double>::quiet_NaN()},
    {"frustum of squares",
     [] { return lofted({[] { return square_at(2.0, 0.0); }, [] { return square_at(1.0, 1.0); }}); }, 7.0 / 3.0},
};

// The section swept along the spine (each segment over its own interval),
// or nothing when the section cannot be made or the sweep refuses.
std::optional<modeling::SolidShape> swept(const SectionMaker& make,
                                          const std::vector<geometry::dim3::TrimmedCurve>& spine) {
    auto section = make();
    if (!section) return std::nullopt;
    auto solid = modeling::swept_face_with(std::move(*section), spine, builders::sweep::SweepOptions{});
    if (!solid) return std::nullopt;
    return std::move(*solid);
}

// The spine from the origin straight up to z = 3.
std::vector<geometry::dim3::TrimmedCurve> upright_spine() {
    return {geometry::dim3::TrimmedCurve{geometry::dim3::Line{geometry::Axis::from_points({}, {0.0, 0.0, 3.0}), 1.0},
                                         {{0.0}, {3.0}}}};
}

// The quarter turn about the origin's y axis of radius 2 from (2, 0, 0),
// leaving it along +z.
std::vector<geometry::dim3::TrimmedCurve> quarter_turn_spine() {
    const geometry::dim3::Plane plane{
        geometry::dim3::Frame::from_xz({}, Vector3{1.0, 0.0, 0.0}, Vector3{0.0, -1.0, 0.0})};
    return {geometry::dim3::TrimmedCurve{geometry::dim3::Circle{plane, 2.0}, {{0.0}, {pi / 2.0}}}};
}

// The disc of `radius` about (x, 0, 0) facing +z.
std::optional<model::views::Shape<model::views::FaceTag>> disc_beside(double radius, double x) {
    auto disc = modeling::circle_with(geometry::dim3::Frame::from_xz({x, 0.0, 0.0}, Vector3{1.0, 0.0, 0.0},
                                                                     Vector3{0.0, 0.0, 1.0}),
                                      radius);
    if (!disc) return std::nullopt;
    return std::move(*disc);
}

// Sections swept along a straight line and round a quarter turn: a prism's
// volume is the section's area times the length, and by Pappus a section
// swept round an arc (its centroid on the arc) gives area times the arc's
// length; the wall is a NURBS surface whose rims are the caps' edges. The
// wall round the arc is fitted to it, so its measured volume keeps to
// Pappus's within 1e-4 only, and the mesh is held to the measured one.
const ClosedSolidCase swept_solid_cases[] = {
    {"disc along a line", [] { return swept([] { return disc_at(0.3, 0.0); }, upright_spine()); }, pi * 0.09 * 3.0},
    {"square along a line", [] { return swept([] { return square_at(0.5, 0.0); }, upright_spine()); }, 0.75},
    {"disc round a quarter turn", [] { return swept([] { return disc_beside(0.3, 2.0); }, quarter_turn_spine()); },
     pi * 0.09 * pi},
    {"square round a quarter turn", [] { return swept([] { return square_at(0.5, 0.0, 2.0); }, quarter_turn_spine()); },
     0.25 * pi},
};

// The disc of radius 1 about (3, 0, 0) in the x-z plane turned about the z
// axis by `angle`, or nothing when it is refused.
std::optional<modeling::SolidShape> revolved_disc(double angle) {
    auto disc = modeling::circle_with(geometry::dim3::Frame::from_xz({3.0, 0.0, 0.0}, Vector3{1.0, 0.0, 0.0},
                                                                     Vector3{0.0, 1.0, 0.0}),
                                      1.0);
    if (!disc) return std::nullopt;
    const auto solid = builders::revolve::add_revolved_face(disc->model, disc->key, {{0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}},
                                                            angle);
    if (!solid) return std::nullopt;
    return modeling::SolidShape{std::move(disc->model), solid->solid};
}

// A revolved disc's side meets its caps along their circles and itself
// along the seam that the circle's vertex traces. Volumes by Pappus.
const ClosedSolidCase revolved_disc_cases[] = {
    {"whole turn", [] { return revolved_disc(2.0 * pi); }, 2.0 * pi * 3.0 * pi},
    {"half turn", [] { return revolved_disc(pi); }, pi * 3.0 * pi},
    {"quarter turn", [] { return revolved_disc(pi / 2.0); }, pi / 2.0 * 3.0 * pi},
};

TEST(RevolvedDisc, MeshIsClosedOrientedAndNearTheSolid) {
    for (const ClosedSolidCase& row : revolved_disc_cases) {
        SCOPED_TRACE(row.name);
        const auto solid = row.make();
        ASSERT_TRUE(solid.has_value());
        expect_closed_near(solid->model, solid->key, row.volume, row.name);
    }
}

// The measured volume of a solid made on its own, none when it does not
// measure.
std::optional<double> measured_volume(const modeling::SolidShape& solid) {
    const auto measured =
        measure::solid_volume_properties(solid.model, views::Solid(solid.model, solid.key,
                                                                   solid.model.solids().get(solid.key)->outer_shell));
    if (!measured) return std::nullopt;
    return measured->amount;
}

TEST(LoftedSolid, MeshIsClosedOrientedAndNearTheSolid) {
    for (const ClosedSolidCase& row : lofted_solid_cases) {
        SCOPED_TRACE(row.name);
        const auto solid = row.make();
        ASSERT_TRUE(solid.has_value());
        const auto measured = measured_volume(*solid);
        ASSERT_TRUE(measured.has_value());
        if (!std::isnan(row.volume)) {
            EXPECT_NEAR(*measured, row.volume, 1e-9 * row.volume);
        }
        expect_closed_near(solid->model, solid->key, std::isnan(row.volume) ? *measured : row.volume, row.name);
    }
}

TEST(SweptSolid, MeshIsClosedOrientedAndNearTheSolid) {
    for (const ClosedSolidCase& row : swept_solid_cases) {
        SCOPED_TRACE(row.name);
        const auto solid = row.make();
        ASSERT_TRUE(solid.has_value());
        const auto measured = measured_volume(*solid);
        ASSERT_TRUE(measured.has_value());
        EXPECT_NEAR(*measured, row.volume, 1e-4 * row.volume);
        expect_closed_near(solid->model, solid->key, *measured, row.name);
    }
}

// A round's face and the flat faces at its ends share the end arcs: the
// round's mesh keeps to the arcs' polyline points, though its grid is finer
// than their sampling (a small radius), so the solid stays closed. Where
// three rounds meet, a corner patch meets the three rounds' end arcs.
// Volumes: the block less each round's cross-section (1 - pi / 4) r^2 along
// its edge; with every edge rounded, the block's volume less the edges' and
// the corners' is 896/125 + 76 pi / 375 for r = 0.2 (a box of sides 2 - 2r
// grown by r: slabs r d^2 per face, quarter cylinders, eighth balls); a
// corner cut at d removes d^3 / 6.
TEST(FilletedBlock, MeshIsClosedOrientedAndNearTheSolid) {
    constexpr double radius = 0.2;
    enum class Pick { FirstEdge, EveryEdge, FirstVertex };
    struct Row {
        const char* name;
        Pick pick;
        bool round;
        double volume;
    };
    const double side = 2.0 - 2.0 * radius;
    const std::vector<Row> rows{
        {"one edge rounded", Pick::FirstEdge, true, 8.0 - (1.0 - pi / 4.0) * radius * radius * 2.0},
        {"twelve edges rounded", Pick::EveryEdge, true,
         side * side * side + 6.0 * radius * side * side + 3.0 * pi * radius * radius * side +
             4.0 / 3.0 * pi * radius * radius * radius},
        {"one corner cut", Pick::FirstVertex, false, 8.0 - radius * radius * radius / 6.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto solid = solid_or_none(modeling::block_at_with(geometry::dim3::Frame::xyz(), 2.0, 2.0, 2.0));
        ASSERT_TRUE(solid.has_value());
        ASSERT_FALSE(solid->model.edges().empty());
        builders::blend::target::BlendTarget target;
        if (row.pick == Pick::FirstVertex) {
            const auto [vertex, vertex_attr] = *solid->model.vertices().begin();
            target.push_back({vertex});
        } else {
            for (const auto& [edge, attr] : solid->model.edges()) {
                target.push_back({edge});
                if (row.pick == Pick::FirstEdge) break;
            }
        }
        const auto blended = row.round ? builders::fillet::operations::fillet(solid->model, target, radius)
                                       : builders::chamfer::operations::chamfer(solid->model, target, radius);
        ASSERT_TRUE(blended.has_value()) << blended.error().display();
        expect_closed_near(solid->model, solid->key, row.volume, row.name);
    }
}

TEST(TessellateError, Texts) {
    struct Row {
        TessellateError error;
        std::string text;
    };
    const std::vector<Row> rows{
        {TessellateError::UnreadableBoundary, "the face's boundary could not be read in parameter space"},
        {TessellateError::EmptyBoundary, "the face's boundary encloses no area in parameter space"},
        {TessellateError::NotSimplePolygon, "the face's boundary would not reduce to a triangulable simple polygon"},
        {TessellateError::UnboundedDomain, "a face with no enclosing loop needs a bounded support domain"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(debug(row.error));
        EXPECT_EQ(display(row.error), row.text);
    }
}

}  // namespace
}  // namespace vorel::tessellate
