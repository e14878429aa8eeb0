#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/vector3.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::model {
class Model;
}

namespace vorel::model::views {

struct Edge;
struct FaceLoopCycles;
class Loop;
class Vertex;

// A registered face in one of its two orientations: not reversed runs like
// the face's seed dart, reversed the opposite way. A face's orientation is
// no stored flag but the direction in which its loops run from their seeds.
// A copyable value that borrows the model: meaningful only while the model
// stays unchanged. Inconsistencies of the model are internal failures.
class Face {
public:
    Face(const Model& model, topology::FaceKey key, bool reversed) : model_(&model), key_(key), reversed_(reversed) {}

    // The face whose 2-cell holds `dart`, oriented by that dart: reversed
    // when the dart runs opposite to the face's seed. None when no face is
    // registered on the 2-cell.
    [[nodiscard]] static std::optional<Face> from_dart(const Model& model, topology::Dart dart);

    [[nodiscard]] const Model& model() const { return *model_; }
    [[nodiscard]] topology::FaceKey key() const { return key_; }
    [[nodiscard]] bool is_reversed() const { return reversed_; }
    // The same face in the other orientation.
    [[nodiscard]] Face reversed() const { return {*model_, key_, !reversed_}; }

    // The boundary cycles of the face's region, walked over the cut edges the
    // face owns (seams, bridges) without listing them, each with the kind
    // the face record declares for it (Outer where it declares none), in the
    // view's direction; outer loops first, the others in traced order.
    [[nodiscard]] std::vector<Loop> loops() const;
    // The first outer loop, or none.
    [[nodiscard]] std::optional<Loop> outer_loop() const;
    // The loop that runs along the edge of `dart`; none is an internal
    // failure.
    [[nodiscard]] Loop loop_from_seed(topology::Dart dart) const;
    // The darts of the 2-cells of the loop seeds (of the closed seed for a
    // face without boundary), each once, seed by seed breadth-first.
    [[nodiscard]] std::vector<topology::Dart> region_darts() const;

    // The edges of every loop in loop order; an edge used twice is listed
    // twice.
    [[nodiscard]] std::vector<Edge> edges() const;
    // The vertices of every loop in loop order.
    [[nodiscard]] std::vector<Vertex> vertices() const;

    // A copy of the face's pcurve of the edge use at `dart` (else at its
    // alpha_0, else its alpha_2 image), its interval swapped when the view
    // is reversed; none when the face has none there.
    [[nodiscard]] std::optional<geometry::dim2::TrimmedCurve2> pcurve(topology::Dart dart) const;

    // The signed area of the outer boundary laid into one chart of the
    // surface: positive when the view's boundary runs counter-clockwise in
    // (u, v). None for a key that is not live, a face that cannot be laid
    // out, or one with no boundary points. Caches the chart layout in the
    // model's realization cache, once per model state and orientation.
    [[nodiscard]] std::optional<double> boundary_signed_area() const;
    // The surface normal at native (u, v), turned against the surface where
    // the view's boundary runs clockwise in the chart; the point is not
    // tested against the loops. A key that is not live is an internal
    // failure.
    [[nodiscard]] geometry::Vector3 normal_at(double u, double v) const;

    friend bool operator==(const Face&, const Face&) = default;

private:
    // The boundary cycles of the unreversed view with their kinds, outer
    // loops first, traced from the face's region.
    [[nodiscard]] FaceLoopCycles trace_cycles() const;
    // What `trace_cycles` gives, kept in the model's realization cache: the
    // kept cycles while the model reads alike to their trace, else traced
    // afresh and kept.
    [[nodiscard]] std::shared_ptr<const FaceLoopCycles> kept_cycles() const;

    const Model* model_;
    topology::FaceKey key_;
    bool reversed_;
};

}  // namespace vorel::model::views
