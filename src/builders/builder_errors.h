#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "model/edit/model_edit_error.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/planar/planarity_error.h"

// The errors of the edge, profile and planar-face builders. Every variant
// displays as one fixed sentence without a closing full stop; a variant that
// wraps a lower error never prints it. Callers test the variants by their
// numeric codes, which are part of the contract: they are given explicitly
// here and never follow from the order of declaration.
namespace vorel::builders {

using model::edit::ModelEditError;

// A `ModelEditError` in a shared, immutable allocation, so that the builder
// errors that carry one stay cheap to copy.
class ModelEditFailure {
public:
    explicit ModelEditFailure(ModelEditError error)
        : error_(std::make_shared<const ModelEditError>(std::move(error))) {}

    [[nodiscard]] const ModelEditError& error() const { return *error_; }

    // "ModelEditFailure(" + the wrapped error's debug form + ")".
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const ModelEditFailure& a, const ModelEditFailure& b) {
        return a.error_ == b.error_ || *a.error_ == *b.error_;
    }

private:
    std::shared_ptr<const ModelEditError> error_;
};

// The code of an edit error, 0 to 19, which the builder errors that hold one
// keep as their own: MissingDart 8, SameDart 11, DartNotFree 12,
// DartAlreadyFree 13, NotSewable 14, and so on in the edit layer's order.
[[nodiscard]] std::uint8_t model_edit_code(const ModelEditError& error);

// The error of the edge builders, codes 0 to 4.
struct EdgeCreationError : support::VariantAccess<EdgeCreationError> {
    struct CoincidentPoints {
        static constexpr std::uint8_t code = 0;
        geometry::Point3 start;
        geometry::Point3 end;
        friend bool operator==(const CoincidentPoints&, const CoincidentPoints&) = default;
    };
    struct InvalidRadius {
        static constexpr std::uint8_t code = 1;
        double radius = 0.0;
        friend bool operator==(const InvalidRadius&, const InvalidRadius&) = default;
    };
    struct InvalidPitch {
        static constexpr std::uint8_t code = 2;
        double pitch = 0.0;
        friend bool operator==(const InvalidPitch&, const InvalidPitch&) = default;
    };
    struct InvalidAngle {
        static constexpr std::uint8_t code = 3;
        // A static text naming the angle ("start").
        std::string_view name;
        double angle = 0.0;
        friend bool operator==(const InvalidAngle&, const InvalidAngle&) = default;
    };
    struct ModelEditFailed {
        static constexpr std::uint8_t code = 4;
        ModelEditFailure failure;
        friend bool operator==(const ModelEditFailed&, const ModelEditFailed&) = default;
    };

    using Variant = std::variant<CoincidentPoints, InvalidRadius, InvalidPitch, InvalidAngle, ModelEditFailed>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, EdgeCreationError>)
    EdgeCreationError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure becomes ModelEditFailed.
    explicit EdgeCreationError(ModelEditError error) : value(ModelEditFailed{ModelEditFailure(std::move(error))}) {}

    friend bool operator==(const EdgeCreationError&, const EdgeCreationError&) = default;

    [[nodiscard]] std::uint8_t code() const;
    // "start and end points are coincident: [0.0, 0.0, 0.0] and [1e-10, 0.0, 0.0]".
    [[nodiscard]] std::string display() const;
    // "InvalidRadius { radius: 0.0 }", "ModelEditFailed(ModelEditFailure(...))";
    // only for the texts of internal failures.
    [[nodiscard]] std::string debug() const;
};

