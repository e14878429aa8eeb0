#pragma once

#include <expected>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "builders/revolve/revolve_error.h"
#include "builders/sheets.h"
#include "geometry/axis.h"
#include "geometry/dim3/curve.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/edge.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// The edge that a revolve turns, captured before any edit, the checks that
// refuse it, and the gluing of two revolved edges into one.
namespace vorel::builders::revolve {

// An owned snapshot of one edge to revolve, read from one dart of it.
struct RevolvedSourceEdge {
    // The edge's curve as stored, not trimmed.
    geometry::dim3::Curve curve;
    topology::EdgeKey edge;
    topology::Dart dart;
    std::optional<topology::VertexKey> start_vertex;
    geometry::Point3 start;
    // For an edge that is not bounded by two vertices, the start again.
    std::optional<topology::VertexKey> end_vertex;
    geometry::Point3 end;

    // Captures the edge of `view`, whose key the caller has checked, from
    // the view's dart. MissingVertexPoint with the dart, then its alpha_0
    // image, that has no point.
    [[nodiscard]] static std::expected<RevolvedSourceEdge, RevolveError> from_edge(const model::Model& model,
                                                                                   const model::views::Edge& view);

    // (t0, t1): the curve parameters of `start` and `end`. A circle or an
    // ellipse runs forward from t0, by a whole turn when the two points
    // meet (squared distance at most 1e-18).
    [[nodiscard]] std::pair<double, double> parameters() const;
};

// EdgeOnAxis when both ends of `source` lie on the axis, EdgeTouchesAxis
// when one does. Only the ends are read.
[[nodiscard]] std::expected<void, RevolveError> validate_revolvable_radii(const geometry::Axis& axis,
                                                                          const RevolvedSourceEdge& source);

// Whether a whole turn may consume `source`: a registered edge on its
// dart's 1-cell (else MissingEdge), both of its darts free along alpha_1,
// alpha_2 and alpha_3, two distinct darts, no face around it (else
// EdgeNotIsolated).
[[nodiscard]] std::expected<void, RevolveError> validate_consumable_source_edge(const model::edit::ModelEdit& edit,
                                                                                const RevolvedSourceEdge& source);

// The vertices at `dart` and at its alpha_0 image; MissingVertexPoint with
// the dart whose vertex is missing.
[[nodiscard]] std::expected<std::pair<topology::VertexKey, topology::VertexKey>, RevolveError> edge_end_vertices(
    const model::Model& model, topology::Dart dart);

// The records of the two sides that `sew_revolved_alpha2_edges` glues, read
// before the sew: MissingEdgeCurve naming a, then b; the errors of
// `edge_end_vertices` of a, then of b.
struct RevolvedSewSides {
    topology::Dart a;
    topology::Dart b;
    sheets::SideRecords side_a;
    sheets::SideRecords side_b;

    [[nodiscard]] static std::expected<RevolvedSewSides, RevolveError> read(const model::Model& model, topology::Dart a,
                                                                            topology::Dart b);
    // Sews a with b along alpha_2 and merges the removed side's records into
    // the survivor's: `survivor_a` keeps a's edge and vertices, else b's.
    // SewFailed {a, b, Two} when the sew is refused, with nothing changed.
    [[nodiscard]] std::expected<void, RevolveError> sew(model::edit::ModelEdit& edit, bool survivor_a) const;
};

// Pairs of sides read at once and sewn in order, so that the model's
// derived indexes are built once for the whole batch rather than once per
// pair. A later pair reads a record that an earlier pair's merge removed as
// the record it was merged into, as a read made after that sew would find
// it.
class RevolvedSewBatch {
public:
    // Reads the sides of a and b (`RevolvedSewSides::read`).
    [[nodiscard]] std::expected<void, RevolveError> add(const model::Model& model, topology::Dart a, topology::Dart b);
    // Sews every pair in order, merging each removed side's records into the
    // survivor's (`survivor_a` keeps a's); the first refused sew ends it.
    [[nodiscard]] std::expected<void, RevolveError> sew(model::edit::ModelEdit& edit, bool survivor_a);

private:
    [[nodiscard]] sheets::SideRecords current(const sheets::SideRecords& side) const;
    void record(const sheets::SideRecords& survivor, const sheets::SideRecords& removed);

    std::vector<RevolvedSewSides> pairs_;
    std::map<topology::EdgeKey, topology::EdgeKey> merged_edges_;
    std::map<topology::VertexKey, topology::VertexKey> merged_vertices_;
};

// Sews the edges of the darts a and b along alpha_2 and merges their edge
// and vertex records into those of `survivor`, `removed` being the other of
// the two. Errors: those of `RevolvedSewSides::read`; MissingEdgeCurve
// naming survivor when (survivor, removed) is neither (a, b) nor (b, a);
// SewFailed.
[[nodiscard]] std::expected<void, RevolveError> sew_revolved_alpha2_edges(model::edit::ModelEdit& edit,
                                                                          topology::Dart a, topology::Dart b,
                                                                          topology::Dart survivor,
                                                                          topology::Dart removed);

}  // namespace vorel::builders::revolve
