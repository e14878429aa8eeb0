#include "builders/faces/open_imprints.h"

#include <cmath>
#include <optional>

#include "builders/faces/chord_split.h"
#include "builders/faces/loop_queries.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

using topology::FaceKey;

// The first chord from a corner of `loop` where an imprint ends, searched
// without branching first and then with it; none when there is none.
std::expected<std::optional<FaceImprintCut>, FaceImprintSplitError> find_chord(
    const model::Model& model, FaceKey face, const topology::LoopDefinition& loop,
    const model::views::FaceTrimDomain& domain, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends) {
    const auto corners = loop_boundary_edges(model, face, loop.seed());
    if (!corners) return std::unexpected(corners.error());
    const std::optional<double> orientation = loop.is_outer() ? std::optional(boundary_orientation_sign(model, face))
                                                              : std::nullopt;
    for (const bool branching : {false, true}) {
        for (std::size_t i = 0; i < imprints.size(); ++i) {
            VOREL_CHECK(i < ends.size(), "every open imprint must have its end vertices");
            for (const bool from_end : {false, true}) {
                const auto vertex = from_end ? ends[i].second : ends[i].first;
                const auto point = imprints[i].pcurve.point_at(from_end ? 1.0 : 0.0);
                const auto corner = corner_of_end(*corners, vertex, point);
                if (!corner) continue;
                ChordPath path(imprints, *corners, ends, domain, *corner, orientation, branching);
                if (auto chord = path.follow(i, from_end)) return chord;
            }
        }
    }
    return std::nullopt;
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
    const auto area = model::views::Face(model, face, false).boundary_signed_area();
    return area && std::abs(*area) > imprint_tolerance && *area < 0.0 ? -1.0 : 1.0;
}

std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_open_imprints(
    model::edit::ModelEdit& edit, std::span<const FaceKey> faces, std::span<const FaceImprint> imprints,
    std::span<const ImprintEndVertices> ends) {
    std::vector<FaceImprintSplit> splits;
    std::vector<FaceKey> working(faces.begin(), faces.end());
    while (true) {
        std::vector<FaceKey> next;
        bool split_made = false;
        for (const FaceKey face : working) {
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
                    auto chord = find_chord(model, face, loop, *domain, imprints, ends);
                    if (!chord) return std::unexpected(chord.error());
                    if (!*chord) continue;
                    auto made = apply_face_chord_split(edit, face, attr, loop, **chord);
                    if (!made) return std::unexpected(made.error());
                    split = std::move(*made);
                    break;
                }
            }
            if (!split) {
                next.push_back(face);
                continue;
            }
            next.push_back(split->face);
            next.push_back(split->new_face);
            splits.push_back(std::move(*split));
            split_made = true;
            if (splits.size() > imprints.size())
                return std::unexpected(FaceImprintSplitError::TooManyChordSplits{face});
        }
        if (!split_made) return splits;
        working = std::move(next);
    }
}

}  // namespace vorel::builders::faces
