/*
 * Skins copied profiles into a sheet or copied faces into a solid. Each `loft_sections` starts
 * from an empty model, copies the input shapes in, reads one section per copied key and hands the
 * run to the loft builder. Keys and sections keep the order of the input throughout, so position i
 * in the run stands for the caller's shape i. The model is a local that moves into the result only
 * on success, so every error return drops it together with the copies.
 */
#include "modeling/loft/loft_input.h"

#include <vector>

#include "builders/loft/capped_loft.h"
#include "builders/loft/sections.h"
#include "builders/loft/sheet_loft.h"
#include "model/edit/model_edit.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "model/views/profile.h"
#include "support/check.h"

namespace vorel::modeling::loft {
namespace {

using builders::loft::CappedSection;
using builders::loft::OpenSection;
using model::Model;
using model::views::FaceTag;
using model::views::ProfileTag;
using model::views::Shape;

using Copy = std::expected<void, LoftError>;

// Copies all the profiles in one transaction and returns their keys in `into`, in input order. The
// keys are collected outside the step and handed out only once the transaction has succeeded.
std::expected<std::vector<topology::ProfileKey>, LoftError> copy_profiles(Model& into,
                                                                          std::span<const Shape<ProfileTag>> shapes) {
    std::vector<topology::ProfileKey> keys;
    auto copied = into.run_transaction([&](model::edit::ModelEdit& edit) -> Copy {
        for (const auto& shape : shapes) {
            const auto* attr = shape.model.profiles().get(shape.key);
            VOREL_CHECK(attr != nullptr, "profile should be in the model");
            const topology::Dart copy = edit.model().merge(model::views::Profile(shape.model, attr->dart));
            // A source key has no meaning in `into`, so the key is looked up again from the dart
            // that the merge returned.
            const auto key = edit.model().profile_key(copy);
            VOREL_CHECK(key.has_value(), "a copied profile keeps its registration");
            keys.push_back(*key);
        }
        // The step has no error of its own, so an error in `copied` comes from the transaction
        // itself.
        return {};
    });
    if (!copied) return std::unexpected(copied.error());
    return keys;
}

std::expected<std::vector<topology::FaceKey>, LoftError> copy_faces(Model& into,
                                                                    std::span<const Shape<FaceTag>> shapes) {
    std::vector<topology::FaceKey> keys;
    auto copied = into.run_transaction([&](model::edit::ModelEdit& edit) -> Copy {
        for (const auto& shape : shapes) {
            Model& model = edit.model();
            const topology::Dart copy = model.merge(model::views::Face(shape.model, shape.key, false));
            // The key is looked up on the representative dart of the 2-cell, which need not be the
            // dart that the merge returned.
            const auto key = model.get_key<model::Cell2>(
                model.topology().cell_representative(copy, topology::Dim::Two));
            VOREL_CHECK(key.has_value(), "a copied face keeps its registration");
            keys.push_back(*key);
        }
        return {};
    });
    if (!copied) return std::unexpected(copied.error());
    return keys;
}

// The index of the first profile whose closedness differs from the first's.
std::optional<std::size_t> closure_mismatch(const Model& model, std::span<const topology::ProfileKey> keys) {
    // Empty until the first profile sets it. For open, open, closed the result is 2; with no
    // profile or just one there is nothing to differ from.
    std::optional<bool> run_closed;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto* attr = model.profiles().get(keys[i]);
        VOREL_CHECK(attr != nullptr, "profile should be in the model");
        const bool closed = model::views::Profile(model, attr->dart).is_closed();
        if (!run_closed) {
            run_closed = closed;
        } else if (closed != *run_closed) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

std::expected<LoftResult<topology::SheetKey>, LoftError> LoftInput<ProfileTag>::loft_sections(
    std::span<const Shape<ProfileTag>> sections, std::optional<std::size_t> v_degree) {
    Model model;
    auto keys = copy_profiles(model, sections);
    if (!keys) return std::unexpected(keys.error());
    // Checked before any section is read. As the copies keep the input order, the index also
    // points into the caller's `sections`.
    if (const auto index = closure_mismatch(model, *keys)) return std::unexpected(LoftError::ClosureMismatch{*index});
    std::vector<OpenSection> run;
    run.reserve(keys->size());
    for (const auto key : *keys) run.push_back(builders::loft::open_section(model, key));
    auto sheet = builders::loft::add_loft(model, std::move(run), v_degree);
    if (!sheet) return std::unexpected(sheet.error());
    return LoftResult<topology::SheetKey>{std::move(model), *sheet};
}

std::expected<LoftResult<topology::SolidKey>, LoftError> LoftInput<FaceTag>::loft_sections(
    std::span<const Shape<FaceTag>> sections, std::optional<std::size_t> v_degree) {
    Model model;
    auto keys = copy_faces(model, sections);
    if (!keys) return std::unexpected(keys.error());
    std::vector<CappedSection> run;
    run.reserve(keys->size());
    for (const auto key : *keys) {
        // A face can be refused here, so the first unsuitable one in input order decides the error
        // and the loft builder is not called.
        auto section = builders::loft::capped_section(model, key);
        if (!section) return std::unexpected(section.error());
        run.push_back(*section);
    }
    auto solid = builders::loft::add_loft(model, std::move(run), v_degree);
    if (!solid) return std::unexpected(solid.error());
    return LoftResult<topology::SolidKey>{std::move(model), *solid};
}

}  // namespace vorel::modeling::loft
