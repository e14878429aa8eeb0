#include "builders/faces/crossing_band.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "builders/faces/imprint_bookkeeping.h"
#include "builders/faces/imprint_graph.h"
#include "builders/faces/imprints.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/ring_split.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"

namespace vorel::builders::faces {
namespace {

using geometry::Point2;
using geometry::dim2::Axis2;
using topology::FaceKey;

// A search for a cycle once around visits at most this many pieces: the
// graphs met have a handful of nodes, and a larger one falls back to the
// other splits rather than searching long.
constexpr std::size_t max_cycle_visits = 4096;

// Whether `p` and `q` are one point up to whole `period`s along `axis`.
bool same_up_to_period(Point2 p, Point2 q, Axis2 axis, double period) {
    const double along = coordinate_along(p, axis) - coordinate_along(q, axis);
    const double off = along - std::round(along / period) * period;
    const Axis2 across = other_axis(axis);
    return std::abs(off) <= imprint_tolerance &&
           std::abs(coordinate_along(p, across) - coordinate_along(q, across)) <= imprint_tolerance;
}

// Per node of `graph`, the first node that is the same point up to whole
// periods along `axis`.
std::vector<std::size_t> wrapped_nodes(const FaceImprintGraph& graph, Axis2 axis, double period) {
    std::vector<std::size_t> ids(graph.nodes.size());
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        ids[i] = i;
        for (std::size_t j = 0; j < i; ++j) {
            if (ids[j] == j && same_up_to_period(graph.nodes[i], graph.nodes[j], axis, period)) {
                ids[i] = j;
                break;
            }
        }
    }
    return ids;
}

// Whether `uv`, or its image a whole number of periods along `axis` nearest
// to a point of the pcurve, lies on a pcurve of the face's wrapping loops.
bool on_wrapping_loops(const model::Model& model, const topology::FaceAttr& attr, Point2 uv, Axis2 axis,
                       double period) {
    return wrapping_loop_through(model, attr, uv, axis, period).has_value();
}

// Whether the pieces cross inside the face: every wrapped node has an even
// number of piece ends, one has four or more, and none lies on the band's
// loops (no piece ends on the boundary).
bool crosses_inside(const model::Model& model, const topology::FaceAttr& attr, const FaceImprintGraph& graph,
                    std::span<const std::size_t> ids, Axis2 axis, double period) {
    std::vector<std::size_t> degree(graph.nodes.size(), 0);
    for (const auto& piece : graph.pieces) {
        ++degree[ids[piece.a]];
        ++degree[ids[piece.b]];
    }
    if (std::ranges::any_of(degree, [](std::size_t d) { return d % 2 != 0; })) return false;
    if (std::ranges::none_of(degree, [](std::size_t d) { return d >= 4; })) return false;
    for (std::size_t node = 0; node < graph.nodes.size(); ++node) {
        if (ids[node] == node && on_wrapping_loops(model, attr, graph.nodes[node], axis, period)) return false;
    }
    return true;
}

// One piece of a cycle, run from its node `a` to `b` or, `reversed`, back.
struct CycleStep {
    std::size_t piece = 0;
    bool reversed = false;
};

// A depth-first search for a simple cycle of pieces from `start` back to it
// whose steps along the axis add up to one period either way.
class CycleSearch {
public:
    CycleSearch(const FaceImprintGraph& graph, std::span<const FaceImprint> placed, std::span<const std::size_t> ids,
                Axis2 axis, double period)
        : graph_(graph),
          placed_(placed),
          ids_(ids),
          axis_(axis),
          period_(period),
          used_(graph.pieces.size(), false),
          on_path_(graph.nodes.size(), false) {}

    // The first cycle once around from `start`, or none.
    std::optional<std::vector<CycleStep>> from(std::size_t start) {
        path_.clear();
        if (visit(start, start, 0.0)) return path_;
        return std::nullopt;
    }

private:
    double step_along(const ImprintGraphPiece& piece, bool reversed) const {
        const auto& pcurve = placed_[piece.imprint].pcurve;
        const double step = coordinate_along(pcurve.point_at(piece.t1), axis_) -
                            coordinate_along(pcurve.point_at(piece.t0), axis_);
        return reversed ? -step : step;
    }

