#include "builders/faces/imprints.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "builders/faces/chord_path.h"
#include "builders/faces/closed_loops.h"
#include "builders/faces/crossing_band.h"
#include "builders/faces/imprint_bookkeeping.h"
#include "builders/faces/imprint_ends.h"
#include "builders/faces/imprint_graph.h"
#include "builders/faces/imprint_joins.h"
#include "builders/faces/imprint_placement.h"
#include "builders/faces/imprint_values.h"
#include "builders/faces/island_orientation.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/open_imprints.h"
#include "builders/faces/ring_chords.h"
#include "builders/faces/ring_split.h"
#include "builders/faces/support.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"

namespace vorel::builders::faces {
namespace {

using topology::FaceKey;

// The imprint positions split by whether the imprint is closed.
struct Partition {
    std::vector<std::size_t> closed;
    std::vector<std::size_t> open;
};

// An imprint from a collapsed row of the face's surface back to that row
// (`rows`) is a loop through the row's one point: it is cut as an island
// like a closed imprint.
Partition partition(std::span<const FaceImprint> imprints, const CollapsedRows& rows) {
    Partition parts;
    for (std::size_t i = 0; i < imprints.size(); ++i)
        (rows.closes(imprints[i]) ? parts.closed : parts.open).push_back(i);
    return parts;
}

std::vector<FaceImprint> picked(std::span<const FaceImprint> imprints, std::span<const std::size_t> positions) {
    std::vector<FaceImprint> chosen;
    chosen.reserve(positions.size());
    for (const std::size_t position : positions) chosen.push_back(imprints[position].clone());
    return chosen;
}

// The open imprints moved onto one periodic image of the face's surface,
// joined at its collapsed rows `rows` as the imprint graph joins them, or
// unchanged on a surface that does not wrap.
std::expected<std::vector<FaceImprint>, FaceImprintSplitError> placed_imprints(const geometry::dim3::Surface& surface,
                                                                               const CollapsedRows& rows,
                                                                               std::vector<FaceImprint> open) {
    const auto periods = surface.periodicity();
    const auto usable = [](std::optional<double> period) {
        return period && geometry::dim3::is_usable_period(*period) ? period : std::nullopt;
    };
    const auto period_u = usable(periods.period_u());
    const auto period_v = usable(periods.period_v());
    if (!period_u && !period_v) return open;
    return imprints_on_one_periodic_image(open, period_u, period_v, rows);
}

// The graph of the pieces of the placed imprints between their crossings.
std::expected<FaceImprintGraph, FaceImprintSplitError> imprint_graph(std::span<const FaceImprint> placed,
                                                                     const CollapsedRows& rows, double join) {
    if (placed.empty()) return FaceImprintGraph{};
    ImprintPairHits hits(placed);
    const auto parameters = imprint_split_parameters(placed, hits, join);
    if (!parameters) return std::unexpected(parameters.error());
    return build_imprint_graph(placed, *parameters, rows, hits);
}

// Samples of a closed imprint through the boundary that must lie inside
// the face for it to be cut as a chord.
constexpr std::size_t chord_loop_samples = 16;

// Whether the closed imprint that passes through the face's boundary at its
// ends runs inside the face everywhere else: then it cuts the face as a
// chord from that point back to it; one that leaves the face cuts nothing.
// Error: TrimDomainFailed.
std::expected<bool, FaceImprintSplitError> runs_inside(const model::Model& model, FaceKey face,
                                                       const FaceImprint& imprint) {
    const auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(face), imprint_tolerance);
    if (!domain) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{domain.error()});
    for (std::size_t k = 1; k < chord_loop_samples; ++k) {
        const auto p = imprint.pcurve.point_at(static_cast<double>(k) / static_cast<double>(chord_loop_samples));
        if (!domain->classify(p).is<model::views::TrimClassification::Inside>()) return false;
    }
    return true;
}

// Per imprint, the boundary vertices at its start and at its end, splitting
// boundary edges where an end lies inside one. `corners` holds the face's
// boundary corners as read for the model as it stands, or nothing (see
// `imprint_end_vertex`).
std::expected<std::vector<ImprintEndVertices>, FaceImprintSplitError> end_vertices(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> imprints,
    std::optional<std::vector<BoundaryCorner>>& corners) {
    std::vector<ImprintEndVertices> ends;
    ends.reserve(imprints.size());
    for (const auto& imprint : imprints) {
        const auto start = imprint_end_vertex(edit, face, imprint.pcurve.point_at(0.0), corners);
        if (!start) return std::unexpected(start.error());
        const auto end = imprint_end_vertex(edit, face, imprint.pcurve.point_at(1.0), corners);
        if (!end) return std::unexpected(end.error());
        ends.emplace_back(*start, *end);
    }
    return ends;
}

