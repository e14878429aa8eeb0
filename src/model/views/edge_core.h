#pragma once

#include <vector>

#include "geometry/dim3/trimmed_curve.h"
#include "geometry/interval.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::model::views {

struct Edge;
class Face;
class Sheet;
class Vertex;

// A registered edge read through one dart of its 1-cell. The dart fixes the
// direction: the view runs from the vertex end of its dart to the vertex end
// of the dart's alpha_0 image, so views from opposite ends describe one edge
// both ways. A copyable value that borrows the model: meaningful only while
// the model stays unchanged. Nothing here changes the model but for building
// its derived indexes on first use; inconsistencies of the model are
// internal failures.
class EdgeCore {
public:
    EdgeCore(const Model& model, topology::EdgeKey key, topology::Dart dart) : model_(&model), key_(key), dart_(dart) {}

    [[nodiscard]] const Model& model() const { return *model_; }
    [[nodiscard]] topology::EdgeKey key() const { return key_; }
    [[nodiscard]] topology::Dart dart() const { return dart_; }

    // The view classified by the vertices at its two ends as seen from its
    // dart: Bounded for two different vertices, ClosedAtVertex when the
    // dart's end carries a vertex and the other end the same one or none,
    // Vertexless when the dart's end carries none.
    [[nodiscard]] Edge classify() const;

    // The curve parameters of the view's start and end. They are measured
    // from the edge record's dart: between its end vertices (a conic runs
    // forward by less than a turn, or a whole turn when both ends are one
    // point), or the curve's natural domain when an end has no vertex or the
    // curve closes at its one vertex. A view from the other end swaps them;
    // the curve is never reversed.
    [[nodiscard]] geometry::Interval parameter_interval() const;
    // A copy of the edge's curve over `parameter_interval`.
    [[nodiscard]] geometry::dim3::TrimmedCurve trimmed_curve() const;

    // The registered vertices on the edge, the one at the view's dart first.
    [[nodiscard]] std::vector<Vertex> vertices() const;
    // The faces around the edge, each once, oriented by the dart at which
    // the walk around the edge from the view's dart met them.
    [[nodiscard]] std::vector<Face> faces() const;
    // The sheets met on the 3-cells around the edge, one entry per 3-cell.
    [[nodiscard]] std::vector<Sheet> sheets() const;

    // Views are equal when they read the same model (by identity) through
    // the same key and dart.
    friend bool operator==(const EdgeCore&, const EdgeCore&) = default;

private:
    const Model* model_;
    topology::EdgeKey key_;
    topology::Dart dart_;
};

// Whether an edge whose one vertex stands at `p` runs whole around `curve`
// (a closed NURBS curve): `p` is where the curve closes, or the curve's ends
// meet within the length tolerance and `p` inverts onto them within the
// parameter tolerance, as a fitted closed section whose vertex another
// face's cut placed a few length tolerances off its ends. Elsewhere the
// vertex inverts at both ends and the edge would have no stretch at all.
[[nodiscard]] bool closes_around(const geometry::dim3::Curve& curve, const geometry::Point3& p);

}  // namespace vorel::model::views
