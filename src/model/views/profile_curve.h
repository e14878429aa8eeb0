#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/views/edge.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::model::views {

// Why a chain of edges could not be read as one curve, or cut into pieces.
struct ProfileCurveError : support::VariantAccess<ProfileCurveError> {
    // No edge was given.
    struct EmptyTraversal {
        friend bool operator==(const EmptyTraversal&, const EmptyTraversal&) = default;
    };
    // The chain names this edge a second time.
    struct RepeatedEdge {
        topology::EdgeKey key;
        friend bool operator==(const RepeatedEdge&, const RepeatedEdge&) = default;
    };
    // The part of this edge is not longer than 1e-9 mm.
    struct DegenerateEdge {
        topology::EdgeKey key;
        friend bool operator==(const DegenerateEdge&, const DegenerateEdge&) = default;
    };
    // No part at all, or a chain not longer than 1e-9 mm.
    struct DegenerateTraversal {
        friend bool operator==(const DegenerateTraversal&, const DegenerateTraversal&) = default;
    };
    // Kept for callers that rotate open chains; raised by nothing here.
    struct OpenTraversalRotation {
        friend bool operator==(const OpenTraversalRotation&, const OpenTraversalRotation&) = default;
    };
    // `subdivided` was given fewer than two parameters.
    struct TooFewBoundaries {
        std::size_t got = 0;
        friend bool operator==(const TooFewBoundaries&, const TooFewBoundaries&) = default;
    };
    // The piece between these two parameters, as given, spans a corner.
    struct PieceCrossesCorner {
        double from = 0.0;
        double to = 0.0;
        friend bool operator==(const PieceCrossesCorner&, const PieceCrossesCorner&) = default;
    };

    using Variant = std::variant<EmptyTraversal, RepeatedEdge, DegenerateEdge, DegenerateTraversal,
                                 OpenTraversalRotation, TooFewBoundaries, PieceCrossesCorner>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, ProfileCurveError>)
    ProfileCurveError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const ProfileCurveError&, const ProfileCurveError&) = default;

    // "RepeatedEdge { key: EdgeKey(3v1) }", "EmptyTraversal",
    // "PieceCrossesCorner { from: 0.0, to: 1.0 }".
    [[nodiscard]] std::string debug() const;
};

// A chain of edges read as one curve whose normalised parameter runs from 0
// to 1 by arc length: each edge is one part, placed by its share of the
// total length, and within a part the parameter maps linearly onto the
// edge curve's own. A closed chain wraps its parameter around. A plain value
// that owns copies of the trimmed curves and borrows the edge views, so it
// lives no longer than their model.
class ProfileCurve {
public:
    // One part of a chain before it is placed.
    struct Part {
        Edge edge;
        // The part's curve over its native interval, in the direction of
        // travel (the interval may run downwards).
        geometry::dim3::TrimmedCurve curve;
        // The part begins at a corner of the chain, where it may be cut or
        // re-seamed.
        bool starts_at_vertex = false;
    };
    // A part with the normalised parameters where it begins and ends.
    struct PlacedPart {
        Edge edge;
        geometry::dim3::TrimmedCurve curve;
        bool starts_at_vertex = false;
        double start = 0.0;
        double end = 0.0;
    };

    // One part per edge, in the given order, each over the edge's trimmed
    // curve as the view runs; every part starts at a vertex but a first
    // edge without any. The caller answers for connectivity and closedness.
    // Errors: EmptyTraversal; RepeatedEdge (checked over all edges before
    // any length is measured); those of `from_parts`.
    [[nodiscard]] static std::expected<ProfileCurve, ProfileCurveError> from_edges(std::vector<Edge> edges,
                                                                                   bool closed);
    // Places the parts by arc length, the last ending at exactly 1.0.
    // Errors: DegenerateTraversal for no part, DegenerateEdge for the first
    // part not longer than 1e-9 mm (a piece without length included),
    // DegenerateTraversal for a total not longer than 1e-9 mm.
    [[nodiscard]] static std::expected<ProfileCurve, ProfileCurveError> from_parts(std::vector<Part> parts,
                                                                                   bool closed);

    [[nodiscard]] const std::vector<PlacedPart>& parts() const { return parts_; }
    // The total arc length (mm), above 1e-9.
    [[nodiscard]] double length() const { return length_; }
    [[nodiscard]] bool is_closed() const { return closed_; }

    // The point at normalised parameter u: clamped to [0, 1] on an open
    // chain, wrapped on a closed one. A part boundary belongs to the part
    // after it, 1e-9 mm of slack included. NaN gives a NaN point.
    [[nodiscard]] geometry::Point3 point_at(double u) const;
    // Twice the area vector (Newell) of the polygon through 32 samples: a
    // closed chain's stop one step before the seam, an open chain's include
    // both ends. Its direction is the sense in which the chain turns.
    [[nodiscard]] geometry::Vector3 turning_normal() const;
    // One trimmed curve per consecutive pair of `params`, each within one
    // part; on a closed chain a piece ending on the seam ends at 1. Errors:
    // TooFewBoundaries; PieceCrossesCorner with the pair as given.
    [[nodiscard]] std::expected<std::vector<geometry::dim3::TrimmedCurve>, ProfileCurveError> subdivided(
        std::span<const double> params) const;

    // The chain run backwards: parts in the opposite order, each with its
    // interval swapped and the corner flag of the part that followed it.
    [[nodiscard]] ProfileCurve reversed() const;
    // A closed chain re-seamed at normalised parameter s: a whole periodic
    // part shifted along its period, otherwise the chain started at the
    // corner or the point of the part holding s (a part split in two there
    // adds one part). Errors: DegenerateEdge for a split-off end not longer
    // than 1e-9 mm.
    [[nodiscard]] std::expected<ProfileCurve, ProfileCurveError> reseamed(double s) const;

private:
    ProfileCurve(std::vector<PlacedPart> parts, double length, bool closed)
        : parts_(std::move(parts)), length_(length), closed_(closed) {}

    // u clamped or wrapped into [0, 1].
    [[nodiscard]] double normalized(double u) const;
    // The first part k with u < end(k) - tol, else the last.
    [[nodiscard]] std::size_t part_holding(double u) const;
    // 1e-9 mm as a share of the chain.
    [[nodiscard]] double tolerance() const { return 1e-9 / length_; }

    std::vector<PlacedPart> parts_;
    double length_ = 0.0;
    bool closed_ = false;
};

}  // namespace vorel::model::views
