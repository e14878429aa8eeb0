#pragma once

#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/model_parts.h"
#include "model/once_cell.h"
#include "model/transaction_key_order.h"
#include "topology/cell_key.h"
#include "topology/cell_representatives.h"
#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::model {

class Model;

// For each kind, which key is registered on which cell: the vertex, edge,
// face and solid maps are keyed by cell representatives, the profile map by
// the smallest dart of a wire component, the sheet table by every dart of a
// shell. No iteration order is defined. Each kind is built from the model's
// live records on its first use, in slot order; where two records of one
// kind name one cell, `Model::prefer_transaction_key` decides, except for
// sheets, where the later record holds a shared dart. A reader that asks for
// edges only never pays for walking shells or wires. The owner passes itself
// to every accessor and, whenever its state changes, drops the kinds read
// from the parts that changed (`drop`).
class DerivedCellIndexes {
public:
    using VertexIndex = std::unordered_map<topology::Dart, topology::VertexKey>;
    using EdgeIndex = std::unordered_map<topology::Dart, topology::EdgeKey>;
    // The profile map: each wire component's smallest dart to its key.
    using ProfileIndex = std::unordered_map<topology::Dart, topology::ProfileKey>;
    // The smallest dart of the wire walked from the dart of every profile
    // live when it was built, so that a lookup from such a dart does not walk
    // the wire again. It reads only the map and the embedding, so profiles
    // added or removed since leave it standing; a dart it lacks is walked.
    using WireIndex = std::unordered_map<topology::Dart, topology::Dart>;
    using FaceIndex = std::unordered_map<topology::Dart, topology::FaceKey>;
    // The sheet of every dart of the map by its number; none for a dart on
    // no sheet's shell.
    using SheetIndex = std::vector<std::optional<topology::SheetKey>>;
    using SolidIndex = std::unordered_map<topology::Dart, topology::SolidKey>;

    [[nodiscard]] const VertexIndex& vertices(const Model& model) const;
    [[nodiscard]] const EdgeIndex& edges(const Model& model) const;
    [[nodiscard]] const ProfileIndex& profiles(const Model& model) const;
    [[nodiscard]] const WireIndex& wires(const Model& model) const;
    // The smallest dart of the wire component of `dart`, from `wires` when
    // it holds the dart, else walked.
    [[nodiscard]] topology::Dart wire_smallest(const Model& model, topology::Dart dart) const;
    [[nodiscard]] const FaceIndex& faces(const Model& model) const;
    [[nodiscard]] const SheetIndex& sheets(const Model& model) const;
    [[nodiscard]] const SolidIndex& solids(const Model& model) const;

    // The representative of the dim-cell of every dart, labelled in one pass
    // on first use; none when the map's involutions do not partition it.
    [[nodiscard]] const std::optional<topology::CellRepresentatives>& representatives(const Model& model,
                                                                                      topology::Dim dim) const;

    // For every dart of the map, whether a record of the embedding's
    // dimension 1 on its edge cell marks the edge as a cut or seam of a face
    // or solid; none without a table of edge representatives.
    [[nodiscard]] const std::optional<std::vector<bool>>& cut_edges(const Model& model) const;

    // Hands out the built table of the representatives of dim-cells, which
    // the cell no longer holds (none when it was not built). Only with
    // exclusive access to the owner.
    [[nodiscard]] std::optional<topology::CellRepresentatives> take_representatives(topology::Dim dim);

    // Empties every table read from one of `changed`, keeping the others.
    // Only with exclusive access to the owner.
    void drop(ModelParts changed);

    // Builds every kind not built yet.
    void build_all(const Model& model) const;
    // Whether every kind is built.
    [[nodiscard]] bool is_built() const;
    // Whether any table has been built: a kind, representatives or cut edges.
    [[nodiscard]] bool is_started() const;

    // The summary of the active transaction's log, made once for every kind
    // that meets a tie (none without a transaction).
    [[nodiscard]] const std::optional<TransactionKeyOrder>& order(const Model& model) const;

private:
    // Counts one build of the indexes with the model, at the first kind
    // built since the log last changed.
    void count_build(const Model& model) const;

    OnceCell<bool> counted_;
    OnceCell<std::optional<TransactionKeyOrder>> order_;
    OnceCell<VertexIndex> vertices_;
    OnceCell<EdgeIndex> edges_;
    OnceCell<ProfileIndex> profiles_;
    OnceCell<WireIndex> wires_;
    OnceCell<FaceIndex> faces_;
    OnceCell<SheetIndex> sheets_;
    OnceCell<SolidIndex> solids_;
    std::array<OnceCell<std::optional<topology::CellRepresentatives>>, 4> representatives_;
    OnceCell<std::optional<std::vector<bool>>> cut_edges_;
};

}  // namespace vorel::model
