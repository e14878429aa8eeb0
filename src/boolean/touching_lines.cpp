#include "boolean/touching_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/sew.h"
#include "builders/faces/edge_uses.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/param.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/loop.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::builders::boolean::assemble {
namespace {

using geometry::Point3;
using geometry::Vector3;
using topology::Dart;
using topology::EdgeKey;
using topology::VertexKey;

// The edge uses of a face bounded by one loop, in loop order, with the
// vertex each starts at; `split` is the place of the second end of the line
// that opens the face, which starts the second side, and `first` the place
// of its first end (0 when the face is not opened).
struct OneLoop {
    std::vector<Dart> darts;
    std::vector<std::optional<VertexKey>> starts;
    std::size_t first = 0;
    std::optional<std::size_t> split;

    // The place of `vertex` in the loop when the loop passes it once.
    [[nodiscard]] std::optional<std::size_t> place_of(VertexKey vertex) const {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            if (starts[i] != vertex) continue;
            if (found) return std::nullopt;
            found = i;
        }
        return found;
    }

    // Whether the places `a` and `b` are the ends of one edge use.
    [[nodiscard]] bool are_neighbours(std::size_t a, std::size_t b) const {
        const std::size_t n = darts.size();
        return (a + 1) % n == b || (b + 1) % n == a;
    }

    // The side of the opened face that the edge use at `place` bounds.
    [[nodiscard]] std::size_t side_of(std::size_t place) const {
        if (!split) return 0;
        const bool between = first < *split ? place >= first && place < *split : place >= first || place < *split;
        return between ? 0 : 1;
    }
};

class Parts {
public:
    explicit Parts(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }

    std::size_t root(std::size_t node) {
        while (parent_[node] != node) node = parent_[node] = parent_[parent_[node]];
        return node;
    }

    void join(std::size_t a, std::size_t b) { parent_[root(a)] = root(b); }

private:
    std::vector<std::size_t> parent_;
};

// The face's normal at `point`, when `point` lies inside the face and on
// its surface within `tolerance`.
std::optional<Vector3> normal_on(const model::views::Face& face, const Point3& point, double tolerance) {
    const auto* attr = face.model().faces().get(face.key());
    if (attr == nullptr) return std::nullopt;
    const auto uv = attr->surface.param_at(point);
    if (!uv || geometry::distance(attr->surface.point_at(uv->x, uv->y), point) > tolerance) return std::nullopt;
    // The surface reaches beyond the face: the point must lie inside it.
    const auto trim = model::views::FaceTrimDomain::create(face, tolerance);
    if (!trim || !trim->classify(*uv).is<model::views::TrimClassification::Inside>()) return std::nullopt;
    const Vector3 normal = face.normal_at(uv->x, uv->y);
    const double length = normal.length();
    if (!(length > 0.0)) return std::nullopt;
    return normal / length;
}

// Whether the straight line from `from` to `to` lies on the surfaces of
// both faces, their normals opposite along it; the normal of `first` at its
// middle.
std::optional<Vector3> touch_normal(const model::views::Face& first, const model::views::Face& second,
                                    const Point3& from, const Point3& to, double tolerance) {
    // The sides of a face meet at an angle; a touch holds them flat against
    // each other, its normals opposite to well within this.
    constexpr double opposite = -0.999;
    std::optional<Vector3> middle;
    for (const double at : {0.25, 0.5, 0.75}) {
        const Point3 point = from + (to - from) * at;
        const auto a = normal_on(first, point, tolerance);
        const auto b = a ? normal_on(second, point, tolerance) : std::nullopt;
        if (!b || geometry::dot(*a, *b) > opposite) return std::nullopt;
        if (at == 0.5) middle = a;
    }
    return middle;
}

const Point3& vertex_point(const model::Model& model, VertexKey vertex) { return model.vertices().get(vertex)->point; }

