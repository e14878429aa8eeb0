#include "boolean/imprint_chains.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/surface.h"
#include "model/views/edge.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using faces::FaceImprint;
using geometry::Point2;
using geometry::Point3;
using geometry::nurbs::NurbsError;

bool within(const Point2& a, const Point2& b, double tolerance) {
    return geometry::distance_squared(a, b) <= tolerance * tolerance;
}

// The pcurve points at which two imprints are compared.
constexpr std::array<double, 5> compared_fractions = {0.0, 0.25, 0.5, 0.75, 1.0};
using ImprintSamples = std::array<Point2, compared_fractions.size()>;

ImprintSamples samples_of(const FaceImprint& imprint) {
    ImprintSamples samples;
    for (std::size_t i = 0; i < compared_fractions.size(); ++i) {
        samples[i] = imprint.pcurve.point_at(compared_fractions[i]);
    }
    return samples;
}

// Whether the two pcurves run through the same points, the same way or
// opposite ways.
bool is_same_run(const ImprintSamples& a, const ImprintSamples& b, double tolerance) {
    const auto matches = [&](bool backward) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!within(a[i], b[backward ? b.size() - 1 - i : i], tolerance)) return false;
        }
        return true;
    };
    return matches(false) || matches(true);
}

// The fractions at which an imprint is tested for running along others.
constexpr std::size_t covering_samples = 16;
// How many tolerances long an imprint must be to be tested at all: one not
// much longer than the tolerance lies within it of any section that passes
// by, such as the short piece that bounds a sliver where two sections cross.
constexpr double covering_least_length = 100.0;

// Whether `imprint`, longer than `covering_least_length` tolerances, has
// every point of `surface` at its pcurve's fractions k / covering_samples
// within `linear_tolerance` (mm) on one of `kept`: it runs along them,
// though along no single one of them (a rim's circle along the two arcs of
// the rim's halves). Compared in space, where periodic parameters do not
// part the same points.
bool is_covered(const geometry::dim3::Surface& surface, const FaceImprint& imprint, std::span<const FaceImprint> kept,
                double linear_tolerance) {
    if (kept.empty() || !(imprint.curve.length() > covering_least_length * linear_tolerance)) return false;
    // The middle first: the ends of an imprint often lie on other imprints
    // that it crosses or meets, its middle seldom, so most are settled there.
    for (std::size_t i = 0; i <= covering_samples; ++i) {
        const std::size_t k = (i + covering_samples / 2) % (covering_samples + 1);
        const Point2 uv = imprint.pcurve.point_at(static_cast<double>(k) / covering_samples);
        const Point3 p = surface.point_at(uv.x, uv.y);
        const bool held = std::ranges::any_of(kept, [&](const FaceImprint& other) {
            return other.curve.contains(p, linear_tolerance);
        });
        if (!held) return false;
    }
    return true;
}

std::vector<FaceImprint> deduplicated(const geometry::dim3::Surface& surface, std::vector<FaceImprint> imprints,
                                      double tolerance, double linear_tolerance) {
    std::vector<FaceImprint> kept;
    std::vector<ImprintSamples> kept_samples;
    for (auto& imprint : imprints) {
        const ImprintSamples samples = samples_of(imprint);
        const bool duplicate = std::ranges::any_of(kept_samples, [&](const ImprintSamples& other) {
            return is_same_run(other, samples, tolerance);
        });
        if (duplicate || is_covered(surface, imprint, kept, linear_tolerance)) continue;
        kept.push_back(std::move(imprint));
        kept_samples.push_back(samples);
    }
    return kept;
}

bool all_straight(const std::vector<FaceImprint>& imprints) {
    return std::ranges::all_of(imprints, [](const FaceImprint& imprint) {
        return imprint.curve.curve.is<geometry::dim3::Line>();
    });
}

// Whether a straight imprint on the face runs along a straight pcurve: on a
// plane, whose parameters are affine in space, and along the rulings of a
// cylinder or a cone, the only lines those hold. Only there does a polyline
// of parameter points stay on a chain of straight imprints. A lofted wall
// ruled between two lines may be flat, but its parameters are bilinear, so
// a straight imprint across it runs along a curved pcurve.
bool has_straight_pcurves_for_lines(const model::Model& model, topology::FaceKey key) {
    const auto* attr = model.faces().get(key);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    const auto& surface = attr->surface;
    return surface.is<geometry::dim3::Plane>() || surface.is<geometry::dim3::Cylinder>() ||
           surface.is<geometry::dim3::Cone>();
}