// The error of the profile builders. Codes: the position in the list plus
// 5, except EdgeCreationFailed, which takes the code of the edge error it
// holds (0 to 4).
struct PolylineError : support::VariantAccess<PolylineError> {
    struct EmptyPolyline {
        static constexpr std::uint8_t code = 5;
        friend bool operator==(const EmptyPolyline&, const EmptyPolyline&) = default;
    };
    struct DisconnectedEdges {
        static constexpr std::uint8_t code = 6;
        friend bool operator==(const DisconnectedEdges&, const DisconnectedEdges&) = default;
    };
    struct NonManifoldEdgeConnection {
        static constexpr std::uint8_t code = 7;
        geometry::Point3 point;
        friend bool operator==(const NonManifoldEdgeConnection&, const NonManifoldEdgeConnection&) = default;
    };
    struct InvalidPolygon {
        static constexpr std::uint8_t code = 8;
        std::size_t point_count = 0;
        friend bool operator==(const InvalidPolygon&, const InvalidPolygon&) = default;
    };
    struct ClosedProfile {
        static constexpr std::uint8_t code = 9;
        topology::Dart dart;
        friend bool operator==(const ClosedProfile&, const ClosedProfile&) = default;
    };
    struct MissingProfile {
        static constexpr std::uint8_t code = 10;
        topology::ProfileKey profile;
        friend bool operator==(const MissingProfile&, const MissingProfile&) = default;
    };
    struct MissingEdge {
        static constexpr std::uint8_t code = 11;
        topology::EdgeKey edge;
        friend bool operator==(const MissingEdge&, const MissingEdge&) = default;
    };
    struct NonContiguousEdge {
        static constexpr std::uint8_t code = 12;
        geometry::Point3 profile_end;
        geometry::Point3 edge_start;
        friend bool operator==(const NonContiguousEdge&, const NonContiguousEdge&) = default;
    };
    struct OpenProfile {
        static constexpr std::uint8_t code = 13;
        topology::Dart dart;
        friend bool operator==(const OpenProfile&, const OpenProfile&) = default;
    };
    struct NonPlanarProfile {
        static constexpr std::uint8_t code = 14;
        topology::planar::PlanarityError error;
        friend bool operator==(const NonPlanarProfile&, const NonPlanarProfile&) = default;
    };
    struct MissingVertexPoint {
        static constexpr std::uint8_t code = 15;
        topology::Dart dart;
        friend bool operator==(const MissingVertexPoint&, const MissingVertexPoint&) = default;
    };
    struct MissingEdgeCurve {
        static constexpr std::uint8_t code = 16;
        topology::Dart dart;
        friend bool operator==(const MissingEdgeCurve&, const MissingEdgeCurve&) = default;
    };
    struct InvalidRectangleSize {
        static constexpr std::uint8_t code = 17;
        // "x" or "y".
        std::string_view axis;
        double value = 0.0;
        friend bool operator==(const InvalidRectangleSize&, const InvalidRectangleSize&) = default;
    };
    struct SewFailed {
        static constexpr std::uint8_t code = 18;
        topology::Dim dim = topology::Dim::Zero;
        topology::Dart first;
        topology::Dart second;
        friend bool operator==(const SewFailed&, const SewFailed&) = default;
    };
    struct ModelEditFailed {
        static constexpr std::uint8_t code = 19;
        ModelEditFailure failure;
        friend bool operator==(const ModelEditFailed&, const ModelEditFailed&) = default;
    };
    struct EdgeCreationFailed {
        EdgeCreationError error;
        friend bool operator==(const EdgeCreationFailed&, const EdgeCreationFailed&) = default;
    };
    struct Nurbs {
        static constexpr std::uint8_t code = 21;
        geometry::nurbs::NurbsError error;
        friend bool operator==(const Nurbs&, const Nurbs&) = default;
    };

