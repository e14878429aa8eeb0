#include "builders/faces/ring_split.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "builders/faces/chord_path.h"
#include "builders/faces/chord_split.h"
#include "builders/faces/closed_loops.h"
#include "builders/faces/imprint_values.h"
#include "builders/faces/loop_queries.h"
#include "builders/faces/ring_holes.h"
#include "builders/faces/support.h"
#include "builders/scaffold.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "support/check.h"
#include "topology/edit/edit_event.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::faces {
namespace {

using geometry::dim2::Axis2;
using topology::Dart;
using topology::FaceKey;
using topology::LoopDefinition;
using topology::edit::EditKey;
using topology::edit::EditOrigin;

// Whether every loop of the face is a hole: a closed surface drilled
// through, which a chain once around cuts as it cuts the face without
// loops, the holes then going with the piece that holds them.
bool has_holes_only(const topology::FaceAttr& attr) {
    const auto* loops = attr.boundary.loop_list();
    return loops != nullptr && !loops->empty() &&
           std::ranges::all_of(*loops, [](const LoopDefinition& loop) { return loop.is_inner(); });
}

// The axes along which the face could be a ring: u then v for a face without
// loops or with holes only, the common axis of exactly two wrapping loops
// whose other loops are holes, else none.
std::vector<Axis2> axes_to_try(const topology::FaceAttr& attr) {
    const auto wrapping = attr.wrapping();
    const auto* loops = attr.boundary.loop_list();
    if (loops == nullptr || has_holes_only(attr)) return {Axis2::U, Axis2::V};
    const auto holes = std::ranges::count_if(*loops, [](const LoopDefinition& loop) { return loop.is_inner(); });
    if (wrapping.size() == 2 && loops->size() == 2 + static_cast<std::size_t>(holes) &&
        wrapping[0].second == wrapping[1].second) {
        return {wrapping[0].second};
    }
    return {};
}

// The first axis to try along which the surface wraps and every chain runs
// exactly once around; the chains take it. None when there is no such axis.
std::optional<Axis2> accept_axis(std::vector<WrappingChain>& chains, std::span<const Axis2> axes,
                                 const geometry::dim3::Surface& surface) {
    for (const Axis2 axis : axes) {
        const auto period = once_round_along(surface, axis);
        if (!period) continue;
        for (auto& chain : chains) chain.axis = axis;
        const bool once_around = std::ranges::all_of(chains, [&](const WrappingChain& chain) {
            return std::abs(std::abs(chain.travel()) - *period) <= imprint_tolerance;
        });
        if (once_around) return axis;
    }
    return std::nullopt;
}

// The point of the chain's links, at a quarter, half and three quarters of
// each, farthest from the trim boundary of `trim`: the one whose side of the
// band's loops is clearest.
geometry::Point2 clearest_point(const WrappingChain& chain, const model::views::FaceTrimDomain& trim) {
    geometry::Point2 best = chain.links.front().imprint.pcurve.point_at(0.5);
    double best_distance = -1.0;
    for (const auto& link : chain.links) {
        for (const double s : {0.25, 0.5, 0.75}) {
            const geometry::Point2 p = link.imprint.pcurve.point_at(s);
            const double distance = trim.boundary_distance(p);
            if (distance > best_distance) {
                best = p;
                best_distance = distance;
            }
        }
    }
    return best;
}

// The whole-period shift along `across` (0 where the surface does not wrap
// that way) that brings the chain into the band `face`, read from the
// band's trim: the shift whose images of the chain's clearest point lie
// inside the band's chart loop an odd number of times (the bridges that
// close the loop a period apart cancel). The band's loops wind about the
// axis, so one level of a loop does not stand for the whole loop: a chain
// beside a loop that swings across by more than their distance can lie
// between the loops' midpoints and still cross one of them. None when no
// shift brings the point inside. Error: TrimDomainFailed when the band's
// trim cannot be read.
std::expected<std::optional<double>, FaceImprintSplitError> band_shift(const model::Model& model, FaceKey face,
                                                                       const WrappingChain& chain, Axis2 across) {
    const auto trim = model::views::FaceTrimDomain::create(model.face_unchecked(face), imprint_tolerance);
    if (!trim) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{trim.error()});
    if (trim->polylines().empty()) return std::nullopt;
    const geometry::Point2 point = clearest_point(chain, *trim);
    if (!trim->classify(point).is<model::views::TrimClassification::Inside>()) return std::nullopt;
    const auto periodicity = model.faces().get(face)->surface.periodicity();
    const auto period = period_along(periodicity, across);
    if (!period) return 0.0;
    // Loops that wind round both ways lean across: the band is its own
    // image a lap along the axis and the loops' lean across, so an image
    // some laps along stands for a shift across less those laps' lean.
    const auto lap = period_along(periodicity, chain.axis);
    const double travel = chain.travel();
    const double lean = lap && travel != 0.0 ? *lap * chain.travel_along(across) / travel : 0.0;
    // Per whole-period shift across, whether an odd number of its images
    // (along the axis) lie inside.
    std::map<double, bool> odd;
    for (const geometry::Point2& image : trim->domain().images(point)) {
        const double along = coordinate_along(image, chain.axis) - coordinate_along(point, chain.axis);
        const double laps = lap ? std::round(along / *lap) : 0.0;
        const double step = coordinate_along(image, across) - coordinate_along(point, across) - laps * lean;
        const double shift = std::round(step / *period) * *period;
        if (model::views::is_inside_polyline(image, trim->polylines().front())) odd[shift] = !odd[shift];
    }
    const auto inside = std::ranges::find_if(odd, [](const auto& entry) { return entry.second; });
    if (inside == odd.end()) return std::nullopt;
    return inside->first;
}

// A band of `faces` that holds a chain, with the shift that brings the
// chain between its loops.
struct BandAt {
    FaceKey face;
    double shift = 0.0;
};

// The first band of `faces` that holds `chain`; none when no face does.
// Errors: MissingFace for a face met that is not live, TrimDomainFailed.
std::expected<std::optional<BandAt>, FaceImprintSplitError> band_at(const model::Model& model,
                                                                    std::span<const FaceKey> faces,
                                                                    const WrappingChain& chain, Axis2 across) {
    for (const FaceKey face : faces) {
        const auto* attr = model.faces().get(face);
        if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
        if (attr->wrapping().size() != 2) continue;
        const auto shift = band_shift(model, face, chain, across);
        if (!shift) return std::unexpected(shift.error());
        if (*shift) return BandAt{face, **shift};
    }
    return std::nullopt;
}

// The chain with every link's pcurve moved by `shift` along `across`.
// Error: Nurbs when a pcurve cannot be moved.
std::expected<WrappingChain, FaceImprintSplitError> shifted_chain(const WrappingChain& chain, Axis2 across,
                                                                  double shift) {
    if (shift == 0.0) return chain;
    WrappingChain moved = chain;
    for (auto& link : moved.links) {
        auto pcurve = across == Axis2::U ? link.imprint.pcurve.translated(shift, 0.0)
                                         : link.imprint.pcurve.translated(0.0, shift);
        if (!pcurve) return std::unexpected(FaceImprintSplitError::Nurbs{pcurve.error()});
        link.imprint.pcurve = std::move(*pcurve);
    }
    return moved;
}

EditOrigin from_many(FaceKey face) { return EditOrigin::from_many({EditKey(face)}); }

