#pragma once

#include <vector>

#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {

class Model;

// A registered cell met from another cell: its key and the dart through
// which it was met, which orients the view built on it.
template <class Key>
struct IncidentCell {
    Key key;
    topology::Dart dart;

    friend bool operator==(const IncidentCell&, const IncidentCell&) = default;
};

// The registered cells that meet the cell of `dart`, found by the
// breadth-first walk of the containing cell (`GMap::incident_cells`) and
// the model's derived cell indexes; cells without a registered key are
// passed over. All build the indexes on first use; a dart outside the map
// is an internal failure.

// The edges at the vertex of `dart`, one per 1-cell.
[[nodiscard]] std::vector<IncidentCell<topology::EdgeKey>> vertex_edges(const Model& model, topology::Dart dart);
// The faces at the vertex of `dart`, each face once.
[[nodiscard]] std::vector<IncidentCell<topology::FaceKey>> vertex_faces(const Model& model, topology::Dart dart);
// The sheets at the vertex of `dart`, one per 3-cell met.
[[nodiscard]] std::vector<IncidentCell<topology::SheetKey>> vertex_sheets(const Model& model, topology::Dart dart);
// The vertices at the ends of the edge of `dart`.
[[nodiscard]] std::vector<IncidentCell<topology::VertexKey>> edge_vertices(const Model& model, topology::Dart dart);
// The faces along the edge of `dart`, one per 2-cell.
[[nodiscard]] std::vector<IncidentCell<topology::FaceKey>> edge_faces(const Model& model, topology::Dart dart);
// The sheets along the edge of `dart`, one per 3-cell met.
[[nodiscard]] std::vector<IncidentCell<topology::SheetKey>> edge_sheets(const Model& model, topology::Dart dart);

}  // namespace vorel::model