    using Variant =
        std::variant<EmptyPolyline, DisconnectedEdges, NonManifoldEdgeConnection, InvalidPolygon, ClosedProfile,
                     MissingProfile, MissingEdge, NonContiguousEdge, OpenProfile, NonPlanarProfile, MissingVertexPoint,
                     MissingEdgeCurve, InvalidRectangleSize, SewFailed, ModelEditFailed, EdgeCreationFailed, Nurbs>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, PolylineError>)
    PolylineError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure becomes ModelEditFailed; the profile
    // builders map their link and sew failures with `polyline_edit_error`.
    explicit PolylineError(ModelEditError error) : value(ModelEditFailed{ModelEditFailure(std::move(error))}) {}

    friend bool operator==(const PolylineError&, const PolylineError&) = default;

    [[nodiscard]] std::uint8_t code() const;
    // "edge starting at [2.0, 0.0, 0.0] cannot be added after profile ending at [1.0, 0.0, 0.0]".
    [[nodiscard]] std::string display() const;
    // "SewFailed { dim: One, first: Dart(3), second: Dart(4) }"; only for the
    // texts of internal failures.
    [[nodiscard]] std::string debug() const;
};

// A failed link or sew of a profile builder: NotSewable keeps its dimension
// and darts as SewFailed, every other edit error becomes ModelEditFailed.
[[nodiscard]] PolylineError polyline_edit_error(ModelEditError error);

// The error of the planar-face builders, codes 0 to 6. It has no debug form.
struct FaceCreationError : support::VariantAccess<FaceCreationError> {
    struct InvalidPolygon {
        static constexpr std::uint8_t code = 0;
        std::size_t point_count = 0;
        friend bool operator==(const InvalidPolygon&, const InvalidPolygon&) = default;
    };
    struct OpenProfile {
        static constexpr std::uint8_t code = 1;
        topology::Dart dart;
        friend bool operator==(const OpenProfile&, const OpenProfile&) = default;
    };
    struct NonPlanarProfile {
        static constexpr std::uint8_t code = 2;
        topology::planar::PlanarityError error;
        friend bool operator==(const NonPlanarProfile&, const NonPlanarProfile&) = default;
    };
    struct ProfileCreationFailed {
        static constexpr std::uint8_t code = 3;
        PolylineError error;
        friend bool operator==(const ProfileCreationFailed&, const ProfileCreationFailed&) = default;
    };
    struct EdgeCreationFailed {
        static constexpr std::uint8_t code = 4;
        EdgeCreationError error;
        friend bool operator==(const EdgeCreationFailed&, const EdgeCreationFailed&) = default;
    };
    struct InvalidAnnulusRadii {
        static constexpr std::uint8_t code = 5;
        double outer = 0.0;
        double inner = 0.0;
        friend bool operator==(const InvalidAnnulusRadii&, const InvalidAnnulusRadii&) = default;
    };
    struct ModelEditFailed {
        static constexpr std::uint8_t code = 6;
        ModelEditFailure failure;
        friend bool operator==(const ModelEditFailed&, const ModelEditFailed&) = default;
    };

    // Loops that do not bound the region they describe: a loop that crosses
    // or touches itself or another, a hole outside the outer loop or inside
    // another hole. Code 11, since a block's errors number 7 to 10 after
    // the face codes.
    struct InvalidRegion {
        static constexpr std::uint8_t code = 11;
        // "the outer loop" or "hole <index>", the loop at fault.
        std::string loop;
        // What is wrong with it, e.g. "crosses or touches itself".
        std::string problem;
        friend bool operator==(const InvalidRegion&, const InvalidRegion&) = default;
    };

    using Variant = std::variant<InvalidPolygon, OpenProfile, NonPlanarProfile, ProfileCreationFailed,
                                 EdgeCreationFailed, InvalidAnnulusRadii, ModelEditFailed, InvalidRegion>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, FaceCreationError>)
    FaceCreationError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}
    // Any edit or commit failure becomes ModelEditFailed.
    explicit FaceCreationError(ModelEditError error) : value(ModelEditFailed{ModelEditFailure(std::move(error))}) {}

    friend bool operator==(const FaceCreationError&, const FaceCreationError&) = default;

    [[nodiscard]] std::uint8_t code() const;
    // "profile bounding face is open at dart Dart(0)".
    [[nodiscard]] std::string display() const;
};

}  // namespace vorel::builders
