#include "exchange/step/topology/seamed_face.h"

#include <array>
#include <cmath>
#include <utility>

#include "exchange/step/convert/pcurve.h"
#include "exchange/step/topology/export_memo.h"
#include "model/model.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::exchange::step::topology {

namespace {

using geometry::Point2;
using geometry::dim3::Surface;

// Shorter stretches are no stretch at all.
constexpr double min_stretch = 1e-9;
// A stretch that spans less than `vertex_gap` in space between edge uses
// that meet at one vertex is a gap within the written uncertainty, no seam.
// Between uses that end at two vertices it is a seam however short: the
// wall of a band thinner than that still joins its two rims.
using convert::vertex_gap;

const Surface& support_of(const model::views::Face& face) {
    const auto* attr = face.model().faces().get(face.key());
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    return attr->surface;
}

double length(Point2 a, Point2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Whether the stretch from `a` to `b` stays within `vertex_gap` of its
// start in space, at its end and at three points between.
bool spans_a_vertex_gap(const Surface& surface, Point2 a, Point2 b) {
    const auto start = surface.point_at(a.x, a.y);
    for (const double s : {0.25, 0.5, 0.75, 1.0}) {
        const auto p = surface.point_at(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y));
        if (!(geometry::distance(start, p) <= vertex_gap)) return false;
    }
    return true;
}

bool collapses_on(const Surface& surface, Point2 a, Point2 b, bool at_one_vertex) {
    if (length(a, b) <= min_stretch) return true;
    const Point2 mid{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    if (surface.is_degenerate_at(a.x, a.y) && surface.is_degenerate_at(mid.x, mid.y) &&
        surface.is_degenerate_at(b.x, b.y)) {
        return true;
    }
    return at_one_vertex && spans_a_vertex_gap(surface, a, b);
}

// Whether the use of `before` ends at the corner the use of `after` starts
// at. Uses whose corners cannot be told are taken to meet at two.
bool meet_at_one_corner(const model::Model& model, vorel::topology::Dart before, vorel::topology::Dart after) {
    const auto ending = edge_corners(model, before);
    const auto starting = edge_corners(model, after);
    return ending && starting && ending->second == starting->first;
}

// The sides of the support's domain rectangle that do not collapse, in the
// direction of the view.
std::expected<SeamedFace, std::string> closed_face(const model::views::Face& face) {
    const Surface& surface = support_of(face);
    const auto domain = surface.domain();
    const double u_lo = domain.u.start.value;
    const double u_hi = domain.u.end.value;
    double vs = domain.v.start.value;
    double ve = domain.v.end.value;
    for (const double bound : {u_lo, u_hi, vs, ve}) {
        if (!std::isfinite(bound)) {
            return std::unexpected(std::string("a face with no boundary runs off the edge of its domain"));
        }
    }
    if (face.is_reversed()) std::swap(vs, ve);
    const std::array<std::pair<Point2, Point2>, 4> sides{{
        {{u_lo, vs}, {u_hi, vs}},
        {{u_hi, vs}, {u_hi, ve}},
        {{u_hi, ve}, {u_lo, ve}},
        {{u_lo, ve}, {u_lo, vs}},
    }};
    SeamedBound bound{{}, true};
    for (const auto& [from, to] : sides) {
        if (!collapses_on(surface, from, to, true))
            bound.edges.push_back(SeamedEdge{{}, SeamedEdge::Stretch{from, to}});
    }
    if (bound.edges.empty()) {
        return std::unexpected(std::string("every side of the domain collapses, leaving no cut to write"));
    }
    SeamedFace seamed;
    seamed.bounds.push_back(std::move(bound));
    return seamed;
}

}  // namespace

bool collapses(const model::views::Face& face, Point2 from, Point2 to, bool at_one_vertex) {
    return collapses_on(support_of(face), from, to, at_one_vertex);
}

SeamedBound seamed_bound(const model::views::Face& face, const model::views::UnwrappedFaceDomainLoop& loop,
                         bool outer) {
    const Surface& surface = support_of(face);
    SeamedBound bound{{}, outer};
    const std::size_t n = loop.curves.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& piece = loop.curves[i];
        // The lead-in runs from the end of the piece before this one.
        const bool at_one_vertex = meet_at_one_corner(face.model(), loop.curves[(i + n - 1) % n].dart, piece.dart);
        Point2 previous{};
        bool has_previous = false;
        const auto visit = [&](Point2 point) {
            if (has_previous && !collapses_on(surface, previous, point, at_one_vertex)) {
                bound.edges.push_back(SeamedEdge{{}, SeamedEdge::Stretch{previous, point}});
            }
            previous = point;
            has_previous = true;
        };
        for (const Point2 point : piece.bridge) visit(point);
        visit(piece.chart_start());
        bound.edges.push_back(SeamedEdge{{}, SeamedEdge::Edge{piece.dart}});
    }
    return bound;
}

std::expected<SeamedFace, std::string> SeamedFace::of_face(const model::views::Face& face) {
    const auto loops = face.loops();
    if (loops.empty()) return closed_face(face);
    auto domain = model::views::UnwrappedFaceDomain::of_face(face);
    if (!domain) return std::unexpected(domain.error().display());
    SeamedFace seamed;
    for (const auto& loop : loops) {
        if (loop.kind().is<model::views::LoopKind::Inner>()) seamed.inner_darts.push_back(loop.darts());
    }
    if (domain->loops.empty()) return std::unexpected(std::string("an unwrapped domain has no boundaries at all"));
    // A face whose loops are all holes (a sphere or torus less some
    // patches) has an empty outer chain: its holes are its only bounds, and
    // on a closed support they need no outer bound beside them.
    for (std::size_t i = 0; i < domain->loops.size(); ++i) {
        if (domain->loops[i].curves.empty()) continue;
        seamed.bounds.push_back(seamed_bound(face, domain->loops[i], i == 0));
    }
    if (seamed.bounds.empty()) return std::unexpected(std::string("an unwrapped domain has no boundaries at all"));
    seamed.domain = std::move(*domain);
    return seamed;
}

}  // namespace vorel::exchange::step::topology
