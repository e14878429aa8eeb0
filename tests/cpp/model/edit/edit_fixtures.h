#pragma once

#include <cstddef>

#include "geometry/dim3/line.h"
#include "model/edit/transaction_lineage.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "topology/edit/edit_event.h"

namespace vorel::model::edit::fixtures {

using topology::EdgeAttr;
using topology::VertexAttr;
using topology::edit::EditEvent;
using topology::edit::EditKey;
using topology::edit::EditOrigin;
using topology::edit::EventLog;

inline VertexAttr vertex_on(std::size_t dart) { return VertexAttr{Dart{dart}, {}, {}}; }
inline EdgeAttr edge_on(std::size_t dart) { return EdgeAttr{Dart{dart}, geometry::dim3::Line{}, {}}; }

// A transaction in the making over two triangles sewn along one edge (darts
// 0-5 and 6-11; the shared edge is the 1-cell {0, 1, 6, 7}): the snapshot,
// the edited model (a copy of it to change) and the event log.
struct Transaction {
    Model snapshot;
    Model edited;
    EventLog events;

    explicit Transaction(Model start) : snapshot(start.clone()), edited(std::move(start)) {}
    Transaction() : Transaction(model::fixtures::model_of(topology::fixtures::two_sewn_triangles())) {}

    // Registers a record in the edited model and logs its creation.
    EditKey create_edge(std::size_t dart, EditOrigin origin = EditOrigin::fresh()) {
        const EditKey key = edited.edit_edges().insert(edge_on(dart));
        events.push_back(EditEvent::created(std::move(origin), key));
        return key;
    }
    EditKey create_vertex(std::size_t dart, EditOrigin origin = EditOrigin::fresh()) {
        const EditKey key = edited.edit_vertices().insert(vertex_on(dart));
        events.push_back(EditEvent::created(std::move(origin), key));
        return key;
    }
    void merge(const EditKey& survivor, const EditKey& removed) {
        events.push_back(EditEvent::merged(survivor, removed));
    }
    // Removes a live record from the edited model and logs the removal.
    void remove(const EditKey& key) {
        remove_edit_key(edited, key);
        events.push_back(EditEvent::removed(key));
    }
};

// Two edges of the start, A at dart 2 and B at dart 4, each merged into the
// other and then both removed: a cycle of merges whose keys are all gone.
struct GoneMergeCycle {
    EditKey a;
    EditKey b;
    Transaction t;

    GoneMergeCycle() : GoneMergeCycle(model::fixtures::model_of(topology::fixtures::two_sewn_triangles())) {}

private:
    explicit GoneMergeCycle(Model start)
        : a(start.edit_edges().insert(edge_on(2))), b(start.edit_edges().insert(edge_on(4))), t(std::move(start)) {
        t.merge(b, a);
        t.merge(a, b);
        t.remove(a);
        t.remove(b);
    }
};

}  // namespace vorel::model::edit::fixtures
