#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/model_fixtures.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"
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

// The points of the vertices met by the walk of `profile` from its dart.
inline std::vector<Point3> walked_points(const Model& model, topology::ProfileKey profile) {
    std::vector<Point3> points;
    const auto view = model::views::Profile(model, model.profiles().get(profile)->dart);
    for (const auto& vertex : view.vertices()) points.push_back(model.vertices().get(vertex.key())->point);
    return points;
}

// A cubic NURBS curve over [0, 1] with one inner knot at 0.5.
inline geometry::dim3::nurbs::NurbsCurve cubic_spline() {
    namespace nurbs = geometry::dim3::nurbs;
    auto polygon = nurbs::ControlPolygon::from_homogeneous(
        {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}, {5, 1, 0, 1}});
    return *nurbs::NurbsCurve::create(3, std::move(*polygon),
                                      *nurbs::KnotVector::create({0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
}

}  // namespace vorel::builders::fixtures
