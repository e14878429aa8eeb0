#pragma once

#include <cstddef>
#include <expected>
#include <vector>

#include "builders/loft/loft_error.h"
#include "model/model.h"
#include "model/views/profile_curve.h"
#include "topology/cell_key.h"
#include "topology/edit/edit_key.h"

// The two kinds of loft section and how each is read into a curve.
namespace vorel::builders::loft {

// A section that is a profile: it is lofted as it runs, open or closed.
struct OpenSection {
    topology::ProfileKey profile;
    friend bool operator==(const OpenSection&, const OpenSection&) = default;
};

// A section that is a face: its outer loop is lofted and the face becomes a
// cap of the solid.
struct CappedSection {
    topology::FaceKey face;
    friend bool operator==(const CappedSection&, const CappedSection&) = default;
};

// The section of a registered profile; a key that names no profile of the
// model is an internal failure.
[[nodiscard]] OpenSection open_section(const model::Model& model, topology::ProfileKey key);
// The section of a face, viewed unreversed. Errors, in order: FaceWithHoles
// with the count of its inner loops (even without an outer loop), then
// FaceWithoutOuterLoop.
[[nodiscard]] std::expected<CappedSection, LoftError> capped_section(const model::Model& model, topology::FaceKey key);

// The keys every cell of the loft descends from: the section's own key.
[[nodiscard]] std::vector<topology::edit::EditKey> lineage_keys(const OpenSection& section);
[[nodiscard]] std::vector<topology::edit::EditKey> lineage_keys(const CappedSection& section);

// The section as one curve: a profile's edges in walk order with its own
// closedness, a face's outer loop as a closed chain. Errors:
// UnregisteredSection (index) for a key that is not live,
// SectionWithoutOuterLoop for a face without one, SectionNotOneTraversal
// with the curve's error.
[[nodiscard]] std::expected<model::views::ProfileCurve, LoftError> read_section(const model::Model& model,
                                                                                std::size_t index,
                                                                                const OpenSection& section);
[[nodiscard]] std::expected<model::views::ProfileCurve, LoftError> read_section(const model::Model& model,
                                                                                std::size_t index,
                                                                                const CappedSection& section);

}  // namespace vorel::builders::loft