// The sign of the side of the line through `from` and `to` across `normal`
// on which the vertex after `place` lies, 0 when it lies on the line.
int side_sign(const model::Model& model, const OneLoop& loop, std::size_t place, const Point3& from, const Point3& to,
              const Vector3& normal, double tolerance) {
    const auto next = loop.starts[(place + 1) % loop.starts.size()];
    if (!next) return 0;
    const Vector3 across = geometry::cross(normal, (to - from).normalized());
    const double offset = geometry::dot(vertex_point(model, *next) - from, across);
    if (std::fabs(offset) <= tolerance) return 0;
    return offset > 0.0 ? 1 : -1;
}

// The faces that each vertex bounds, by place in the shell's face list,
// ascending (a face passing a vertex twice is listed twice).
using FacesAt = std::map<VertexKey, std::vector<std::size_t>>;

// Gives the node `node` to the edge use of `dart`: both its darts on
// either side of the face.
void name_uses(const model::Model& model, Dart dart, std::size_t node, std::unordered_map<Dart, std::size_t>& node_of) {
    const auto& map = model.topology();
    for (const Dart side : {dart, map.alpha(topology::Dim::Three, dart)}) {
        node_of[side] = node;
        node_of[map.alpha(topology::Dim::Zero, side)] = node;
    }
}

// The edges of the uses from place `from` of `loop` up to `to` (cyclic, the
// use at `to` excluded): one side of the line between the vertices there.
std::set<EdgeKey> edges_from(const model::Model& model, const OneLoop& loop, std::size_t from, std::size_t to) {
    std::set<EdgeKey> edges;
    for (std::size_t place = from; place != to; place = (place + 1) % loop.darts.size()) {
        if (const auto edge = model::views::edge_at(model, loop.darts[place])) edges.insert(*edge);
    }
    return edges;
}

// Whether the straight lines from `middle` to the vertices of `loop` after
// place `from` and before `to` lie on both faces, their normals opposite.
bool lies_on_both_up_to(const model::Model& model, const model::views::Face& first, const model::views::Face& second,
                        const OneLoop& loop, std::size_t from, std::size_t to, const Point3& middle, double tolerance) {
    const std::size_t n = loop.starts.size();
    for (std::size_t place = (from + 1) % n; place != to; place = (place + 1) % n) {
        const auto vertex = loop.starts[place];
        if (!vertex || !touch_normal(first, second, middle, vertex_point(model, *vertex), tolerance)) return false;
    }
    return true;
}

// Whether the faces at places `a` and `b`, which lie on each other along
// the line between their vertices `first` and `second`, stay on each other
// past the line on one side up to edges they share there: on that side both
// are bounded by the same edges, and the line from the middle of the touch
// to each vertex of that side lies on both. The line then runs inside a tip
// thinner than the tolerance, where two walls that cross at a small angle
// taper to their crossing, and not where the faces part on both sides;
// faces that part between the line and their shared edges do not pass.
// A vertex of one wall within the tolerance of the other (a copy's seam
// next to the crossing) is shared by both there.
bool is_inside_a_tip(const model::Model& model, std::span<const model::views::Face> faces, const OneLoop& loop_a,
                     const OneLoop& loop_b, std::size_t a, std::size_t b, VertexKey first, VertexKey second,
                     double tolerance) {
    const std::size_t a0 = *loop_a.place_of(first);
    const std::size_t a1 = *loop_a.place_of(second);
    const std::size_t b0 = *loop_b.place_of(first);
    const std::size_t b1 = *loop_b.place_of(second);
    const std::array sides_of_b{edges_from(model, loop_b, b0, b1), edges_from(model, loop_b, b1, b0)};
    const Point3 middle = geometry::midpoint(vertex_point(model, first), vertex_point(model, second));
    return std::ranges::any_of(std::array{std::pair{a0, a1}, std::pair{a1, a0}}, [&](const auto& side) {
        const auto& [from, to] = side;
        return std::ranges::find(sides_of_b, edges_from(model, loop_a, from, to)) != sides_of_b.end() &&
               lies_on_both_up_to(model, faces[a], faces[b], loop_a, from, to, middle, tolerance);
    });
}