// The two sides of a chain cut into a face: section loop `along` runs with
// the chain, `against` the other way, sewn edge to edge with one profile
// each; the new edges in link order.
struct ChainSides {
    SectionLoop along;
    SectionLoop against;
    std::vector<topology::EdgeKey> edges;
};

std::expected<ChainSides, FaceImprintSplitError> add_chain_sides(model::edit::ModelEdit& edit, FaceKey face,
                                                                 const geometry::dim3::Surface& surface,
                                                                 const WrappingChain& chain) {
    const auto imprints = chain.imprints();
    const auto reversed = reversed_imprint_loop(imprints);
    ChainSides sides{add_section_loop(edit, face, surface, imprints),
                     add_section_loop(edit, face, surface, reversed, false),
                     {}};
    auto edges = sew_section_loops(edit, face, sides.along.edges, sides.against);
    if (!edges) return std::unexpected(edges.error());
    sides.edges = std::move(*edges);
    static_cast<void>(edit.add_profile_with_origin(sides.along.seed, from_many(face)));
    static_cast<void>(edit.add_profile_with_origin(sides.against.seed, from_many(face)));
    return sides;
}

// The pcurves of the wrapping loop at `seed` with those of the section loop
// `side` added.
std::expected<topology::PcurveMap, FaceImprintSplitError> band_pcurves(const model::Model& model, FaceKey face,
                                                                       const topology::PcurveMap& pcurves, Dart seed,
                                                                       const SectionLoop& side) {
    auto collected = wrapping_loop_pcurves(model, face, pcurves, seed);
    if (!collected) return std::unexpected(collected.error());
    for (const auto& [dart, pcurve] : side.pcurves) collected->insert_or_assign(dart, pcurve);
    return std::move(*collected);
}

// Whether the surface collapses along `across` at a row on either side of
// `position`.
bool has_poles_around(const geometry::dim3::Surface& surface, Axis2 across, double position) {
    const auto rows = surface.degenerate_rows(across);
    return std::ranges::any_of(rows, [&](double row) { return row < position; }) &&
           std::ranges::any_of(rows, [&](double row) { return row > position; });
}

// Adds `holes` of `before` (the face's record before a ring split) to the
// piece `holder` of `face`: their loops, and their pcurves each moved by
// `shifts` (one per hole, across the chain's `axis`) into the piece's
// chart. Errors: MissingPcurve, Nurbs.
std::expected<void, FaceImprintSplitError> add_holes_to(model::edit::ModelEdit& edit, FaceKey face,
                                                        const topology::FaceAttr& before, FaceKey holder,
                                                        std::span<const Dart> holes, Axis2 axis,
                                                        std::span<const double> shifts) {
    auto* record = edit.model().edit_faces().get(holder);
    VOREL_CHECK(record != nullptr, "the piece that takes the holes must be staged");
    std::vector<LoopDefinition> loops = *record->boundary.loop_list();
    for (std::size_t k = 0; k < holes.size(); ++k) {
        topology::PcurveMap hole;
        if (auto copied = extend_loop_pcurves(edit.model(), face, holes[k], before.pcurves, hole); !copied) {
            return std::unexpected(copied.error());
        }
        for (auto& [dart, pcurve] : hole) {
            auto moved = other_axis(axis) == Axis2::U ? pcurve.translated(shifts[k], 0.0)
                                                      : pcurve.translated(0.0, shifts[k]);
            if (!moved) return std::unexpected(FaceImprintSplitError::Nurbs{moved.error()});
            record->pcurves.insert_or_assign(dart, std::move(*moved));
        }
        loops.push_back(LoopDefinition::inner(holes[k]));
    }
    record->set_boundary(std::move(loops), record->seed());
    return {};
}

// Hangs the holes of `before` (the face's record before a ring split, all
// its loops holes) on the piece `holder` of `face`, joined to its loop at
// `loop` by one cut: the cuts among the holes go with them. Each hole's
// pcurves are moved by `shifts` (one per hole, across the chain's `axis`)
// into the piece's chart. Errors: MissingPcurve, Nurbs, ModelEdit (the
// cut).
std::expected<void, FaceImprintSplitError> hang_holes_on(model::edit::ModelEdit& edit, FaceKey face,
                                                         const topology::FaceAttr& before, FaceKey holder, Dart loop,
                                                         Axis2 axis, std::span<const double> shifts) {
    const auto holes = before.inner_vec();
    if (auto added = add_holes_to(edit, face, before, holder, holes, axis, shifts); !added) {
        return std::unexpected(added.error());
    }
    if (const auto schema = schema_cell(edit.model(), holes)) {
        if (auto moved = schema->cut_end.move_after(edit, loop); !moved) {
            return std::unexpected(FaceImprintSplitError(moved.error()));
        }
        return {};
    }
    if (auto joined = scaffold::cut_between_loops(edit, holder, loop, holes.front()); !joined) {
        return std::unexpected(FaceImprintSplitError(joined.error()));
    }
    return {};
}

// Gives each of `holes` of `before` (the face's record before a ring
// split) to the piece `pieces[piece_of[k]]` of `face`, its pcurves as they
// stand. Errors: MissingPcurve, Nurbs.
std::expected<void, FaceImprintSplitError> part_holes_between(model::edit::ModelEdit& edit, FaceKey face,
                                                              const topology::FaceAttr& before,
                                                              std::span<const FaceKey, 2> pieces,
                                                              std::span<const Dart> holes,
                                                              std::span<const std::size_t> piece_of, Axis2 axis) {
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        std::vector<Dart> held;
        for (std::size_t k = 0; k < holes.size(); ++k) {
            if (piece_of[k] == p) held.push_back(holes[k]);
        }
        const std::vector<double> unmoved(held.size(), 0.0);
        if (auto added = add_holes_to(edit, face, before, pieces[p], held, axis, unmoved); !added) {
            return std::unexpected(added.error());
        }
    }
    return {};
}

// Cuts the face without loops along its one chain into two caps.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_into_caps(model::edit::ModelEdit& edit,
                                                                                    FaceKey face,
                                                                                    const WrappingChain& chain) {
    const auto surface = edit.model().faces().get(face)->surface;
    auto sides = add_chain_sides(edit, face, surface, chain);
    if (!sides) return std::unexpected(sides.error());
    // The cap above the chain is the one the chain bounds running +axis.
    const bool forward = chain.travel() > 0.0;
    const SectionLoop& high = forward ? sides->along : sides->against;
    const SectionLoop& low = forward ? sides->against : sides->along;
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged during a cap split");
        record->set_boundary({LoopDefinition::capping(high.seed, chain.axis, topology::DomainSide::High)}, high.seed);
        record->pcurves = topology::PcurveMap(high.pcurves.begin(), high.pcurves.end());
    }
    auto cap = topology::FaceAttr::with_loops(surface,
                                              {LoopDefinition::capping(low.seed, chain.axis,
                                                                       topology::DomainSide::Low)},
                                              topology::PcurveMap(low.pcurves.begin(), low.pcurves.end()));
    const FaceKey new_face = edit.add_face_with_origin(std::move(cap), EditOrigin::from(EditKey(face)));
    return std::vector<FaceImprintSplit>{{chain_sections(sides->edges, chain.links), face, new_face}};
}

