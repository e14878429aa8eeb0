#include "builders/faces/open_imprints.h"

#include <cmath>
#include <optional>

#include "builders/faces/chord_split.h"
#include "builders/faces/loop_queries.h"
#include "model/views/boundary_orientation.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/loop.h"
#include "model/views/unwrapped_face_domain.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using topology::FaceKey;

// The first chord from a corner of `loop` where an imprint ends, searched
// without branching first and then with it; none when there is none. A
// chord may come back to its start corner around an island that touches
// the loop there, turning against the face's boundary: every loop has the
// face on its left, an outer one, the rim of a band and a hole alike (a
// hole's chord that goes round the hole instead is refused by
// `apply_hole_chord_split`).
std::expected<std::optional<FaceImprintCut>, FaceImprintSplitError> find_chord(
    const model::Model& model, FaceKey face, const topology::LoopDefinition& loop,
    const model::views::FaceTrimDomain& domain, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends, const std::vector<bool>& cut) {
    const auto corners = loop_boundary_edges(model, face, loop.seed());
    if (!corners) return std::unexpected(corners.error());
    const std::optional<double> orientation = boundary_orientation_sign(model, face);
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    const auto rows = CollapsedRows::of(attr->surface);
    for (const bool branching : {false, true}) {
        for (std::size_t i = 0; i < imprints.size(); ++i) {
            VOREL_CHECK(i < ends.size(), "every open imprint must have its end vertices");
            for (const bool from_end : {false, true}) {
                const auto vertex = from_end ? ends[i].second : ends[i].first;
                const auto point = imprints[i].pcurve.point_at(from_end ? 1.0 : 0.0);
                const auto corner = corner_of_end(*corners, vertex, point);
                if (!corner) continue;
                ChordPath path(imprints, *corners, ends, domain, *corner, orientation, branching, cut, rows);
                if (auto chord = path.follow(i, from_end)) return chord;
            }
        }
    }
    return std::nullopt;
}

// Whether every boundary dart of the face has a pcurve on it: then its trim
// domain can be built, since a missing pcurve is the only way that fails.
bool has_every_pcurve(const model::Model& model, FaceKey face) {
    const auto view = model.face_unchecked(face);
    for (const auto& loop : view.loops()) {
        for (const topology::Dart dart : loop.darts()) {
            if (!view.pcurve(dart)) return false;
        }
    }
    return true;
}

// The answer for faces and no imprint: no split, unless a face is missing or
// its trim domain cannot be built, the same errors a search would meet
// first. The domains themselves are not built where they would succeed.
std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> checked_without_imprints(
    const model::Model& model, std::span<const FaceKey> faces) {
    for (const FaceKey face : faces) {
        if (model.faces().get(face) == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
        if (has_every_pcurve(model, face)) continue;
        const auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(face), imprint_tolerance);
        if (!domain) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{domain.error()});
    }
    return std::vector<FaceImprintSplit>{};
}

// The samples per boundary piece that `Face::boundary_signed_area` reads
// the area with.
constexpr std::size_t area_samples_per_piece = 8;

// The unreversed face's boundary area as `Face::boundary_signed_area` reads
// it, for a face on a surface that does not wrap whose loops neither wrap
// nor cap and hold an outer one: the area of its outer chain, laid out as
// the face's unwrapped domain lays it out, which does not depend on the
// holes. The holes are only checked for a pcurve at every use, since laying
// one out fails without it (and the area is then none). Nothing for other
// faces, whose whole domain must be laid out. A face with many holes then
// lays none of them out for the sign of its boundary.
std::optional<std::optional<double>> outer_chain_area(const model::Model& model, FaceKey face) {
    const auto* attr = model.faces().get(face);
    if (attr == nullptr || !attr->surface.periodicity().is<geometry::dim3::SurfacePeriodicity::None>()) {
        return std::nullopt;
    }
    const model::views::Face view(model, face, false);
    const auto loops = view.loops();
    bool has_outer = false;
    for (const auto& loop : loops) {
        if (loop.kind().is<model::views::LoopKind::Wrapping>() || loop.kind().is<model::views::LoopKind::Capping>()) {
            return std::nullopt;
        }
        has_outer = has_outer || !loop.kind().is<model::views::LoopKind::Inner>();
    }
    if (!has_outer) return std::nullopt;
    for (const auto& loop : loops) {
        if (!loop.kind().is<model::views::LoopKind::Inner>()) continue;
        for (const topology::Dart dart : loop.darts()) {
            if (!view.pcurve(dart)) return std::optional<double>{};
        }
    }
    const model::views::ChartPeriods periods{};
    model::views::UnwrappedFaceDomainLoop chain;
    geometry::Vector2 offset{0.0, 0.0};
    for (const auto& loop : loops) {
        if (loop.kind().is<model::views::LoopKind::Inner>()) continue;
        if (!model::views::place_loop(view, loop, periods, {}, chain.curves, offset)) return std::optional<double>{};
    }
    model::views::rebranch_across_degenerate_row(attr->surface, chain.curves, periods);
    model::views::close_loop(chain.curves);
    // An empty chain would hand the area over to the first hole.
    const std::vector<std::vector<geometry::Point2>> polylines = {chain.polyline(area_samples_per_piece)};
    if (polylines.front().empty()) return std::nullopt;
    return model::views::boundary_signed_area_of_loops(polylines);
}

}  // namespace