// Opens the faces at places `a` and `b`, each bounded by one loop, along the first
// straight line where they touch between two vertices that both loops pass,
// not at the ends of one edge use: the pairs of sides, as nodes, that lie
// on the same side of it. None when they do not so touch.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> open_along_touch(
    const model::Model& model, std::span<const model::views::Face> faces, std::vector<std::optional<OneLoop>>& loops,
    const FacesAt& faces_at, std::size_t a, std::size_t b, double tolerance) {
    if (!loops[a] || !loops[b]) return std::nullopt;
    OneLoop& first = *loops[a];
    OneLoop& second = *loops[b];
    if (first.split || second.split) return std::nullopt;
    std::vector<VertexKey> shared;
    for (const auto& start : first.starts) {
        if (!start || std::ranges::find(shared, *start) != shared.end()) continue;
        const auto found = faces_at.find(*start);
        if (found != faces_at.end() && std::ranges::binary_search(found->second, b)) shared.push_back(*start);
    }
    for (std::size_t i = 0; i < shared.size(); ++i) {
        for (std::size_t j = i + 1; j < shared.size(); ++j) {
            const auto a0 = first.place_of(shared[i]);
            const auto a1 = first.place_of(shared[j]);
            const auto b0 = second.place_of(shared[i]);
            const auto b1 = second.place_of(shared[j]);
            if (!a0 || !a1 || !b0 || !b1 || first.are_neighbours(*a0, *a1) || second.are_neighbours(*b0, *b1)) {
                continue;
            }
            const Point3& from = vertex_point(model, shared[i]);
            const Point3& to = vertex_point(model, shared[j]);
            if (geometry::distance(from, to) <= 100.0 * tolerance) continue;
            const auto normal = touch_normal(faces[a], faces[b], from, to, tolerance);
            if (!normal || is_inside_a_tip(model, faces, first, second, a, b, shared[i], shared[j], tolerance))
                continue;
            first.first = *a0;
            first.split = a1;
            second.first = *b0;
            second.split = b1;
            // Sides whose side of the line is unclear are all one part.
            const int a_side = side_sign(model, first, *a0, from, to, *normal, tolerance);
            const int b_side = side_sign(model, second, *b0, from, to, *normal, tolerance);
            if (a_side == 0 || b_side == 0) {
                return std::vector<std::pair<std::size_t, std::size_t>>{{2 * a, 2 * a + 1},
                                                                        {2 * b, 2 * b + 1},
                                                                        {2 * a, 2 * b}};
            }
            const std::size_t same = a_side == b_side ? 0 : 1;
            return std::vector<std::pair<std::size_t, std::size_t>>{{2 * a, 2 * b + same},
                                                                    {2 * a + 1, 2 * b + 1 - same}};
        }
    }
    return std::nullopt;
}

// A straight edge of the shell as a piece of line, with its ends, the faces
// it bounds and the box of its ends grown by the tolerance.
struct EdgePiece {
    EdgeKey edge;
    geometry::dim3::TrimmedCurve piece;
    std::vector<topology::FaceKey> faces;
    Point3 start;
    Point3 end;
    std::array<double, 3> low{};
    std::array<double, 3> high{};

    [[nodiscard]] Point3 point_at(double fraction) const {
        return piece.curve.point_at(piece.interval.at(geometry::NormalizedParam{fraction}).value);
    }
};