// The darts of the face's loops at `seeds`, in their order. Errors:
// LoopNotOnFace for a seed on no loop of the face.
std::expected<std::vector<std::vector<Dart>>, FaceImprintSplitError> loop_walks(const model::Model& model, FaceKey face,
                                                                                std::span<const Dart> seeds) {
    std::vector<std::vector<Dart>> walks;
    for (const Dart seed : seeds) {
        const auto walk = face_loop_at(model, face, seed);
        if (!walk) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, seed});
        walks.push_back(walk->darts());
    }
    return walks;
}

// The side of a chain that a cap cut along it keeps, and the side that a
// new cap takes.
struct CapSides {
    const SectionLoop& kept;
    const SectionLoop& moved;
};

// Restages the cap `face` as the band between its capping loop and the
// side of the chain that runs against that loop; the other side is left
// for the new cap. Errors: those of `band_pcurves`.
std::expected<CapSides, FaceImprintSplitError> stage_band_side(model::edit::ModelEdit& edit, FaceKey face,
                                                               const topology::FaceAttr& attr,
                                                               const topology::CappingLoop& cap,
                                                               const WrappingChain& chain, const ChainSides& sides) {
    const double cap_travel = loop_travel(edit.model(), attr.pcurves, cap.seed, chain.axis);
    const bool with_cap = chain.travel() * cap_travel > 0.0;
    const CapSides chosen{with_cap ? sides.against : sides.along, with_cap ? sides.along : sides.against};
    auto kept_pcurves = band_pcurves(edit.model(), face, attr.pcurves, cap.seed, chosen.kept);
    if (!kept_pcurves) return std::unexpected(kept_pcurves.error());
    auto* record = edit.model().edit_faces().get(face);
    VOREL_CHECK(record != nullptr, "source face must remain staged during a cap split");
    record->set_boundary(ring_boundary(chain.axis, cap.seed, chosen.kept.seed), record->seed());
    record->pcurves = std::move(*kept_pcurves);
    return chosen;
}

// Cuts the cap `face` along a chain inside it: the face becomes the band
// between its capping loop and the side of the chain that runs against
// that loop, joined by a cut of its own, and a new cap on the same side
// takes the other side of the chain.
std::expected<FaceImprintSplit, FaceImprintSplitError> split_cap_by_chain(model::edit::ModelEdit& edit, FaceKey face,
                                                                          const topology::CappingLoop& cap,
                                                                          const WrappingChain& chain) {
    const topology::FaceAttr attr = *edit.model().faces().get(face);
    auto sides = add_chain_sides(edit, face, attr.surface, chain);
    if (!sides) return std::unexpected(sides.error());
    const auto staged = stage_band_side(edit, face, attr, cap, chain, *sides);
    if (!staged) return std::unexpected(staged.error());
    const SectionLoop& kept_side = staged->kept;
    const SectionLoop& moved_side = staged->moved;
    if (auto joined = scaffold::cut_between_loops(edit, face, cap.seed, kept_side.seed); !joined) {
        return std::unexpected(FaceImprintSplitError(joined.error()));
    }
    auto part = topology::FaceAttr::with_loops(attr.surface,
                                               {LoopDefinition::capping(moved_side.seed, chain.axis, cap.side)},
                                               topology::PcurveMap(moved_side.pcurves.begin(),
                                                                   moved_side.pcurves.end()));
    const FaceKey new_face = edit.add_face_with_origin(std::move(part), EditOrigin::from(EditKey(face)));
    return FaceImprintSplit{chain_sections(sides->edges, chain.links), face, new_face};
}

// The capping loop of a cap face whose other loops, where it has any, are
// all holes; none for any other face.
std::optional<topology::CappingLoop> capping_loop_among_holes(const topology::FaceAttr& attr) {
    const auto* loops = attr.boundary.loop_list();
    if (loops == nullptr) return std::nullopt;
    std::optional<topology::CappingLoop> cap;
    for (const auto& loop : *loops) {
        if (loop.is_inner()) continue;
        const auto* capping = std::get_if<topology::CappingLoop>(&loop.value);
        if (capping == nullptr || cap) return std::nullopt;
        cap = *capping;
    }
    return cap;
}

// Cuts the cap `face` with holes along a chain inside it, as
// `split_cap_by_chain` cuts a cap without: the face becomes the band
// between its capping loop and the side of the chain that runs against
// that loop, and a new cap takes the other side. Each hole goes with the
// piece on its side of the chain; the cuts that joined loops now in
// different pieces hang the subtree they reach on that subtree's piece,
// and the band's two loops are joined by a cut of their own. Errors:
// LoopNotOnFace, NoCutAttachment (face, capping loop's seed) when the
// face's cuts are no tree from its capping loop, MissingPcurve,
// InnerLoopUnassigned, Nurbs, ModelEdit, and those of `add_chain_sides`.
std::expected<FaceImprintSplit, FaceImprintSplitError> split_holed_cap_by_chain(model::edit::ModelEdit& edit,
                                                                                FaceKey face,
                                                                                const topology::CappingLoop& cap,
                                                                                const WrappingChain& chain) {
    const topology::FaceAttr attr = *edit.model().faces().get(face);
    const auto holes = attr.inner_vec();
    // Read before the sides are added, which leave these loops' darts as
    // they are.
    std::vector<Dart> seeds = {cap.seed};
    seeds.insert(seeds.end(), holes.begin(), holes.end());
    const auto walks = loop_walks(edit.model(), face, seeds);
    if (!walks) return std::unexpected(walks.error());
    const auto tree = cut_tree_from(edit.model(), *walks, 0);
    if (!tree) return std::unexpected(FaceImprintSplitError::NoCutAttachment{face, cap.seed});
    const auto to_made = holes_to_moved(attr, face, holes, cap.seed, chain);
    if (!to_made) return std::unexpected(to_made.error());

    auto sides = add_chain_sides(edit, face, attr.surface, chain);
    if (!sides) return std::unexpected(sides.error());
    const auto staged = stage_band_side(edit, face, attr, cap, chain, *sides);
    if (!staged) return std::unexpected(staged.error());
    const SectionLoop& kept_side = staged->kept;
    const SectionLoop& moved_side = staged->moved;
    auto part = topology::FaceAttr::with_loops(attr.surface,
                                               {LoopDefinition::capping(moved_side.seed, chain.axis, cap.side)},
                                               topology::PcurveMap(moved_side.pcurves.begin(),
                                                                   moved_side.pcurves.end()));
    const FaceKey new_face = edit.add_face_with_origin(std::move(part), EditOrigin::from(EditKey(face)));

    // Loop 0 of the tree is the capping loop, which the band keeps.
    std::vector<std::size_t> piece_of = {0};
    for (const bool moved : *to_made) piece_of.push_back(moved ? 1 : 0);
    const std::array<FaceKey, 2> pieces = {face, new_face};
    const auto of_holes = std::span(piece_of).subspan(1);
    if (auto parted = part_holes_between(edit, face, attr, pieces, holes, of_holes, chain.axis); !parted) {
        return std::unexpected(parted.error());
    }
    const std::array<Dart, 2> anchors = {kept_side.seed, moved_side.seed};
    if (auto hung = hang_subtrees_on_their_pieces(edit, *tree, piece_of, anchors); !hung) {
        return std::unexpected(hung.error());
    }
    if (auto joined = scaffold::cut_between_loops(edit, face, cap.seed, kept_side.seed); !joined) {
        return std::unexpected(FaceImprintSplitError(joined.error()));
    }
    hand_over_owned_cells(edit, face, cap.seed, new_face);
    return FaceImprintSplit{chain_sections(sides->edges, chain.links), face, new_face};
}