// The imprints of one face as links between nodes of the parameter plane;
// link i is imprint i.
struct ImprintGraph {
    struct Link {
        std::size_t start = 0;
        std::size_t end = 0;
        [[nodiscard]] std::size_t other(std::size_t node) const { return node == start ? end : start; }
    };
    std::vector<Point2> nodes;
    std::vector<Link> links;
    // The links at each node in increasing index, a link closed on its node
    // listed once.
    std::vector<std::vector<std::size_t>> incident;

    // The first node within `tolerance` of `uv` in creation order, or a new
    // node there. A linear scan: the first match must win, whatever the
    // spacing of the nodes.
    std::size_t node_at(const Point2& uv, double tolerance) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (within(nodes[i], uv, tolerance)) return i;
        }
        nodes.push_back(uv);
        incident.emplace_back();
        return nodes.size() - 1;
    }

    void add_link(std::size_t start, std::size_t end) {
        const std::size_t index = links.size();
        links.push_back({start, end});
        incident[start].push_back(index);
        if (end != start) incident[end].push_back(index);
    }
};

ImprintGraph graph_of(const std::vector<FaceImprint>& imprints, double tolerance) {
    ImprintGraph graph;
    for (const auto& imprint : imprints) {
        const std::size_t start = graph.node_at(imprint.pcurve.point_at(0.0), tolerance);
        const std::size_t end = graph.node_at(imprint.pcurve.point_at(1.0), tolerance);
        graph.add_link(start, end);
    }
    return graph;
}

// A stack of link indices that holds each link at most once: pushing a
// link already held moves it to the top. A depth-first search that pushes
// every neighbour visits links in the same order as with a plain stack,
// where only the latest copy of a link can come up unvisited, but holds at
// most one entry per link instead of one per neighbour pair.
class LinkStack {
public:
    explicit LinkStack(std::size_t links) : below_(links, none), above_(links, none), held_(links, false) {}

    [[nodiscard]] bool empty() const { return top_ == none; }

    void push(std::size_t link) {
        if (held_[link]) unlink(link);
        held_[link] = true;
        below_[link] = top_;
        above_[link] = none;
        if (top_ != none) above_[top_] = link;
        top_ = link;
    }

    std::size_t pop() {
        const std::size_t link = top_;
        unlink(link);
        return link;
    }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    void unlink(std::size_t link) {
        if (above_[link] != none) above_[above_[link]] = below_[link];
        if (below_[link] != none) below_[below_[link]] = above_[link];
        if (top_ == link) top_ = below_[link];
        held_[link] = false;
    }

    std::vector<std::size_t> below_;
    std::vector<std::size_t> above_;
    std::vector<bool> held_;
    std::size_t top_ = none;
};

// The connected sets of links, each in the order a depth-first search from
// its lowest link visits them, pushing the links that share a node with the
// visited one in increasing index. The search keeps its own stack, since
// imported solids decide how many imprints a face holds.
std::vector<std::vector<std::size_t>> components_of(const ImprintGraph& graph) {
    std::vector<std::vector<std::size_t>> components;
    std::vector<bool> visited(graph.links.size(), false);
    LinkStack stack(graph.links.size());
    std::vector<std::size_t> neighbours;
    for (std::size_t seed = 0; seed < graph.links.size(); ++seed) {
        if (visited[seed]) continue;
        std::vector<std::size_t> component;
        stack.push(seed);
        while (!stack.empty()) {
            const std::size_t link = stack.pop();
            visited[link] = true;
            component.push_back(link);
            const auto& at_start = graph.incident[graph.links[link].start];
            const auto& at_end = graph.incident[graph.links[link].end];
            neighbours.clear();
            std::ranges::set_union(at_start, at_end, std::back_inserter(neighbours));
            for (const std::size_t next : neighbours) {
                if (!visited[next]) stack.push(next);
            }
        }
        components.push_back(std::move(component));
    }
    return components;
}