// The piece of a live straight edge whose ends lie more than `tolerance`
// apart; every point within `tolerance` of it lies in its box.
std::optional<EdgePiece> edge_piece(const model::Model& model, EdgeKey edge, double tolerance) {
    const auto* attr = model.edges().get(edge);
    if (attr == nullptr) return std::nullopt;
    const auto piece = model::views::EdgeCore(model, edge, attr->dart).trimmed_curve();
    EdgePiece out{edge, piece, edge_face_keys(model, attr->dart), {}, {}};
    out.start = out.point_at(0.0);
    out.end = out.point_at(1.0);
    const double chord = geometry::distance(out.start, out.end);
    if (!(chord > tolerance) || !std::isfinite(chord)) return std::nullopt;
    const std::array<double, 3> s{out.start.x, out.start.y, out.start.z};
    const std::array<double, 3> e{out.end.x, out.end.y, out.end.z};
    for (std::size_t k = 0; k < 3; ++k) {
        out.low[k] = std::min(s[k], e[k]) - tolerance;
        out.high[k] = std::max(s[k], e[k]) + tolerance;
    }
    return out;
}

// Whether `b` runs along `a` over a stretch longer than 100 tolerances
// with no face between them. Such a stretch ends where an end of one edge
// lies on the other: its ends are taken as the outermost of those places
// along `a`, and the quarters and the middle between them must lie on `b`.
// Two edges of one face that run so bound a sliver of it narrower than the
// tolerance (a side cut by a round just where the round touches the plane
// of the floor under it), not a line where the material meets itself: the
// two sides of such a line are four faces.
bool runs_along(const model::Model& model, const EdgePiece& a, const EdgePiece& b, double tolerance) {
    const auto shared = [&](topology::FaceKey face) { return std::ranges::find(b.faces, face) != b.faces.end(); };
    if (std::ranges::any_of(a.faces, shared)) return false;
    std::vector<double> met;
    for (const double at : {0.0, 1.0}) {
        if (b.piece.contains(at == 0.0 ? a.start : a.end, tolerance)) met.push_back(at);
    }
    for (const Point3& end : {b.start, b.end}) {
        if (a.piece.contains(end, tolerance)) met.push_back(faces::edge_fraction_of(model, a.edge, end));
    }
    if (met.size() < 2) return false;
    const auto [first, last] = std::ranges::minmax(met);
    if (geometry::distance(a.point_at(first), a.point_at(last)) <= 100.0 * tolerance) return false;
    return std::ranges::all_of(std::array{0.25, 0.5, 0.75}, [&](double at) {
        return b.piece.contains(a.point_at(first + (last - first) * at), tolerance);
    });
}

// The trimmed curve of a live edge.
geometry::dim3::TrimmedCurve edge_curve(const model::Model& model, EdgeKey edge) {
    const auto* attr = model.edges().get(edge);
    VOREL_CHECK(attr != nullptr, "edge should be in the model");
    return model::views::EdgeCore(model, edge, attr->dart).trimmed_curve();
}

// The edges of a shell that join two different vertices, with their ends,
// the edges at each vertex and the number of edge ends there (an edge
// closed at a vertex ends there twice).
class EdgeGraph {
public:
    EdgeGraph(const model::Model& model, const std::set<EdgeKey>& edges) {
        for (const EdgeKey edge : edges) {
            const auto* attr = model.edges().get(edge);
            if (attr == nullptr) continue;
            const auto ends = model::views::EdgeCore(model, edge, attr->dart).vertices();
            for (const auto& end : ends) ++ends_at_[end.key()];
            if (ends.size() != 2 || ends[0].key() == ends[1].key()) continue;
            ends_.emplace(edge, std::pair{ends[0].key(), ends[1].key()});
            at_[ends[0].key()].push_back(edge);
            at_[ends[1].key()].push_back(edge);
        }
    }

    [[nodiscard]] const std::map<EdgeKey, std::pair<VertexKey, VertexKey>>& ends() const { return ends_; }

    [[nodiscard]] const std::vector<EdgeKey>& at(VertexKey vertex) const { return at_.at(vertex); }

