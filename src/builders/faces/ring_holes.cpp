#include "builders/faces/ring_holes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

#include "builders/faces/loop_queries.h"
#include "support/check.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::faces {
namespace {

using geometry::dim2::Axis2;
using topology::Dart;
using topology::FaceKey;

// Samples taken along each link to find where the chain passes a place.
constexpr int link_samples = 32;
// Halvings of a link's parameter step that bracket a crossing: 2^-50 of a
// link's 1/32 lies far below the imprint tolerance.
constexpr int crossing_halvings = 50;

// The signed gap from `along` to `value` on an axis of period `period`
// (none where the axis does not wrap), brought within half a period.
double gap_to(double value, double along, std::optional<double> period) {
    const double gap = value - along;
    if (!period || !(*period > 0.0)) return gap;
    return gap - std::round(gap / *period) * *period;
}

// A stretch of one link's pcurve, [t0, t1] in its parameter, over which the
// link passes a place along the chain's axis.
struct Crossing {
    const FaceImprint* imprint = nullptr;
    double t0 = 0.0;
    double t1 = 0.0;
    // The smaller gap at the stretch's ends: the stretch nearest the place
    // is the one the chain's level is read from.
    double nearness = std::numeric_limits<double>::infinity();
};

// The stretch between two samples of the links (32 each) over which the
// chain passes `along` on `axis` nearest it; none when no stretch does. A
// step whose gaps differ by half a period or more wraps round the far side
// of the period and passes nothing.
Crossing nearest_crossing(const WrappingChain& chain, double along, Axis2 axis, std::optional<double> period) {
    Crossing best;
    const double wrap = period ? *period / 2.0 : std::numeric_limits<double>::infinity();
    for (const auto& link : chain.links) {
        double before = gap_to(coordinate_along(link.imprint.pcurve.point_at(0.0), axis), along, period);
        for (int k = 1; k <= link_samples; ++k) {
            const double t = static_cast<double>(k) / link_samples;
            const double gap = gap_to(coordinate_along(link.imprint.pcurve.point_at(t), axis), along, period);
            const double nearness = std::min(std::abs(before), std::abs(gap));
            if (before * gap <= 0.0 && std::abs(gap - before) < wrap && nearness < best.nearness) {
                best = {&link.imprint, t - 1.0 / link_samples, t, nearness};
            }
            before = gap;
        }
    }
    return best;
}

// The level along the axis across `axis` at which the stretch `crossing`
// passes `along`, found by halving the stretch.
double level_at_crossing(const Crossing& crossing, double along, Axis2 axis, std::optional<double> period) {
    const auto gap_at = [&](double t) {
        return gap_to(coordinate_along(crossing.imprint->pcurve.point_at(t), axis), along, period);
    };
    double low = crossing.t0;
    double high = crossing.t1;
    const bool rising = gap_at(low) <= gap_at(high);
    for (int step = 0; step < crossing_halvings; ++step) {
        const double middle = (low + high) / 2.0;
        ((gap_at(middle) < 0.0) == rising ? low : high) = middle;
    }
    return coordinate_along(crossing.imprint->pcurve.point_at((low + high) / 2.0), other_axis(axis));
}

// The level along the axis across `axis` of the chain's sample (32 per
// link) nearest `along`.
double level_at_nearest_sample(const WrappingChain& chain, double along, Axis2 axis, std::optional<double> period) {
    double best_gap = std::numeric_limits<double>::infinity();
    double level = 0.0;
    for (const auto& link : chain.links) {
        for (int k = 0; k <= link_samples; ++k) {
            const auto point = link.imprint.pcurve.point_at(static_cast<double>(k) / link_samples);
            const double gap = std::abs(gap_to(coordinate_along(point, axis), along, period));
            if (gap < best_gap) {
                best_gap = gap;
                level = coordinate_along(point, other_axis(axis));
            }
        }
    }
    return level;
}

// The chain's level along `across` where it passes `along` on `axis`
// (modulo the surface's period there): where the stretch of samples nearest
// it passes it, so that a chain slanted across the axis is read where it
// passes and not at a sample a step away (a hole beside the chain can lie
// nearer it than such a step moves the level). Where no stretch passes the
// place, the level at the sample nearest it.
double chain_level_at(const WrappingChain& chain, double along, Axis2 axis, std::optional<double> period) {
    const Crossing crossing = nearest_crossing(chain, along, axis, period);
    if (crossing.imprint == nullptr) return level_at_nearest_sample(chain, along, axis, period);
    return level_at_crossing(crossing, along, axis, period);
}

// The levels, in increasing order, at which the chain passes `along` on
// `axis`: one per stretch between two samples of a link (32 each) whose
// ends lie on either side of the place, a sample at the place counting
// with those past it, so that a chain through a sample passes there once.
// A step whose gaps differ by half a period or more wraps round the far
// side of the period and passes nothing.
std::vector<double> chain_levels_at(const WrappingChain& chain, double along, Axis2 axis,
                                    std::optional<double> period) {
    std::vector<double> levels;
    const double wrap = period ? *period / 2.0 : std::numeric_limits<double>::infinity();
    for (const auto& link : chain.links) {
        double before = gap_to(coordinate_along(link.imprint.pcurve.point_at(0.0), axis), along, period);
        for (int k = 1; k <= link_samples; ++k) {
            const double t = static_cast<double>(k) / link_samples;
            const double gap = gap_to(coordinate_along(link.imprint.pcurve.point_at(t), axis), along, period);
            if ((before < 0.0) != (gap < 0.0) && std::abs(gap - before) < wrap) {
                const Crossing stretch{&link.imprint, t - 1.0 / link_samples, t};
                levels.push_back(level_at_crossing(stretch, along, axis, period));
            }
            before = gap;
        }
    }
    std::ranges::sort(levels);
    return levels;
}

// How far `point` lies from the chain across its axis, positive above it.
// A chain once around passes each place along the axis an odd number of
// times: once where it runs straight round, three times or more where it
// winds back along the axis. The point lies above the chain where an odd
// number of those passes lie below it, and is measured from the nearest
// pass between it and the chain's other side; the pass nearest in the
// samples can be one that the chain winds back from. Where the passes do
// not number odd, from the level of `chain_level_at`.
double offset_across_chain(const WrappingChain& chain, geometry::Point2 point, Axis2 axis,
                           std::optional<double> period) {
    const double along = coordinate_along(point, axis);
    const double level = coordinate_along(point, other_axis(axis));
    const auto levels = chain_levels_at(chain, along, axis, period);
    if (levels.size() % 2 == 0) return level - chain_level_at(chain, along, axis, period);
    const auto next = std::ranges::lower_bound(levels, level);
    const auto below = static_cast<std::size_t>(next - levels.begin());
    return below % 2 == 1 ? level - levels[below - 1] : level - *next;
}

}  // namespace

