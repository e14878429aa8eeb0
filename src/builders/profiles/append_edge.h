#pragma once

#include <expected>
#include <optional>

#include "builders/builder_errors.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::builders::profiles {

// How an edge continues a profile: the dart of the edge at the profile's
// end, the dart at its far end and the far end's point.
struct AppendOrientation {
    topology::Dart near;
    topology::Dart far;
    geometry::Point3 far_point;
    friend bool operator==(const AppendOrientation&, const AppendOrientation&) = default;
};

// The orientation in which the edge with ends (e0 at `start`, e1 at `end`)
// continues a profile ending at `profile_end`: from e0 when its start
// coincides with the profile's end (tried first), from e1 when its end does;
// none when neither does.
[[nodiscard]] std::optional<AppendOrientation> append_orientation(const geometry::Point3& profile_end,
                                                                  topology::Dart e0, const geometry::Point3& start,
                                                                  topology::Dart e1, const geometry::Point3& end);

// Extends the open profile `profile` by the free edge `edge` at the far end
// of its walk, reversed when the edge's end meets it; an edge whose far end
// meets the profile's start also closes the profile. The vertices that meet
// are merged into the profile's. Returns the profile's key, which keeps its
// dart. Every lookup and check comes before the first edit; errors:
// MissingProfile, ClosedProfile (before the edge is looked up),
// MissingVertexPoint, MissingEdge, NonContiguousEdge (profile end and edge
// start), and a failed sew through `polyline_edit_error`.
[[nodiscard]] std::expected<topology::ProfileKey, PolylineError> append_edge_edit(model::edit::ModelEdit& edit,
                                                                                  topology::ProfileKey profile,
                                                                                  topology::EdgeKey edge);

}  // namespace vorel::builders::profiles
