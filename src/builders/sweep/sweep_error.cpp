/*
 * Turns a sweep failure held as a variant into a numeric code or an English sentence. Both
 * conversions dispatch on the alternative currently held and neither changes it, so they can be
 * called in either order. The code comes from the alternative's type alone, while the sentence
 * also draws on the values stored when the error was raised.
 */
#include "builders/sweep/sweep_error.h"

#include "builders/message_text.h"

namespace vorel::builders::sweep {

// The reference must be stripped from `decltype(alternative)` before `::code` can name the static
// member. An alternative that declares no `code` stops the build here.
std::uint8_t SweepError::code() const {
    return std::visit([](const auto& alternative) { return std::remove_cvref_t<decltype(alternative)>::code; }, value);
}

std::string SweepError::display() const {
    // One overload per alternative and no generic fallback, so an alternative added without its
    // own text fails to compile at the `std::visit` below.
    struct Visitor {
        std::string operator()(const EmptySpine&) const { return "a sweep needs at least one spine segment"; }
        std::string operator()(const DisjointSpine& e) const {
            return "spine segments do not meet at junction " + std::to_string(e.junction);
        }
        std::string operator()(const SectionNotNormal&) const {
            return "the section normal is not parallel to the spine's first tangent";
        }
        std::string operator()(const SectionAlongSpine&) const {
            return "the section lies along the spine and sweeps no volume";
        }
        // The planner's fractions run from 0 to 1 within one segment, not along the whole spine:
        // sample 2 of 8 reads 0.25 whichever segment it lies in.
        std::string operator()(const SpineMeetsAxis& e) const {
            return "the spine meets the sweep axis at fraction " + float_text(e.fraction);
        }
        std::string operator()(const SpineWithoutDirection& e) const {
            return "the spine has no direction at fraction " + float_text(e.fraction);
        }
        std::string operator()(const StraightFrenetSpine& e) const {
            return "a Frenet sweep needs curvature, and the spine is straight at fraction " + float_text(e.fraction);
        }
        // The planner fills the pair in two ways: 0 and the sample's fraction for a reversal
        // inside a segment, or j - 1 and j for one at junction j, so junction 2 reads "1 and 2".
        std::string operator()(const SpineReverses& e) const {
            return "the spine reverses direction between fractions " + float_text(e.first) + " and " +
                   float_text(e.second);
        }
        std::string operator()(const ClosedSpine&) const {
            return "the spine closes, and a sweep round a closed spine has no ends to cap";
        }
        // Junctions count from 1 in the planner: junction 1 joins the first two segments.
        std::string operator()(const SpineTurns& e) const {
            return "the spine turns " + float_text(e.angle) + " radians at junction " + std::to_string(e.junction);
        }
        std::string operator()(const EdgeWithoutNurbs& e) const {
            return "edge " + key_text(e.edge) + " has no NURBS form to sweep";
        }
        std::string operator()(const EdgeCrossesAxis& e) const {
            return "edge " + key_text(e.edge) + " crosses or returns to the axis it is turned about";
        }
        std::string operator()(const EdgeInsideTurn& e) const {
            return "edge " + key_text(e.edge) + " lies inside the turn, so the rounded transition would self-intersect";
        }
        std::string operator()(const WallSkinningFailed& e) const {
            return "skinning the swept wall of edge " + key_text(e.edge) + " failed";
        }
        std::string operator()(const WallBoundaryFailed& e) const {
            return "reading the boundary of the swept wall of edge " + key_text(e.edge) + " failed";
        }
        std::string operator()(const MissingFace& e) const { return "no face " + key_text(e.face); }
        // `sew_cap` is documented to report a wall dart this way also when no cap edge matches it.
        std::string operator()(const DartWithoutEdge& e) const {
            return "dart " + dart_text(e.dart) + " carries no edge";
        }
        std::string operator()(const FaceWithoutOuterLoop&) const {
            return "a face with no outer loop names no section";
        }
        std::string operator()(const SewFailed& e) const {
            return "darts " + dart_text(e.first) + " and " + dart_text(e.second) + " are not sewable in dimension " +
                   dim_text(e.dim);
        }
        std::string operator()(const TopologyFailed&) const { return "building the swept topology failed"; }
        // The limit is read from the constant `plan_wall_groups` tests against, so the text
        // follows it when it changes.
        std::string operator()(const TooManySamples& e) const {
            return "a sweep takes at most " + std::to_string(max_samples_per_segment) + " samples per segment, got " +
                   std::to_string(e.count);
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace vorel::builders::sweep