// What `boundary_corners` gives for `face` with its corners already read.
std::expected<std::pair<geometry::dim3::Surface, std::vector<BoundaryCorner>>, FaceImprintSplitError> surface_with(
    const model::Model& model, FaceKey face, std::vector<BoundaryCorner> corners) {
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    return std::pair{attr->surface, std::move(corners)};
}

// Cuts the island of every closed imprint that lies inside the face, in the
// order of `closed` (sections naming positions in it): the face gains the
// imprint as a hole running against its boundary, and the inside becomes a
// new face. An imprint with fewer than four samples, or touching a boundary
// corner, is left uncut. `read`, when it holds them, are the face's
// boundary corners as the model stands, which are then not read again.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_islands(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> closed,
    std::optional<std::vector<BoundaryCorner>> read = std::nullopt) {
    auto found = read ? surface_with(edit.model(), face, std::move(*read)) : boundary_corners(edit.model(), face);
    if (!found) return std::unexpected(found.error());
    const auto& [surface, corners] = *found;
    // Read once the first island needs it: it cannot fail, and the islands
    // cut before leave the face's bounding loops as they were.
    std::optional<double> boundary_sign;
    std::vector<FaceImprintSplit> splits;
    for (std::size_t c = 0; c < closed.size(); ++c) {
        const auto orientation = island_orientation(surface, corners, closed[c].pcurve);
        if (!orientation) continue;
        if (!boundary_sign) boundary_sign = boundary_orientation_sign(edit.model(), face);
        const bool reverse = *orientation == *boundary_sign;
        const std::vector<FaceImprint> loop = {reverse ? closed[c].reversed() : closed[c].clone()};
        const auto* attr = edit.model().faces().get(face);
        if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
        auto copy = *attr;
        const auto hole = add_section_loop(edit, face, copy.surface, loop);
        const auto cap = add_section_loop(edit, face, copy.surface, reversed_imprint_loop(loop), false);
        auto split = finish_closed_imprint_split(edit, face, copy, hole, cap);
        if (!split) return std::unexpected(split.error());
        for (auto& section : split->sections) {
            section.imprint = c;
            section.range = whole_imprint_range(reverse);
        }
        splits.push_back(std::move(*split));
    }
    return splits;
}

// Per closed imprint, the closed imprint whose island holds it directly:
// of those whose samples enclose its start (in some periodic image: the
// disc an imprint bounds holds one image of another at most, which need
// not be the one nearest its samples), the one nested deepest; none for an
// imprint that no other encloses. Closed imprints do not cross, so
// containment is a tree. The start alone is tested: the samples are fine
// enough (up to 2^16 a ring) that comparing all with all would be slow.
std::vector<std::optional<std::size_t>> island_parents(const geometry::dim3::Surface& surface,
                                                       std::span<const FaceImprint> closed) {
    std::vector<std::optional<std::size_t>> parents(closed.size());
    if (closed.size() < 2) return parents;
    std::vector<std::vector<geometry::Point2>> rings;
    std::vector<geometry::Point2> starts;
    for (const auto& imprint : closed) {
        starts.push_back(imprint.pcurve.point_at(0.0));
        std::vector<geometry::Point2> ring;
        for (const auto& sample : imprint.pcurve.adaptive_samples(island_sample_depth, imprint_tolerance)) {
            ring.push_back(sample.point);
        }
        rings.push_back(std::move(ring));
    }
    std::vector<std::vector<std::size_t>> enclosing(closed.size());
    for (std::size_t i = 0; i < closed.size(); ++i) {
        for (std::size_t j = 0; j < closed.size(); ++j) {
            if (i == j || rings[j].size() < 3) continue;
            if (region_holds_loop(surface, std::span(&starts[i], 1), rings[j])) enclosing[i].push_back(j);
        }
    }
    // The deepest enclosing imprint is the one enclosed by the most others.
    for (std::size_t i = 0; i < closed.size(); ++i) {
        for (const std::size_t j : enclosing[i]) {
            if (!parents[i] || enclosing[j].size() > enclosing[*parents[i]].size()) parents[i] = j;
        }
    }
    return parents;
}

