#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>

#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "topology/cell_attrs.h"
#include "topology/edit/edit_event.h"

// Helpers for the builder tests: a model with an open transaction and its
// edit handle, and free edges made from raw edits.
namespace vorel::builders::fixtures {

using geometry::Point3;
using model::Model;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;
using topology::edit::EditOrigin;

// A model with an open transaction and the edit handle over it.
class EditSession {
public:
    EditSession() { model_.start_transaction(); }
    explicit EditSession(Model start) : model_(std::move(start)) { model_.start_transaction(); }
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    [[nodiscard]] Model& model() { return model_; }
    [[nodiscard]] ModelEdit& edit() { return edit_; }
    [[nodiscard]] const topology::GMap& map() const { return model_.topology(); }
    // The number of events logged so far in the open transaction.
    [[nodiscard]] std::size_t event_count() const { return model_.active_transaction()->events.size(); }
    // The origin logged for the creation of `key`, or none.
    template <class Key>
    [[nodiscard]] std::optional<EditOrigin> origin_of(Key key) const {
        for (const auto& event : model_.active_transaction()->events) {
            const auto* created = event.get_if<topology::edit::CreatedEvent>();
            if (created != nullptr && created->key == topology::edit::EditKey(key)) return created->origin;
        }
        return std::nullopt;
    }

    // Commits, then checks the map and its numbers of 0- to 3-cells.
    void commit_and_expect_cells(std::array<std::size_t, 4> counts) {
        const auto committed = model_.commit_active_transaction();
        ASSERT_TRUE(committed.has_value()) << committed.error().display();
        model::fixtures::expect_valid_with_cells(model_.topology(), counts);
    }

private:
    Model model_;
    ModelEdit edit_{model_};
};

// A free edge on `curve` from `start` to `end` with a vertex at each end,
// made from raw edits: darts d0 (at start) and d1, the edge at d0.
inline topology::EdgeKey free_edge(ModelEdit& edit, const Point3& start, const Point3& end,
                                   geometry::dim3::Curve curve) {
    const Dart d0 = edit.add_dart();
    const Dart d1 = edit.add_dart();
    EXPECT_TRUE(edit.link(Dim::Zero, d0, d1).has_value());
    static_cast<void>(edit.add_vertex_with_origin({d0, start, {}}, EditOrigin::fresh()));
    static_cast<void>(edit.add_vertex_with_origin({d1, end, {}}, EditOrigin::fresh()));
    return edit.add_edge_with_origin({d0, std::move(curve), {}}, EditOrigin::fresh());
}

// The same for the straight edge from `start` to `end`.
inline topology::EdgeKey free_edge(ModelEdit& edit, const Point3& start, const Point3& end) {
    const auto chord = end - start;
    const double length = chord.length();
    return free_edge(edit, start, end, geometry::dim3::Line{{start, chord / length}, length});
}

}  // namespace vorel::builders::fixtures
