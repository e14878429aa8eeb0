#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "builders/builder_errors.h"
#include "builders/faces/face_edge_split_error.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "model/views/unwrapped_face_domain.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// The values that travel between the stages that cut faces along curves
// lying on them: the curves to imprint, the chords and graphs found among
// them, the records of what a split created, and the one error of all
// these stages. Plain values holding keys and darts, never references.
namespace vorel::builders::faces {

// Two uv points, or an imprint's two ends, closer than this coincide.
inline constexpr double imprint_tolerance = 1e-9;

// Whether a signed area in the parameter plane (in its units squared) tells
// a sense: it is told from zero against the square of `imprint_tolerance`,
// so that the loops of a face a few micrometres across keep theirs.
[[nodiscard]] inline bool has_sense(double area) { return std::abs(area) > imprint_tolerance * imprint_tolerance; }

// One curve to imprint on one face: the 3D piece and the same piece in the
// face's parameter plane, both running the same way. Either interval may run
// backwards, the imprint then running against its curve's parameter.
struct FaceImprint {
    geometry::dim3::TrimmedCurve curve;
    geometry::dim2::TrimmedCurve2 pcurve;

    friend bool operator==(const FaceImprint&, const FaceImprint&) = default;

    // A deep copy: curves and NURBS data are values, so nothing is shared.
    [[nodiscard]] FaceImprint clone() const { return *this; }
    // The piece between the fractions a and b of both intervals; fractions
    // outside [0, 1] extend it, a > b runs it backwards.
    [[nodiscard]] FaceImprint trimmed(double a, double b) const;
    // The same piece run the other way: both intervals' ends exchanged.
    [[nodiscard]] FaceImprint reversed() const;
    // Whether the pcurve ends within 1e-9 of its start.
    [[nodiscard]] bool is_closed() const;
};

// One piece of a chord: the imprint's position in the face's list, whether
// the stored imprint was reversed to run along the chord, and that oriented
// copy.
struct ChordStep {
    std::size_t index = 0;
    bool reversed = false;
    FaceImprint imprint;
    friend bool operator==(const ChordStep&, const ChordStep&) = default;
};

// A chord that divides a face: its pieces end to start, from the loop corner
// `start` to the loop corner `end` (equal when it comes back to its corner).
struct FaceImprintCut {
    std::vector<ChordStep> pieces;
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const FaceImprintCut&, const FaceImprintCut&) = default;
};

// One new edge made along an imprint: the imprint's position in the
// caller's list and the normalised imprint parameters at the edge's start
// and end ((0, 1) along a whole imprint, (1, 0) against it).
struct FaceImprintSection {
    topology::EdgeKey edge;
    std::size_t imprint = 0;
    std::pair<double, double> range{0.0, 1.0};
    friend bool operator==(const FaceImprintSection&, const FaceImprintSection&) = default;
};

// One split of one face: the edges made, in chord order; `face` keeps its
// key and one part, `new_face` holds the other. Joining the two wrapping
// loops of a ring divides nothing: `new_face` is then `face`.
struct FaceImprintSplit {
    std::vector<FaceImprintSection> sections;
    topology::FaceKey face;
    topology::FaceKey new_face;
    friend bool operator==(const FaceImprintSplit&, const FaceImprintSplit&) = default;
};

// A corner of a face loop in the face's parameter plane, with the vertex
// registered there, if any.
struct BoundaryCorner {
    geometry::Point2 uv;
    std::optional<topology::VertexKey> vertex;
    friend bool operator==(const BoundaryCorner&, const BoundaryCorner&) = default;
};

// One link of a chain of imprints around a periodic face.
struct ChainLink {
    FaceImprint imprint;
    std::size_t index = 0;
    std::pair<double, double> range{0.0, 1.0};
    friend bool operator==(const ChainLink&, const ChainLink&) = default;
};

// A piece of an open imprint between two nodes of the imprint graph: the
// imprint's fractions t0 and t1 at the nodes a and b.
struct ImprintGraphPiece {
    double t0 = 0.0;
    double t1 = 1.0;
    std::size_t a = 0;
    std::size_t b = 0;
    std::size_t imprint = 0;
    friend bool operator==(const ImprintGraphPiece&, const ImprintGraphPiece&) = default;
};