// The piece of `pieces` whose trim holds the middle of the chain's first
// link; none when no piece does. Errors: TrimDomainFailed.
std::expected<std::optional<FaceKey>, FaceImprintSplitError> piece_holding(const model::Model& model,
                                                                           std::span<const FaceKey> pieces,
                                                                           const WrappingChain& chain) {
    const auto middle = chain.links.front().imprint.pcurve.point_at(0.5);
    for (const FaceKey piece : pieces) {
        const auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(piece), imprint_tolerance);
        if (!domain) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{domain.error()});
        if (domain->classify(middle).is<model::views::TrimClassification::Inside>()) return piece;
    }
    return std::nullopt;
}

// The cuts of the face whose loops are all holes as a tree from the cell
// of the whole surface that hangs on them (loop 0; hole k is loop k + 1);
// none when that cell or the tree cannot be read.
std::optional<std::vector<LoopCut>> cuts_from_schema_cell(const model::Model& model, FaceKey face,
                                                          std::span<const Dart> holes) {
    const auto cell = schema_cell(model, holes);
    if (!cell) return std::nullopt;
    auto walks = loop_walks(model, face, holes);
    if (!walks) return std::nullopt;
    walks->insert(walks->begin(), cell->darts);
    return cut_tree_from(model, *walks, 0);
}

// Cuts the face whose loops are all holes, with holes on both sides of
// `chain` (`offsets` from it, one per hole), into two caps, each taking the
// holes on its side: the face keeps the cap above the chain, as
// `split_into_caps` leaves it. The cut that hung the surface's cell on the
// holes, and each cut between holes now on different caps, hang the
// subtree they reach on that subtree's cap; the cell's darts are left to
// themselves. None when the cuts cannot be read as a tree from that cell
// (nothing changed then).
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_into_caps_parting_holes(
    model::edit::ModelEdit& edit, FaceKey face, const WrappingChain& chain, std::span<const double> offsets) {
    const topology::FaceAttr before = *edit.model().faces().get(face);
    const auto holes = before.inner_vec();
    const auto tree = cuts_from_schema_cell(edit.model(), face, holes);
    if (!tree) return std::vector<FaceImprintSplit>{};
    auto splits = split_into_caps(edit, face, chain);
    if (!splits) return std::unexpected(splits.error());
    const std::array<FaceKey, 2> caps = {face, splits->front().new_face};
    // The cell, loop 0 of the tree, is in neither cap: every cut from it
    // moves.
    std::vector<std::size_t> piece_of = {caps.size()};
    for (const double offset : offsets) piece_of.push_back(offset > 0.0 ? 0 : 1);
    const auto of_holes = std::span(piece_of).subspan(1);
    if (auto parted = part_holes_between(edit, face, before, caps, holes, of_holes, chain.axis); !parted) {
        return std::unexpected(parted.error());
    }
    const std::array<Dart, 2> anchors = {edit.model().faces().get(caps[0])->seed(),
                                         edit.model().faces().get(caps[1])->seed()};
    if (auto hung = hang_subtrees_on_their_pieces(edit, *tree, piece_of, anchors); !hung) {
        return std::unexpected(hung.error());
    }
    hand_over_owned_cells(edit, face, anchors[0], caps[1]);
    return splits;
}

// Cuts the face whose loops are all holes into two caps along `chain`, the
// holes going with the cap that holds them: the face keeps the cap above the
// chain, as `split_into_caps` leaves it. Holes on both sides are parted by
// `split_into_caps_parting_holes`.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_holed_into_caps(model::edit::ModelEdit& edit,
                                                                                          FaceKey face,
                                                                                          const WrappingChain& chain) {
    const topology::FaceAttr before = *edit.model().faces().get(face);
    const auto holes = before.inner_vec();
    const auto offsets = hole_offsets_from_chain(before, face, holes, chain);
    if (!offsets) return std::unexpected(offsets.error());
    const bool above = offsets->front() > 0.0;
    if (!std::ranges::all_of(*offsets, [&](double offset) { return (offset > 0.0) == above; })) {
        return split_into_caps_parting_holes(edit, face, chain, *offsets);
    }
    auto splits = split_into_caps(edit, face, chain);
    if (!splits) return std::unexpected(splits.error());
    const FaceKey holder = above ? face : splits->front().new_face;
    const Dart cap = edit.model().faces().get(holder)->seed();
    const std::vector<double> unmoved(holes.size(), 0.0);
    if (auto hung = hang_holes_on(edit, face, before, holder, cap, chain.axis, unmoved); !hung) {
        return std::unexpected(hung.error());
    }
    // The cuts that hang the holes, which the face owns, go with the cap.
    if (holder != face) hand_over_owned_cells(edit, face, edit.model().faces().get(face)->seed(), holder);
    return splits;
}

// `chains` with one that has every hole of the face (whose loops are all
// holes) on one side and every other chain on the other moved to the front:
// the cap it cuts off with the holes is cut no further, as a cap with holes
// is not. Unchanged when no chain lies so. Errors: MissingPcurve,
// InnerLoopUnassigned (those of `hole_offsets_from_chain`).
std::expected<void, FaceImprintSplitError> put_first_the_chain_beside_the_holes(const topology::FaceAttr& attr,
                                                                                FaceKey face,
                                                                                std::vector<WrappingChain>& chains) {
    const auto holes = attr.inner_vec();
    for (std::size_t k = 0; k < chains.size(); ++k) {
        const auto offsets = hole_offsets_from_chain(attr, face, holes, chains[k]);
        if (!offsets) return std::unexpected(offsets.error());
        const bool above = offsets->front() > 0.0;
        const bool holes_together = std::ranges::all_of(*offsets,
                                                        [&](double offset) { return (offset > 0.0) == above; });
        bool others_beyond = true;
        for (std::size_t j = 0; j < chains.size() && others_beyond; ++j) {
            const auto point = chains[j].links.front().imprint.pcurve.point_at(0.5);
            others_beyond = j == k || (offset_from_chain(attr, point, chains[k]) > 0.0) != above;
        }
        if (holes_together && others_beyond) {
            std::swap(chains.front(), chains[k]);
            return {};
        }
    }
    return {};
}

// Cuts each of `chains` into the piece of `pieces` (of `face`) whose trim
// holds it: a cap into a band and a cap, a band into two bands, each hole
// going with the piece that holds it. Each new piece joins `pieces`, each
// split `splits`. Errors: ImprintNotRealized (face, the position of its
// first imprint) for a chain in no piece, TrimDomainFailed, and those of
// the splits.
std::expected<void, FaceImprintSplitError> split_pieces_holding(model::edit::ModelEdit& edit, FaceKey face,
                                                                std::vector<FaceKey>& pieces,
                                                                std::span<const WrappingChain> chains,
                                                                std::vector<FaceImprintSplit>& splits) {
    for (const auto& chain : chains) {
        const auto piece = piece_holding(edit.model(), pieces, chain);
        if (!piece) return std::unexpected(piece.error());
        if (!*piece) return std::unexpected(FaceImprintSplitError::ImprintNotRealized{face, chain.links.front().index});
        const auto* attr = edit.model().faces().get(**piece);
        const auto cap = capping_loop_among_holes(*attr);
        auto split = !cap                        ? split_ring_face_by_wrapping_chain(edit, **piece, chain)
                     : attr->inner_vec().empty() ? split_cap_by_chain(edit, **piece, *cap, chain)
                                                 : split_holed_cap_by_chain(edit, **piece, *cap, chain);
        if (!split) return std::unexpected(split.error());
        pieces.push_back(split->new_face);
        splits.push_back(std::move(*split));
    }
    return {};
}