std::expected<std::pair<geometry::dim3::Surface, std::vector<BoundaryCorner>>, FaceImprintSplitError> boundary_corners(
    const model::Model& model, FaceKey face) {
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    auto corners = face_boundary_edges(model, face);
    if (!corners) return std::unexpected(corners.error());
    return std::pair{attr->surface, std::move(*corners)};
}

double boundary_orientation_sign(const model::Model& model, FaceKey face) {
    const auto chain = outer_chain_area(model, face);
    const auto area = chain ? *chain : model::views::Face(model, face, false).boundary_signed_area();
    return area && has_sense(*area) && *area < 0.0 ? -1.0 : 1.0;
}

std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_open_imprints(
    model::edit::ModelEdit& edit, std::span<const FaceKey> faces, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends) {
    if (imprints.empty()) return checked_without_imprints(edit.model(), faces);
    std::vector<FaceImprintSplit> splits;
    std::vector<bool> cut(imprints.size(), false);
    std::vector<FaceKey> working(faces.begin(), faces.end());
    // Whether the face at the same place in `working` was searched in vain
    // and has not changed since: a split touches only the face it cuts, so
    // another search of it would find nothing again.
    std::vector<bool> settled(working.size(), false);
    while (true) {
        std::vector<FaceKey> next;
        std::vector<bool> next_settled;
        bool split_made = false;
        for (std::size_t k = 0; k < working.size(); ++k) {
            const FaceKey face = working[k];
            if (settled[k]) {
                next.push_back(face);
                next_settled.push_back(true);
                continue;
            }
            const auto& model = edit.model();
            const auto* record = model.faces().get(face);
            if (record == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
            const topology::FaceAttr attr = *record;
            const auto domain = model::views::FaceTrimDomain::create(model.face_unchecked(face), imprint_tolerance);
            if (!domain) return std::unexpected(FaceImprintSplitError::TrimDomainFailed{domain.error()});
            std::optional<FaceImprintSplit> split;
            const auto* loops = attr.boundary.loop_list();
            if (loops != nullptr && !imprints.empty()) {
                for (const auto& loop : bounding_loops(*loops)) {
                    auto chord = find_chord(model, face, loop, *domain, imprints, ends, cut);
                    if (!chord) return std::unexpected(chord.error());
                    if (!*chord) continue;
                    auto made = apply_face_chord_split(edit, face, attr, loop, **chord);
                    if (!made) return std::unexpected(made.error());
                    split = std::move(*made);
                    break;
                }
            }
            if (loops != nullptr && !split) {
                for (const auto& loop : *loops) {
                    if (!loop.is_inner()) continue;
                    auto chord = find_chord(model, face, loop, *domain, imprints, ends, cut);
                    if (!chord) return std::unexpected(chord.error());
                    if (!*chord) continue;
                    auto made = apply_hole_chord_split(edit, face, attr, loop, **chord,
                                                       boundary_orientation_sign(model, face));
                    if (!made) return std::unexpected(made.error());
                    if (!*made) continue;
                    split = std::move(**made);
                    break;
                }
            }
            if (!split) {
                next.push_back(face);
                next_settled.push_back(true);
                continue;
            }
            for (const auto& section : split->sections) {
                if (std::abs(section.range.second - section.range.first) >= 1.0 - imprint_tolerance) {
                    cut[section.imprint] = true;
                }
            }
            // A face opened into a band without being divided is named twice.
            next.push_back(split->face);
            next_settled.push_back(false);
            if (split->new_face != split->face) {
                next.push_back(split->new_face);
                next_settled.push_back(false);
            }
            splits.push_back(std::move(*split));
            split_made = true;
            if (splits.size() > imprints.size())
                return std::unexpected(FaceImprintSplitError::TooManyChordSplits{face});
        }
        if (!split_made) return splits;
        working = std::move(next);
        settled = std::move(next_settled);
    }
}

}  // namespace vorel::builders::faces
