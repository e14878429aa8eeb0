#pragma once

// Small registered models for cell removal, built directly into a `Model`:
// a square with a slit of vertical segments (edges or cuts) rising from the
// middle of its bottom side, two faces side by side over one column of
// segments, a hole with a face filling it, a loop of one closed edge, a
// circle with a spur, and a cylinder side bounded by one loop.

#include <array>
#include <cstddef>
#include <functional>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/surface.h"
#include "model/model.h"
#include "model/views/registered_shapes.h"
#include "topology/embedding/entity_owner.h"
#include "topology/gmap_fixtures.h"

namespace vorel::builders::removal::fixtures {

using geometry::Point2;
using geometry::Point3;
using model::Model;
using model::views::fixtures::chart_segment;
using model::views::fixtures::full_turn;
using model::views::fixtures::segment_line;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
using topology::FaceKey;
using topology::GMap;
using topology::ProfileKey;
using topology::VertexKey;

inline geometry::dim3::Plane xy_plane() { return geometry::dim3::Plane{geometry::dim3::Frame::xyz()}; }
inline Point3 on_plane(Point2 p) { return {p.x, p.y, 0.0}; }

// Registers the vertices of the map at the given point of each 0-cell.
template <class PointOf>
void register_vertices(Model& model, PointOf point_of) {
    for (Dart dart : model.topology().cells(Dim::Zero)) {
        (void)model.edit_vertices().insert({dart, point_of(dart), {}});
    }
}

// The straight edge of the 1-cell at `dart` between the points of its two
// ends, unless the cell is a cut (`is_cut`).
template <class PointOf, class IsCut>
void register_straight_edges(Model& model, PointOf point_of, IsCut is_cut) {
    for (Dart dart : model.topology().cells(Dim::One)) {
        if (is_cut(dart)) continue;
        const Dart other = model.topology().alpha(0, dart);
        (void)model.edit_edges().insert({dart, segment_line(point_of(dart), point_of(other)), {}});
    }
}

// A planar polygon face: pcurves from the chart point of each dart to that of
// its alpha_0 image on every listed dart.
inline topology::PcurveMap chart_pcurves(const GMap& map, const std::vector<Dart>& darts,
                                         const std::vector<Point2>& chart) {
    topology::PcurveMap pcurves;
    for (Dart d : darts) pcurves.emplace(d, chart_segment(chart[d.value], chart[map.alpha(0, d).value]));
    return pcurves;
}

// The unit square with a slit of `cuts.size()` vertical segments rising from
// (0.5, 0) in steps of 0.2. The outer ring: side k holds darts 2k (start)
// and 2k + 1 (end): (0, 0) -> (0.5, 0) -> (1, 0) -> (1, 1) -> (0, 1). Slit
// segment j: darts up(j, 0) at its lower end and up(j, 1) at its upper end
// on the way up (face on the left, x < 0.5), down(j, 0) at its upper end and
// down(j, 1) at its lower end on the way down. A segment flagged in `cuts`
// is owned by the face as a cut; the others are registered edges. Every
// vertex is registered, the face is seeded at dart 0 with a pcurve on every
// boundary dart, and one profile is seeded at dart 0.
struct SlitSquare {
    Model model;
    FaceKey face;
    ProfileKey profile;
    std::size_t segments = 0;