// Cuts the island of every closed imprint (at `positions` in `imprints`)
// out of the piece that holds it: the imprints that no other encloses out
// of the face, in order, then each enclosed one out of the island of the
// imprint that holds it directly, outer islands first. Sections name
// positions in `positions`.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_nested_islands(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> imprints,
    std::span<const std::size_t> positions, std::optional<std::vector<BoundaryCorner>> corners) {
    const auto closed = picked(imprints, positions);
    // Without two imprints nothing nests; the face's boundary is read even
    // without any.
    if (closed.size() < 2) return split_islands(edit, face, closed, std::move(corners));
    const auto* attr = edit.model().faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto parents = island_parents(attr->surface, closed);
    std::vector<std::optional<FaceKey>> islands(closed.size());
    std::vector<FaceImprintSplit> splits;
    std::vector<bool> done(closed.size(), false);
    // Each round cuts the imprints whose parent has been cut (or that have
    // none) out of the parent's island, grouped by that island.
    for (bool progress = true; progress;) {
        progress = false;
        std::vector<std::pair<FaceKey, std::vector<std::size_t>>> groups;
        for (std::size_t c = 0; c < closed.size(); ++c) {
            if (done[c]) continue;
            std::optional<FaceKey> piece;
            if (!parents[c]) {
                piece = face;
            } else if (done[*parents[c]]) {
                piece = islands[*parents[c]];
            }
            if (!piece) continue;
            done[c] = true;
            progress = true;
            const auto group = std::ranges::find(groups, *piece, &std::pair<FaceKey, std::vector<std::size_t>>::first);
            if (group == groups.end()) {
                groups.push_back({*piece, {c}});
            } else {
                group->second.push_back(c);
            }
        }
        for (const auto& [piece, members] : groups) {
            // Only the first cut out of the face itself finds its boundary
            // as `corners` read it.
            auto read = piece == face ? std::exchange(corners, std::nullopt) : std::nullopt;
            auto cut = split_islands(edit, piece, picked(closed, members), std::move(read));
            if (!cut) return std::unexpected(cut.error());
            remap_section_indices(*cut, members);
            for (const auto& split : *cut) {
                if (!split.sections.empty()) islands[split.sections.front().imprint] = split.new_face;
            }
            splits.insert(splits.end(), std::make_move_iterator(cut->begin()), std::make_move_iterator(cut->end()));
        }
    }
    return splits;
}

// Cuts each closed imprint (at `positions` in the face's imprint list) as
// an island of the piece of `pieces` that holds its middle, pieces read
// before the first cut: a closed imprint cannot cross the chains that made
// the pieces, so it lies inside one of them. The imprints of one piece are
// cut as nested islands, one inside another out of the other's island.
// Sections name positions in the face's list. Error: ImprintNotRealized
// for an imprint that no piece holds.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_islands_among(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceKey> pieces, std::span<const FaceImprint> imprints,
    std::span<const std::size_t> positions) {
    if (positions.empty()) return std::vector<FaceImprintSplit>{};
    std::vector<std::vector<std::size_t>> held(pieces.size());
    std::vector<model::views::FaceTrimDomain> domains;
    for (const FaceKey piece : pieces) {
        auto domain = model::views::FaceTrimDomain::create(edit.model().face_unchecked(piece), imprint_tolerance);
        if (!domain) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{domain.error()});
        domains.push_back(std::move(*domain));
    }
    for (const std::size_t position : positions) {
        const auto middle = imprints[position].pcurve.point_at(0.5);
        const auto inside = std::ranges::find_if(domains, [&](const model::views::FaceTrimDomain& domain) {
            return domain.classify(middle).is<model::views::TrimClassification::Inside>();
        });
        if (inside == domains.end()) return std::unexpected(FaceImprintSplitError::ImprintNotRealized{face, position});
        held[static_cast<std::size_t>(inside - domains.begin())].push_back(position);
    }
    std::vector<FaceImprintSplit> splits;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (held[k].empty()) continue;
        auto islands = split_nested_islands(edit, pieces[k], imprints, held[k], std::nullopt);
        if (!islands) return std::unexpected(islands.error());
        remap_section_indices(*islands, held[k]);
        splits.insert(splits.end(), std::make_move_iterator(islands->begin()), std::make_move_iterator(islands->end()));
    }
    return splits;
}

// Whether `face` has no boundary loop: it covers its closed surface whole.
bool is_closed_face(const model::Model& model, FaceKey face) {
    const auto* attr = model.faces().get(face);
    return attr != nullptr && attr->boundary.is_closed();
}

// The imprint of every piece of the graph: the open imprints that must be
// realised.
std::vector<std::size_t> pieced_imprints(const FaceImprintGraph& graph) {
    std::vector<std::size_t> owners;
    owners.reserve(graph.pieces.size());
    for (const auto& piece : graph.pieces) owners.push_back(piece.imprint);
    return owners;
}

std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_parts_holding(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceKey> parts, std::span<const FaceImprint> placed,
    std::span<const std::size_t> positions);