// The arrangement of a face's open imprints: points closer than 1e-9 share a
// node, and each piece joins two nodes.
struct FaceImprintGraph {
    std::vector<geometry::Point2> nodes;
    std::vector<ImprintGraphPiece> pieces;
    friend bool operator==(const FaceImprintGraph&, const FaceImprintGraph&) = default;
};

// The error of every stage that cuts a face along imprints. It has no text:
// callers report it with their own sentence.
struct FaceImprintSplitError : support::VariantAccess<FaceImprintSplitError> {
    // The face is not live, or a ring face does not carry two wrapping loops.
    struct MissingFace {
        topology::FaceKey face;
        friend bool operator==(const MissingFace&, const MissingFace&) = default;
    };
    struct InnerLoopUnassigned {
        topology::FaceKey face;
        friend bool operator==(const InnerLoopUnassigned&, const InnerLoopUnassigned&) = default;
    };
    struct MissingPcurve {
        topology::FaceKey face;
        topology::Dart dart;
        friend bool operator==(const MissingPcurve&, const MissingPcurve&) = default;
    };
    struct LoopNotOnFace {
        topology::FaceKey face;
        topology::Dart dart;
        friend bool operator==(const LoopNotOnFace&, const LoopNotOnFace&) = default;
    };
    struct NoCutAttachment {
        topology::FaceKey face;
        topology::Dart dart;
        friend bool operator==(const NoCutAttachment&, const NoCutAttachment&) = default;
    };
    struct CutUnassigned {
        topology::FaceKey face;
        topology::Dart dart;
        friend bool operator==(const CutUnassigned&, const CutUnassigned&) = default;
    };
    struct UnkeyedBoundaryEdge {
        topology::Dart dart;
        friend bool operator==(const UnkeyedBoundaryEdge&, const UnkeyedBoundaryEdge&) = default;
    };
    struct EdgeSplitFailed {
        FaceEdgeSplitError error;
        friend bool operator==(const EdgeSplitFailed&, const EdgeSplitFailed&) = default;
    };
    struct SewFailed {
        ModelEditFailure failure;
        topology::FaceKey face;
        friend bool operator==(const SewFailed&, const SewFailed&) = default;
    };
    struct ImprintNotRealized {
        topology::FaceKey face;
        std::size_t index = 0;
        friend bool operator==(const ImprintNotRealized&, const ImprintNotRealized&) = default;
    };
    struct TooManyChordSplits {
        topology::FaceKey face;
        friend bool operator==(const TooManyChordSplits&, const TooManyChordSplits&) = default;
    };
    struct TrimDomainFailed {
        model::views::UnwrappedFaceDomainError error;
        friend bool operator==(const TrimDomainFailed&, const TrimDomainFailed&) = default;
    };
    struct Nurbs {
        geometry::nurbs::NurbsError error;
        friend bool operator==(const Nurbs&, const Nurbs&) = default;
    };
    struct Intersection {
        geometry::dim3::intersections::IntersectionError error;
        friend bool operator==(const Intersection&, const Intersection&) = default;
    };
    struct ModelEdit {
        ModelEditFailure failure;
        friend bool operator==(const ModelEdit&, const ModelEdit&) = default;
    };

    using Variant = std::variant<MissingFace, InnerLoopUnassigned, MissingPcurve, LoopNotOnFace, NoCutAttachment,
                                 CutUnassigned, UnkeyedBoundaryEdge, EdgeSplitFailed, SewFailed, ImprintNotRealized,
                                 TooManyChordSplits, TrimDomainFailed, Nurbs, Intersection, ModelEdit>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, FaceImprintSplitError>)
    FaceImprintSplitError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure becomes ModelEdit.
    explicit FaceImprintSplitError(model::edit::ModelEditError error)
        : value(ModelEdit{ModelEditFailure(std::move(error))}) {}

    friend bool operator==(const FaceImprintSplitError&, const FaceImprintSplitError&) = default;
};

}  // namespace vorel::builders::faces