// The two ends of a component that is one simple path (its nodes of degree 1,
// lower-numbered first), or none.
std::optional<std::pair<std::size_t, std::size_t>> path_ends(const ImprintGraph& graph,
                                                             const std::vector<std::size_t>& component,
                                                             std::vector<std::size_t>& degree) {
    for (const std::size_t link : component) {
        ++degree[graph.links[link].start];
        ++degree[graph.links[link].end];
    }
    std::vector<std::size_t> ends;
    bool branches = false;
    for (const std::size_t link : component) {
        for (const std::size_t node : {graph.links[link].start, graph.links[link].end}) {
            if (degree[node] == 1) ends.push_back(node);
            branches = branches || degree[node] > 2;
        }
    }
    for (const std::size_t link : component) {
        degree[graph.links[link].start] = 0;
        degree[graph.links[link].end] = 0;
    }
    std::ranges::sort(ends);
    const auto [first, last] = std::ranges::unique(ends);
    ends.erase(first, last);
    if (branches || ends.size() != 2) return std::nullopt;
    return std::pair{ends[0], ends[1]};
}

// A path of the imprint graph: its nodes in order, and the link between
// each node and the next.
struct GraphPath {
    std::vector<std::size_t> nodes;
    std::vector<std::size_t> links;
};

// The path from `start`, taking at each node the lowest link not yet walked.
GraphPath walk_path(const ImprintGraph& graph, std::size_t start, std::vector<bool>& walked) {
    GraphPath path{{start}, {}};
    std::size_t current = start;
    while (true) {
        const auto& links = graph.incident[current];
        const auto next = std::ranges::find_if(links, [&](std::size_t link) { return !walked[link]; });
        if (next == links.end()) break;
        walked[*next] = true;
        current = graph.links[*next].other(current);
        path.nodes.push_back(current);
        path.links.push_back(*next);
    }
    return path;
}

// The face's boundary pcurves, gathered the first time they are asked for.
class BoundaryPcurves {
public:
    explicit BoundaryPcurves(model::views::Face face) : face_(face) {}

    [[nodiscard]] bool contains(const Point2& uv, double tolerance) {
        if (!pcurves_) {
            pcurves_.emplace();
            for (const auto& edge : face_.edges()) {
                if (auto pcurve = face_.pcurve(edge.core().dart())) pcurves_->push_back(std::move(*pcurve));
            }
        }
        return std::ranges::any_of(*pcurves_, [&](const auto& pcurve) { return pcurve.contains(uv, tolerance); });
    }

private:
    model::views::Face face_;
    std::optional<std::vector<geometry::dim2::TrimmedCurve2>> pcurves_;
};

// The imprint along the nodes `first` to `last` of `path`: the imprint of
// its one link, or the polyline through its nodes.
std::expected<FaceImprint, BooleanError> chain_piece(const topology::FaceAttr& face, const ImprintGraph& graph,
                                                     const std::vector<FaceImprint>& imprints, const GraphPath& path,
                                                     std::size_t first, std::size_t last) {
    if (last == first + 1) return imprints[path.links[first]].clone();
    std::vector<Point3> points;
    std::vector<Point2> uvs;
    for (std::size_t i = first; i <= last; ++i) {
        const Point2& uv = graph.nodes[path.nodes[i]];
        uvs.push_back(uv);
        points.push_back(face.surface.point_at(uv.x, uv.y));
    }
    auto joined = polyline_imprint(points, uvs);
    if (!joined) return std::unexpected(BooleanError::ContactCurveFailed{std::move(joined.error())});
    return std::move(*joined);
}

// The imprints of one face with every simple chain from boundary to
// boundary joined. A chain that touches the boundary between its ends is
// joined from touch to touch instead: each such node is a corner of the
// faces the chain cuts out, and a section through it would pinch the face
// there.
std::expected<std::vector<FaceImprint>, BooleanError> joined_chains(const model::Model& model, topology::FaceKey key,
                                                                    const std::vector<FaceImprint>& imprints,
                                                                    double tolerance) {
    const auto* attr = model.faces().get(key);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    BoundaryPcurves boundary(model::views::Face(model, key, false));
    const ImprintGraph graph = graph_of(imprints, tolerance);
    std::vector<std::size_t> degree(graph.nodes.size(), 0);
    std::vector<bool> walked(graph.links.size(), false);
    std::vector<FaceImprint> result;
    for (const auto& component : components_of(graph)) {
        const auto ends = path_ends(graph, component, degree);
        if (ends && boundary.contains(graph.nodes[ends->first], tolerance) &&
            boundary.contains(graph.nodes[ends->second], tolerance)) {
            const GraphPath path = walk_path(graph, ends->first, walked);
            std::size_t first = 0;
            for (std::size_t last = 1; last < path.nodes.size(); ++last) {
                const bool corner = last + 1 == path.nodes.size() ||
                                    boundary.contains(graph.nodes[path.nodes[last]], tolerance);
                if (!corner) continue;
                auto piece = chain_piece(*attr, graph, imprints, path, first, last);
                if (!piece) return std::unexpected(std::move(piece.error()));
                result.push_back(std::move(*piece));
                first = last;
            }
            continue;
        }
        for (const std::size_t link : component) result.push_back(imprints[link].clone());
    }
    return result;
}

}  // namespace