// Cuts the face without loops (or with holes only) into two caps along the
// first chain, then each later chain into the cap or band that holds it.
// None when the holes lie on both sides of the first chain and their cuts
// cannot be parted (nothing changed then).
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_into_caps_and_bands(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const WrappingChain> chains) {
    auto splits = has_holes_only(*edit.model().faces().get(face)) ? split_holed_into_caps(edit, face, chains.front())
                                                                  : split_into_caps(edit, face, chains.front());
    if (!splits) return std::unexpected(splits.error());
    if (splits->empty()) return splits;
    std::vector<FaceKey> pieces = {face, splits->front().new_face};
    if (auto later = split_pieces_holding(edit, face, pieces, chains.subspan(1), *splits); !later) {
        return std::unexpected(later.error());
    }
    return splits;
}

// Cuts the cap `face` (a capping loop, and holes beside it where there are)
// along each chain in turn, each in the piece that holds it.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_cap_into_bands(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const WrappingChain> chains) {
    std::vector<FaceImprintSplit> splits;
    std::vector<FaceKey> pieces = {face};
    if (auto split = split_pieces_holding(edit, face, pieces, chains, splits); !split) {
        return std::unexpected(split.error());
    }
    return splits;
}

// The section loop with every pcurve moved by `shift` along `across`.
// Error: Nurbs when a pcurve cannot be moved.
std::expected<topology::PcurveMap, FaceImprintSplitError> shifted_pcurves(const SectionLoop& side, Axis2 across,
                                                                          double shift) {
    topology::PcurveMap moved;
    for (const auto& [dart, pcurve] : side.pcurves) {
        auto shifted = across == Axis2::U ? pcurve.translated(shift, 0.0) : pcurve.translated(0.0, shift);
        if (!shifted) return std::unexpected(FaceImprintSplitError::Nurbs{shifted.error()});
        moved.insert_or_assign(dart, std::move(*shifted));
    }
    return moved;
}

// Opens the face without loops on a surface that wraps both ways along its
// one chain: the face becomes the band from one side of the chain to the
// other side one `period` further along the other axis, its two wrapping
// loops joined by a cut of its own. The low side is the one that runs +u
// along u, -v along v, so that the band's chart boundary keeps the positive
// turn that the face without loops had. Nothing is divided: the split names
// the face twice.
std::expected<FaceImprintSplit, FaceImprintSplitError> open_into_band(model::edit::ModelEdit& edit, FaceKey face,
                                                                      const WrappingChain& chain, double period) {
    const auto surface = edit.model().faces().get(face)->surface;
    auto sides = add_chain_sides(edit, face, surface, chain);
    if (!sides) return std::unexpected(sides.error());
    const double sense = chain.axis == Axis2::U ? 1.0 : -1.0;
    const bool along_is_low = chain.travel() * sense > 0.0;
    const SectionLoop& low = along_is_low ? sides->along : sides->against;
    const SectionLoop& high = along_is_low ? sides->against : sides->along;
    auto pcurves = shifted_pcurves(high, other_axis(chain.axis), period);
    if (!pcurves) return std::unexpected(pcurves.error());
    for (const auto& [dart, pcurve] : low.pcurves) pcurves->insert_or_assign(dart, pcurve);
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged while it is opened into a band");
        record->set_boundary(ring_boundary(chain.axis, low.seed, high.seed), low.seed);
        record->pcurves = std::move(*pcurves);
    }
    if (auto joined = scaffold::cut_between_loops(edit, face, low.seed, high.seed); !joined) {
        return std::unexpected(FaceImprintSplitError(joined.error()));
    }
    return FaceImprintSplit{chain_sections(sides->edges, chain.links), face, face};
}

// Opens the face without loops (or with holes only) into a band along the
// first chain, then cuts each later chain into the band that holds it. The
// band runs from the chain to its image a `period` further across it, so
// each hole is moved by whole periods to lie between them, hung on the
// band's low loop.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_into_bands(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const WrappingChain> chains, double period) {
    const topology::FaceAttr before = *edit.model().faces().get(face);
    const auto holes = before.inner_vec();
    const auto offsets = hole_offsets_from_chain(before, face, holes, chains.front());
    if (!offsets) return std::unexpected(offsets.error());
    auto opened = open_into_band(edit, face, chains.front(), period);
    if (!opened) return std::unexpected(opened.error());
    if (!holes.empty()) {
        std::vector<double> shifts;
        for (const double offset : *offsets) shifts.push_back(-std::floor(offset / period) * period);
        const Dart low = edit.model().faces().get(face)->seed();
        if (auto hung = hang_holes_on(edit, face, before, face, low, chains.front().axis, shifts); !hung) {
            return std::unexpected(hung.error());
        }
    }
    std::vector<FaceImprintSplit> splits = {std::move(*opened)};
    std::vector<FaceKey> bands = {face};
    for (const auto& chain : chains.subspan(1)) {
        auto split = split_band_holding(edit, bands, chain);
        if (!split) return std::unexpected(split.error());
        if (!*split) return std::unexpected(FaceImprintSplitError::ImprintNotRealized{face, chain.links.front().index});
        bands.push_back((*split)->new_face);
        splits.push_back(std::move(**split));
    }
    return splits;
}

}  // namespace

std::optional<Axis2> band_axis(const topology::FaceAttr& attr) {
    if (attr.boundary.loop_list() == nullptr) return std::nullopt;
    const auto axes = axes_to_try(attr);
    if (axes.size() != 1 || !period_along(attr.surface.periodicity(), axes.front())) return std::nullopt;
    return axes.front();
}

std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> split_band_holding(model::edit::ModelEdit& edit,
                                                                                         std::span<const FaceKey> faces,
                                                                                         const WrappingChain& chain) {
    const Axis2 across = other_axis(chain.axis);
    const auto band = band_at(edit.model(), faces, chain, across);
    if (!band) return std::unexpected(band.error());
    if (!*band) return std::optional<FaceImprintSplit>{};
    const auto moved = shifted_chain(chain, across, (*band)->shift);
    if (!moved) return std::unexpected(moved.error());
    auto split = split_ring_face_by_wrapping_chain(edit, (*band)->face, *moved);
    if (!split) return std::unexpected(split.error());
    return std::optional<FaceImprintSplit>{std::move(*split)};
}

