/*
 * Reads the one kind a measuring error holds, either as the key of the face concerned or as a
 * sentence. The sentence is picked by a visitor with an overload per kind, so a kind added to the
 * variant does not compile until it has a text. The face lookup gives no such reminder: a new kind
 * that names a face yields none until it is added there.
 */
#include "measure/measure_error.h"

namespace vorel::measure {

std::optional<topology::FaceKey> MeasureError::face() const {
    // The variant holds one kind at a time, so at most one of these probes matches and their order
    // does not matter.
    if (const auto* unreadable = get_if<UnreadableFaceDomain>()) return unreadable->face;
    if (const auto* unbounded = get_if<UnboundedFace>()) return unbounded->face;
    if (const auto* tolerance = get_if<FaceToleranceNotReached>()) return tolerance->face;
    return std::nullopt;
}

std::string MeasureError::display() const {
    struct Text {
        std::string operator()(const UnreadableFaceDomain& e) const {
            // The nested domain error supplies the reason after the colon.
            return "face " + e.face.debug() + " has no readable parameter-space boundary: " + e.error.display();
        }
        std::string operator()(const UnboundedFace& e) const {
            return "face " + e.face.debug() + " is bounded by no loop and its support's domain is unbounded";
        }
        std::string operator()(const FaceToleranceNotReached& e) const {
            return "face " + e.face.debug() + " did not reach the measuring tolerance";
        }
        std::string operator()(const EdgeToleranceNotReached& e) const {
            return "edge " + e.edge.debug() + " did not reach the measuring tolerance";
        }
        std::string operator()(const UnboundedEdge& e) const {
            return "edge " + e.edge.debug() + " has an unbounded parameter interval";
        }
        std::string operator()(const DegenerateMeasure&) const {
            return "the measured geometry has no non-degenerate measure";
        }
        std::string operator()(const NonFiniteResult&) const {
            return "the measured geometry produced a non-finite result";
        }
        std::string operator()(const WrongShellOrientation& e) const {
            // The index is printed as stored, counted from zero, so the outer shell reads "shell
            // 0".
            return "shell " + std::to_string(e.shell) + " has the wrong orientation for its solid side";
        }
        std::string operator()(const OpenShell& e) const {
            return "shell " + std::to_string(e.shell) + " is open, so the solid encloses no volume";
        }
    };
    return std::visit(Text{}, value);
}

}  // namespace vorel::measure