// The imprints at `positions` of `placed` whose ends lie on different
// wrapping loops of the band `face`: none when the face is no band.
std::vector<std::size_t> across_band(const model::Model& model, FaceKey face, std::span<const FaceImprint> placed,
                                     std::span<const std::size_t> positions) {
    const auto* attr = model.faces().get(face);
    if (attr == nullptr || attr->wrapping().size() != 2) return {};
    const auto axis = band_axis(*attr);
    if (!axis) return {};
    const auto period = period_along(attr->surface.periodicity(), *axis);
    std::vector<std::size_t> across;
    for (const std::size_t position : positions) {
        const auto& pcurve = placed[position].pcurve;
        const auto from = wrapping_loop_through(model, *attr, pcurve.point_at(0.0), *axis, *period);
        const auto to = wrapping_loop_through(model, *attr, pcurve.point_at(1.0), *axis, *period);
        if (from && to && *from != *to) across.push_back(position);
    }
    return across;
}

// Cuts `face` along the imprints at `positions` of `placed`. On a band
// where some of them run from one wrapping loop to the other and others do
// not, those across are cut first and the others then cut the parts that
// hold them: an imprint that leaves the band's loop where one across it
// ends would else have to be laid at one of that end's two corners of the
// joined loop. Sections name positions in `placed`.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_across_band_first(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> placed,
    std::span<const std::size_t> positions) {
    const auto across = across_band(edit.model(), face, placed, positions);
    if (across.empty() || across.size() == positions.size()) {
        auto cut = split_face_by_imprints_edit(edit, face, picked(placed, positions));
        if (!cut) return std::unexpected(cut.error());
        remap_section_indices(*cut, positions);
        return cut;
    }
    auto splits = split_face_by_imprints_edit(edit, face, picked(placed, across));
    if (!splits) return std::unexpected(splits.error());
    remap_section_indices(*splits, across);
    std::vector<FaceKey> parts = {face};
    for (const auto& split : *splits) {
        if (std::ranges::find(parts, split.new_face) == parts.end()) parts.push_back(split.new_face);
    }
    std::vector<std::size_t> rest;
    for (const std::size_t position : positions) {
        if (std::ranges::find(across, position) == across.end()) rest.push_back(position);
    }
    auto more = split_parts_holding(edit, face, parts, placed, rest);
    if (!more) return std::unexpected(more.error());
    splits->insert(splits->end(), std::make_move_iterator(more->begin()), std::make_move_iterator(more->end()));
    return splits;
}

// Cuts each part of `parts` (pieces of `face`) along the imprints at
// `positions` of `placed` whose middles its trim holds. Sections name
// positions in `placed`. Errors: ImprintNotRealized (face, position) for an
// imprint that no part holds, and those of the splits.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_parts_holding(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceKey> parts, std::span<const FaceImprint> placed,
    std::span<const std::size_t> positions) {
    std::vector<std::vector<std::size_t>> held(parts.size());
    // Each imprint laid in the image whose middle its part's chart holds:
    // the pcurves of a part's new edges then continue its loops' stored
    // pcurves, where the image of the whole face's chart may lie a period
    // away from the part (a band of a torus cut off beyond its seam).
    std::vector<FaceImprint> laid;
    laid.reserve(placed.size());
    for (const auto& imprint : placed) laid.push_back(imprint.clone());
    for (const std::size_t position : positions) {
        bool placed_in_part = false;
        for (std::size_t k = 0; k < parts.size() && !placed_in_part; ++k) {
            auto domain = model::views::FaceTrimDomain::create(edit.model().face_unchecked(parts[k]),
                                                               imprint_tolerance);
            if (!domain) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{domain.error()});
            const auto& chart = domain->domain();
            const geometry::Point2 centre{(chart.min.x + chart.max.x) / 2.0, (chart.min.y + chart.max.y) / 2.0};
            const geometry::Point2 stored = placed[position].pcurve.point_at(0.5);
            const auto middle = periodic_image_near(edit.model().faces().get(parts[k])->surface, stored, centre);
            if (!domain->classify(middle).is<model::views::TrimClassification::Inside>()) continue;
            if (middle != stored) {
                auto moved = placed[position].pcurve.translated(middle.x - stored.x, middle.y - stored.y);
                if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
                laid[position].pcurve = std::move(*moved);
            }
            held[k].push_back(position);
            placed_in_part = true;
        }
        if (!placed_in_part) return std::unexpected(FaceImprintSplitError::ImprintNotRealized{face, position});
    }
    std::vector<FaceImprintSplit> splits;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (held[k].empty()) continue;
        auto cut = split_across_band_first(edit, parts[k], laid, held[k]);
        if (!cut) return std::unexpected(cut.error());
        splits.insert(splits.end(), std::make_move_iterator(cut->begin()), std::make_move_iterator(cut->end()));
    }
    return splits;
}

