#include "boolean/graph.h"

#include <algorithm>
#include <list>
#include <optional>

#include "geometry/dim3/surface.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "support/check.h"

// Closing the coincident regions of a finished network: the member spans
// of each region chained into closed chains (an overlap may fall into
// several parts), each oriented in the first face's parameter plane, and
// the faces' relative orientation.
namespace vorel::builders::boolean {

namespace {

using geometry::Point3;
using Chain = std::vector<std::pair<IntersectionSpanId, bool>>;

BooleanError open_region(std::size_t region) {
    return BooleanError::InconsistentNetwork{{NetworkDefect::Kind::OpenRegion, region}};
}

// Whether `use` lies on `face` itself (not only on one of its edges) on
// `side`.
bool lies_inside(const IntersectionSpanUse& use, bool side, topology::FaceKey face) {
    const auto* on_face = use.get_if<IntersectionSpanUse::Face>();
    return on_face != nullptr && on_face->side == side && on_face->face == face;
}

// Whether `use` touches `face` (given with its edges) on `side`.
bool touches(const IntersectionSpanUse& use, bool side, topology::FaceKey face,
             const std::unordered_set<topology::EdgeKey>& face_edges) {
    if (use.side() != side) return false;
    if (const auto* on_face = use.get_if<IntersectionSpanUse::Face>()) return on_face->face == face;
    return face_edges.contains(use.get_if<IntersectionSpanUse::Edge>()->edge);
}

const topology::FaceAttr& face_record(const model::Model& model, topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    return *attr;
}

// One face of a region with its trim, built on first use: most regions
// have no span that needs it.
class RegionFace {
public:
    RegionFace(const model::Model& model, topology::FaceKey face, double tolerance)
        : model_(&model), face_(face), tolerance_(tolerance) {}

    [[nodiscard]] topology::FaceKey key() const { return face_; }

    // The side of the line through `point` on which the face lies there:
    // +1 when a step along `across` lands inside it and the step back does
    // not, -1 the other way round, 0 when no step from a quarter of `reach`
    // (mm) down to a few tolerances tells. The steps halve, so that a face
    // narrower than the first step is still found beside the line.
    [[nodiscard]] int side_at(const geometry::Point3& point, const geometry::Vector3& across, double reach) {
        const auto* trim = this->trim();
        if (trim == nullptr) return 0;
        const auto& surface = face_record(*model_, face_).surface;
        const auto inside = [&](double step) {
            const auto uv = surface.param_at(point + across * step);
            return uv && trim->classify(*uv).is<model::views::TrimClassification::Inside>();
        };
        for (double step = 0.25 * reach; step > 4.0 * tolerance_; step *= 0.5) {
            const bool ahead = inside(step);
            if (ahead != inside(-step)) return ahead ? 1 : -1;
        }
        return 0;
    }

private:
    const model::views::FaceTrimDomain* trim() {
        if (!tried_) {
            auto made = model::views::FaceTrimDomain::create(model::views::Face(*model_, face_, false), tolerance_);
            trim_ = made ? std::optional(std::move(*made)) : std::nullopt;
            tried_ = true;
        }
        return trim_ ? &*trim_ : nullptr;
    }

