/*
 * Gathers the failures of a sweep in one value type, a wrapper around a std::variant of small
 * structs. The sweep's steps return a struct inside std::unexpected, and the converting
 * constructor wraps it in a SweepError on the way out. A failed model edit takes the explicit
 * constructor instead. Callers tell failures apart by the held alternative or its code, and read
 * the place of the failure (junction, edge, dart, fraction) from its fields.
 */
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "builders/builder_errors.h"
#include "geometry/nurbs/nurbs_error.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"

namespace vorel::builders::sweep {

using geometry::nurbs::NurbsError;

// The one error of sweeping a face along a spine. Each variant displays as
// one fixed sentence; the causes that some variants keep are never printed.
// Codes are the positions 0 to 20, given explicitly.
struct SweepError : support::VariantAccess<SweepError> {
    // check_spine tests for this first, since it goes on to read the front and back segments.
    struct EmptySpine {
        static constexpr std::uint8_t code = 0;
        friend bool operator==(const EmptySpine&, const EmptySpine&) = default;
    };
    // Segments junction - 1 and junction do not meet.
    struct DisjointSpine {
        static constexpr std::uint8_t code = 1;
        // Counts from 1, the index of the later segment. With three segments where the last one
        // starts away from the end of the second, junction is 2.
        std::size_t junction = 0;
        friend bool operator==(const DisjointSpine&, const DisjointSpine&) = default;
    };
    // For frames other than Axial, when the absolute dot product of face normal and start tangent
    // is below 0.999999999, a tilt of about 0.000045 rad. The normal may point either way along
    // the spine.
    struct SectionNotNormal {
        static constexpr std::uint8_t code = 2;
        friend bool operator==(const SectionNotNormal&, const SectionNotNormal&) = default;
    };
    // For the Axial frame, which accepts a tilted section but not one whose plane contains the
    // start tangent, where the dot product of normal and tangent is about zero.
    struct SectionAlongSpine {
        static constexpr std::uint8_t code = 3;
        friend bool operator==(const SectionAlongSpine&, const SectionAlongSpine&) = default;
    };
    struct SpineMeetsAxis {
        static constexpr std::uint8_t code = 4;
        double fraction = 0.0;
        friend bool operator==(const SpineMeetsAxis&, const SpineMeetsAxis&) = default;
    };
    struct SpineWithoutDirection {
        static constexpr std::uint8_t code = 5;
        double fraction = 0.0;
        friend bool operator==(const SpineWithoutDirection&, const SpineWithoutDirection&) = default;
    };
    struct StraightFrenetSpine {
        static constexpr std::uint8_t code = 6;
        double fraction = 0.0;
        friend bool operator==(const StraightFrenetSpine&, const StraightFrenetSpine&) = default;
    };
    // Within a segment 0 and the sample's fraction; at a junction the two
    // segment indices.
    struct SpineReverses {
        static constexpr std::uint8_t code = 7;
        double first = 0.0;
        double second = 0.0;
        friend bool operator==(const SpineReverses&, const SpineReverses&) = default;
    };
    // The spine's end lies within the length tolerance of its start. This is tested before the
    // junctions, so a closed spine with a gap is reported as closed.
    struct ClosedSpine {
        static constexpr std::uint8_t code = 8;
        friend bool operator==(const ClosedSpine&, const ClosedSpine&) = default;
    };
    // A turn (rad) that the smooth transition cannot take.
    struct SpineTurns {
        static constexpr std::uint8_t code = 9;
        std::size_t junction = 0;
        double angle = 0.0;
        friend bool operator==(const SpineTurns&, const SpineTurns&) = default;
    };
    // Comes from trimming the edge's curve to the piece in use or from converting that piece;
    // cause tells which error it was.
    struct EdgeWithoutNurbs {
        static constexpr std::uint8_t code = 10;
        NurbsError cause;
        topology::EdgeKey edge;
        friend bool operator==(const EdgeWithoutNurbs&, const EdgeWithoutNurbs&) = default;
    };
    // Also covers an edge that has both ends on the corner's axis but leaves it in between.
    struct EdgeCrossesAxis {
        static constexpr std::uint8_t code = 11;
        topology::EdgeKey edge;
        friend bool operator==(const EdgeCrossesAxis&, const EdgeCrossesAxis&) = default;
    };
    // A control point of the edge reaches further along the corner's turn vector than the length
    // tolerance.
    struct EdgeInsideTurn {
        static constexpr std::uint8_t code = 12;
        topology::EdgeKey edge;
        friend bool operator==(const EdgeInsideTurn&, const EdgeInsideTurn&) = default;
    };
    // Covers both steps of skinning: making the moved sections compatible and fitting the surface
    // through them.
    struct WallSkinningFailed {
        static constexpr std::uint8_t code = 13;
        NurbsError cause;
        topology::EdgeKey edge;
        friend bool operator==(const WallSkinningFailed&, const WallSkinningFailed&) = default;
    };
    // The surface exists, but one of its four side curves could not be taken from it.
    struct WallBoundaryFailed {
        static constexpr std::uint8_t code = 14;
        NurbsError cause;
        topology::EdgeKey edge;
        friend bool operator==(const WallBoundaryFailed&, const WallBoundaryFailed&) = default;
    };
    // Tested before everything else in a sweep, because the later checks view the face.
    struct MissingFace {
        static constexpr std::uint8_t code = 15;
        topology::FaceKey face;
        friend bool operator==(const MissingFace&, const MissingFace&) = default;
    };
    // The dart's edge has no key, or has a key that the model no longer contains.
    struct DartWithoutEdge {
        static constexpr std::uint8_t code = 16;
        topology::Dart dart;
        friend bool operator==(const DartWithoutEdge&, const DartWithoutEdge&) = default;
    };
    struct FaceWithoutOuterLoop {
        static constexpr std::uint8_t code = 17;
        friend bool operator==(const FaceWithoutOuterLoop&, const FaceWithoutOuterLoop&) = default;
    };
    struct SewFailed {
        static constexpr std::uint8_t code = 18;
        topology::Dart first;
        topology::Dart second;
        topology::Dim dim = topology::Dim::Two;
        friend bool operator==(const SewFailed&, const SewFailed&) = default;
    };
    // Any edit refused inside the wall builders or the sewing.
    struct TopologyFailed {
        static constexpr std::uint8_t code = 19;
        ModelEditFailure failure;
        friend bool operator==(const TopologyFailed&, const TopologyFailed&) = default;
    };
    // A sample count that would make the frame and wall lists unbounded.
    struct TooManySamples {
        static constexpr std::uint8_t code = 20;
        std::uint64_t count = 0;
        friend bool operator==(const TooManySamples&, const TooManySamples&) = default;
    };

