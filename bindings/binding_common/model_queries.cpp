/*
 * Answers queries on a whole model for callers that pass plain integers. Each query taking
 * integers turns them into a Dart or Dim through checked_dart and checked_dimension before it
 * touches the map, and the order of those calls decides which error is returned when several
 * arguments are wrong. The second half produces handles: handle_at finds the cell registered at
 * one dart, and handles_of walks a whole store, with faces handled apart in both cases. The model
 * is only read, and the handles are built on the SharedModel passed in.
 */
#include "binding_common/model_queries.h"

#include <algorithm>

#include "model/views/cell_lookup.h"
#include "support/check.h"
#include "topology/orbit_iterator.h"

namespace vorel::binding_common {

namespace views = model::views;
using topology::Dim;

// The bound is inclusive: 3 passes, and 4 gives InvalidDimension{4, 3}.
ExploreResult<Dim> checked_dimension(std::size_t dimension) {
    if (dimension > max_dimension) return std::unexpected(ExploreError::InvalidDimension{dimension, max_dimension});
    return topology::dim_from_index(dimension);
}

// Darts count from 0, so an index equal to the count is already out of range: with 12 darts, 11
// passes and 12 fails. An empty model refuses every index.
ExploreResult<Dart> checked_dart(const model::Model& model, std::size_t dart) {
    const std::size_t count = model.topology().dart_count();
    if (dart >= count) return std::unexpected(ExploreError::InvalidDart{dart, count});
    return Dart{dart};
}

ExploreResult<Dart> alpha_of(const model::Model& model, std::size_t dimension, std::size_t dart) {
    // The dimension is checked first, so when both arguments are out of range its error is the one
    // returned.
    const auto dim = checked_dimension(dimension);
    if (!dim) return std::unexpected(dim.error());
    const auto checked = checked_dart(model, dart);
    if (!checked) return checked;
    return model.topology().alpha(*dim, *checked);
}

ExploreResult<bool> is_free_at(const model::Model& model, std::size_t dimension, std::size_t dart) {
    const auto image = alpha_of(model, dimension, dart);
    if (!image) return std::unexpected(image.error());
    // A dart is free in a dimension when alpha maps it to itself. Reaching this line means
    // alpha_of has accepted the index, so comparing with the raw number is sound.
    return *image == Dart{dart};
}

ExploreResult<std::vector<Dart>> orbit_of(const model::Model& model, std::size_t dart,
                                          std::span<const std::size_t> involutions) {
    const auto checked = checked_dart(model, dart);
    if (!checked) return std::unexpected(checked.error());
    std::vector<std::size_t> distinct;
    // Every index is checked, even a repeated one, and a bad one anywhere in the list returns
    // before the walk starts. The list {2, 0, 2} becomes {2, 0}. At most four distinct values can
    // pass the check, so the linear search stays short.
    for (std::size_t index : involutions) {
        if (const auto dim = checked_dimension(index); !dim) return std::unexpected(dim.error());
        // Keeping the first occurrence keeps the walk's order of images.
        if (std::ranges::find(distinct, index) == distinct.end()) distinct.push_back(index);
    }
    return model.topology().orbit(*checked, distinct).collect();
}

ExploreResult<std::vector<Dart>> cells_of(const model::Model& model, std::size_t dimension) {
    const auto dim = checked_dimension(dimension);
    if (!dim) return std::unexpected(dim.error());
    return model.topology().cells(*dim);
}

ExploreResult<std::vector<Dart>> cell_darts_of(const model::Model& model, std::size_t dart, std::size_t dimension) {
    // Dart before dimension, the reverse of alpha_of, so with both wrong the caller sees
    // InvalidDart.
    const auto checked = checked_dart(model, dart);
    if (!checked) return std::unexpected(checked.error());
    const auto dim = checked_dimension(dimension);
    if (!dim) return std::unexpected(dim.error());
    return model.topology().cell(*checked, *dim).collect();
}

ExploreResult<Dart> cell_representative_of(const model::Model& model, std::size_t dart, std::size_t dimension) {
    const auto checked = checked_dart(model, dart);
    if (!checked) return checked;
    const auto dim = checked_dimension(dimension);
    if (!dim) return std::unexpected(dim.error());
    return model.topology().cell_representative(*checked, *dim);
}

ExploreResult<std::vector<Dart>> incident_cells_of(const model::Model& model, std::size_t dart, std::size_t container,
                                                   std::size_t target) {
    const auto checked = checked_dart(model, dart);
    if (!checked) return std::unexpected(checked.error());
    const auto container_dim = checked_dimension(container);
    if (!container_dim) return std::unexpected(container_dim.error());
    const auto target_dim = checked_dimension(target);
    if (!target_dim) return std::unexpected(target_dim.error());
    // Compared only after both range checks: container and target both 7 give InvalidDimension,
    // while both 2 give RepeatedIncidentDimension.
    if (container == target) return std::unexpected(ExploreError::RepeatedIncidentDimension{container});
    const topology::GMap& map = model.topology();
    // The map yields the first dart met of each target cell; Python sees
    // each cell by its representative.
    std::vector<Dart> cells = map.incident_cells(*checked, *container_dim, *target_dim);
    // One marks object serves all the calls in the loop below.
    topology::OrbitMarks marks;
    // Each entry is replaced in place, so the order of first meeting survives.
    for (Dart& cell : cells) cell = map.cell_representative(cell, *target_dim, marks);
    return cells;
}

ExploreResult<std::vector<Dart>> adjacent_cells_of(const model::Model& model, std::size_t dart, std::size_t dimension) {
    const auto checked = checked_dart(model, dart);
    if (!checked) return std::unexpected(checked.error());
    const auto dim = checked_dimension(dimension);
    if (!dim) return std::unexpected(dim.error());
    return model.topology().adjacent_cells(*checked, *dim);
}

namespace {

// The handle of `Handle`'s kind at a checked dart whose key `find` gives.
template <class Handle, class Find>
ExploreResult<std::optional<Handle>> handle_at(const SharedModel& model, std::size_t dart, Find find) {
    const auto checked = checked_dart(*model, dart);
    if (!checked) return std::unexpected(checked.error());
    // find receives only the dart; the callers' lambdas capture the model by reference, which is
    // sound because they run before handle_at returns.
    const auto key = find(*checked);
    // A dart without a registered cell is a success holding an empty optional, while a dart out of
    // range is an error. Callers have to test both levels.
    if (!key) return std::optional<Handle>();
    // The handle keeps the dart that was asked for, not the one in the cell's record. Darts 5 and
    // 7 of one edge give two handles with the same key and different darts.
    return std::optional<Handle>(Handle{model, *key, *checked});
}

// One handle per live record of `store`, at the dart `dart_of` reads from it.
template <class Handle, class Store, class DartOf>
std::vector<Handle> handles_of(const SharedModel& model, const Store& store, const char* failure, DartOf dart_of) {
    std::vector<Handle> handles;
    // The walk supplies only the keys, and each record is fetched through get. A null there would
    // mean that the store contradicts its own iteration, so it is treated as an internal failure
    // with the kind's message, not as an error result.
    for (const auto& [key, unused] : store) {
        const auto* record = store.get(key);
        VOREL_CHECK(record != nullptr, failure);
        handles.push_back(Handle{model, key, dart_of(*record)});
    }
    return handles;
}

}  // namespace

ExploreResult<std::optional<SharedVertex>> vertex_at(const SharedModel& model, std::size_t dart) {
    return handle_at<SharedVertex>(model, dart, [&](Dart d) { return views::vertex_at(*model, d); });
}

ExploreResult<std::optional<SharedEdge>> edge_at(const SharedModel& model, std::size_t dart) {
    return handle_at<SharedEdge>(model, dart, [&](Dart d) { return views::edge_at(*model, d); });
}

ExploreResult<std::optional<SharedProfile>> profile_at(const SharedModel& model, std::size_t dart) {
    return handle_at<SharedProfile>(model, dart, [&](Dart d) { return model->profile_key(d); });
}

ExploreResult<std::optional<SharedFace>> face_at(const SharedModel& model, std::size_t dart) {
    const auto checked = checked_dart(*model, dart);
    if (!checked) return std::unexpected(checked.error());
    // handle_at would store the dart passed in, but a face handle takes its dart from the view, so
    // this function builds the view first and converts it with from_view.
    const auto face = views::Face::from_dart(*model, *checked);
    if (!face) return std::optional<SharedFace>();
    return std::optional<SharedFace>(SharedFace::from_view(model, *face));
}

ExploreResult<std::optional<SharedSheet>> sheet_at(const SharedModel& model, std::size_t dart) {
    return handle_at<SharedSheet>(model, dart, [&](Dart d) { return model->sheet_key(d); });
}

ExploreResult<std::optional<SharedSolid>> solid_at(const SharedModel& model, std::size_t dart) {
    return handle_at<SharedSolid>(model, dart, [&](Dart d) { return model->solid_key(d); });
}

// There are no arguments to check, so these listings return plain vectors; a model without cells
// of the kind gives an empty one.
std::vector<SharedVertex> vertices_of(const SharedModel& model) {
    return handles_of<SharedVertex>(model, model->vertices(), "vertex should be in the model",
                                    [](const topology::VertexAttr& record) { return record.dart; });
}

std::vector<SharedEdge> edges_of(const SharedModel& model) {
    return handles_of<SharedEdge>(model, model->edges(), "edge should be in the model",
                                  [](const topology::EdgeAttr& record) { return record.dart; });
}

std::vector<SharedProfile> profiles_of(const SharedModel& model) {
    return handles_of<SharedProfile>(model, model->profiles(), "profile should be in the model",
                                     [](const topology::ProfileAttr& record) { return record.dart; });
}

std::vector<SharedFace> faces_of(const SharedModel& model) {
    std::vector<SharedFace> faces;
    for (const auto& [key, unused] : model->faces()) {
        VOREL_CHECK(model->faces().get(key) != nullptr, "face should be in the model");
        // The false selects the forward side, so each face appears once in the list and not once
        // per side.
        faces.push_back(SharedFace::from_view(model, views::Face(*model, key, false)));
    }
    return faces;
}

std::vector<SharedSheet> sheets_of(const SharedModel& model) {
    // The records name their dart differently (dart, root or outer_shell), which is why handles_of
    // takes a reader for it.
    return handles_of<SharedSheet>(model, model->sheets(), "sheet should be in the model",
                                   [](const topology::SheetAttr& record) { return record.root; });
}

std::vector<SharedSolid> solids_of(const SharedModel& model) {
    // Only the outer shell's dart is read, so a solid gives one handle however many shells it has.
    return handles_of<SharedSolid>(model, model->solids(), "solid should be in the model",
                                   [](const topology::SolidAttr& record) { return record.outer_shell; });
}

}  // namespace vorel::binding_common
