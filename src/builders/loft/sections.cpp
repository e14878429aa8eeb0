/*
 * Turns the two kinds of loft section into one `ProfileCurve` each, and vets a face before it may
 * serve as a section. A section holds only a key, so both `read_section` overloads resolve it
 * against the model again. They then hand an edge list and a closedness to `traversal`, which ties
 * a curve error to the section's index.
 */
#include "builders/loft/sections.h"

#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/profile.h"
#include "support/check.h"

namespace vorel::builders::loft {
namespace {

using model::views::ProfileCurve;

std::expected<ProfileCurve, LoftError> traversal(std::vector<model::views::Edge> edges, bool closed,
                                                 std::size_t index) {
    auto curve = ProfileCurve::from_edges(std::move(edges), closed);
    if (!curve) return std::unexpected(LoftError::SectionNotOneTraversal{curve.error(), index});
    return std::move(*curve);
}

}  // namespace

OpenSection open_section(const model::Model& model, topology::ProfileKey key) {
    VOREL_CHECK(model.profiles().contains(key), "profile should be in the model");
    return OpenSection{key};
}

std::expected<CappedSection, LoftError> capped_section(const model::Model& model, topology::FaceKey key) {
    const model::views::Face face(model, key, false);
    // Counted to the end instead of stopping at the first hole, because the error reports the
    // number: a face with two inner loops gives FaceWithHoles{2}.
    std::size_t inner = 0;
    for (const auto& loop : face.loops()) {
        if (loop.kind().is<model::views::LoopKind::Inner>()) ++inner;
    }
    if (inner > 0) return std::unexpected(LoftError::FaceWithHoles{inner});
    if (!face.outer_loop()) return std::unexpected(LoftError::FaceWithoutOuterLoop{});
    return CappedSection{key};
}

std::vector<topology::edit::EditKey> lineage_keys(const OpenSection& section) { return {section.profile}; }

std::vector<topology::edit::EditKey> lineage_keys(const CappedSection& section) { return {section.face}; }

std::expected<ProfileCurve, LoftError> read_section(const model::Model& model, std::size_t index,
                                                    const OpenSection& section) {
    const auto* attr = model.profiles().get(section.profile);
    // Returned as an error, unlike the check in `open_section`, since the key may have gone stale
    // after the section was made.
    if (attr == nullptr) return std::unexpected(LoftError::UnregisteredSection{index});
    const model::views::Profile profile(model, attr->dart);
    return traversal(profile.edges(), profile.is_closed(), index);
}

std::expected<ProfileCurve, LoftError> read_section(const model::Model& model, std::size_t index,
                                                    const CappedSection& section) {
    if (!model.faces().contains(section.face)) return std::unexpected(LoftError::UnregisteredSection{index});
    const auto outer = model::views::Face(model, section.face, false).outer_loop();
    // Tested here as well as in `capped_section`, because a CappedSection is a plain struct that
    // can exist without having passed through it.
    if (!outer) return std::unexpected(LoftError::SectionWithoutOuterLoop{index});
    return traversal(outer->edges(), true, index);
}

}  // namespace vorel::builders::loft
