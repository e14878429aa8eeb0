#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "builders/builder_errors.h"
#include "builders/edges/split_curve.h"
#include "geometry/interval.h"
#include "model/edit/model_edit.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::builders::edges {

// The result of an edge split. Separated: the edge was cut in two, its key
// now on the first piece, a new edge on the second, the new vertex between
// them. Placed: a closed edge without vertex received the vertex at the
// split point and stays one edge, closed at it.
struct EdgeSplit : support::VariantAccess<EdgeSplit> {
    struct Separated {
        topology::EdgeKey edge;
        topology::EdgeKey new_edge;
        topology::VertexKey vertex;
        friend bool operator==(const Separated&, const Separated&) = default;
    };
    struct Placed {
        topology::EdgeKey edge;
        topology::VertexKey vertex;
        friend bool operator==(const Placed&, const Placed&) = default;
    };

    using Variant = std::variant<Separated, Placed>;
    Variant value;

    friend bool operator==(const EdgeSplit&, const EdgeSplit&) = default;

    [[nodiscard]] bool is_separated() const { return is<Separated>(); }
    // The split edge's key, on the first piece.
    [[nodiscard]] topology::EdgeKey edge() const;
    [[nodiscard]] topology::VertexKey vertex() const;
};

// Why an edge split was refused. Codes: TrimFailed takes the code of its
// NURBS error (0 to 19), then 20 to 25 and 27 as below; 26 is never used.
// Callers retry at a corner on 25.
struct EdgeSplitError : support::VariantAccess<EdgeSplitError> {
    struct TrimFailed {
        CurveTrimFailure failure;
        friend bool operator==(const TrimFailed&, const TrimFailed&) = default;
    };
    struct MissingEdge {
        static constexpr std::uint8_t code = 20;
        topology::EdgeKey edge;
        friend bool operator==(const MissingEdge&, const MissingEdge&) = default;
    };
    struct ConnectedOutsideProfile {
        static constexpr std::uint8_t code = 21;
        topology::EdgeKey edge;
        friend bool operator==(const ConnectedOutsideProfile&, const ConnectedOutsideProfile&) = default;
    };
    struct BelongsToFace {
        static constexpr std::uint8_t code = 22;
        topology::EdgeKey edge;
        friend bool operator==(const BelongsToFace&, const BelongsToFace&) = default;
    };
    struct NonFiniteParameter {
        static constexpr std::uint8_t code = 23;
        double fraction = 0.0;
        friend bool operator==(const NonFiniteParameter&, const NonFiniteParameter&) = default;
    };
    // The fraction that was passed, and the edge's domain {min, max} in
    // curve parameters.
    struct OutsideDomain {
        static constexpr std::uint8_t code = 24;
        double fraction = 0.0;
        geometry::Interval domain;
        friend bool operator==(const OutsideDomain&, const OutsideDomain&) = default;
    };
    struct TooCloseToBoundary {
        static constexpr std::uint8_t code = 25;
        double fraction = 0.0;
        friend bool operator==(const TooCloseToBoundary&, const TooCloseToBoundary&) = default;
    };
    struct ModelEditFailed {
        static constexpr std::uint8_t code = 27;
        ModelEditFailure failure;
        friend bool operator==(const ModelEditFailed&, const ModelEditFailed&) = default;
    };

    using Variant = std::variant<TrimFailed, MissingEdge, ConnectedOutsideProfile, BelongsToFace, NonFiniteParameter,
                                 OutsideDomain, TooCloseToBoundary, ModelEditFailed>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, EdgeSplitError>)
    EdgeSplitError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure becomes ModelEditFailed.
    explicit EdgeSplitError(ModelEditError error) : value(ModelEditFailed{ModelEditFailure(std::move(error))}) {}

    friend bool operator==(const EdgeSplitError&, const EdgeSplitError&) = default;

    [[nodiscard]] std::uint8_t code() const;
    // "split parameter 1.5 is outside edge domain Interval { start: 0.0, end: 1.0 }".
    [[nodiscard]] std::string display() const;
};

// Cuts the free or profile edge `edge` (two darts, linked along alpha_1 at
// most) at `fraction` of its parameter range: the vertex at the split point
// ends the first piece, which keeps the key, and a new edge holds the
// second; links to neighbouring edges stay, so a profile stays one chain. A
// closed edge without vertex instead receives the vertex and stays one edge,
// and takes any fraction from 0 to 1. Every check comes before the first
// change; errors in this order: NonFiniteParameter, MissingEdge,
// ConnectedOutsideProfile, BelongsToFace, ConnectedOutsideProfile,
// OutsideDomain, TooCloseToBoundary (within 1e-9 of an end, for an edge
// with a vertex), TrimFailed; ModelEditFailed on a corrupted map.
[[nodiscard]] std::expected<EdgeSplit, EdgeSplitError> split_edge_edit(model::edit::ModelEdit& edit,
                                                                       topology::EdgeKey edge, double fraction);

// The same cut of an edge that bounds faces: every use of the edge is cut
// at once, one new dart per old dart, the new darts joined along alpha_2
// and alpha_3 as the old ones (a cut face joining a cavity's shell to the
// outer one is sewn to itself along alpha_3); pcurves are left to the
// caller. With `reversed` (the edge's darts run against its curve) the
// first piece is the reverse of the second computed piece and the second
// the reverse of the first. Errors as for `split_edge_edit`, without
// BelongsToFace; an edge whose darts are linked along alpha_0 or alpha_3
// to darts off the edge is ConnectedOutsideProfile.
[[nodiscard]] std::expected<EdgeSplit, EdgeSplitError> split_face_boundary_edge(model::edit::ModelEdit& edit,
                                                                                topology::EdgeKey edge, bool reversed,
                                                                                double fraction);

}  // namespace vorel::builders::edges