    bool visit(std::size_t node, std::size_t start, double travel) {
        if (++visits_ > max_cycle_visits) return false;
        for (std::size_t p = 0; p < graph_.pieces.size(); ++p) {
            if (used_[p]) continue;
            const auto& piece = graph_.pieces[p];
            const bool forward = ids_[piece.a] == node;
            if (!forward && ids_[piece.b] != node) continue;
            const std::size_t next = forward ? ids_[piece.b] : ids_[piece.a];
            const double reached = travel + step_along(piece, !forward);
            path_.push_back({p, !forward});
            if (next == start) {
                if (std::abs(std::round(reached / period_)) == 1.0) return true;
            } else if (!on_path_[next]) {
                used_[p] = true;
                on_path_[next] = true;
                if (visit(next, start, reached)) return true;
                on_path_[next] = false;
                used_[p] = false;
            }
            path_.pop_back();
        }
        return false;
    }

    const FaceImprintGraph& graph_;
    std::span<const FaceImprint> placed_;
    std::span<const std::size_t> ids_;
    Axis2 axis_;
    double period_;
    std::vector<bool> used_;
    std::vector<bool> on_path_;
    std::vector<CycleStep> path_;
    std::size_t visits_ = 0;
};

// The piece of its imprint that a graph piece runs, in the given sense, and
// the imprint fractions at its two ends.
struct PieceRun {
    FaceImprint imprint;
    std::size_t index = 0;
    std::pair<double, double> range;
};

PieceRun piece_run(const FaceImprintGraph& graph, std::span<const FaceImprint> placed, CycleStep step) {
    const auto& piece = graph.pieces[step.piece];
    const auto range = step.reversed ? std::pair{piece.t1, piece.t0} : std::pair{piece.t0, piece.t1};
    return {placed[piece.imprint].trimmed(range.first, range.second), piece.imprint, range};
}

// The cycle as a chain whose links follow one another in the parameter
// plane: each link's pcurve moved by whole periods to start where the last
// one ended. Error: Nurbs when a pcurve cannot be moved.
std::expected<WrappingChain, FaceImprintSplitError> cycle_chain(const FaceImprintGraph& graph,
                                                                std::span<const FaceImprint> placed,
                                                                std::span<const CycleStep> cycle, Axis2 axis,
                                                                double period) {
    WrappingChain chain{{}, axis};
    for (const auto& step : cycle) {
        auto run = piece_run(graph, placed, step);
        if (!chain.links.empty()) {
            const double gap = coordinate_along(chain.links.back().imprint.pcurve.point_at(1.0), axis) -
                               coordinate_along(run.imprint.pcurve.point_at(0.0), axis);
            const double shift = std::round(gap / period) * period;
            if (shift != 0.0) {
                auto moved = axis == Axis2::U ? run.imprint.pcurve.translated(shift, 0.0)
                                              : run.imprint.pcurve.translated(0.0, shift);
                if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
                run.imprint.pcurve = std::move(*moved);
            }
        }
        chain.links.push_back({std::move(run.imprint), run.index, run.range});
    }
    return chain;
}

// The pieces off the cycle, each imprinted on the part of `parts` whose trim
// holds its middle, sections naming the pieces' imprints and their
// fractions of them.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_parts_by_pieces(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceKey> parts, std::vector<PieceRun> pieces) {
    std::vector<std::vector<std::size_t>> held(parts.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const auto middle = pieces[k].imprint.pcurve.point_at(0.5);
        bool placed_in_part = false;
        for (std::size_t part = 0; part < parts.size() && !placed_in_part; ++part) {
            const auto domain = model::views::FaceTrimDomain::create(edit.model().face_unchecked(parts[part]),
                                                                     imprint_tolerance);
            if (!domain) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{domain.error()});
            if (domain->classify(middle).is<model::views::TrimClassification::Inside>()) {
                held[part].push_back(k);
                placed_in_part = true;
            }
        }
        if (!placed_in_part) return std::unexpected(FaceImprintSplitError::ImprintNotRealized{face, pieces[k].index});
    }
    std::vector<FaceImprintSplit> splits;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        if (held[part].empty()) continue;
        std::vector<FaceImprint> imprints;
        for (const std::size_t k : held[part]) imprints.push_back(pieces[k].imprint.clone());
        auto cut = split_face_by_imprints_edit(edit, parts[part], imprints);
        if (!cut) return std::unexpected(cut.error());
        for (auto& split : *cut) {
            for (auto& section : split.sections) {
                const auto& run = pieces[held[part][section.imprint]];
                const auto fraction = [&](double t) {
                    return run.range.first + t * (run.range.second - run.range.first);
                };
                section.range = {fraction(section.range.first), fraction(section.range.second)};
                section.imprint = run.index;
            }
        }
        splits.insert(splits.end(), std::make_move_iterator(cut->begin()), std::make_move_iterator(cut->end()));
    }
    return splits;
}

}  // namespace

