#include "exchange/step/topology/rim_corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "exchange/step/topology/bridge.h"
#include "exchange/step/topology/export_memo.h"
#include "exchange/step/topology/face_cut.h"
#include "model/model.h"
#include "support/check.h"

namespace vorel::exchange::step::topology {

namespace {

using geometry::Point2;
using geometry::Vector2;
using geometry::dim2::Axis2;
using geometry::dim3::Surface;

// Chart coordinates closer than this are one.
constexpr double tiny = 1e-9;
// A chart start within this (mm) of the edge's corner is the corner: the
// written uncertainty.
constexpr double corner_gap = 1e-7;
// The shares of the stretch in (from the rim) at which a cut that cannot
// run straight from its start leaves it: 0.45, then down by 0.6 each time
// to 1/1024; no round share, which may fall on a level the boundary
// touches.
constexpr double first_share = 0.45;
constexpr double share_step = 0.6;
constexpr double least_share = 1.0 / 1024.0;

double along(Point2 p, Axis2 axis) { return axis == Axis2::U ? p.x : p.y; }
double across(Point2 p, Axis2 axis) { return axis == Axis2::U ? p.y : p.x; }
Point2 at(Axis2 axis, double along_value, double across_value) {
    return axis == Axis2::U ? Point2{along_value, across_value} : Point2{across_value, along_value};
}

// A rim laid out in the chart once around along `axis`, from its chart
// start by `turn`, and its corner's chart point inside that turn.
struct Rim {
    Axis2 axis = Axis2::U;
    Vector2 turn;
    Point2 corner;
};

const char* const not_once_around = "a closed edge the cut meets away from its corner does not go once around";

// The rim of the edge use at `dart` laid out from `start` to `end`, when it
// is a closed edge whose chart start is not its corner. Fails when such a
// rim does not go once around along one chart direction.
std::expected<std::optional<Rim>, std::string> rim_of(const model::views::Face& face, const Surface& surface,
                                                      vorel::topology::Dart dart, Point2 start, Point2 end) {
    const auto corners = edge_corners(face.model(), dart);
    if (!corners || corners->first != corners->second) return std::nullopt;
    const auto corner = corner_point(face.model(), corners->first);
    if (!corner || geometry::distance(surface.point_at(start.x, start.y), *corner) <= corner_gap) {
        return std::nullopt;
    }
    Rim rim;
    if (std::abs(end.y - start.y) <= tiny && std::abs(end.x - start.x) > tiny) {
        rim.axis = Axis2::U;
    } else if (std::abs(end.x - start.x) <= tiny && std::abs(end.y - start.y) > tiny) {
        rim.axis = Axis2::V;
    } else {
        return std::unexpected(std::string(not_once_around));
    }
    rim.turn = end - start;
    const double turn = along(end, rim.axis) - along(start, rim.axis);
    const auto found = surface.param_near(*corner, start, corner_gap);
    if (!found) return std::unexpected(std::string(not_once_around));
    // The copy of the corner inside the turn, and the one nearest the rim
    // across it.
    double offset = std::fmod(along(*found, rim.axis) - along(start, rim.axis), std::abs(turn));
    if (turn > 0.0 ? offset < 0.0 : offset > 0.0) offset += turn;
    double level = across(*found, rim.axis);
    const auto periodicity = surface.periodicity();
    const auto across_period = rim.axis == Axis2::U ? periodicity.period_v() : periodicity.period_u();
    if (across_period) level -= std::round((level - across(start, rim.axis)) / *across_period) * *across_period;
    rim.corner = at(rim.axis, along(start, rim.axis) + offset, level);
    return rim;
}

// Reroutes the stretches around the edge at `i` of `edges` when it is such
// a rim: the stretch into it runs straight from where it began to a copy of
// the rim's corner, the one of the two beside the old end whose stretch
// meets no boundary (the nearer first), and the stretch out of it runs
// back from the same copy one turn on. A rim whose dart is in `led_rims`
// was led before and is passed over; a rim led now is added to it. True
// when it rerouted.
std::expected<bool, std::string> lead_to_corner(const model::views::Face& face, const Surface& surface,
                                                const model::views::UnwrappedFaceDomain& domain,
                                                std::vector<SeamedEdge>& edges, std::size_t i,
                                                std::vector<vorel::topology::Dart>& led_rims) {
    const std::size_t n = edges.size();
    const std::size_t before = (i + n - 1) % n;
    const std::size_t after = (i + 1) % n;
    const auto* edge = edges[i].get_if<SeamedEdge::Edge>();
    const auto* into = edges[before].get_if<SeamedEdge::Stretch>();
    const auto* out = edges[after].get_if<SeamedEdge::Stretch>();
    if (edge == nullptr || into == nullptr || out == nullptr || before == after) return false;
    if (std::ranges::find(led_rims, edge->dart) != led_rims.end()) return false;
    const auto found = rim_of(face, surface, edge->dart, into->to, out->from);
    if (!found) return std::unexpected(found.error());
    if (!*found) return false;
    const Rim& rim = **found;
    // The stretch out is the stretch in one turn on, run backwards: one
    // seam, as the cut writes it (the pcurve ends of the edges they join at
    // one vertex may part by more than a chart rounding).
    const Vector2 in_run = into->to - into->from;
    const Vector2 out_run = out->to - out->from;
    if (std::abs(in_run.x + out_run.x) > seam_run_gap || std::abs(in_run.y + out_run.y) > seam_run_gap) {
        return std::unexpected(std::string("the stretches into and out of a rim are not one cut"));
    }
    const SeamedEdge::Stretch in = *into;
    const SeamedEdge::Stretch back = *out;
    const double period = std::abs(along(rim.corner + rim.turn, rim.axis) - along(rim.corner, rim.axis));
    // Straight from where the stretch in began, else from a point part way
    // along it, nearer the rim each time.
    for (double share = 1.0; share >= least_share; share = share == 1.0 ? first_share : share * share_step) {
        const Point2 from = in.to + (in.from - in.to) * share;
        std::array<Point2, 2> targets{rim.corner, rim.corner - rim.turn};
        const auto distance = [&](Point2 p) { return std::hypot(p.x - from.x, p.y - from.y); };
        if (distance(targets[1]) < distance(targets[0])) std::swap(targets[0], targets[1]);
        for (const Point2 target : targets) {
            if (crosses_boundary(domain, from, target, rim.axis, period)) continue;
            // The bound turned to start with the stretch in, the rim, the
            // stretch out; where the cut leaves the old stretch part way,
            // the part up to there stays before the new stretch in and
            // after the new stretch out.
            led_rims.push_back(edge->dart);
            std::ranges::rotate(edges, edges.begin() + static_cast<std::ptrdiff_t>(before));
            std::vector<SeamedEdge> led;
            if (share != 1.0) led.push_back(SeamedEdge{{}, SeamedEdge::Stretch{in.from, from}});
            led.push_back(SeamedEdge{{}, SeamedEdge::Stretch{from, target}});
            led.push_back(edges[1]);
            led.push_back(SeamedEdge{{}, SeamedEdge::Stretch{target + rim.turn, from + rim.turn}});
            if (share != 1.0) led.push_back(SeamedEdge{{}, SeamedEdge::Stretch{from + rim.turn, back.to}});
            led.insert(led.end(), edges.begin() + 3, edges.end());
            edges = std::move(led);
            return true;
        }
    }
    return std::unexpected(std::string("no straight cut reaches the corner of a rim clear of the boundary"));
}

}  // namespace

std::expected<void, std::string> lead_cut_to_rim_corners(const model::views::Face& face, SeamedFace& seamed) {
    if (!seamed.domain) return {};
    const auto* attr = face.model().faces().get(face.key());
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    SeamedFace led = seamed;
    for (SeamedBound& bound : led.bounds) {
        // Leading a rim turns the bound, so each pass starts over; a rim led
        // once is passed over after: its chart start, the corner's foot on
        // the support, may still lie farther than `corner_gap` from a corner
        // that stands off the support by a rounding of a large model.
        std::vector<vorel::topology::Dart> led_rims;
        for (bool again = true; again;) {
            again = false;
            for (std::size_t i = 0; i < bound.edges.size() && !again; ++i) {
                auto led_here = lead_to_corner(face, attr->surface, *seamed.domain, bound.edges, i, led_rims);
                if (!led_here) return std::unexpected(std::move(led_here.error()));
                again = *led_here;
            }
        }
    }
    seamed = std::move(led);
    return {};
}

}  // namespace vorel::exchange::step::topology
