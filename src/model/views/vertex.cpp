/*
 * Turns the cells met around a vertex into views. Each method hands dart_ to a walk that yields a
 * key and the dart where the cell was met; that dart seats the view, so results keep the walk's
 * order.
 */
#include "model/views/vertex.h"

#include "model/incident_cells.h"
#include "model/model.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/sheet.h"
#include "support/check.h"

namespace vorel::model::views {

std::vector<Edge> Vertex::edges() const {
    std::vector<Edge> edges;
    for (const auto& [key, dart] : vertex_edges(*model_, dart_))
        edges.push_back(EdgeCore(*model_, key, dart).classify());
    return edges;
}

std::vector<Face> Vertex::faces() const {
    std::vector<Face> faces;
    // The key goes unused because the dart alone identifies the face; a failed lookup trips the
    // check instead of silently shortening the list.
    for (const auto& [key, dart] : vertex_faces(*model_, dart_)) {
        const auto face = Face::from_dart(*model_, dart);
        VOREL_CHECK(face.has_value(), "registered face key must produce a face view");
        faces.push_back(*face);
    }
    return faces;
}

std::vector<Sheet> Vertex::sheets() const {
    std::vector<Sheet> sheets;
    for (const auto& [key, dart] : vertex_sheets(*model_, dart_)) sheets.emplace_back(*model_, key, dart);
    return sheets;
}

}  // namespace vorel::model::views