    [[nodiscard]] Dart up(std::size_t j, std::size_t end) const { return Dart{10 + 4 * j + end}; }
    [[nodiscard]] Dart down(std::size_t j, std::size_t end) const { return Dart{12 + 4 * j + end}; }
    [[nodiscard]] EdgeKey edge_at(Dart dart) const {
        return *model.get_key<model::Cell1>(model.topology().cell_representative(dart, Dim::One));
    }
    [[nodiscard]] VertexKey vertex_at(Dart dart) const {
        return *model.get_key<model::Cell0>(model.topology().cell_representative(dart, Dim::Zero));
    }
};

inline SlitSquare slit_square(const std::vector<bool>& cuts) {
    const std::size_t m = cuts.size();
    SlitSquare shape{{}, {}, {}, m};
    GMap map = topology::fixtures::polygon(5);
    std::vector<Point2> chart{{0, 0}, {0.5, 0}, {0.5, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 0}};
    for (std::size_t j = 0; j < m; ++j) {
        for (int i = 0; i < 4; ++i) map.add_dart();
        const double low = 0.2 * static_cast<double>(j);
        const double high = low + 0.2;
        chart.insert(chart.end(), {{0.5, low}, {0.5, high}, {0.5, high}, {0.5, low}});
        map.link(Dim::Zero, shape.up(j, 0), shape.up(j, 1));
        map.link(Dim::Zero, shape.down(j, 0), shape.down(j, 1));
        map.link(Dim::Two, shape.up(j, 0), shape.down(j, 1));
        map.link(Dim::Two, shape.up(j, 1), shape.down(j, 0));
        if (j > 0) {
            map.link(Dim::One, shape.up(j - 1, 1), shape.up(j, 0));
            map.link(Dim::One, shape.down(j, 1), shape.down(j - 1, 0));
        }
    }
    if (m > 0) {
        map.unlink(Dim::One, Dart{1});
        map.link(Dim::One, Dart{1}, shape.up(0, 0));
        map.link(Dim::One, shape.down(0, 1), Dart{2});
        map.link(Dim::One, shape.up(m - 1, 1), shape.down(m - 1, 0));
    }
    shape.model = model::fixtures::model_of(std::move(map));
    Model& model = shape.model;
    const auto point_of = [&](Dart d) { return on_plane(chart[d.value]); };
    const auto is_cut = [&](Dart d) {
        const Dart rep = model.topology().cell_representative(d, Dim::One);
        for (std::size_t j = 0; j < m; ++j) {
            if (cuts[j] && rep == model.topology().cell_representative(shape.up(j, 0), Dim::One)) return true;
        }
        return false;
    };
    register_vertices(model, point_of);
    register_straight_edges(model, point_of, is_cut);
    std::vector<Dart> all;
    for (std::size_t d = 0; d < model.topology().dart_count(); ++d) all.push_back(Dart{d});
    shape.face = model.edit_faces().insert(
        topology::FaceAttr::with_pcurves(xy_plane(), Dart{0}, {}, chart_pcurves(model.topology(), all, chart)));
    for (std::size_t j = 0; j < m; ++j) {
        if (cuts[j]) {
            model.edit_embedding().cells[1].emplace(shape.up(j, 0), topology::embedding::EntityOwner::face(shape.face));
        }
    }
    shape.profile = model.edit_profiles().insert({Dart{0}, {}});
    return shape;
}

// Two faces side by side over a column of `rows` unit segments at x = 1:
// face A = [0, 1] x [0, rows] (darts from 0), face B = [1, 2] x [0, rows]
// (darts from `b_first`), each counter-clockwise with its own profile at its
// first dart, the column sewn between them. A's side j (1 to rows) is column
// segment j; B's side 2 + rows + 1 - j runs it downwards. With
// `b_registered_first` face B and its profile take the smaller keys. With
// `hole_in_b` face B has the square hole [1.25, 1.75] x [0.25, 0.75] (ring
// darts from `hole`, clockwise from (1.25, 0.25), its own profile at
// `hole`), joined by a cut from (2, 0); with `b_seeded_against` B's outer
// seed runs against A's.
struct SideBySide {
    Model model;
    FaceKey a;
    FaceKey b;
    ProfileKey a_profile;
    ProfileKey b_profile;
    Dart b_first;
    Dart hole{0};
    ProfileKey hole_profile;