std::expected<FaceImprint, NurbsError> polyline_imprint(std::span<const Point3> points, std::span<const Point2> uvs) {
    namespace nurbs = geometry::dim3::nurbs;
    double total = 0.0;
    std::vector<double> chords;
    chords.reserve(points.size());
    for (std::size_t i = 1; i < points.size(); ++i) {
        chords.push_back(geometry::distance(points[i - 1], points[i]));
        total += chords.back();
    }
    // Without a positive, finite total every fraction would be NaN or 0/0.
    if (!(total > 0.0) || !std::isfinite(total)) return std::unexpected(NurbsError::DegenerateInterval{0.0, total});
    std::vector<double> knots{0.0, 0.0};
    double run = 0.0;
    for (std::size_t i = 0; i + 2 < points.size(); ++i) {
        run += chords[i];
        knots.push_back(run / total);
    }
    knots.insert(knots.end(), {1.0, 1.0});
    auto knot_vector = nurbs::KnotVector::create(std::move(knots));
    if (!knot_vector) return std::unexpected(std::move(knot_vector.error()));
    if (uvs.size() != points.size()) {
        return std::unexpected(NurbsError::KnotCountMismatch{uvs.size() + 2, knot_vector->size()});
    }
    const std::vector<double> weights(points.size(), 1.0);
    auto polygon = nurbs::ControlPolygon::from_cartesian({points.begin(), points.end()}, weights);
    if (!polygon) return std::unexpected(std::move(polygon.error()));
    auto polygon2 = nurbs::ControlPolygon2::from_cartesian({uvs.begin(), uvs.end()}, weights);
    if (!polygon2) return std::unexpected(std::move(polygon2.error()));
    auto curve = nurbs::NurbsCurve::create(1, std::move(*polygon), *knot_vector);
    if (!curve) return std::unexpected(std::move(curve.error()));
    auto pcurve = geometry::dim2::NurbsCurve2::create(1, std::move(*polygon2), std::move(*knot_vector));
    if (!pcurve) return std::unexpected(std::move(pcurve.error()));
    const geometry::Interval whole{{0.0}, {1.0}};
    return FaceImprint{{std::move(*curve), whole}, {std::move(*pcurve), whole}};
}

bool point_on_face_boundary(const model::views::Face& face, double u, double v, double tolerance) {
    return BoundaryPcurves(face).contains({u, v}, tolerance);
}

std::expected<void, BooleanError> normalize_face_imprint_chains(const model::Model& model, ContactRecorder& recorder,
                                                                double tolerance, double linear_tolerance) {
    std::vector<topology::FaceKey> keys;
    keys.reserve(recorder.imprints.size());
    for (const auto& entry : recorder.imprints) keys.push_back(entry.first);
    std::ranges::sort(keys, {}, [](topology::FaceKey key) { return key.word(); });
    for (const topology::FaceKey key : keys) {
        const auto* attr = model.faces().get(key);
        VOREL_CHECK(attr != nullptr, "face should be in the model");
        auto imprints = deduplicated(attr->surface, std::move(recorder.imprints.extract(key).mapped()), tolerance,
                                     linear_tolerance);
        if (imprints.size() < 2 || !all_straight(imprints) || !has_straight_pcurves_for_lines(model, key)) {
            recorder.imprints.emplace(key, std::move(imprints));
            continue;
        }
        auto joined = joined_chains(model, key, imprints, tolerance);
        if (!joined) return std::unexpected(std::move(joined.error()));
        recorder.imprints.emplace(key, std::move(*joined));
    }
    return {};
}

}  // namespace vorel::builders::boolean