std::optional<std::vector<LoopCut>> cut_tree_from(const model::Model& model, std::span<const std::vector<Dart>> loops,
                                                  std::size_t root) {
    const auto& map = model.topology();
    const auto& owned = model.embedding().cells[topology::index_of(topology::Dim::One)];
    const auto loop_of = [&](Dart dart) -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < loops.size(); ++k) {
            if (std::ranges::find(loops[k], dart) != loops[k].end()) return k;
        }
        return std::nullopt;
    };
    struct Step {
        Dart dart;
        Dart cell;
        long parent = 0;
        long child = -1;
    };
    // Cuts that leave one corner follow each other in the walk, so a cut's
    // loops are known only once the walk reaches a loop dart: a parent reads
    // -(k + 1) for "the loop that cut k reaches" until the end.
    std::vector<Step> cuts;
    std::vector<std::size_t> open;
    long current = static_cast<long>(root);
    std::size_t total = 0;
    for (const auto& loop : loops) total += loop.size();
    const Dart start = loops[root].front();
    Dart dart = start;
    bool closed = false;
    for (std::size_t step = 0; step <= 4 * total + 8 && !closed; ++step) {
        if (const auto loop = loop_of(dart)) {
            current = static_cast<long>(*loop);
            if (!open.empty() && cuts[open.back()].child < 0) cuts[open.back()].child = current;
        } else if (topology::embedding::is_embedded_cell(map, owned, dart)) {
            const Dart cell = map.cell_representative(dart, topology::Dim::One);
            if (!open.empty() && cuts[open.back()].cell == cell) {
                current = cuts[open.back()].parent;
                open.pop_back();
            } else {
                const bool pending = !open.empty() && cuts[open.back()].child < 0;
                const long parent = pending ? -static_cast<long>(open.back()) - 1 : current;
                cuts.push_back({dart, cell, parent, -1});
                open.push_back(cuts.size() - 1);
            }
        } else {
            return std::nullopt;
        }
        dart = scaffold::CutAttachment::across(dart, model);
        closed = dart == start;
    }
    if (!closed || !open.empty() || cuts.size() + 1 != loops.size()) return std::nullopt;
    std::vector<LoopCut> tree;
    for (const auto& cut : cuts) {
        long parent = cut.parent;
        for (std::size_t hops = 0; parent < 0 && hops <= cuts.size(); ++hops) {
            parent = cuts[static_cast<std::size_t>(-parent - 1)].child;
        }
        if (parent < 0 || cut.child < 0) return std::nullopt;
        tree.push_back({static_cast<std::size_t>(parent),
                        static_cast<std::size_t>(cut.child),
                        {cut.dart, map.alpha(topology::Dim::Two, cut.dart)}});
    }
    return tree;
}