    // The end of `edge` other than `vertex`.
    [[nodiscard]] VertexKey other_end(EdgeKey edge, VertexKey vertex) const {
        const auto& [a, b] = ends_.at(edge);
        return a == vertex ? b : a;
    }

    // Whether no edge but the two of a run through `vertex` meets it.
    [[nodiscard]] bool is_inside_a_run(VertexKey vertex) const {
        return ends_at_.at(vertex) == 2 && at(vertex).size() == 2;
    }

private:
    std::map<EdgeKey, std::pair<VertexKey, VertexKey>> ends_;
    std::map<VertexKey, std::vector<EdgeKey>> at_;
    std::map<VertexKey, std::size_t> ends_at_;
};

// A run of edges of the shell joined end to end through vertices that no
// other edge of the shell meets, between the vertices at its two ends.
struct EdgeRun {
    VertexKey first;
    VertexKey second;
    std::vector<EdgeKey> edges;
    std::vector<geometry::dim3::TrimmedCurve> pieces;
};

// The run of `graph` that holds `seed`; none when it closes on itself.
std::optional<EdgeRun> run_through(const model::Model& model, const EdgeGraph& graph, EdgeKey seed) {
    const auto other_edge = [&](VertexKey vertex, EdgeKey edge) {
        const auto& two = graph.at(vertex);
        return two[0] == edge ? two[1] : two[0];
    };
    // Walk back from the seed to the run's first edge, then forwards.
    EdgeKey edge = seed;
    VertexKey back = graph.ends().at(seed).first;
    while (graph.is_inside_a_run(back)) {
        edge = other_edge(back, edge);
        back = graph.other_end(edge, back);
        if (edge == seed) return std::nullopt;
    }
    EdgeRun run{back, back, {}, {}};
    for (VertexKey from = back;; from = run.second, edge = other_edge(from, edge)) {
        run.edges.push_back(edge);
        run.pieces.push_back(edge_curve(model, edge));
        run.second = graph.other_end(edge, from);
        if (!graph.is_inside_a_run(run.second)) break;
    }
    if (run.first == run.second) return std::nullopt;
    return run;
}

// The faces that the edges of `run` bound.
std::set<topology::FaceKey> run_faces(const model::Model& model, const EdgeRun& run) {
    std::set<topology::FaceKey> faces;
    for (const EdgeKey edge : run.edges) {
        const auto keys = edge_face_keys(model, model.edges().get(edge)->dart);
        faces.insert(keys.begin(), keys.end());
    }
    return faces;
}

// Whether `edge` bounds none of `faces`.
bool bounds_none_of(const model::Model& model, EdgeKey edge, const std::set<topology::FaceKey>& faces) {
    return std::ranges::none_of(edge_face_keys(model, model.edges().get(edge)->dart),
                                [&](topology::FaceKey face) { return faces.contains(face); });
}

// Whether the middle and quarters of `edge` lie on the pieces of `run`.
bool lies_along(const model::Model& model, EdgeKey edge, const EdgeRun& run, double tolerance) {
    const auto piece = edge_curve(model, edge);
    const double start = piece.interval.start.value;
    const double span = piece.interval.end.value - start;
    return std::ranges::all_of(std::array{0.25, 0.5, 0.75}, [&](double at) {
        const Point3 point = piece.curve.point_at(start + span * at);
        return std::ranges::any_of(run.pieces, [&](const auto& on) { return on.contains(point, tolerance); });
    });
}