std::optional<std::size_t> wrapping_loop_through(const model::Model& model, const topology::FaceAttr& attr, Point2 uv,
                                                 Axis2 axis, double period) {
    const auto wrapping = attr.wrapping();
    for (std::size_t loop = 0; loop < wrapping.size(); ++loop) {
        for (const topology::Dart dart : walked_loop(model, wrapping[loop].first)) {
            const auto found = attr.pcurves.find(dart);
            if (found == attr.pcurves.end()) continue;
            const auto& pcurve = found->second;
            const double near = coordinate_along(pcurve.point_at(0.5), axis);
            const double shift = std::round((near - coordinate_along(uv, axis)) / period) * period;
            for (const double k : {-1.0, 0.0, 1.0}) {
                const double moved = shift + k * period;
                const Point2 image = axis == Axis2::U ? Point2{uv.x + moved, uv.y} : Point2{uv.x, uv.y + moved};
                if (pcurve.contains(image, imprint_tolerance)) return loop;
            }
        }
    }
    return std::nullopt;
}

std::expected<std::optional<std::vector<FaceImprintSplit>>, FaceImprintSplitError> split_band_along_crossing_imprints(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> placed, double join) {
    using Result = std::optional<std::vector<FaceImprintSplit>>;
    if (placed.size() < 2) return Result{};
    const auto* attr = edit.model().faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto axis = band_axis(*attr);
    if (!axis) return Result{};
    const auto periods = attr->surface.periodicity();
    const double period = *(*axis == Axis2::U ? periods.period_u() : periods.period_v());

    ImprintPairHits hits(placed);
    const auto parameters = imprint_split_parameters(placed, hits, join);
    if (!parameters) return std::unexpected(parameters.error());
    const auto graph = build_imprint_graph(placed, *parameters, {}, hits);
    if (!graph) return std::unexpected(graph.error());
    const auto ids = wrapped_nodes(*graph, *axis, period);
    if (!crosses_inside(edit.model(), *attr, *graph, ids, *axis, period)) return Result{};

    CycleSearch search(*graph, placed, ids, *axis, period);
    std::optional<std::vector<CycleStep>> cycle;
    for (std::size_t node = 0; node < graph->nodes.size() && !cycle; ++node) {
        if (ids[node] == node) cycle = search.from(node);
    }
    if (!cycle) return Result{};
    const auto chain = cycle_chain(*graph, placed, *cycle, *axis, period);
    if (!chain) return std::unexpected(chain.error());

    const std::vector<FaceKey> band = {face};
    auto split = split_band_holding(edit, band, *chain);
    if (!split) return std::unexpected(split.error());
    if (!*split) return Result{};
    std::vector<FaceImprintSplit> splits = {std::move(**split)};

    std::vector<bool> on_cycle(graph->pieces.size(), false);
    for (const auto& step : *cycle) on_cycle[step.piece] = true;
    std::vector<PieceRun> others;
    for (std::size_t p = 0; p < graph->pieces.size(); ++p) {
        if (!on_cycle[p]) others.push_back(piece_run(*graph, placed, {p, false}));
    }
    const std::vector<FaceKey> parts = {splits.front().face, splits.front().new_face};
    auto rest = split_parts_by_pieces(edit, face, parts, std::move(others));
    if (!rest) return std::unexpected(rest.error());
    splits.insert(splits.end(), std::make_move_iterator(rest->begin()), std::make_move_iterator(rest->end()));
    return Result{std::move(splits)};
}

}  // namespace vorel::builders::faces
