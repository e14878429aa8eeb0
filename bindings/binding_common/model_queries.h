#pragma once

// The queries that Python runs on a whole model: the map dart by dart, with
// range-checked arguments, and the registered cells as handles. Arguments
// are checked in the order each query lists, before any work on the map.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "binding_common/explore.h"

namespace vorel::binding_common {

// InvalidDimension unless `dimension` is at most 3.
[[nodiscard]] ExploreResult<topology::Dim> checked_dimension(std::size_t dimension);
// InvalidDart unless `dart` is below the model's dart count.
[[nodiscard]] ExploreResult<Dart> checked_dart(const model::Model& model, std::size_t dart);

// The image of `dart` under alpha of `dimension`: dimension, then dart.
[[nodiscard]] ExploreResult<Dart> alpha_of(const model::Model& model, std::size_t dimension, std::size_t dart);
// Whether that image is the dart itself; checked as `alpha_of`.
[[nodiscard]] ExploreResult<bool> is_free_at(const model::Model& model, std::size_t dimension, std::size_t dart);
// The breadth-first orbit of `dart` under `involutions` in list order: the
// dart, then each index in list order. Repeated indices are dropped after
// the check, so a long list costs nothing per dart.
[[nodiscard]] ExploreResult<std::vector<Dart>> orbit_of(const model::Model& model, std::size_t dart,
                                                        std::span<const std::size_t> involutions);
// The representative of every cell of `dimension`, ascending.
[[nodiscard]] ExploreResult<std::vector<Dart>> cells_of(const model::Model& model, std::size_t dimension);
// The darts of the cell of `dimension` holding `dart`, breadth-first: dart,
// then dimension.
[[nodiscard]] ExploreResult<std::vector<Dart>> cell_darts_of(const model::Model& model, std::size_t dart,
                                                             std::size_t dimension);
// The smallest dart of that cell; checked as `cell_darts_of`.
[[nodiscard]] ExploreResult<Dart> cell_representative_of(const model::Model& model, std::size_t dart,
                                                         std::size_t dimension);
// The representatives of the target cells met in the container cell of
// `dart`, in order of first meeting: dart, container, target, then
// RepeatedIncidentDimension when the two agree.
[[nodiscard]] ExploreResult<std::vector<Dart>> incident_cells_of(const model::Model& model, std::size_t dart,
                                                                 std::size_t container, std::size_t target);
// The representatives of the cells reached across alpha of `dimension`
// from the cell of `dart`, in order of first reach: dart, then dimension.
[[nodiscard]] ExploreResult<std::vector<Dart>> adjacent_cells_of(const model::Model& model, std::size_t dart,
                                                                 std::size_t dimension);

// The registered cell through `dart` as a handle carrying `dart` (a face
// handle carries its seed side instead, `SharedFace::from_view`), or none;
// InvalidDart beyond the map.
[[nodiscard]] ExploreResult<std::optional<SharedVertex>> vertex_at(const SharedModel& model, std::size_t dart);
[[nodiscard]] ExploreResult<std::optional<SharedEdge>> edge_at(const SharedModel& model, std::size_t dart);
[[nodiscard]] ExploreResult<std::optional<SharedProfile>> profile_at(const SharedModel& model, std::size_t dart);
[[nodiscard]] ExploreResult<std::optional<SharedFace>> face_at(const SharedModel& model, std::size_t dart);
[[nodiscard]] ExploreResult<std::optional<SharedSheet>> sheet_at(const SharedModel& model, std::size_t dart);
[[nodiscard]] ExploreResult<std::optional<SharedSolid>> solid_at(const SharedModel& model, std::size_t dart);

// One handle per record of each kind, in ascending key index, with the
// record's dart (a face its forward seed, a sheet its root, a solid its
// outer shell's dart).
[[nodiscard]] std::vector<SharedVertex> vertices_of(const SharedModel& model);
[[nodiscard]] std::vector<SharedEdge> edges_of(const SharedModel& model);
[[nodiscard]] std::vector<SharedProfile> profiles_of(const SharedModel& model);
[[nodiscard]] std::vector<SharedFace> faces_of(const SharedModel& model);
[[nodiscard]] std::vector<SharedSheet> sheets_of(const SharedModel& model);
[[nodiscard]] std::vector<SharedSolid> solids_of(const SharedModel& model);

}  // namespace vorel::binding_common
