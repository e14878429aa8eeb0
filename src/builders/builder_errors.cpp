/*
 * Turns the errors of model edits and of the edge, polyline and face builders into numeric codes
 * and text. Each lookup visits the error's variant, so the alternative held decides the answer.
 * Display text is a sentence for a reader and may leave out the nested error; debug text names the
 * alternative with its fields and follows nested errors down. The functions only read their error,
 * apart from `polyline_edit_error`, which takes an edit error over and chooses the polyline
 * alternative for it.
 */
#include "builders/builder_errors.h"

#include "builders/message_text.h"
#include "support/float_text.h"

namespace vorel::builders {
namespace {

using support::debug_float;

// Used by the debug texts only; the display texts write their points with `point_text` instead, so
// a change here leaves the sentences alone.
std::string point_debug(const geometry::Point3& p) {
    return "Point3 { x: " + debug_float(p.x) + ", y: " + debug_float(p.y) + ", z: " + debug_float(p.z) + " }";
}

// Adds the surrounding quotes and nothing else: a quote or backslash inside the text is not
// escaped.
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The code of an alternative that carries a fixed one.
template <class Variant>
std::uint8_t fixed_code(const Variant& value) {
    // The value only selects the type, and the number is the type's static `code`. The reference
    // and const must be stripped first, since a member cannot be named through a reference type.
    // This works only for variants in which every alternative has a `code`.
    return std::visit([](const auto& alternative) { return std::remove_cvref_t<decltype(alternative)>::code; }, value);
}

}  // namespace

std::uint8_t model_edit_code(const ModelEditError& error) {
    namespace e = model::edit;
    // The numbers are written out by hand and do not depend on the order of the variant, so
    // reordering its alternatives leaves the codes as they are. A new alternative needs its own
    // overload here with a number not yet taken, otherwise the visit does not compile.
    struct Visitor {
        std::uint8_t operator()(const e::ReferencedDartDeletion&) const { return 0; }
        std::uint8_t operator()(const e::MissingLineageAttribute&) const { return 1; }
        std::uint8_t operator()(const e::UnexplainedRemoval&) const { return 2; }
        std::uint8_t operator()(const e::RepeatedMerge&) const { return 3; }
        std::uint8_t operator()(const e::InvalidMerge&) const { return 4; }
        std::uint8_t operator()(const e::MergeCycle&) const { return 5; }
        std::uint8_t operator()(const e::UnresolvedPreExistingCollision&) const { return 6; }
        std::uint8_t operator()(const e::InvalidLineageSurvivor&) const { return 7; }
        std::uint8_t operator()(const e::MissingDart&) const { return 8; }
        std::uint8_t operator()(const e::MissingProfileRegistration&) const { return 9; }
        std::uint8_t operator()(const e::MissingSheetRegistration&) const { return 10; }
        std::uint8_t operator()(const e::SameDart&) const { return 11; }
        std::uint8_t operator()(const e::DartNotFree&) const { return 12; }
        std::uint8_t operator()(const e::DartAlreadyFree&) const { return 13; }
        std::uint8_t operator()(const e::NotSewable&) const { return 14; }
        std::uint8_t operator()(const e::InvalidTopology&) const { return 15; }
        std::uint8_t operator()(const e::InvalidEmbedding&) const { return 16; }
        std::uint8_t operator()(const e::InvalidCellOccupancy&) const { return 17; }
        std::uint8_t operator()(const e::DuplicateCellAttribute&) const { return 18; }
        std::uint8_t operator()(const e::PolicyRejection&) const { return 19; }
    };
    return std::visit(Visitor{}, error.value);
}

// `error_` is dereferenced without a test, so it must be set when this is called.
std::string ModelEditFailure::debug() const { return "ModelEditFailure(" + error_->debug() + ")"; }

// A failed model edit answers with the constant of `ModelEditFailed`, not with the number
// `model_edit_code` gives for the edit error inside, so the code alone does not tell which edit
// failed.
std::uint8_t EdgeCreationError::code() const { return fixed_code(value); }

std::string EdgeCreationError::display() const {
    struct Visitor {
        std::string operator()(const CoincidentPoints& e) const {
            return "start and end points are coincident: " + point_text(e.start) + " and " + point_text(e.end);
        }
        std::string operator()(const InvalidRadius& e) const { return "Invalid radius: " + float_text(e.radius); }
        std::string operator()(const InvalidPitch& e) const { return "Invalid pitch: " + float_text(e.pitch); }
        std::string operator()(const InvalidAngle& e) const {
            // The name goes into the middle of the sentence: a name of "start" reads "Invalid
            // start angle: " followed by the value.
            return "Invalid " + std::string(e.name) + " angle: " + float_text(e.angle);
        }
        // The cause is left out of this sentence; `debug` includes it.
        std::string operator()(const ModelEditFailed&) const { return "edge model edit failed"; }
    };
    return std::visit(Visitor{}, value);
}

// The alternative and field names are typed in as literals, so renaming a member does not change
// this text and the two must be kept in step by hand.
std::string EdgeCreationError::debug() const {
    struct Visitor {
        std::string operator()(const CoincidentPoints& e) const {
            return "CoincidentPoints { start: " + point_debug(e.start) + ", end: " + point_debug(e.end) + " }";
        }
        std::string operator()(const InvalidRadius& e) const {
            return "InvalidRadius { radius: " + debug_float(e.radius) + " }";
        }
        std::string operator()(const InvalidPitch& e) const {
            return "InvalidPitch { pitch: " + debug_float(e.pitch) + " }";
        }
        std::string operator()(const InvalidAngle& e) const {
            // The name is quoted because it is text; the angle is a number and stays bare.
            return "InvalidAngle { name: " + quoted(e.name) + ", angle: " + debug_float(e.angle) + " }";
        }
        std::string operator()(const ModelEditFailed& e) const { return "ModelEditFailed(" + e.failure.debug() + ")"; }
    };
    return std::visit(Visitor{}, value);
}

// An edge failure inside a polyline error reports the wrapped error's own code, so a caller sees
// the same number whether the edge failed alone or while a polyline was built. That is why
// `fixed_code` does not serve here. The return type is spelled out so that the lambda returns the
// same type for each alternative, as `std::visit` requires.
std::uint8_t PolylineError::code() const {
    return std::visit(
        [](const auto& alternative) -> std::uint8_t {
            using Alternative = std::remove_cvref_t<decltype(alternative)>;
            // The test must be `if constexpr`: the branch not taken is then never instantiated, so
            // an alternative without an `error` member still compiles.
            if constexpr (std::is_same_v<Alternative, EdgeCreationFailed>) {
                return alternative.error.code();
            } else {
                return Alternative::code;
            }
        },
        value);
}

// Nested errors are treated in two ways: a non-planar profile appends the display text of its
// cause, while a failed model edit, edge creation or pcurve gives a fixed sentence whose cause
// appears only in `debug`.
std::string PolylineError::display() const {
    struct Visitor {
        std::string operator()(const EmptyPolyline&) const { return "polyline is empty"; }
        std::string operator()(const DisconnectedEdges&) const {
            return "the supplied edges do not form one connected profile";
        }
        std::string operator()(const NonManifoldEdgeConnection& e) const {
            return "more than two supplied edges meet at " + point_text(e.point);
        }
        std::string operator()(const InvalidPolygon& e) const {
            // The minimum of 3 is part of the text and not read from the error, so it must be
            // changed together with the limit itself. Two points give "polygon needs at least 3
            // points, got 2".
            return "polygon needs at least 3 points, got " + std::to_string(e.point_count);
        }
        std::string operator()(const ClosedProfile& e) const {
            return "profile starting at dart " + dart_text(e.dart) + " is already closed";
        }
        std::string operator()(const MissingProfile& e) const {
            return "profile " + key_text(e.profile) + " does not exist";
        }
        std::string operator()(const MissingEdge& e) const { return "edge " + key_text(e.edge) + " does not exist"; }
        std::string operator()(const NonContiguousEdge& e) const {
            // The sentence names the new edge's start before the profile's end, the reverse of the
            // field order in `debug`.
            return "edge starting at " + point_text(e.edge_start) + " cannot be added after profile ending at " +
                   point_text(e.profile_end);
        }
        std::string operator()(const OpenProfile& e) const {
            return "profile starting at dart " + dart_text(e.dart) + " is open";
        }
        std::string operator()(const NonPlanarProfile& e) const {
            return "profile is not planar: " + e.error.display();
        }
        std::string operator()(const MissingVertexPoint& e) const {
            return "missing vertex point for dart " + dart_text(e.dart);
        }
        std::string operator()(const MissingEdgeCurve& e) const {
            return "missing edge curve for dart " + dart_text(e.dart);
        }
        std::string operator()(const InvalidRectangleSize& e) const {
            return "rectangle " + std::string(e.axis) + " size must be greater than 0, got " + float_text(e.value);
        }
        std::string operator()(const SewFailed& e) const {
            return "darts " + dart_text(e.first) + " and " + dart_text(e.second) + " are not sewable in dimension " +
                   dim_text(e.dim);
        }
        std::string operator()(const ModelEditFailed&) const { return "polyline model edit failed"; }
        std::string operator()(const EdgeCreationFailed&) const { return "failed to create polyline edge"; }
        std::string operator()(const Nurbs&) const { return "failed to create profile pcurve"; }
    };
    return std::visit(Visitor{}, value);
}

// Alternatives without data print their bare name, those with fields print them in braces, and
// those that wrap another error put its debug text in parentheses, so a chain of causes reads from
// the outside in.
std::string PolylineError::debug() const {
    struct Visitor {
        std::string operator()(const EmptyPolyline&) const { return "EmptyPolyline"; }
        std::string operator()(const DisconnectedEdges&) const { return "DisconnectedEdges"; }
        std::string operator()(const NonManifoldEdgeConnection& e) const {
            return "NonManifoldEdgeConnection { point: " + point_debug(e.point) + " }";
        }
        std::string operator()(const InvalidPolygon& e) const {
            return "InvalidPolygon { point_count: " + std::to_string(e.point_count) + " }";
        }
        std::string operator()(const ClosedProfile& e) const {
            return "ClosedProfile { dart: " + e.dart.debug() + " }";
        }
        std::string operator()(const MissingProfile& e) const {
            return "MissingProfile { profile: " + e.profile.debug() + " }";
        }
        std::string operator()(const MissingEdge& e) const { return "MissingEdge { edge: " + e.edge.debug() + " }"; }
        std::string operator()(const NonContiguousEdge& e) const {
            return "NonContiguousEdge { profile_end: " + point_debug(e.profile_end) +
                   ", edge_start: " + point_debug(e.edge_start) + " }";
        }
        std::string operator()(const OpenProfile& e) const { return "OpenProfile { dart: " + e.dart.debug() + " }"; }
        std::string operator()(const NonPlanarProfile& e) const { return "NonPlanarProfile(" + e.error.debug() + ")"; }
        std::string operator()(const MissingVertexPoint& e) const {
            return "MissingVertexPoint { dart: " + e.dart.debug() + " }";
        }
        std::string operator()(const MissingEdgeCurve& e) const {
            return "MissingEdgeCurve { dart: " + e.dart.debug() + " }";
        }
        std::string operator()(const InvalidRectangleSize& e) const {
            return "InvalidRectangleSize { axis: " + quoted(e.axis) + ", value: " + debug_float(e.value) + " }";
        }
        std::string operator()(const SewFailed& e) const {
            // The dimension comes first here, as in the initializer in `polyline_edit_error`,
            // whereas the display sentence ends with it.
            return "SewFailed { dim: " + dim_text(e.dim) + ", first: " + e.first.debug() +
                   ", second: " + e.second.debug() + " }";
        }
        std::string operator()(const ModelEditFailed& e) const { return "ModelEditFailed(" + e.failure.debug() + ")"; }
        std::string operator()(const EdgeCreationFailed& e) const {
            return "EdgeCreationFailed(" + e.error.debug() + ")";
        }
        std::string operator()(const Nurbs& e) const { return "Nurbs(" + e.error.debug() + ")"; }
    };
    return std::visit(Visitor{}, value);
}

// Singles out a refused sew so that the message can name the two darts and the dimension; as a
// general edit failure it would read only "polyline model edit failed". The choice also decides
// the code that the resulting error reports.
PolylineError polyline_edit_error(ModelEditError error) {
    // `refused` points into `error`, so its fields are read before anything is moved. The move
    // below is reached only when the pointer is null.
    if (const auto* refused = error.get_if<model::edit::NotSewable>()) {
        return PolylineError::SewFailed{refused->dim, refused->first, refused->second};
    }
    return PolylineError(std::move(error));
}

// Unlike a polyline error, a face error does not pass on the code of a nested edge failure:
// `EdgeCreationFailed` answers with a constant here like the other alternatives.
std::uint8_t FaceCreationError::code() const { return fixed_code(value); }

// The wording speaks of the face even where the alternative has the same name as a polyline one,
// so an open profile reads "profile bounding face is open at dart" here and "profile starting at
// dart" there.
std::string FaceCreationError::display() const {
    struct Visitor {
        std::string operator()(const InvalidPolygon& e) const {
            return "polygon needs at least 3 points, got " + std::to_string(e.point_count);
        }
        std::string operator()(const OpenProfile& e) const {
            return "profile bounding face is open at dart " + dart_text(e.dart);
        }
        std::string operator()(const NonPlanarProfile& e) const {
            return "profile bounding face is not planar: " + e.error.display();
        }
        std::string operator()(const ProfileCreationFailed&) const { return "failed to create face profile"; }
        std::string operator()(const EdgeCreationFailed&) const { return "failed to create face boundary edge"; }
        std::string operator()(const InvalidAnnulusRadii& e) const {
            // Equal radii break the stated rule too, since the outer one must be strictly greater.
            // The outer value is printed first.
            return "annulus outer radius must be greater than inner radius, got outer " + float_text(e.outer) +
                   " and inner " + float_text(e.inner);
        }
        std::string operator()(const ModelEditFailed&) const { return "face model edit failed"; }
        // Both parts come from the error and are joined by a single space, so `problem` has to
        // read on from `loop` as one sentence.
        std::string operator()(const InvalidRegion& e) const { return e.loop + " " + e.problem; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace vorel::builders