// The splits of the parts that `splits` (chords of `face`, sections naming
// positions in `imprints`) cut it into along the imprints at `pieced` that
// no chord took: on a band, a chord between points of one wrapping loop
// that passes where others run on to the other loop (a cylinder's wall cut
// along two lines from rim to rim and an arc between their middles) leaves
// those others running from one loop of a part to the other, which no
// chord of one loop reaches; each part then cuts them as it would its own
// imprints. So are the chords across the inside of a loop of pieces, of
// which only the loop round the outside was cut: its cap holds them. Nothing
// when every pieced imprint was cut or no chord was.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> cut_parts_by_the_rest(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprintSplit> splits,
    std::span<const FaceImprint> imprints, std::span<const std::size_t> pieced) {
    if (splits.empty()) return std::vector<FaceImprintSplit>{};
    std::vector<bool> cut(imprints.size(), false);
    for (const auto& split : splits) {
        for (const auto& section : split.sections) {
            if (section.imprint < cut.size()) cut[section.imprint] = true;
        }
    }
    std::vector<std::size_t> rest;
    for (const std::size_t position : pieced) {
        if (position < cut.size() && !cut[position] && std::ranges::find(rest, position) == rest.end()) {
            rest.push_back(position);
        }
    }
    if (rest.empty()) return std::vector<FaceImprintSplit>{};
    std::vector<FaceKey> parts = {face};
    for (const auto& split : splits) {
        for (const FaceKey part : {split.face, split.new_face}) {
            if (std::ranges::find(parts, part) == parts.end()) parts.push_back(part);
        }
    }
    return split_parts_holding(edit, face, parts, imprints, rest);
}

// A face whose open imprints (`placed`, on one periodic image) hold chains
// once around it besides other imprints: the chains cut it into caps and
// bands first, then each piece is cut along the other imprints whose
// middles its trim holds (on a band, those across it first). Sections name
// positions in `placed`. Errors: ImprintNotRealized (face, position) for an
// imprint that no piece holds, and those of the splits.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_around_then_pieces(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> placed, const OnceAroundChains& around) {
    std::vector<std::size_t> others;
    for (std::size_t position = 0; position < placed.size(); ++position) {
        if (std::ranges::find(around.positions, position) == around.positions.end()) others.push_back(position);
    }
    auto splits = split_ring_face_by_wrapping_chains(edit, face, picked(placed, around.positions));
    if (!splits) return std::unexpected(splits.error());
    if (splits->empty()) return splits;
    remap_section_indices(*splits, around.positions);
    std::vector<FaceKey> pieces = {face};
    for (const auto& split : *splits) pieces.push_back(split.new_face);
    auto cut = split_parts_holding(edit, face, pieces, placed, others);
    if (!cut) return std::unexpected(cut.error());
    splits->insert(splits->end(), std::make_move_iterator(cut->begin()), std::make_move_iterator(cut->end()));
    return splits;
}

// Whether an imprint besides those at `positions` (the chains, or the
// imprints across a band) ends where one of them does: it runs from that
// one, so the parts it cuts lie on one side of it and exist only once that
// one is cut.
bool ends_on_chains(std::span<const FaceImprint> placed, std::span<const std::size_t> positions) {
    const auto is_chain_end = [&](const geometry::Point2& p) {
        return std::ranges::any_of(positions, [&](std::size_t k) {
            const auto& pcurve = placed[k].pcurve;
            return geometry::distance(pcurve.point_at(0.0), p) <= imprint_tolerance ||
                   geometry::distance(pcurve.point_at(1.0), p) <= imprint_tolerance;
        });
    };
    for (std::size_t position = 0; position < placed.size(); ++position) {
        if (std::ranges::find(positions, position) != positions.end()) continue;
        const auto& pcurve = placed[position].pcurve;
        if (is_chain_end(pcurve.point_at(0.0)) || is_chain_end(pcurve.point_at(1.0))) return true;
    }
    return false;
}

// Whether `attr` lies on a surface that wraps both ways and is no band (a
// whole torus, or a drilled one whose loops are all holes, where it holds
// chains once around): its other imprints cannot be cut before those
// chains, which alone open it into bands.
bool is_drilled_torus(const topology::FaceAttr& attr) {
    const auto periods = attr.surface.periodicity();
    const auto usable = [](std::optional<double> period) {
        return period && geometry::dim3::is_usable_period(*period);
    };
    return usable(periods.period_u()) && usable(periods.period_v()) && !band_axis(attr);
}