std::vector<WrappingChain> wrapping_chains(std::span<const FaceImprint> imprints) {
    std::vector<std::size_t> remaining(imprints.size());
    for (std::size_t k = 0; k < remaining.size(); ++k) remaining[k] = k;
    std::vector<WrappingChain> chains;
    while (!remaining.empty()) {
        const std::size_t first = remaining.front();
        remaining.erase(remaining.begin());
        WrappingChain chain{{{imprints[first].clone(), first, {0.0, 1.0}}}, Axis2::U};
        const auto meeting = [&](geometry::Point2 p) {
            return std::ranges::find_if(remaining, [&](std::size_t j) {
                const auto& pcurve = imprints[j].pcurve;
                return geometry::distance(pcurve.point_at(0.0), p) <= imprint_tolerance ||
                       geometry::distance(pcurve.point_at(1.0), p) <= imprint_tolerance;
            });
        };
        while (!remaining.empty()) {
            // Links join the chain's end, else its start: the first imprint
            // taken may lie anywhere along the chain.
            const auto end = chain.links.back().imprint.pcurve.point_at(1.0);
            if (const auto next = meeting(end); next != remaining.end()) {
                const std::size_t j = *next;
                remaining.erase(next);
                if (geometry::distance(imprints[j].pcurve.point_at(0.0), end) <= imprint_tolerance) {
                    chain.links.push_back({imprints[j].clone(), j, {0.0, 1.0}});
                } else {
                    chain.links.push_back({imprints[j].reversed(), j, {1.0, 0.0}});
                }
                continue;
            }
            const auto start = chain.links.front().imprint.pcurve.point_at(0.0);
            const auto before = meeting(start);
            if (before == remaining.end()) break;
            const std::size_t j = *before;
            remaining.erase(before);
            if (geometry::distance(imprints[j].pcurve.point_at(1.0), start) <= imprint_tolerance) {
                chain.links.insert(chain.links.begin(), {imprints[j].clone(), j, {0.0, 1.0}});
            } else {
                chain.links.insert(chain.links.begin(), {imprints[j].reversed(), j, {1.0, 0.0}});
            }
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

namespace {

// Whether more than two imprint ends meet at some point.
bool has_branching_ends(std::span<const FaceImprint> imprints) {
    std::vector<geometry::Point2> ends;
    for (const auto& imprint : imprints) {
        ends.push_back(imprint.pcurve.point_at(0.0));
        ends.push_back(imprint.pcurve.point_at(1.0));
    }
    return std::ranges::any_of(ends, [&](const geometry::Point2& p) {
        return std::ranges::count_if(ends, [&](const geometry::Point2& q) {
                   return geometry::distance(p, q) <= imprint_tolerance;
               }) > 2;
    });
}

// Whether two of `points` lie apart, up to whole periods of `surface`.
bool has_points_apart(std::span<const geometry::Point2> points, const geometry::dim3::Surface& surface) {
    return std::ranges::any_of(points, [&](geometry::Point2 p) {
        return std::ranges::any_of(points, [&](geometry::Point2 q) {
            return geometry::distance(periodic_image_near(surface, q, p), p) > imprint_tolerance;
        });
    });
}

// Whether `face` (whose record is `attr`) is a band on a surface that wraps
// one way only, and one of `chains` runs from a bounding loop back to it:
// two of its links' ends within 1e-9 of edge uses' pcurves of that loop (up
// to whole periods), apart from each other. A chain once around such a band
// that does so (sections from rim to rim where the rims cross, joined by a
// stretch along a rim) cuts off a piece between that stretch and the rim:
// split as a ring, that piece would share a face with the one across the
// chain, so only the chords between the loops' points cut it. The stretch
// may be one link or several, joined off the loops (a section cut where it
// passes the other operand's vertex). Inner loops are not read. On a surface
// that wraps both ways (a torus) the loops are no rims, and such a chain is
// left to the ring split.
std::expected<bool, FaceImprintSplitError> has_run_back_to_a_loop(const model::Model& model, FaceKey face,
                                                                  const topology::FaceAttr& attr,
                                                                  std::span<const WrappingChain> chains) {
    const auto* loops = attr.boundary.loop_list();
    const auto periodicity = attr.surface.periodicity();
    if (loops == nullptr || periodicity.period_u().has_value() == periodicity.period_v().has_value()) return false;
    const model::views::Face view(model, face, false);
    for (const auto& definition : bounding_loops(*loops)) {
        const auto loop = face_loop_at(model, face, definition.seed());
        if (!loop) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, definition.seed()});
        std::vector<geometry::dim2::TrimmedCurve2> sides;
        for (const Dart dart : loop->darts()) {
            auto pcurve = view.pcurve(dart);
            if (!pcurve) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, dart});
            sides.push_back(std::move(*pcurve));
        }
        const auto on_loop = [&](geometry::Point2 uv) {
            return std::ranges::any_of(sides, [&](const geometry::dim2::TrimmedCurve2& side) {
                return side.contains(periodic_image_near_pcurve(attr.surface, side, uv), imprint_tolerance);
            });
        };
        for (const auto& chain : chains) {
            std::vector<geometry::Point2> touches;
            for (const auto& link : chain.links) {
                for (const double s : {0.0, 1.0}) {
                    if (const auto p = link.imprint.pcurve.point_at(s); on_loop(p)) touches.push_back(p);
                }
            }
            if (has_points_apart(touches, attr.surface)) return true;
        }
    }
    return false;
}

// The most links a chain once around is looked for with when the greedy
// chains miss it.
constexpr std::size_t most_cycle_links = 8;

// Whether `chain` (its links in `used`) extends to a closed chain of at most
// `links` links that runs once around `period` along its axis; on success
// the chain holds it.
bool extends_once_around(WrappingChain& chain, std::vector<bool>& used, std::span<const FaceImprint> imprints,
                         double period, std::size_t links) {
    const auto start = chain.links.front().imprint.pcurve.point_at(0.0);
    const auto end = chain.links.back().imprint.pcurve.point_at(1.0);
    if (std::abs(std::abs(chain.travel()) - period) <= imprint_tolerance) {
        const double gap = coordinate_along(end, other_axis(chain.axis)) -
                           coordinate_along(start, other_axis(chain.axis));
        return std::abs(gap) <= imprint_tolerance;
    }
    if (chain.links.size() == links) return false;
    for (std::size_t j = 0; j < imprints.size(); ++j) {
        if (used[j]) continue;
        const auto& pcurve = imprints[j].pcurve;
        const bool forward = geometry::distance(pcurve.point_at(0.0), end) <= imprint_tolerance;
        if (!forward && !(geometry::distance(pcurve.point_at(1.0), end) <= imprint_tolerance)) continue;
        used[j] = true;
        if (forward) {
            chain.links.push_back({imprints[j].clone(), j, {0.0, 1.0}});
        } else {
            chain.links.push_back({imprints[j].reversed(), j, {1.0, 0.0}});
        }
        if (extends_once_around(chain, used, imprints, period, links)) return true;
        chain.links.pop_back();
        used[j] = false;
    }
    return false;
}

// The shortest closed chain of `imprints` once around `axis`, of at most
// `most_cycle_links` links: where imprints branch at their ends (a section
// that runs round the face crossed by sections off its boundary), the
// greedy chains take the first branch and may never close.
std::optional<WrappingChain> shortest_once_around(std::span<const FaceImprint> imprints, Axis2 axis, double period) {
    for (std::size_t links = 1; links <= std::min(most_cycle_links, imprints.size()); ++links) {
        for (std::size_t first = 0; first < imprints.size(); ++first) {
            // Either way along the first imprint: the chain's periodic image
            // closes only where it starts at the imprints' seam.
            for (const bool reversed : {false, true}) {
                WrappingChain chain{{{reversed ? imprints[first].reversed() : imprints[first].clone(), first,
                                      reversed ? std::pair{1.0, 0.0} : std::pair{0.0, 1.0}}},
                                    axis};
                std::vector<bool> used(imprints.size(), false);
                used[first] = true;
                if (extends_once_around(chain, used, imprints, period, links)) return chain;
            }
        }
    }
    return std::nullopt;
}

