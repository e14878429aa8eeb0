#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>

#include "builders/loft/loft_error.h"
#include "model/model.h"
#include "model/views/shape.h"
#include "topology/cell_key.h"

// Lofting input shapes into a fresh model: each shape's cell is copied in
// its own transaction, then lofted in a second one. The input shapes are
// only read.
namespace vorel::modeling::loft {

using builders::loft::LoftError;

// A lofted model with the key of the sheet or solid the loft made.
template <class Key>
struct LoftResult {
    model::Model model;
    Key key;
};

// The shape tags that can be lofted.
template <class Tag>
struct LoftInput;

template <>
struct LoftInput<model::views::ProfileTag> {
    // Profiles of one closedness skinned into one sheet; the copied
    // profiles stay in the result as separate wires. `v_degree` absent is
    // min(n - 1, 3). Errors: ModelEditFailed for the copy's commit;
    // ClosureMismatch (the first index whose closedness differs from the
    // first profile's); those of `builders::loft::add_loft`.
    [[nodiscard]] static std::expected<LoftResult<topology::SheetKey>, LoftError> loft_sections(
        std::span<const model::views::Shape<model::views::ProfileTag>> sections, std::optional<std::size_t> v_degree);
};

template <>
struct LoftInput<model::views::FaceTag> {
    // Faces skinned into one solid capped by the first and the last; the
    // faces between stay in the result as copied. Errors: ModelEditFailed
    // for the copy's commit; FaceWithHoles, FaceWithoutOuterLoop (before the
    // loft's transaction opens); those of `builders::loft::add_loft`.
    [[nodiscard]] static std::expected<LoftResult<topology::SolidKey>, LoftError> loft_sections(
        std::span<const model::views::Shape<model::views::FaceTag>> sections, std::optional<std::size_t> v_degree);
};

}  // namespace vorel::modeling::loft