    using Variant =
        std::variant<EmptySpine, DisjointSpine, SectionNotNormal, SectionAlongSpine, SpineMeetsAxis,
                     SpineWithoutDirection, StraightFrenetSpine, SpineReverses, ClosedSpine, SpineTurns,
                     EdgeWithoutNurbs, EdgeCrossesAxis, EdgeInsideTurn, WallSkinningFailed, WallBoundaryFailed,
                     MissingFace, DartWithoutEdge, FaceWithoutOuterLoop, SewFailed, TopologyFailed, TooManySamples>;
    // The alternatives stand in Variant in the order of their codes, so the index of the held one
    // equals its code. Keep both in step when adding one: the next goes last, with code 21.
    Variant value;

    // Implicit on purpose: a function returning std::expected with a SweepError can then return
    // std::unexpected(EmptySpine{}) directly. Excluding SweepError itself leaves copies and moves
    // to the ordinary constructors, which this forwarding template would otherwise compete with
    // for a non-const lvalue.
    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, SweepError>)
    SweepError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure, whatever its variant, becomes
    // TopologyFailed.
    explicit SweepError(ModelEditError error) : value(TopologyFailed{ModelEditFailure(std::move(error))}) {}

    // Compares the held alternative first and then its fields, so two errors that display alike
    // can still differ in their cause.
    friend bool operator==(const SweepError&, const SweepError&) = default;

    [[nodiscard]] std::uint8_t code() const;
    // "the spine turns 1.5707963267948966 radians at junction 1".
    [[nodiscard]] std::string display() const;
};

// The most samples per curved segment that a sweep takes.
inline constexpr std::uint64_t max_samples_per_segment = 1024;

}  // namespace vorel::builders::sweep
