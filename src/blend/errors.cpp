/*
 * Turns a blend error into its number and its sentence. Both members visit the variant held in the
 * error: one reads a constant off the alternative's type, the other hands the alternative to a
 * visitor with one overload per alternative. The sentences are built from fixed wording and from a
 * small set of converters that pick the print form by the field's type. No state is kept between
 * calls here.
 */
#include "blend/errors.h"

#include "builders/message_text.h"

namespace vorel::builders::blend::errors {

namespace {

// The overload is chosen by the field's type. A plain int would fit neither double nor std::size_t
// better and the call would not compile, so a new count field should be a std::size_t.
std::string text_of(double value) { return float_text(value); }
std::string text_of(std::size_t value) { return std::to_string(value); }
// Makes a std::string of the view so that it can be joined with + like the other pieces.
std::string text_of(std::string_view reason) { return std::string(reason); }
// Tag is deduced from the argument, so vertex, edge, profile, face and solid keys share this one
// overload.
template <class Tag>
std::string text_of(topology::CellKey<Tag> key) {
    return key_text(key);
}

}  // namespace

std::uint8_t BlendError::code() const {
    // decltype(alternative) is a const reference, and a static member cannot be named through a
    // reference type, so the qualifiers are stripped first. For an EdgeFaceCount this reads 9 from
    // the type without touching the edge or the count it holds.
    return std::visit([](const auto& alternative) { return std::remove_cvref_t<decltype(alternative)>::code; }, value);
}

std::string BlendError::display() const {
    // There is no catch-all overload, so an alternative added to the variant without a sentence
    // here stops the build at std::visit.
    struct Visitor {
        std::string operator()(const InvalidRadius& e) const {
            return std::string("fillet radius must be positive and finite, got ") + text_of(e.amount);
        }
        std::string operator()(const InvalidDistance& e) const {
            return std::string("chamfer distance must be positive and finite, got ") + text_of(e.amount);
        }
        std::string operator()(const EmptyTarget&) const { return "the blend target selects nothing to blend"; }
        std::string operator()(const MissingVertex& e) const {
            return std::string("vertex ") + text_of(e.vertex) + " does not exist";
        }
        std::string operator()(const MissingEdge& e) const {
            return std::string("edge ") + text_of(e.edge) + " does not exist";
        }
        std::string operator()(const MissingProfile& e) const {
            return std::string("profile ") + text_of(e.profile) + " does not exist";
        }
        std::string operator()(const MissingFace& e) const {
            return std::string("face ") + text_of(e.face) + " does not exist";
        }
        std::string operator()(const SolidVertexFillet& e) const {
            return std::string("vertex ") + text_of(e.vertex) + " bounds a solid; fillet its edges instead";
        }
        std::string operator()(const EdgeWithoutSolid& e) const {
            return std::string("edge ") + text_of(e.edge) + " bounds no solid; blend the corners at its ends instead";
        }
        std::string operator()(const EdgeFaceCount& e) const {
            return std::string("edge ") + text_of(e.edge) + " bounds " + text_of(e.faces) +
                   " faces; a solid blend needs exactly two";
        }
        std::string operator()(const OpenProfileEnd& e) const {
            return std::string("vertex ") + text_of(e.vertex) + " ends an open profile and is not a corner";
        }
        std::string operator()(const FlatCorner& e) const {
            return std::string("vertex ") + text_of(e.vertex) + " is not a corner: its two edges continue each other";
        }
        std::string operator()(const FlatEdge& e) const {
            return std::string("edge ") + text_of(e.edge) + " is not a crease: its two faces continue each other";
        }
        std::string operator()(const AmbiguousCorner& e) const {
            return std::string("vertex ") + text_of(e.vertex) + " does not name one corner of one wire or free face";
        }
        std::string operator()(const CornerCutConflict& e) const {
            return std::string("vertex ") + text_of(e.vertex) + " is a corner-cut target and also ends a selected edge";
        }
        // The reason follows the colon unchanged, so it has to be worded as the tail of this
        // sentence, without a full stop.
        std::string operator()(const UnsupportedCorner& e) const {
            return std::string("the corner at vertex ") + text_of(e.vertex) + " is not supported: " + text_of(e.reason);
        }
        std::string operator()(const UnsupportedEdge& e) const {
            return std::string("edge ") + text_of(e.edge) + " is not supported: " + text_of(e.reason);
        }
        std::string operator()(const UnsupportedVertex& e) const {
            return std::string("vertex ") + text_of(e.vertex) + " is not supported: " + text_of(e.reason);
        }
        std::string operator()(const VertexMisfit& e) const {
            return std::string("the blend does not fit at vertex ") + text_of(e.vertex) + ": " + text_of(e.reason);
        }
        std::string operator()(const EdgeMisfit& e) const {
            return std::string("the blend does not fit along edge ") + text_of(e.edge) + ": " + text_of(e.reason);
        }
        std::string operator()(const InvalidFace& e) const {
            return std::string("the blend leaves face ") + text_of(e.face) + " with crossing or inverted boundaries";
        }
        std::string operator()(const InvalidSolid& e) const {
            return std::string("the blended solid ") + text_of(e.solid) + " is not a valid closed shell";
        }
        std::string operator()(const PcurveUnwritable&) const { return "a blend pcurve could not be written"; }
        std::string operator()(const PcurveStrays& e) const {
            return std::string("a blend pcurve strays ") + text_of(e.deviation) + " from its curve";
        }
        std::string operator()(const InconsistentSurgery& e) const {
            return std::string("the blend planned an inconsistent surgery: ") + text_of(e.reason);
        }
        std::string operator()(const ModelEditFailed&) const { return "blend model edit failed"; }
        // The limit is spelled out in the wording and not taken from a constant, so it has to be
        // edited by hand if the limit changes. A radius of 5e-10 is positive and finite and still
        // falls under it, which is why the sentence for InvalidRadius would not fit.
        std::string operator()(const RadiusTooSmall& e) const {
            return std::string("fillet radius must be greater than 0.000000001, got ") + text_of(e.amount);
        }
        std::string operator()(const DistanceTooSmall& e) const {
            return std::string("chamfer distance must be greater than 0.000000001, got ") + text_of(e.amount);
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace vorel::builders::blend::errors
