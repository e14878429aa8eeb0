/*
 * Checks that the darts a face or solid record names agree on one cell of the map. Each record is
 * flattened into a list of seeds, and the seeds' cell representatives are compared, equal
 * representatives meaning the same cell. Faces are compared by 2-cells, then solids by 3-cells,
 * and the first mismatch becomes the result.
 */
#include "model/cell_occupancy.h"

#include <optional>
#include <vector>

#include "model/model.h"

namespace vorel::model {
namespace {

using topology::Dart;
using topology::Dim;
using topology::embedding::EntityOwner;

// The order matters for the error alone: the earliest seed inside the map becomes `first`, the
// earliest that disagrees with it `second`.
std::vector<Dart> face_seeds(const topology::FaceAttr& face) {
    std::vector<Dart> seeds{face.seed()};
    if (const auto* loops = face.boundary.loop_list()) {
        for (const auto& loop : *loops) {
            if (loop.is_outer()) {
                seeds.push_back(loop.seed());
                break;
            }
        }
        for (const auto& loop : *loops) {
            if (!loop.is_outer()) seeds.push_back(loop.seed());
        }
    }
    for (const auto& [dart, pcurve] : face.pcurves) seeds.push_back(dart);
    return seeds;
}

std::vector<Dart> solid_seeds(const topology::SolidAttr& solid) {
    std::vector<Dart> seeds{solid.outer_shell};
    if (solid.inner_shells) seeds.insert(seeds.end(), solid.inner_shells->begin(), solid.inner_shells->end());
    return seeds;
}

// The check of one entity: its seeds inside the map lie in one dim-cell.
// The representatives come from the model's tables, which the commit's
// other stages and its readers share.
std::optional<CellOccupancyError> occupancy_error(const Model& model, const EntityOwner& entity,
                                                  const std::vector<Dart>& seeds, Dim dim) {
    // Keeps the seed beside its representative because the error names seeds: seeds 3, 5 and 9
    // with representatives 1, 1 and 7 report first 3 and second 9.
    std::optional<std::pair<Dart, Dart>> reference;  // (seed, representative)
    for (Dart seed : seeds) {
        // In a map of 10 darts seed 9 is looked up and seed 10 skipped.
        if (seed.value >= model.topology().dart_count()) continue;
        const Dart representative = model.cell_representative(seed, dim);
        if (!reference) {
            reference.emplace(seed, representative);
        } else if (representative != reference->second) {
            return CellOccupancyError{CellOccupancyError::Kind::SpansSeveralCells, entity, reference->first, seed};
        }
    }
    // No reference means that every seed was skipped, since both seed lists start with one entry.
    if (!reference) return CellOccupancyError{CellOccupancyError::Kind::OccupiesNoCell, entity, {}, {}};
    return std::nullopt;
}

}  // namespace

std::string CellOccupancyError::debug() const {
    switch (kind) {
        case Kind::SpansSeveralCells:
            return "SpansSeveralCells { entity: " + entity.debug() + ", first: " + first.debug() +
                   ", second: " + second.debug() + " }";
        case Kind::OccupiesNoCell: return "OccupiesNoCell { entity: " + entity.debug() + " }";
    }
    return "Unknown";
}

std::expected<void, CellOccupancyError> validate_cell_occupancy(const Model& model) {
    std::optional<CellOccupancyError> first_error;
    const auto note = [&first_error](std::optional<CellOccupancyError> error) {
        // Later entities are still checked after a failure, but their errors are dropped.
        if (error && !first_error) first_error = std::move(error);
    };
    for (const auto& [key, face] : model.faces()) {
        note(occupancy_error(model, EntityOwner::face(key), face_seeds(face), Dim::Two));
    }
    for (const auto& [key, solid] : model.solids()) {
        note(occupancy_error(model, EntityOwner::solid(key), solid_seeds(solid), Dim::Three));
    }
    if (first_error) return std::unexpected(*first_error);
    return {};
}

}  // namespace vorel::model