std::expected<void, FaceImprintSplitError> hang_subtrees_on_their_pieces(model::edit::ModelEdit& edit,
                                                                         std::span<const LoopCut> tree,
                                                                         std::span<const std::size_t> piece_of,
                                                                         std::span<const Dart> anchors) {
    for (const auto& cut : tree) {
        const std::size_t piece = piece_of[cut.to];
        if (piece_of[cut.from] == piece) continue;
        VOREL_CHECK(piece < anchors.size(), "a loop a cut reaches must lie in a piece");
        if (auto moved = cut.attachment.move_after(edit, anchors[piece]); !moved) {
            return std::unexpected(FaceImprintSplitError(moved.error()));
        }
    }
    return {};
}

std::expected<std::vector<bool>, FaceImprintSplitError> holes_to_moved(const topology::FaceAttr& attr, FaceKey face,
                                                                       std::span<const Dart> holes, Dart kept_loop,
                                                                       const WrappingChain& chain) {
    const Axis2 axis = chain.axis;
    const auto period = period_along(attr.surface.periodicity(), axis);
    const auto middle_of = [&](Dart seed) -> std::optional<geometry::Point2> {
        const auto found = attr.pcurves.find(seed);
        if (found == attr.pcurves.end()) return std::nullopt;
        return found->second.point_at(0.5);
    };
    const auto kept_middle = middle_of(kept_loop);
    if (!kept_middle) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, kept_loop});
    const double kept_side = offset_across_chain(chain, *kept_middle, axis, period);
    std::vector<bool> to_moved;
    for (const Dart hole : holes) {
        const auto middle = middle_of(hole);
        if (!middle) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, hole});
        const double side = offset_across_chain(chain, *middle, axis, period);
        if (std::abs(side) <= imprint_tolerance)
            return std::unexpected(FaceImprintSplitError::InnerLoopUnassigned{face});
        to_moved.push_back(side * kept_side < 0.0);
    }
    return to_moved;
}

double offset_from_chain(const topology::FaceAttr& attr, geometry::Point2 point, const WrappingChain& chain) {
    const auto period = period_along(attr.surface.periodicity(), chain.axis);
    return offset_across_chain(chain, point, chain.axis, period);
}

std::expected<std::vector<double>, FaceImprintSplitError> hole_offsets_from_chain(const topology::FaceAttr& attr,
                                                                                  FaceKey face,
                                                                                  std::span<const Dart> holes,
                                                                                  const WrappingChain& chain) {
    std::vector<double> offsets;
    for (const Dart hole : holes) {
        const auto found = attr.pcurves.find(hole);
        if (found == attr.pcurves.end()) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, hole});
        const double offset = offset_from_chain(attr, found->second.point_at(0.5), chain);
        if (std::abs(offset) <= imprint_tolerance) {
            return std::unexpected(FaceImprintSplitError::InnerLoopUnassigned{face});
        }
        offsets.push_back(offset);
    }
    return offsets;
}

std::optional<SchemaCell> schema_cell(const model::Model& model, std::span<const Dart> holes) {
    std::unordered_set<Dart> on_holes;
    for (const Dart hole : holes) {
        for (const Dart dart : walked_loop(model, hole)) on_holes.insert(dart);
    }
    // The walk passes each hole's dart once, each cut twice and at most the
    // eight darts of the cell: the bound only stops a walk that never closes.
    const std::size_t limit = 4 * on_holes.size() + 64;
    std::vector<Dart> walk = {holes.front()};
    for (Dart dart = scaffold::CutAttachment::across(holes.front(), model); dart != holes.front();
         dart = scaffold::CutAttachment::across(dart, model)) {
        if (walk.size() > limit) return std::nullopt;
        walk.push_back(dart);
    }
    const auto& map = model.topology();
    const auto edge_of = [&](Dart dart) { return map.cell_representative(dart, topology::Dim::One); };
    for (std::size_t i = 0; i < walk.size(); ++i) {
        if (on_holes.contains(walk[i])) continue;
        for (std::size_t j = i + 1; j < walk.size() && !on_holes.contains(walk[j]); ++j) {
            if (edge_of(walk[j]) != edge_of(walk[i])) continue;
            if (j == i + 1) break;
            return SchemaCell{{walk[j], map.alpha(topology::Dim::Two, walk[j])},
                              {walk.begin() + static_cast<std::ptrdiff_t>(i + 1),
                               walk.begin() + static_cast<std::ptrdiff_t>(j)}};
        }
    }
    return std::nullopt;
}

}  // namespace vorel::builders::faces