// Whether `p` and `q` lie within the imprint tolerance of each other, up
// to whole periods along each axis that wraps.
bool is_same_point(geometry::Point2 p, geometry::Point2 q, const geometry::dim3::SurfacePeriodicity& periodicity) {
    const auto apart = [](double a, double b, std::optional<double> period) {
        const double d = b - a;
        return period ? d - std::round(d / *period) * *period : d;
    };
    return std::hypot(apart(p.x, q.x, periodicity.period_u()), apart(p.y, q.y, periodicity.period_v())) <=
           imprint_tolerance;
}

// The position in `chains` of the chain with an end at `p`; none off them.
std::optional<std::size_t> chain_ending_at(geometry::Point2 p, std::span<const WrappingChain> chains,
                                           const geometry::dim3::SurfacePeriodicity& periodicity) {
    for (std::size_t c = 0; c < chains.size(); ++c) {
        for (const auto& link : chains[c].links) {
            if (is_same_point(link.imprint.pcurve.point_at(0.0), p, periodicity)) return c;
        }
    }
    return std::nullopt;
}

// Whether both ends of the imprint at position `k` lie at an end of a
// chain or at an end of another imprint off the chains (`on_chains` holds
// the positions of the chains' imprints): the imprints off the chains then
// run between chain ends, alone or joined where sections cross off them.
bool ends_on_chains_or_joints(std::span<const FaceImprint> imprints, std::size_t k,
                              std::span<const std::size_t> on_chains, std::span<const WrappingChain> chains,
                              const geometry::dim3::SurfacePeriodicity& periodicity) {
    const auto is_joint = [&](geometry::Point2 p) {
        for (std::size_t j = 0; j < imprints.size(); ++j) {
            if (j == k || std::ranges::find(on_chains, j) != on_chains.end()) continue;
            for (const double s : {0.0, 1.0}) {
                if (is_same_point(imprints[j].pcurve.point_at(s), p, periodicity)) return true;
            }
        }
        return false;
    };
    return std::ranges::all_of(std::array{0.0, 1.0}, [&](double s) {
        const auto p = imprints[k].pcurve.point_at(s);
        return chain_ending_at(p, chains, periodicity) || is_joint(p);
    });
}

// Imprints that branch on a whole closed face of a surface that wraps
// along both axes (a torus): closed chains once around along the first
// axis that allows, each the shortest among the imprints that end on no
// chain taken before, so that the chains share no point, and every other
// imprint runs between chain ends, alone or joined to others where
// sections cross off the chains. The chains cut the face into bands, and
// the other imprints then run across the band that holds them, or from one
// of its loops back to that loop, cutting off a lens where two sections
// round the tube cross at two points. Imprints that join only one another
// close runs of their own (the section of a third face of the tool, off the
// chains) and are cut in the band that holds them. None when no axis
// allows with at least `fewest` chains. On a face whose loops are all holes
// (`ends_on_holes`), the other imprints may also end on the holes: the band
// that holds a hole then holds the imprints that end on it.
std::optional<OnceAroundChains> chains_apart_once_around(std::span<const FaceImprint> imprints,
                                                         const geometry::dim3::SurfacePeriodicity& periodicity,
                                                         std::size_t fewest, bool ends_on_holes = false) {
    for (const Axis2 axis : {Axis2::U, Axis2::V}) {
        const auto period = period_along(periodicity, axis);
        if (!period) continue;
        OnceAroundChains found{axis, {}};
        std::vector<WrappingChain> chains;
        std::vector<std::size_t> free(imprints.size());
        for (std::size_t k = 0; k < free.size(); ++k) free[k] = k;
        while (true) {
            std::vector<FaceImprint> candidates;
            for (const std::size_t k : free) candidates.push_back(imprints[k].clone());
            auto cycle = shortest_once_around(candidates, axis, *period);
            if (!cycle) break;
            for (const auto& link : cycle->links) found.positions.push_back(free[link.index]);
            chains.push_back(std::move(*cycle));
            std::erase_if(free, [&](std::size_t k) {
                return chain_ending_at(imprints[k].pcurve.point_at(0.0), chains, periodicity) ||
                       chain_ending_at(imprints[k].pcurve.point_at(1.0), chains, periodicity);
            });
        }
        if (chains.size() < fewest) continue;
        if (ends_on_holes) return found;
        bool between_chains = true;
        for (std::size_t k = 0; k < imprints.size() && between_chains; ++k) {
            const bool on_chain = std::ranges::find(found.positions, k) != found.positions.end();
            between_chains = on_chain || ends_on_chains_or_joints(imprints, k, found.positions, chains, periodicity);
        }
        if (between_chains) return found;
    }
    return std::nullopt;
}

}  // namespace

std::optional<OnceAroundChains> once_around_chains(const topology::FaceAttr& attr,
                                                   std::span<const FaceImprint> imprints) {
    const auto periodicity = attr.surface.periodicity();
    std::vector<Axis2> axes;
    for (const Axis2 axis : axes_to_try(attr)) {
        if (period_along(periodicity, axis)) axes.push_back(axis);
    }
    if (axes.size() == 2 && attr.boundary.is_closed()) {
        if (has_branching_ends(imprints)) return chains_apart_once_around(imprints, periodicity, 1);
        // Without branches, chains once around that the ring split did not
        // take stand beside runs of other imprints closed on their own: two
        // chains round the tube beside the lens of a third face cut first
        // into bands, the lens then in its band, where cut first it would
        // leave a face with a hole that the chains cannot part.
        return chains_apart_once_around(imprints, periodicity, 2);
    }
    // A torus drilled through: the chains once around that meet no hole open
    // it into bands, each hole going with the band that holds it, and the
    // sections through the holes are then cut in their bands, as on a drilled
    // tube.
    if (axes.size() == 2 && has_holes_only(attr)) return chains_apart_once_around(imprints, periodicity, 1, true);
    if (axes.size() != 1) return std::nullopt;
    const auto period = period_along(periodicity, axes.front());
    OnceAroundChains found{axes.front(), {}};
    // Greedy chains are kept only where no imprints branch.
    auto chains = has_branching_ends(imprints) ? std::vector<WrappingChain>{} : wrapping_chains(imprints);
    for (auto& chain : chains) {
        chain.axis = found.axis;
        if (std::abs(std::abs(chain.travel()) - *period) > imprint_tolerance) continue;
        for (const auto& link : chain.links) found.positions.push_back(link.index);
    }
    if (!found.positions.empty()) {
        std::ranges::sort(found.positions);
        return found;
    }
    // In chain order, so that the greedy chains of these alone find it again.
    const auto cycle = shortest_once_around(imprints, found.axis, *period);
    if (!cycle) return std::nullopt;
    for (const auto& link : cycle->links) found.positions.push_back(link.index);
    return found;
}

std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_bands_by_wrapping_chains(
    model::edit::ModelEdit& edit, std::vector<FaceKey> faces, std::span<const FaceImprint> imprints, Axis2 axis) {
    VOREL_CHECK(!faces.empty(), "bands to cut should be given");
    auto chains = wrapping_chains(imprints);
    for (auto& chain : chains) chain.axis = axis;
    std::vector<FaceImprintSplit> splits;
    for (const auto& chain : chains) {
        auto split = split_band_holding(edit, faces, chain);
        if (!split) return std::unexpected(split.error());
        if (!*split) {
            if (splits.empty()) return splits;
            // Earlier chains are cut already, and a result that is not empty
            // is final: leaving this chain out would lose its edge.
            return std::unexpected(FaceImprintSplitError::ImprintNotRealized{faces.front(), chain.links.front().index});
        }
        faces.push_back((*split)->new_face);
        splits.push_back(std::move(**split));
    }
    return splits;
}

