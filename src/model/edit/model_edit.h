#pragma once

#include <expected>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "model/edit/model_edit_error.h"
#include "model/model.h"
#include "topology/cell_attrs.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/edit/edit_event.h"
#include "topology/embedding/entity_owner.h"
#include "topology/face_attr.h"
#include "topology/gmap.h"

namespace vorel::model::edit {

using topology::edit::EditOrigin;

// The edit handle of one transaction: exclusive access to a model whose
// changes go straight into its map, stores and embedding. It holds nothing
// of its own. The operations that register a record log its creation in the
// active transaction; those that only touch the map or the embedding log
// nothing and need no transaction. Every change drops the model's derived
// data read from the parts it changes; a failed check changes nothing. Links are not validated here: the
// commit rejects a map that breaks the involution rules.
class ModelEdit {
public:
    explicit ModelEdit(Model& model) : model_(&model) {}

    [[nodiscard]] Model& model() { return *model_; }
    [[nodiscard]] const Model& model() const { return *model_; }

    // A new dart, free along every involution.
    Dart add_dart();
    // alpha_dim(a) = b and alpha_dim(b) = a. Errors, first wins:
    // MissingDart (a, then b), SameDart, DartNotFree (a, then b).
    [[nodiscard]] std::expected<void, ModelEditError> link(Dim dim, Dart a, Dart b);
    // Frees `dart` and its partner along dim. Errors: MissingDart,
    // DartAlreadyFree.
    [[nodiscard]] std::expected<void, ModelEditError> unlink(Dim dim, Dart dart);
    // Links the orbits of `a` and `b` under the involutions at least two
    // dimensions away from dim, dart for dart, along alpha_dim. Errors:
    // MissingDart (a, then b); NotSewable when a equals b, either is bound
    // along dim, or the two orbits differ in size or structure.
    [[nodiscard]] std::expected<void, ModelEditError> sew(Dim dim, Dart a, Dart b);

    // Registers a vertex at the smallest dart of its 0-cell.
    topology::VertexKey add_vertex_with_origin(topology::VertexAttr attr, EditOrigin origin);
    topology::EdgeKey add_edge_with_origin(topology::EdgeAttr attr, EditOrigin origin);
    topology::ProfileKey add_profile_with_origin(Dart dart, EditOrigin origin);
    topology::FaceKey add_face_with_origin(topology::FaceAttr attr, EditOrigin origin);
    topology::SheetKey add_sheet_with_origin(Dart root, EditOrigin origin);
    topology::SolidKey add_solid_with_origin(topology::SolidAttr attr, EditOrigin origin);

    // Records `owner` for the dim-cell at `dart` (callers pass the cell's
    // representative), replacing any owner recorded at that dart.
    void own_cell(Dim dim, Dart dart, topology::embedding::EntityOwner owner);
    // The stored record of a live edge, to change in place; a stale key is an
    // internal failure "edge attribute should be in the map".
    [[nodiscard]] topology::EdgeAttr& edge_attr_mut_unchecked(topology::EdgeKey key);

    // Hands every embedding record owned by `second` to `first` and logs
    // that `second` was merged into `first`. Neither key is looked up: both
    // may be stale or equal, and the second's record stays in its store for
    // the commit to settle. Outside a transaction an internal failure.
    void merge_vertices_into(topology::VertexKey first, topology::VertexKey second);
    void merge_edges_into(topology::EdgeKey first, topology::EdgeKey second);
    void merge_faces_into(topology::FaceKey first, topology::FaceKey second);

    // Takes a live record out of its store, deletes the embedding records
    // it owned and logs the removal; a stale key changes nothing and returns
    // none. The cell's darts stay in the map, unowned.
    std::optional<topology::VertexAttr> remove_vertex(topology::VertexKey key);
    std::optional<topology::EdgeAttr> remove_edge(topology::EdgeKey key);
    std::optional<topology::FaceAttr> remove_face(topology::FaceKey key);
    void remove_profile(topology::ProfileKey key);

    // Removes the faces with the darts of their regions, the profiles whose
    // dart goes with them, and the edges and vertices left without a dart;
    // edges and vertices that keep darts are re-seated on them, and a vertex
    // split into pieces keeps the piece with its smallest dart while each
    // other piece becomes a new vertex. Errors, with nothing changed:
    // MissingLineageAttribute for a stale face key (list order first),
    // ReferencedDartDeletion for a sheet root or solid shell dart inside the
    // removed region.
    [[nodiscard]] std::expected<void, ModelEditError> remove_faces(std::span<const topology::FaceKey> faces);

    // Deletes the given darts, which must all be isolated, renumbering the
    // rest densely in their order; the embedding records move to surviving
    // darts of their cells (dropped when none survives) and every dart held
    // by an attribute is rewritten. A dart still linked, or an attribute
    // left naming a deleted dart, is an internal failure. Logs nothing.
    topology::DartRenumbering remove_isolated_darts(std::span<const Dart> darts);

private:
    // Logs the creation of `key` (which drops the data the log decides).
    void log_created(EditOrigin origin, topology::edit::EditKey key);

    Model* model_;
};

}  // namespace vorel::model::edit

namespace vorel::model {

template <class Step>
auto Model::run_transaction(Step&& step) {
    using Result = std::invoke_result_t<Step&, edit::ModelEdit&>;
    using Error = typename Result::error_type;
    start_transaction();
    edit::ModelEdit edit(*this);
    Result result = [&]() -> Result {
        try {
            return step(edit);
        } catch (...) {
            // The step may have stopped halfway through its edits.
            rollback_transaction();
            throw;
        }
    }();
    if (!result) {
        rollback_transaction();
        return result;
    }
    if (auto committed = commit_active_transaction(); !committed) {
        // The failed commit has already restored the snapshot.
        rollback_transaction();
        return Result(std::unexpected(Error(std::move(committed.error()))));
    }
    transaction_.reset();
    return result;
}

}  // namespace vorel::model
