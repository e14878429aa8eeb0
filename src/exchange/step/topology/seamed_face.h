#pragma once

#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "geometry/point2.h"
#include "model/views/face.h"
#include "model/views/unwrapped_face_domain.h"
#include "support/variant_access.h"
#include "topology/dart.h"

namespace vorel::exchange::step::topology {

// One element of a written bound, in the order of travel: a use of a real
// edge (the face's own dart, which fixes the direction), or a straight
// stretch of the face's unwrapped (u, v) chart that export writes as a seam.
struct SeamedEdge : support::VariantAccess<SeamedEdge> {
    struct Edge {
        vorel::topology::Dart dart;
        friend bool operator==(const Edge&, const Edge&) = default;
    };
    struct Stretch {
        geometry::Point2 from;
        geometry::Point2 to;
        friend bool operator==(const Stretch&, const Stretch&) = default;
    };

    using Variant = std::variant<Edge, Stretch>;
    Variant value;

    friend bool operator==(const SeamedEdge&, const SeamedEdge&) = default;
};

// A closed cycle in one continuous chart: the last element ends where the
// first starts.
struct SeamedBound {
    std::vector<SeamedEdge> edges;
    bool outer = false;

    friend bool operator==(const SeamedBound&, const SeamedBound&) = default;
};

// A face laid out for writing: the outer bound first (none when every loop
// of the face is a hole), then one bound per further loop of the unwrapped
// domain, in its order. For a face with
// boundary loops it keeps the unwrapped domain and, per inner loop of the
// face in loop order, the darts of its edge uses, for rerouting a ring's
// cut around its holes.
struct SeamedFace {
    std::vector<SeamedBound> bounds;
    std::optional<model::views::UnwrappedFaceDomain> domain;
    std::vector<std::vector<vorel::topology::Dart>> inner_darts;

    // The seamed form of `face`, or the sentence saying why it has none. A
    // face without boundary becomes the sides of its support's domain that
    // do not collapse. A key that names no face is an internal failure.
    [[nodiscard]] static std::expected<SeamedFace, std::string> of_face(const model::views::Face& face);
};

// One bound from the pieces of an unwrapped loop: per piece the stretches
// of its lead-in up to its chart start (empty and collapsed ones dropped,
// and gaps where the piece starts at the vertex the one before it ends
// at), then the piece's edge use.
[[nodiscard]] SeamedBound seamed_bound(const model::views::Face& face,
                                       const model::views::UnwrappedFaceDomainLoop& loop, bool outer);

// Whether a straight stretch from `from` to `to` would be empty (at most
// 1e-9 long), lie along a collapsed row of the face's support (both ends
// and the midpoint on one), or, when the edge uses it joins meet at one
// vertex (`at_one_vertex`), span no more than 1e-7 mm in space (a gap
// within the written uncertainty).
[[nodiscard]] bool collapses(const model::views::Face& face, geometry::Point2 from, geometry::Point2 to,
                             bool at_one_vertex);

}  // namespace vorel::exchange::step::topology