// Whether an imprint besides those at `positions` (the chains) ends on one
// of them anywhere along it, not only at an end: a section that leaves a
// chain from inside one of its links (a leg's wall crossing a bend's wall
// from where the two touch all round the rim) runs from that chain too. The
// end is taken at its image by whole periods of `surface` nearest the
// link's middle: a chain once around may lie a period away from the others.
bool ends_along_chains(const geometry::dim3::Surface& surface, std::span<const FaceImprint> placed,
                       std::span<const std::size_t> positions) {
    const auto periods = surface.periodicity();
    const auto is_on_chain = [&](const geometry::Point2& p) {
        return std::ranges::any_of(positions, [&](std::size_t k) {
            const auto& link = placed[k].pcurve;
            return link.contains(periodic_image_near(periods, p, link.point_at(0.5)), imprint_tolerance);
        });
    };
    for (std::size_t position = 0; position < placed.size(); ++position) {
        if (std::ranges::find(positions, position) != positions.end()) continue;
        const auto& pcurve = placed[position].pcurve;
        if (is_on_chain(pcurve.point_at(0.0)) || is_on_chain(pcurve.point_at(1.0))) return true;
    }
    return false;
}

// A band whose open imprints (`placed`, on one periodic image) hold chains
// once around it besides other imprints: the other imprints are cut first,
// by the whole imprint split of the band, then the chains into the parts
// that are still bands. Sections name positions in `placed`. Nothing when
// the face is no band, no chain runs once around it or every imprint
// belongs to one (nothing changed then). Errors: ImprintNotRealized (face,
// the position of the first chain's first imprint) when the first chain
// lies in no band part, and those of the splits.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_band_then_its_parts(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> placed) {
    const auto* attr = edit.model().faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto around = once_around_chains(*attr, placed);
    if (!around || around->positions.size() == placed.size()) return std::vector<FaceImprintSplit>{};
    if (attr->boundary.is_closed() || is_drilled_torus(*attr) ||
        ends_along_chains(attr->surface, placed, around->positions)) {
        return split_around_then_pieces(edit, face, placed, *around);
    }

    std::vector<std::size_t> others;
    for (std::size_t position = 0; position < placed.size(); ++position) {
        if (std::ranges::find(around->positions, position) == around->positions.end()) others.push_back(position);
    }
    auto splits = split_face_by_imprints_edit(edit, face, picked(placed, others));
    if (!splits) return std::unexpected(splits.error());
    remap_section_indices(*splits, others);

    std::vector<FaceKey> parts = {face};
    for (const auto& split : *splits) {
        for (const FaceKey part : {split.face, split.new_face}) {
            if (std::ranges::find(parts, part) == parts.end()) parts.push_back(part);
        }
    }
    auto bands = split_bands_by_wrapping_chains(edit, std::move(parts), picked(placed, around->positions),
                                                around->axis);
    if (!bands) return std::unexpected(bands.error());
    if (bands->empty()) {
        return std::unexpected(FaceImprintSplitError::ImprintNotRealized{face, around->positions.front()});
    }
    remap_section_indices(*bands, around->positions);
    splits->insert(splits->end(), std::make_move_iterator(bands->begin()), std::make_move_iterator(bands->end()));
    return splits;
}

// The open imprints `placed` with each one whose middle the face's trim does
// not hold moved by whole periods to the image whose middle it holds, where
// there is one. Laying the imprints on one image joins them end to end, and a
// chain of sections round a wall whose chart covers one period, its boundary
// running along a seam edge, may be joined where it crosses the seam: its
// links then run from one end one period past the other, outside the chart
// beyond the seam. Laid in the chart, each link keeps to its side of the
// seam, and the chain runs from the seam edge's one use back to the other.
// Error: TrimDomainFailed, Nurbs.
std::expected<void, FaceImprintSplitError> lay_in_the_chart(const model::Model& model, FaceKey face,
                                                            std::vector<FaceImprint>& placed) {
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto periods = attr->surface.periodicity();
    if (!periods.period_u() && !periods.period_v()) return {};
    const auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(face), imprint_tolerance);
    if (!domain) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{domain.error()});
    const auto& chart = domain->domain();
    const geometry::Point2 centre{(chart.min.x + chart.max.x) / 2.0, (chart.min.y + chart.max.y) / 2.0};
    // The trim classifies every periodic image alike: the image itself must
    // lie in the chart's box.
    const auto inside = [&](geometry::Point2 p) {
        return p.x >= chart.min.x && p.x <= chart.max.x && p.y >= chart.min.y && p.y <= chart.max.y &&
               domain->classify(p).is<model::views::TrimClassification::Inside>();
    };
    std::vector<bool> held(placed.size());
    for (std::size_t k = 0; k < placed.size(); ++k) held[k] = inside(placed[k].pcurve.point_at(0.5));
    // A link outside moves only where it then meets a link the chart holds:
    // imprints laid outside it together keep their image.
    const auto meets_held = [&](const geometry::dim2::TrimmedCurve2& pcurve, std::size_t k) {
        for (std::size_t j = 0; j < placed.size(); ++j) {
            if (j == k || !held[j]) continue;
            for (const double s : {0.0, 1.0}) {
                for (const double t : {0.0, 1.0}) {
                    if (geometry::distance(pcurve.point_at(s), placed[j].pcurve.point_at(t)) <= imprint_tolerance) {
                        return true;
                    }
                }
            }
        }
        return false;
    };
    for (std::size_t k = 0; k < placed.size(); ++k) {
        if (held[k]) continue;
        const geometry::Point2 stored = placed[k].pcurve.point_at(0.5);
        const auto middle = periodic_image_near(attr->surface, stored, centre);
        if (middle == stored || !inside(middle)) continue;
        auto moved = placed[k].pcurve.translated(middle.x - stored.x, middle.y - stored.y);
        if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
        if (!meets_held(*moved, k)) continue;
        placed[k].pcurve = std::move(*moved);
    }
    return {};
}