// Whether edges of the shell other than those of `run` lie along it from
// one of its ends to the other; with `one_edge`, a single edge. Beside a
// run of more than one edge, edges of a face that the run bounds too are
// passed over: the two bound a sliver of that face narrower than the
// tolerance (a side crossing a round's start a few nanoradians off it), not
// a line where the material meets itself, whose two sides are four faces.
bool is_doubled(const model::Model& model, const EdgeGraph& graph, const EdgeRun& run, bool one_edge,
                double tolerance) {
    const auto faces = run.edges.size() > 1 ? run_faces(model, run) : std::set<topology::FaceKey>{};
    std::set<EdgeKey> seen(run.edges.begin(), run.edges.end());
    std::vector<VertexKey> reached{run.first};
    while (!reached.empty()) {
        const VertexKey vertex = reached.back();
        reached.pop_back();
        for (const EdgeKey edge : graph.at(vertex)) {
            if (!seen.insert(edge).second || !bounds_none_of(model, edge, faces) ||
                !lies_along(model, edge, run, tolerance)) {
                continue;
            }
            const VertexKey next = graph.other_end(edge, vertex);
            if (next == run.second) return true;
            if (!one_edge) reached.push_back(next);
        }
    }
    return false;
}

// Whether each piece of `run` is straight: a line, or a curve whose middle
// and quarters lie within `tolerance` of its chord (a section of two planes
// fitted by a spline).
bool is_straight(const EdgeRun& run, double tolerance) {
    return std::ranges::all_of(run.pieces, [&](const geometry::dim3::TrimmedCurve& piece) {
        if (piece.curve.is<geometry::dim3::Line>()) return true;
        const Point3 start = piece.curve.point_at(piece.interval.start.value);
        const Vector3 chord = piece.curve.point_at(piece.interval.end.value) - start;
        const double length = chord.length();
        if (!(length > tolerance)) return false;
        return std::ranges::all_of(std::array{0.25, 0.5, 0.75}, [&](double at) {
            const Point3 point = piece.curve.point_at(piece.interval.at(geometry::NormalizedParam{at}).value);
            return geometry::cross(point - start, chord).length() / length <= tolerance;
        });
    });
}

// Whether two different edges of the shell, or runs of them, join the same
// two vertices and run along each other. Healing later joins each run into
// one edge (a vertex met by two edges alone lies inside a run); before that,
// where two parts of a shell touch along a curve, each part may keep its own
// vertex inside the curve (a seam's end on one wall), and a vertex where a
// third edge leaves the curve may lie on one side of it only, so the edges
// along the curve on either side end at different vertices, but each side
// joins the same two.
bool has_edges_between_the_same_vertices(const model::Model& model, const std::set<EdgeKey>& edges, double tolerance) {
    const EdgeGraph graph(model, edges);
    std::set<EdgeKey> done;
    for (const auto& [edge, ends] : graph.ends()) {
        if (done.contains(edge)) continue;
        const auto run = run_through(model, graph, edge);
        if (!run) continue;
        done.insert(run->edges.begin(), run->edges.end());
        // Straight runs of more than one edge, and straight edges doubled by
        // several, are read by `runs_along`.
        const bool straight = is_straight(*run, tolerance);
        if (straight && run->edges.size() > 1) continue;
        if (is_doubled(model, graph, *run, straight, tolerance)) return true;
    }
    return false;
}

// Whether two different edges of the shell run along each other. The faces
// on either side of each then meet along one line twice, where the edges,
// or runs of them, join the same two vertices; and, for straight edges,
// also where each side keeps vertices of its own there (the sides of two
// tools that touch along a line beyond the target's material), and whether
// or not the edges end at the same places. Curved edges are held to the
// same vertices at the ends of their runs, not to vertices at the same
// places: a plane touching a round along an arc imprints the arc beside the
// round's own edge there, and that touch is answered.
bool edges_run_along_each_other(const model::Model& model, const std::set<EdgeKey>& edges, double tolerance) {
    if (has_edges_between_the_same_vertices(model, edges, tolerance)) return true;
    std::vector<EdgePiece> pieces;
    for (const EdgeKey edge : edges) {
        const auto* attr = model.edges().get(edge);
        if (attr == nullptr || !attr->curve.is<geometry::dim3::Line>()) continue;
        if (auto piece = edge_piece(model, edge, tolerance)) pieces.push_back(std::move(*piece));
    }
    // A sweep along x over the boxes: only edges whose boxes overlap can run
    // along each other.
    std::ranges::sort(pieces, {}, [](const EdgePiece& piece) { return piece.low[0]; });
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const EdgePiece& a = pieces[i];
        for (std::size_t j = i + 1; j < pieces.size() && pieces[j].low[0] <= a.high[0]; ++j) {
            const EdgePiece& b = pieces[j];
            const bool boxes_meet = b.low[1] <= a.high[1] && a.low[1] <= b.high[1] && b.low[2] <= a.high[2] &&
                                    a.low[2] <= b.high[2];
            if (boxes_meet && runs_along(model, a, b, tolerance)) return true;
        }
    }
    return false;
}

}  // namespace

