/*
 * Turns a revolve error into its numeric code and its sentence. Both functions visit the held
 * alternative: the code comes from a constant on its type, the sentence from the overload taking
 * that type, filled in with the keys, darts or angle it carries.
 */
#include "builders/revolve/revolve_error.h"

#include "builders/message_text.h"

namespace vorel::builders::revolve {

std::uint8_t RevolveError::code() const {
    // Reads the constant of the alternative's type rather than the variant's index, so reordering
    // `Variant` changes no code. The reference and const must be stripped before `::code` can be
    // named on the type.
    return std::visit([](const auto& alternative) { return std::remove_cvref_t<decltype(alternative)>::code; }, value);
}

std::string RevolveError::display() const {
    // Has one overload per alternative and no catch-all, so an alternative added to `Variant`
    // without a sentence here does not compile.
    struct Visitor {
        std::string operator()(const NonPlanarProfile&) const { return "The provided profile is not planar"; }
        std::string operator()(const MissingEdge& e) const { return "Missing edge for key " + key_text(e.edge); }
        std::string operator()(const MissingVertexPoint& e) const {
            return "Missing vertex point for dart " + dart_text(e.dart);
        }
        std::string operator()(const MissingEdgeCurve& e) const {
            return "Missing edge curve for dart " + dart_text(e.dart);
        }
        std::string operator()(const MissingFace& e) const { return "Missing face for key " + key_text(e.face); }
        std::string operator()(const EdgeNotIsolated& e) const {
            return "Edge " + key_text(e.edge) + " must be isolated before it can be consumed by a full revolution";
        }
        std::string operator()(const EdgeOnAxis& e) const {
            return "Edge " + key_text(e.edge) + " lies on the revolution axis and sweeps no area";
        }
        std::string operator()(const CornerOnFullTurn& e) const {
            return "edge " + key_text(e.edge) + " carries a corner, which a whole turn sweeps into a boundary";
        }
        std::string operator()(const EdgeTouchesAxis& e) const {
            return "Edge " + key_text(e.edge) + " touches the revolution axis; apex faces are not supported yet";
        }
        // The parameter stays unnamed because the sentence is fixed; a caller that needs the cause
        // reads `error` from the alternative.
        std::string operator()(const ClosedFaceCellFailed&) const {
            return "failed to build the 2-cell of a boundaryless revolved face";
        }
        std::string operator()(const SewFailed& e) const {
            return "Darts " + dart_text(e.first) + " and " + dart_text(e.second) + " are not sewable in dimension " +
                   dim_text(e.dim);
        }
        std::string operator()(const TopologyFailed&) const { return "failed to create revolved face topology"; }
        // `revolve_turn` stores the angle as it was given, before any clamping, so the text shows
        // the NaN or infinity itself.
        std::string operator()(const InvalidAngle& e) const {
            return "revolve angle must be finite, got " + float_text(e.angle);
        }
        std::string operator()(const FaceWithoutOuterLoop& e) const {
            return "Face " + key_text(e.face) + " has no outer loop to revolve";
        }
        // One sentence covers both cases, and the alternative holds just the face, so neither
        // tells which case applied.
        std::string operator()(const FaceAcrossAxis& e) const {
            return "Face " + key_text(e.face) +
                   " turns within its plane or folds over itself about the revolution axis";
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace vorel::builders::revolve
