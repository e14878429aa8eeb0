/*
 * Applies a rigid motion to a model's points, curves and surfaces, either bare or inside a
 * transaction that is rolled back if its commit refuses.
 */
#include "builders/transform.h"

#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "support/check.h"

namespace vorel::builders::transform {

void move_geometry(model::Model& model, const geometry::Rigid& motion) {
    for (auto [key, vertex] : model.edit_vertices()) vertex.point = motion.apply(vertex.point);
    for (auto [key, edge] : model.edit_edges()) edge.curve = edge.curve.moved(motion);
    for (auto [key, face] : model.edit_faces()) face.surface = face.surface.moved(motion);
}

void rigid(model::Model& model, const geometry::Rigid& motion) {
    // Opened before the first write, so that the rollback below has a state to return to.
    model.start_transaction();
    move_geometry(model, motion);
    if (auto committed = model.commit_active_transaction(); !committed) {
        model.rollback_transaction();
        support::fail("a rigid motion rewrites geometry over an unchanged topology");
    }
}

}  // namespace vorel::builders::transform