// The split of `split_face_by_imprints_edit`, crossings beside shared ends
// taken as those ends within `join` (in the face's parameters).
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_face_joined(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> imprints, double join) {
    const auto* attr = edit.model().faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto rows = CollapsedRows::of(attr->surface);
    const auto parts = partition(imprints, rows);
    auto placed = placed_imprints(attr->surface, rows, picked(imprints, parts.open));
    if (!placed) return std::unexpected(placed.error());

    if (parts.closed.empty()) {
        auto crossed = split_band_along_crossing_imprints(edit, face, *placed, join);
        if (!crossed) return std::unexpected(crossed.error());
        if (*crossed) {
            remap_section_indices(**crossed, parts.open);
            return std::move(**crossed);
        }
    }
    auto ring = split_ring_face_by_wrapping_chains(edit, face, *placed);
    if (!ring) return std::unexpected(ring.error());
    if (ring->empty()) ring = split_band_then_its_parts(edit, face, *placed);
    if (!ring) return std::unexpected(ring.error());
    if (!ring->empty()) {
        remap_section_indices(*ring, parts.open);
        std::vector<FaceKey> pieces = {face};
        for (const auto& split : *ring) pieces.push_back(split.new_face);
        auto islands = split_islands_among(edit, face, pieces, imprints, parts.closed);
        if (!islands) return std::unexpected(islands.error());
        ring->insert(ring->end(), std::make_move_iterator(islands->begin()), std::make_move_iterator(islands->end()));
        return std::move(*ring);
    }

    if (auto laid = lay_in_the_chart(edit.model(), face, *placed); !laid) return std::unexpected(laid.error());

    // On a band where an imprint leaves the end of one across it, those
    // across are cut first (see `split_across_band_first`).
    if (parts.closed.empty()) {
        std::vector<std::size_t> all(placed->size());
        for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
        const auto across = across_band(edit.model(), face, *placed, all);
        if (!across.empty() && across.size() < all.size() && ends_on_chains(*placed, across)) {
            auto cut = split_across_band_first(edit, face, *placed, all);
            if (!cut) return std::unexpected(cut.error());
            remap_section_indices(*cut, parts.open);
            return std::move(*cut);
        }
    }
    const auto graph = imprint_graph(*placed, rows, join);
    if (!graph) return std::unexpected(graph.error());
    // The face's boundary corners, read by the imprint ends and kept for the
    // islands while the model stays as it is.
    std::optional<std::vector<BoundaryCorner>> corners;
    const auto ends = end_vertices(edit, face, imprints, corners);
    if (!ends) return std::unexpected(ends.error());
    std::vector<ImprintEndVertices> open_ends;
    open_ends.reserve(parts.open.size());
    for (const std::size_t position : parts.open) open_ends.push_back((*ends)[position]);
    // A closed imprint that passes through the boundary is no island: it is
    // a chord from that boundary point back to it, cut with the open ones.
    std::vector<std::size_t> islands;
    std::vector<std::size_t> chord_positions = parts.open;
    for (const std::size_t position : parts.closed) {
        bool is_chord = (*ends)[position].first.has_value();
        if (is_chord) {
            const auto inside = runs_inside(edit.model(), face, imprints[position]);
            if (!inside) return std::unexpected(inside.error());
            is_chord = *inside;
        }
        (is_chord ? chord_positions : islands).push_back(position);
    }

    // Imprints across a ring from one wrapping loop to the other (or across
    // a flat face from its outer loop to a hole or between holes) first join
    // the loops into one, before islands and loops of pieces add holes that
    // a ring of two loops alone would not have; the rest are its chords,
    // laid at its corners in the periodic image where that loop lies.
    auto joined = join_face_loops(edit, face, *placed, open_ends, *graph);
    if (!joined) return std::unexpected(joined.error());
    if (*joined) corners.reset();

    // On a face without boundary (a whole sphere or torus) the first island
    // becomes the loop that holds the face's seam, which stays with the face
    // whatever the loops of pieces cut off; an island inside such a loop
    // would stay with the face too. There the loops of pieces are cut first
    // and each island then out of the piece that holds it.
    const bool islands_last = is_closed_face(edit.model(), face) && !islands.empty() && !graph->nodes.empty();
    auto splits = islands_last ? std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError>{}
                               : split_nested_islands(edit, face, imprints, islands, std::move(corners));
    if (!splits) return std::unexpected(splits.error());
    remap_section_indices(*splits, islands);

    // Without open pieces there is no loop of them; the boundary that the
    // loop stage would read again was read by the island stage, and islands
    // leave the face's bounding loops as they were. A loop of pieces inside
    // an island is cut out of the island's cap.
    std::vector<FaceKey> island_caps;
    for (const auto& split : *splits) island_caps.push_back(split.new_face);
    auto open_splits = graph->nodes.empty() ? std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError>{}
                                            : add_closed_imprint_loops(edit, face, *graph, *placed, island_caps);
    if (!open_splits) return std::unexpected(open_splits.error());
    std::vector<FaceImprint> chord_imprints;
    if (*joined) {
        auto moved = imprints_at_corners(edit.model(), face, *placed, open_ends);
        if (!moved) return std::unexpected(moved.error());
        chord_imprints = std::move(*moved);
        open_splits->push_back(std::move(**joined));
    } else {
        for (const auto& imprint : *placed) chord_imprints.push_back(imprint.clone());
    }
    for (std::size_t k = parts.open.size(); k < chord_positions.size(); ++k) {
        chord_imprints.push_back(imprints[chord_positions[k]].clone());
        open_ends.push_back((*ends)[chord_positions[k]]);
    }
    const std::vector<FaceKey> faces = {face};
    auto chords = split_open_imprints(edit, faces, chord_imprints, open_ends);
    if (!chords) return std::unexpected(chords.error());
    open_splits->insert(open_splits->end(), std::make_move_iterator(chords->begin()),
                        std::make_move_iterator(chords->end()));
    auto rest = cut_parts_by_the_rest(edit, face, *open_splits, chord_imprints, pieced_imprints(*graph));
    if (!rest) return std::unexpected(rest.error());
    open_splits->insert(open_splits->end(), std::make_move_iterator(rest->begin()),
                        std::make_move_iterator(rest->end()));
    remap_section_indices(*open_splits, chord_positions);
    splits->insert(splits->end(), std::make_move_iterator(open_splits->begin()),
                   std::make_move_iterator(open_splits->end()));
    if (islands_last) {
        std::vector<FaceKey> pieces = {face};
        for (const auto& split : *splits) pieces.push_back(split.new_face);
        auto cut = split_islands_among(edit, face, pieces, imprints, islands);
        if (!cut) return std::unexpected(cut.error());
        splits->insert(splits->end(), std::make_move_iterator(cut->begin()), std::make_move_iterator(cut->end()));
    }

    const auto realized = check_imprints_realized(face, *splits, pieced_imprints(*graph), parts.closed, parts.open);
    if (!realized) return std::unexpected(realized.error());
    return std::move(*splits);
}

}  // namespace

std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_face_by_imprints_edit(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> imprints) {
    return split_face_joined(edit, face, imprints, imprint_tolerance);
}

std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_face_by_imprints_edit(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> imprints, double join,
    bool join_crossings) {
    const auto* attr = edit.model().faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const double join_uv = parameter_join(attr->surface, imprints, join);
    if (join_uv <= imprint_tolerance) return split_face_by_imprints_edit(edit, face, imprints);
    const auto corners = face_boundary_edges(edit.model(), face);
    if (!corners) return std::unexpected(corners.error());
    const auto joined = imprints_with_joined_ends(attr->surface, *corners, imprints, join_uv, join);
    if (!joined) return std::unexpected(joined.error());
    return split_face_joined(edit, face, *joined, join_crossings ? join_uv : imprint_tolerance);
}

}  // namespace vorel::builders::faces
