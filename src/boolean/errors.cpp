/*
 * Turns a BooleanError into one line of English. display() visits the variant held in the error,
 * and overload resolution picks the Sentence operator for the alternative that is active, so each
 * kind of failure has its own wording. Keys and inputs supply their own text, while counts go
 * through a local helper. The file also builds the one error that wraps another, moving the inner
 * error into owned storage.
 */
#include "boolean/errors.h"

#include "builders/message_text.h"

namespace vorel::builders::boolean {

namespace {

using E = BooleanError;

// Takes std::size_t so that pass counts, direction counts and plain span or event numbers all
// print as bare decimal digits: a value of 12 becomes "12", with no separator or unit.
std::string count_text(std::size_t value) { return std::to_string(value); }

// One sentence per variant; the data only ever fills the slots between the
// fixed pieces.
struct Sentence {
    // Here the span is a key that prints itself through debug(), unlike the plain numbers in
    // OneSidedSpan and PcurveDisagreement. In a chain like this one of the first two operands must
    // be a std::string, because two literals cannot be added.
    std::string operator()(const E::UnattributedSection& e) const {
        return "imprint section cannot be attributed to canonical span " + e.span.debug();
    }
    std::string operator()(const E::NodingNotConverged& e) const {
        return "intersection noding did not reach a fixed point in " + count_text(e.passes) + " passes";
    }
    std::string operator()(const E::OneSidedSpan& e) const {
        return "intersection span " + count_text(e.span) + " is realized on one operand only";
    }
    // The span is a number, so it goes through count_text, and the distance is printed without a
    // unit.
    std::string operator()(const E::PcurveDisagreement& e) const {
        return "intersection span " + count_text(e.span) + " disagrees with its pcurve by " + float_text(e.distance);
    }
    std::string operator()(const E::OpenIntersectionLoop& e) const {
        return "intersection loop is open at event " + count_text(e.event) + " (" + point_text(e.point) + ")";
    }
    std::string operator()(const E::UnboundedCoincidence& e) const {
        return "coincident faces " + e.first.debug() + " and " + e.second.debug() + " have no bounded overlap";
    }
    // Names the operand twice, as the input the caller passed and as the key of the solid, so a
    // message can be matched to either.
    std::string operator()(const E::InvalidSolidOperand& e) const {
        return e.input.text() + " (solid " + e.solid.debug() + ") is not a closed, consistently oriented operand";
    }
    std::string operator()(const E::NotCoplanar& e) const {
        return e.input.text() + " (face " + e.face.debug() + ") does not share the target face " +
               e.target_face.debug() + "'s plane";
    }
    std::string operator()(const E::SharedBoundaryFaces& e) const {
        return e.earlier.text() + " and " + e.later.text() + " are distinct operands sharing registered boundary faces";
    }
    std::string operator()(const E::UnregisteredInput& e) const {
        return e.input.text() + " is not registered in the map";
    }
    // Only the two inputs are named. The wrapped inner error is left out of the text, so a caller
    // that wants the underlying cause has to read it from the error value itself.
    std::string operator()(const E::ImprintFailed& e) const {
        return "imprinting " + e.first.text() + " and " + e.second.text() + " on each other failed";
    }
    // The parameter is unnamed because the sentence is fixed; the same holds for the other
    // operators here that leave it out.
    std::string operator()(const E::EmptyResult&) const { return "regularized Boolean result is empty"; }
    std::string operator()(const E::HealingFailed&) const { return "healing the Boolean result failed"; }
    std::string operator()(const E::DisconnectedResult& e) const {
        return "regularized Boolean result has " + count_text(e.solids) + " disconnected solids";
    }
    std::string operator()(const E::IncompleteCoverage&) const { return "surface intersection coverage is incomplete"; }
    std::string operator()(const E::NoClassifier& e) const {
        return "no certified classifier is available for " + e.cell.debug();
    }
    std::string operator()(const E::NoInteriorProbe& e) const {
        return e.cell.debug() + " has no interior probe with sufficient clearance";
    }
    std::string operator()(const E::AmbiguousClassification& e) const {
        return "classification of " + e.cell.debug() + " at " + point_text(e.probe) + " is ambiguous after " +
               count_text(e.directions) + " directions";
    }
    // With 2 edges on the first side and 3 on the second, the text ends "has 2 first-side and 3
    // second-side boundary edges".
    std::string operator()(const E::UnbalancedSpanEdges& e) const {
        return "span " + e.span.debug() + " has " + count_text(e.first_side) + " first-side and " +
               count_text(e.second_side) + " second-side boundary edges";
    }
    std::string operator()(const E::SewingMismatch& e) const {
        return "sewing endpoints disagree for span " + e.span.debug();
    }
    // The shell is identified by one face it contains. ZeroVolumeShell opens with the same words,
    // so only the ending tells the two apart.
    std::string operator()(const E::OpenResultShell& e) const {
        return "result shell containing face " + e.face.debug() + " is open";
    }
    std::string operator()(const E::ZeroVolumeShell& e) const {
        return "result shell containing face " + e.face.debug() + " has zero signed volume";
    }
    std::string operator()(const E::ValidationFailed&) const { return "Boolean result failed validation"; }
    std::string operator()(const E::InvalidTolerancePolicy&) const {
        return "Boolean tolerance policy contains an invalid or non-finite budget";
    }
    // One of the errors probe_edge_face can return, along with IntersectionFailed and
    // ContactCurveFailed; of the three, only this text names the cells involved.
    std::string operator()(const E::MissingTrimCurve& e) const {
        return "face " + e.face.debug() + " has no trim curve for edge " + e.edge.debug();
    }
    std::string operator()(const E::TrimIntersectionFailed&) const { return "Boolean trim intersection failed"; }
    std::string operator()(const E::UnregisteredOperand& e) const {
        return "operand " + e.operand.debug() + " is not registered in the map";
    }
    std::string operator()(const E::MissingGeometry& e) const {
        return "Boolean cell " + e.cell.debug() + " has no geometric payload";
    }
    std::string operator()(const E::StaleSplitPlan& e) const {
        return "Boolean split plan is stale because operand " + e.operand.debug() + " no longer exists";
    }
    std::string operator()(const E::IntersectionFailed&) const { return "Boolean intersection computation failed"; }
    std::string operator()(const E::ContactCurveFailed&) const { return "Boolean contact-curve construction failed"; }
    std::string operator()(const E::EdgeSplitFailed&) const { return "Boolean edge splitting failed"; }
    std::string operator()(const E::FaceBoundarySplitFailed&) const { return "Boolean face-boundary splitting failed"; }
    std::string operator()(const E::FaceImprintFailed&) const { return "Boolean face imprint failed"; }
    std::string operator()(const E::TransactionFailed&) const { return "Boolean topology transaction failed"; }
    std::string operator()(const E::InconsistentNetwork&) const {
        return "Boolean intersection network is inconsistent";
    }
};

}  // namespace

// The inner error goes behind Owned because a variant cannot hold its own enclosing type by value.
// All three arguments are taken by value and moved on, so a caller that passes temporaries or
// moves them in hands over its contents.
BooleanError BooleanError::imprint_failed(BooleanInput first, BooleanInput second, BooleanError inner) {
    return ImprintFailed{std::move(first), std::move(second), Owned<BooleanError>::make(std::move(inner))};
}

// Sentence has no catch-all overload, so an alternative added to the variant without a matching
// operator normally stops this line from compiling. Every operator must also return std::string,
// since std::visit needs a single result type.
std::string BooleanError::display() const { return std::visit(Sentence{}, value); }

}  // namespace vorel::builders::boolean
