#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/point3.h"
#include "topology/dart.h"

namespace vorel::topology {

// The payload datum of a record under the standard payload: unset when an
// edit registers the record, set (without content) by the commit.
using StandardDatum = std::optional<std::monostate>;

// The record of a vertex: a dart of its 0-cell (after commit the smallest)
// and its position (mm).
struct VertexAttr {
    Dart dart;
    geometry::Point3 point;
    StandardDatum data;

    friend bool operator==(const VertexAttr&, const VertexAttr&) = default;
};

// The record of an edge: a dart of its 1-cell and its support curve, of
// which the edge covers the stretch between its end vertices.
struct EdgeAttr {
    Dart dart;
    geometry::dim3::Curve curve;
    StandardDatum data;

    friend bool operator==(const EdgeAttr&, const EdgeAttr&) = default;
};

// The record of a profile (wire): one of its darts.
struct ProfileAttr {
    Dart dart;
    StandardDatum data;

    friend bool operator==(const ProfileAttr&, const ProfileAttr&) = default;
};

// The record of a sheet (shell): one of its darts.
struct SheetAttr {
    Dart root;
    StandardDatum data;

    friend bool operator==(const SheetAttr&, const SheetAttr&) = default;
};

// The record of a solid: a dart of its outer shell and one dart per inner
// shell (cavity). No list and an empty list both mean no cavity; the two are
// kept apart because the JSON form writes them differently.
struct SolidAttr {
    StandardDatum data;
    Dart outer_shell;
    std::optional<std::vector<Dart>> inner_shells;

    friend bool operator==(const SolidAttr&, const SolidAttr&) = default;
};

}  // namespace vorel::topology