TouchingLines read_touching_lines(std::span<const model::views::Face> faces, double tolerance) {
    if (faces.empty()) return {};
    const model::Model& model = faces.front().model();
    // Each face is two nodes: its first side (the whole face unless opened)
    // and its second.
    std::vector<std::optional<OneLoop>> loops(faces.size());
    std::unordered_map<Dart, std::size_t> node_of;
    FacesAt faces_at;
    std::set<EdgeKey> edges;
    bool opened = false;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto face_loops = faces[i].loops();
        for (const auto& loop : face_loops) {
            for (const Dart dart : loop.darts()) {
                name_uses(model, dart, 2 * i, node_of);
                if (const auto edge = model::views::edge_at(model, dart)) edges.insert(*edge);
            }
        }
        if (face_loops.size() != 1) continue;
        OneLoop& one = loops[i].emplace();
        one.darts = face_loops.front().darts();
        for (const Dart dart : one.darts) {
            const auto vertex = model::views::vertex_at(model, dart);
            one.starts.push_back(vertex);
            if (vertex && model.vertices().get(*vertex) != nullptr) faces_at[*vertex].push_back(i);
        }
    }

    // Faces opened along a line, and the sides that meet across it.
    std::vector<std::pair<std::size_t, std::size_t>> glued;
    std::set<std::pair<std::size_t, std::size_t>> tried;
    for (const auto& [vertex, around] : faces_at) {
        for (const std::size_t a : around) {
            for (const std::size_t b : around) {
                if (a >= b || !tried.insert({a, b}).second) continue;
                if (auto sides = open_along_touch(model, faces, loops, faces_at, a, b, tolerance)) {
                    glued.insert(glued.end(), sides->begin(), sides->end());
                    opened = true;
                }
            }
        }
    }
    if (!opened) return {1, edges_run_along_each_other(model, edges, tolerance)};

    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (!loops[i] || !loops[i]->split) continue;
        for (std::size_t place = 0; place < loops[i]->darts.size(); ++place) {
            name_uses(model, loops[i]->darts[place], 2 * i + loops[i]->side_of(place), node_of);
        }
    }
    const auto& map = model.topology();
    Parts parts(2 * faces.size());
    for (const auto& [a, b] : glued) parts.join(a, b);
    for (const auto& [dart, node] : node_of) {
        const auto across = node_of.find(map.alpha(topology::Dim::Two, dart));
        if (across != node_of.end()) parts.join(node, across->second);
    }
    std::set<std::size_t> roots;
    for (const auto& [dart, node] : node_of) roots.insert(parts.root(node));
    return {roots.size(), edges_run_along_each_other(model, edges, tolerance)};
}

bool has_edges_along_each_other(std::span<const model::views::Face> faces, double tolerance) {
    if (faces.empty()) return false;
    const model::Model& model = faces.front().model();
    std::set<EdgeKey> edges;
    for (const auto& face : faces) {
        for (const auto& loop : face.loops()) {
            for (const Dart dart : loop.darts()) {
                if (const auto edge = model::views::edge_at(model, dart)) edges.insert(*edge);
            }
        }
    }
    return edges_run_along_each_other(model, edges, tolerance);
}

}  // namespace vorel::builders::boolean::assemble