std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_ring_face_by_wrapping_chains(
    model::edit::ModelEdit& edit, FaceKey face, std::span<const FaceImprint> imprints) {
    if (imprints.empty()) return std::vector<FaceImprintSplit>{};
    // Greedy chains through a point where imprints branch may run along
    // some branches of each: such imprints are left to the stages that cut
    // the chains once around first and the branches after.
    if (has_branching_ends(imprints)) return std::vector<FaceImprintSplit>{};
    const auto* attr = edit.model().faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto periodicity = attr->surface.periodicity();
    // A wall closed without wrapping is a ring too: a chain from its seam
    // round to the seam again parts it as a chain once round a period does.
    if (!once_round_along(attr->surface, Axis2::U) && !once_round_along(attr->surface, Axis2::V)) {
        return std::vector<FaceImprintSplit>{};
    }
    const auto cap = capping_loop_among_holes(*attr);
    const auto axes = cap ? std::vector<Axis2>{cap->axis} : axes_to_try(*attr);
    if (axes.empty()) return std::vector<FaceImprintSplit>{};

    auto chains = wrapping_chains(imprints);
    const auto axis = accept_axis(chains, axes, attr->surface);
    if (!axis) return std::vector<FaceImprintSplit>{};
    const Axis2 across = other_axis(*axis);
    const auto parting = has_run_back_to_a_loop(edit.model(), face, *attr, chains);
    if (!parting) return std::unexpected(parting.error());
    if (*parting) return std::vector<FaceImprintSplit>{};

    if (cap) return split_cap_into_bands(edit, face, chains);
    attr = edit.model().faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    if (attr->boundary.is_closed() || has_holes_only(*attr)) {
        const double start = coordinate_along(chains.front().links.front().imprint.pcurve.point_at(0.0), across);
        if (has_poles_around(attr->surface, across, start)) {
            if (has_holes_only(*attr)) {
                if (auto first = put_first_the_chain_beside_the_holes(*attr, face, chains); !first) {
                    return std::unexpected(first.error());
                }
            }
            return split_into_caps_and_bands(edit, face, chains);
        }
        const auto period = period_along(periodicity, across);
        if (!period) return std::vector<FaceImprintSplit>{};
        return split_into_bands(edit, face, chains, *period);
    }

    return split_bands_by_wrapping_chains(edit, {face}, imprints, *axis);
}

std::expected<FaceImprintSplit, FaceImprintSplitError> split_ring_face_by_wrapping_chain(model::edit::ModelEdit& edit,
                                                                                         FaceKey face,
                                                                                         const WrappingChain& chain) {
    const auto* staged = edit.model().faces().get(face);
    if (staged == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const topology::FaceAttr attr = *staged;
    const auto wrapping = attr.wrapping();
    if (wrapping.size() != 2) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const Dart kept_loop = wrapping[0].first;
    const Dart moved_loop = wrapping[1].first;
    const auto holes = attr.inner_vec();
    // The loops and the cuts that join them, read before the sides are
    // added: the sides are new darts apart from the face's, so the loops
    // read the same after. Loop 0 stays, loop 1 moves, the holes follow.
    std::vector<Dart> seeds = {kept_loop, moved_loop};
    seeds.insert(seeds.end(), holes.begin(), holes.end());
    const auto walks = loop_walks(edit.model(), face, seeds);
    if (!walks) return std::unexpected(walks.error());
    const auto tree = cut_tree_from(edit.model(), *walks, 1);
    if (!tree) return std::unexpected(FaceImprintSplitError::NoCutAttachment{face, moved_loop});

    auto sides = add_chain_sides(edit, face, attr.surface, chain);
    if (!sides) return std::unexpected(sides.error());
    const Axis2 axis = chain.axis;

    // The side that stays with the first loop runs against it, so that the
    // face keeps one orientation.
    const double kept_travel = loop_travel(edit.model(), attr.pcurves, kept_loop, axis);
    const bool against_kept = chain.travel() * kept_travel < 0.0;
    const SectionLoop& kept_side = against_kept ? sides->along : sides->against;
    const SectionLoop& moved_side = against_kept ? sides->against : sides->along;

    auto kept_pcurves = band_pcurves(edit.model(), face, attr.pcurves, kept_loop, kept_side);
    if (!kept_pcurves) return std::unexpected(kept_pcurves.error());
    auto moved_pcurves = band_pcurves(edit.model(), face, attr.pcurves, moved_loop, moved_side);
    if (!moved_pcurves) return std::unexpected(moved_pcurves.error());

    auto kept_loops = ring_boundary(axis, kept_loop, kept_side.seed);
    auto moved_loops = ring_boundary(axis, moved_loop, moved_side.seed);
    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged during a ring split");
        record->set_boundary(kept_loops, record->seed());
        record->pcurves = *kept_pcurves;
    }
    auto part = topology::FaceAttr::with_loops(attr.surface, moved_loops, *moved_pcurves);
    const FaceKey new_face = edit.add_face_with_origin(std::move(part), EditOrigin::from(EditKey(face)));

    const auto to_made = holes_to_moved(attr, face, holes, kept_loop, chain);
    if (!to_made) return std::unexpected(to_made.error());
    for (std::size_t k = 0; k < holes.size(); ++k) {
        auto& target = (*to_made)[k] ? *moved_pcurves : *kept_pcurves;
        if (auto copied = extend_loop_pcurves(edit.model(), face, holes[k], attr.pcurves, target); !copied) {
            return std::unexpected(copied.error());
        }
        ((*to_made)[k] ? moved_loops : kept_loops).push_back(LoopDefinition::inner(holes[k]));
    }
    // Each cut that joins loops now in different bands is the one cut from
    // its subtree towards the moved loop (without holes, the cut between the
    // two loops): it joins that subtree to its own band's side instead.
    const auto in_made = [&](std::size_t loop) { return loop == 1 || (loop > 1 && (*to_made)[loop - 2]); };
    for (const auto& cut : *tree) {
        if (in_made(cut.from) == in_made(cut.to)) continue;
        const Dart side = in_made(cut.to) ? moved_side.seed : kept_side.seed;
        if (auto moved = cut.attachment.move_after(edit, side); !moved) {
            return std::unexpected(FaceImprintSplitError(moved.error()));
        }
    }

    {
        auto* record = edit.model().edit_faces().get(face);
        VOREL_CHECK(record != nullptr, "source face must remain staged during a ring split");
        record->set_boundary(std::move(kept_loops), record->seed());
        record->pcurves = std::move(*kept_pcurves);
        auto* made = edit.model().edit_faces().get(new_face);
        VOREL_CHECK(made != nullptr, "a band made by a ring split must be staged");
        made->set_boundary(std::move(moved_loops), made->seed());
        made->pcurves = std::move(*moved_pcurves);
    }
    if (auto joined = scaffold::cut_between_loops(edit, new_face, moved_loop, moved_side.seed); !joined) {
        return std::unexpected(FaceImprintSplitError(joined.error()));
    }
    if (!holes.empty()) hand_over_owned_cells(edit, face, kept_loop, new_face);
    return FaceImprintSplit{chain_sections(sides->edges, chain.links), face, new_face};
}

}  // namespace vorel::builders::faces