    // A's dart at the lower end of column segment j.
    [[nodiscard]] Dart column(std::size_t j) const { return Dart{2 * j}; }
};

// The supports of the two faces side by side: their surfaces, where a chart
// point lies in space, and B's chart coordinates of a chart point.
struct SideSupports {
    geometry::dim3::Surface a = xy_plane();
    geometry::dim3::Surface b = xy_plane();
    std::function<Point3(Point2)> point = on_plane;
    std::function<Point2(Point2)> b_chart = [](Point2 p) { return p; };
};

inline SideBySide side_by_side(std::size_t rows, bool b_registered_first, bool hole_in_b = false,
                               bool b_seeded_against = false, const SideSupports& supports = {}) {
    const std::size_t sides = rows + 3;
    GMap map = topology::fixtures::polygon(sides, topology::fixtures::polygon(sides));
    const std::size_t b = 2 * sides;
    const double h = static_cast<double>(rows);
    std::vector<Point2> corners_a{{0, 0}};
    for (std::size_t j = 0; j <= rows; ++j) corners_a.push_back({1, static_cast<double>(j)});
    corners_a.push_back({0, h});
    std::vector<Point2> corners_b{{1, 0}, {2, 0}, {2, h}};
    for (std::size_t j = rows; j >= 1; --j) corners_b.push_back({1, static_cast<double>(j)});
    std::vector<Point2> chart(2 * b);
    for (std::size_t s = 0; s < sides; ++s) {
        chart[2 * s] = corners_a[s];
        chart[2 * s + 1] = corners_a[(s + 1) % sides];
        chart[b + 2 * s] = corners_b[s];
        chart[b + 2 * s + 1] = corners_b[(s + 1) % sides];
    }
    for (std::size_t j = 1; j <= rows; ++j) {
        const std::size_t s = 2 + rows + 1 - j;
        map.link(Dim::Two, Dart{2 * j}, Dart{b + 2 * s + 1});
        map.link(Dim::Two, Dart{2 * j + 1}, Dart{b + 2 * s});
    }
    std::optional<std::size_t> ring;
    if (hole_in_b) {
        ring = model::views::fixtures::add_bridged_ring(map, Dart{b + 1});
        const std::vector<Point2> corners{{1.25, 0.25}, {1.25, 0.75}, {1.75, 0.75}, {1.75, 0.25}};
        chart.resize(map.dart_count());
        for (std::size_t e = 0; e < 4; ++e) {
            chart[*ring + 2 * e] = corners[e];
            chart[*ring + 2 * e + 1] = corners[(e + 1) % 4];
        }
        chart[*ring + 8] = {2, 0};
        chart[*ring + 9] = corners[0];
        chart[*ring + 10] = corners[0];
        chart[*ring + 11] = {2, 0};
    }
    SideBySide shape{model::fixtures::model_of(std::move(map)), {}, {}, {}, {}, Dart{b}, Dart{0}, {}};
    Model& model = shape.model;
    const auto point_of = [&](Dart d) { return supports.point(chart[d.value]); };
    const auto is_cut = [&](Dart d) {
        return ring && model.topology().cell_representative(d, Dim::One) == Dart{*ring + 8};
    };
    register_vertices(model, point_of);
    register_straight_edges(model, point_of, is_cut);
    std::vector<Dart> darts_a;
    std::vector<Dart> darts_b;
    for (std::size_t d = 0; d < b; ++d) {
        darts_a.push_back(Dart{d});
        darts_b.push_back(Dart{b + d});
    }
    for (std::size_t d = 2 * b; d < model.topology().dart_count(); ++d) darts_b.push_back(Dart{d});
    auto face_a = topology::FaceAttr::with_pcurves(supports.a, Dart{0}, {},
                                                   chart_pcurves(model.topology(), darts_a, chart));
    std::vector<Point2> chart_b = chart;
    for (auto& p : chart_b) p = supports.b_chart(p);
    std::vector<Dart> b_inner;
    if (ring) b_inner.push_back(Dart{*ring});
    const Dart b_seed{b_seeded_against ? b + 1 : b};
    auto face_b = topology::FaceAttr::with_pcurves(supports.b, b_seed, b_inner,
                                                   chart_pcurves(model.topology(), darts_b, chart_b));
    if (b_registered_first) {
        shape.b = model.edit_faces().insert(std::move(face_b));
        shape.a = model.edit_faces().insert(std::move(face_a));
        shape.b_profile = model.edit_profiles().insert({Dart{b}, {}});
        shape.a_profile = model.edit_profiles().insert({Dart{0}, {}});
    } else {
        shape.a = model.edit_faces().insert(std::move(face_a));
        shape.b = model.edit_faces().insert(std::move(face_b));
        shape.a_profile = model.edit_profiles().insert({Dart{0}, {}});
        shape.b_profile = model.edit_profiles().insert({Dart{b}, {}});
    }
    if (ring) {
        shape.hole = Dart{*ring};
        shape.hole_profile = model.edit_profiles().insert({shape.hole, {}});
        model.edit_embedding().cells[1].emplace(Dart{*ring + 8}, topology::embedding::EntityOwner::face(shape.b));
    }
    return shape;
}

// The 4 x 3 rectangle with its square hole [1, 2] x [1, 2] joined by a cut
// (darts 0 to 19 as in `rectangle_with_hole`) and a square face filling the
// hole (darts 20 to 27, counter-clockwise from (1, 1)), sewn to the hole's
// ring. Profiles on the outer ring (dart 0), the hole's ring (dart 8) and
// the filler (dart 20). With `filler_first` the filler takes the smaller
// face key. With `bridged` the cut is a registered edge instead, and the
// host has one loop running along it into the hole's ring, which has no
// profile of its own.
struct FilledHole {
    Model model;
    FaceKey host;
    FaceKey filler;
    ProfileKey outer_profile;
    ProfileKey hole_profile;
    ProfileKey filler_profile;
};

inline FilledHole filled_hole(bool filler_first, bool bridged = false) {
    GMap map = model::views::fixtures::square_with_hole();
    map = topology::fixtures::polygon(4, std::move(map));
    // Hole edge e runs h_e -> h_(e+1) over (1, 1), (1, 2), (2, 2), (2, 1);
    // the filler's side 3 - e runs it back.
    for (std::size_t e = 0; e < 4; ++e) {
        const std::size_t j = (3 + 4 - e) % 4;
        map.link(Dim::Two, Dart{8 + 2 * e}, Dart{20 + 2 * j + 1});
        map.link(Dim::Two, Dart{9 + 2 * e}, Dart{20 + 2 * j});
    }
    const std::vector<Point2> ring{{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    const std::vector<Point2> hole{{1, 1}, {1, 2}, {2, 2}, {2, 1}};
    const std::vector<Point2> fill{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    std::vector<Point2> chart(28);
    for (std::size_t e = 0; e < 4; ++e) {
        chart[2 * e] = ring[e];
        chart[2 * e + 1] = ring[(e + 1) % 4];
        chart[8 + 2 * e] = hole[e];
        chart[9 + 2 * e] = hole[(e + 1) % 4];
        chart[20 + 2 * e] = fill[e];
        chart[21 + 2 * e] = fill[(e + 1) % 4];
    }
    chart[16] = {0, 0};
    chart[17] = {1, 1};
    chart[18] = {1, 1};
    chart[19] = {0, 0};
    FilledHole shape{model::fixtures::model_of(std::move(map)), {}, {}, {}, {}, {}};
    Model& model = shape.model;
    const auto point_of = [&](Dart d) { return on_plane(chart[d.value]); };
    const auto is_cut = [&](Dart d) {
        return !bridged && model.topology().cell_representative(d, Dim::One) == Dart{16};
    };
    register_vertices(model, point_of);
    register_straight_edges(model, point_of, is_cut);
    std::vector<Dart> host_darts;
    std::vector<Dart> filler_darts;
    for (std::size_t d = 0; d < 20; ++d) host_darts.push_back(Dart{d});
    for (std::size_t d = 20; d < 28; ++d) filler_darts.push_back(Dart{d});
    auto host = topology::FaceAttr::with_pcurves(xy_plane(), Dart{0},
                                                 bridged ? std::vector<Dart>{} : std::vector{Dart{8}},
                                                 chart_pcurves(model.topology(), host_darts, chart));
    auto filler = topology::FaceAttr::with_pcurves(xy_plane(), Dart{20}, {},
                                                   chart_pcurves(model.topology(), filler_darts, chart));
    if (filler_first) {
        shape.filler = model.edit_faces().insert(std::move(filler));
        shape.host = model.edit_faces().insert(std::move(host));
    } else {
        shape.host = model.edit_faces().insert(std::move(host));
        shape.filler = model.edit_faces().insert(std::move(filler));
    }
    shape.outer_profile = model.edit_profiles().insert({Dart{0}, {}});
    if (!bridged) {
        model.edit_embedding().cells[1].emplace(Dart{16}, topology::embedding::EntityOwner::face(shape.host));
        shape.hole_profile = model.edit_profiles().insert({Dart{8}, {}});
    }
    shape.filler_profile = model.edit_profiles().insert({Dart{20}, {}});
    return shape;
}

// One face over `surface` bounded by one closed edge (darts 0 and 1, one
// vertex) whose pcurve at dart 0 is `pcurve`; its profile at dart 0.
struct LoneLoop {
    Model model;
    FaceKey face;
    ProfileKey profile;
    EdgeKey edge;
    VertexKey vertex;
};

inline LoneLoop lone_loop(geometry::dim3::Surface surface, geometry::dim2::TrimmedCurve2 pcurve) {
    LoneLoop shape{model::fixtures::model_of(model::views::fixtures::single_edge(true)), {}, {}, {}, {}};
    Model& model = shape.model;
    shape.vertex = model.edit_vertices().insert({Dart{0}, {1.0, 0.0, 0.0}, {}});
    shape.edge = model.edit_edges().insert({Dart{0}, model::views::fixtures::circle(1.0), {}});
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, std::move(pcurve));
    shape.face = model.edit_faces().insert(
        topology::FaceAttr::with_pcurves(std::move(surface), Dart{0}, {}, std::move(pcurves)));
    shape.profile = model.edit_profiles().insert({Dart{0}, {}});
    return shape;
}

// One face over `surface` bounded by a closed circle edge (darts 0 -> 1,
// pcurve `circle_pcurve` at dart 0) and a spur edge that leaves its vertex
// and comes back (darts 2 -> 3 out, 4 -> 5 back, sewn along alpha_2). The
// spur is registered at dart 2; the profile and the face's seed at dart 0.
struct CircleWithSpur {
    Model model;
    FaceKey face;
    ProfileKey profile;
    EdgeKey circle;
    EdgeKey spur;
};

inline CircleWithSpur circle_with_spur(geometry::dim3::Surface surface, geometry::dim2::TrimmedCurve2 circle_pcurve) {
    GMap map;
    for (int i = 0; i < 6; ++i) map.add_dart();
    map.link(Dim::Zero, Dart{0}, Dart{1});
    map.link(Dim::Zero, Dart{2}, Dart{3});
    map.link(Dim::Zero, Dart{4}, Dart{5});
    map.link(Dim::One, Dart{1}, Dart{2});
    map.link(Dim::One, Dart{3}, Dart{4});
    map.link(Dim::One, Dart{5}, Dart{0});
    map.link(Dim::Two, Dart{2}, Dart{5});
    map.link(Dim::Two, Dart{3}, Dart{4});
    CircleWithSpur shape{model::fixtures::model_of(std::move(map)), {}, {}, {}, {}};
    Model& model = shape.model;
    (void)model.edit_vertices().insert({Dart{0}, {1.0, 0.0, 0.0}, {}});
    (void)model.edit_vertices().insert({Dart{3}, {1.0, 0.0, 0.5}, {}});
    shape.circle = model.edit_edges().insert({Dart{0}, model::views::fixtures::circle(1.0), {}});
    shape.spur = model.edit_edges().insert({Dart{2}, segment_line({1.0, 0.0, 0.0}, {1.0, 0.0, 0.5}), {}});
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, std::move(circle_pcurve));
    shape.face = model.edit_faces().insert(
        topology::FaceAttr::with_pcurves(std::move(surface), Dart{0}, {}, std::move(pcurves)));
    shape.profile = model.edit_profiles().insert({Dart{0}, {}});
    return shape;
}

// The cylinder band's map (`cylinder_band_map`) as one face bounded by one
// loop: the bottom circle 0 -> 1, the seam up 4 -> 5, the top circle 2 -> 3
// and the seam down 6 -> 7, the seam a registered edge. The face over
// `surface` is seeded at dart 0 with `bottom` at dart 0 and `top` at dart
// 2; one profile at dart 0.
struct OneLoopBand {
    Model model;
    FaceKey face;
    ProfileKey profile;
    EdgeKey seam;
};

inline OneLoopBand one_loop_band(geometry::dim3::Surface surface, geometry::dim2::TrimmedCurve2 bottom,
                                 geometry::dim2::TrimmedCurve2 top) {
    OneLoopBand shape{model::fixtures::model_of(model::views::fixtures::cylinder_band_map()), {}, {}, {}};
    Model& model = shape.model;
    (void)model.edit_vertices().insert({Dart{0}, {1.0, 0.0, 0.0}, {}});
    (void)model.edit_vertices().insert({Dart{2}, {1.0, 0.0, 1.0}, {}});
    (void)model.edit_edges().insert({Dart{0}, model::views::fixtures::circle(1.0), {}});
    (void)model.edit_edges().insert({Dart{3}, model::views::fixtures::circle(1.0), {}});
    shape.seam = model.edit_edges().insert({Dart{4}, segment_line({1.0, 0.0, 0.0}, {1.0, 0.0, 1.0}), {}});
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, std::move(bottom));
    pcurves.emplace(Dart{2}, std::move(top));
    shape.face = model.edit_faces().insert(
        topology::FaceAttr::with_pcurves(std::move(surface), Dart{0}, {}, std::move(pcurves)));
    shape.profile = model.edit_profiles().insert({Dart{0}, {}});
    return shape;
}

// Commits the model's transaction and checks the committed map and its
// numbers of vertices, edges, faces and volumes.
inline void expect_commits(Model& model, std::array<std::size_t, 4> counts) {
    const auto committed = model.commit_active_transaction();
    ASSERT_TRUE(committed.has_value()) << committed.error().display();
    topology::fixtures::expect_valid_with_cells(model.topology(), counts);
}

// The persistent state of a model, to compare before and after a call.
struct ModelState {
    GMap map;
    model::VertexStore vertices;
    model::EdgeStore edges;
    model::ProfileStore profiles;
    model::FaceStore faces;
    model::SheetStore sheets;
    model::SolidStore solids;
    topology::embedding::Embedding embedding;
    std::uint64_t revision = 0;

    explicit ModelState(const Model& model)
        : map(model.topology()),
          vertices(model.vertices()),
          edges(model.edges()),
          profiles(model.profiles()),
          faces(model.faces()),
          sheets(model.sheets()),
          solids(model.solids()),
          embedding(model.embedding()),
          revision(model.revision()) {}

    friend bool operator==(const ModelState&, const ModelState&) = default;
};

}  // namespace vorel::builders::removal::fixtures