    const model::Model* model_;
    topology::FaceKey face_;
    double tolerance_;
    bool tried_ = false;
    std::optional<model::views::FaceTrimDomain> trim_;
};

// Whether the two faces, each touching `span` along one of its edges only,
// lie on opposite sides of it: there they meet edge to edge, side by side on
// one surface (a face imprinted by an earlier pair next to a face of the
// other operand that stops at the imprint), and the span bounds no part of
// their overlap. A span whose sides are unclear counts as bounding it.
bool meet_edge_to_edge(const IntersectionNetwork& network, const model::Model& model, const IntersectionSpan& span,
                       RegionFace& first, RegionFace& second) {
    const auto& curve = span.curve;
    const double t0 = curve.interval.start.value;
    const double t1 = curve.interval.end.value;
    const geometry::Point3 middle = curve.curve.point_at(0.5 * (t0 + t1));
    const double reach = geometry::distance(network.event(span.start).point, middle) +
                         geometry::distance(middle, network.event(span.end).point);
    const auto uv = face_record(model, first.key()).surface.param_at(middle);
    if (!uv) return false;
    const geometry::Vector3 normal = model::views::Face(model, first.key(), false).normal_at(uv->x, uv->y);
    const geometry::Vector3 across = geometry::cross(normal, curve.curve.derivative_at(0.5 * (t0 + t1), 1));
    const double length = across.length();
    if (!(length > 0.0)) return false;
    const int first_side = first.side_at(middle, across / length, reach);
    if (first_side == 0) return false;
    const int second_side = second.side_at(middle, across / length, reach);
    return second_side == -first_side;
}

// The spans, in index order, that touch the first face on the first side
// and the second face on the second side, less those along which the faces
// only meet edge to edge.
std::vector<std::size_t> region_members(const IntersectionNetwork& network, const model::Model& model,
                                        const CoincidentRegion& region, double tolerance) {
    const auto first_edges = face_edge_keys(model, region.first_face);
    const auto second_edges = face_edge_keys(model, region.second_face);
    RegionFace first(model, region.first_face, tolerance);
    RegionFace second(model, region.second_face, tolerance);
    std::vector<std::size_t> members;
    for (std::size_t index = 0; index < network.spans.size(); ++index) {
        const auto& span = network.spans[index];
        const auto& uses = span.uses;
        const bool on_first = std::ranges::any_of(uses, [&](const auto& use) {
            return touches(use, false, region.first_face, first_edges);
        });
        const bool on_second = std::ranges::any_of(uses, [&](const auto& use) {
            return touches(use, true, region.second_face, second_edges);
        });
        if (!on_first || !on_second) continue;
        const bool inside_one = std::ranges::any_of(uses, [&](const auto& use) {
            return lies_inside(use, false, region.first_face) || lies_inside(use, true, region.second_face);
        });
        if (!inside_one && meet_edge_to_edge(network, model, span, first, second)) continue;
        members.push_back(index);
    }
    return members;
}

// The members chained end to start into closed chains, each from the
// first member left; none when a chain does not close. A closed span is a
// chain of its own.
std::optional<std::vector<Chain>> chain_members(const IntersectionNetwork& network,
                                                const std::vector<std::size_t>& members) {
    std::vector<Chain> chains;
    std::list<std::size_t> remaining(members.begin(), members.end());
    while (!remaining.empty()) {
        const std::size_t head = remaining.front();
        remaining.pop_front();
        const auto& first = network.span(head);
        Chain chain = {{IntersectionSpanId{head}, false}};
        std::size_t current = first.end;
        while (current != first.start) {
            const auto next = std::ranges::find_if(remaining, [&](std::size_t index) {
                const auto& span = network.span(index);
                return span.start == current || span.end == current;
            });
            if (next == remaining.end()) return std::nullopt;
            const auto& span = network.span(*next);
            const bool reversed = span.start != current;
            chain.emplace_back(IntersectionSpanId{*next}, reversed);
            current = reversed ? span.start : span.end;
            remaining.erase(next);
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

std::size_t first_event(const IntersectionNetwork& network, const std::pair<IntersectionSpanId, bool>& entry) {
    const auto& span = network.span(entry.first.index);
    return entry.second ? span.end : span.start;
}

std::size_t second_event(const IntersectionNetwork& network, const std::pair<IntersectionSpanId, bool>& entry) {
    const auto& span = network.span(entry.first.index);
    return entry.second ? span.start : span.end;
}

// The chain turned to run counter-clockwise in the first face's (u, v)
// when its signed area there is negative.
std::expected<void, BooleanError> orient_chain(const IntersectionNetwork& network, const model::Model& model,
                                               topology::FaceKey face, Chain& chain) {
    const auto& surface = face_record(model, face).surface;
    double twice_area = 0.0;
    for (const auto& entry : chain) {
        const auto a = surface.param_at(network.event(first_event(network, entry)).point);
        const auto b = surface.param_at(network.event(second_event(network, entry)).point);
        if (!a) return std::unexpected(BooleanError::ContactCurveFailed{a.error()});
        if (!b) return std::unexpected(BooleanError::ContactCurveFailed{b.error()});
        twice_area += a->x * b->y - a->y * b->x;
    }
    if (twice_area < 0.0) {
        std::ranges::reverse(chain);
        for (auto& entry : chain) entry.second = !entry.second;
    }
    return {};
}

// The normal of `face` (unreversed) at the projection of `point`.
std::expected<geometry::Vector3, BooleanError> normal_near(const model::Model& model, topology::FaceKey face,
                                                           const Point3& point) {
    const auto uv = face_record(model, face).surface.param_at(point);
    if (!uv) return std::unexpected(BooleanError::ContactCurveFailed{uv.error()});
    return model::views::Face(model, face, false).normal_at(uv->x, uv->y);
}

std::expected<void, BooleanError> close_region(IntersectionNetwork& network, const model::Model& model,
                                               std::size_t index, double tolerance) {
    auto& region = network.regions[index];
    const auto members = region_members(network, model, region, tolerance);
    if (members.empty()) return std::unexpected(open_region(index));
    auto chains = chain_members(network, members);
    if (!chains) return std::unexpected(open_region(index));
    Chain boundary;
    for (auto& chain : *chains) {
        if (auto oriented = orient_chain(network, model, region.first_face, chain); !oriented) return oriented;
        boundary.insert(boundary.end(), chain.begin(), chain.end());
    }

    // The mean of the entries' first events: one sum, divided once.
    geometry::Vector3 sum{0.0, 0.0, 0.0};
    for (const auto& entry : boundary) sum = sum + network.event(first_event(network, entry)).point.to_vector();
    const Point3 centre = Point3::from_vector(sum * (1.0 / static_cast<double>(boundary.size())));

    const auto first_normal = normal_near(model, region.first_face, centre);
    if (!first_normal) return std::unexpected(first_normal.error());
    const auto second_normal = normal_near(model, region.second_face, centre);
    if (!second_normal) return std::unexpected(second_normal.error());
    region.same_orientation = dot(*first_normal, *second_normal) > 0.0;
    region.boundary = std::move(boundary);
    return {};
}

}  // namespace

std::expected<void, BooleanError> close_regions(IntersectionNetwork& network, const model::Model& model,
                                                double tolerance) {
    if (network.regions.empty()) return {};
    if (network.spans.empty()) return std::unexpected(open_region(0));
    for (std::size_t index = 0; index < network.regions.size(); ++index) {
        if (auto closed = close_region(network, model, index, tolerance); !closed) return closed;
    }
    return {};
}

}  // namespace vorel::builders::boolean
