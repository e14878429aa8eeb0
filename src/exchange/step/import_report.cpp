/*
 * Builds the text of an import's concessions, from the inside out: ImportSkipReason::debug renders
 * the reason, ImportSkip::display puts the entity and line before it, and ImportReport::lines
 * collects one such text per skip.
 */
#include "exchange/step/import_report.h"

#include "support/debug_string.h"
#include "support/float_text.h"

namespace vorel::exchange::step {

namespace {

// Expects a value already in its final form, quoted or formatted by the caller: GuessedOuterBound
// with bounds 3 becomes "GuessedOuterBound { bounds: 3 }".
std::string field(const char* name, const char* field_name, const std::string& value) {
    return std::string(name) + " { " + field_name + ": " + value + " }";
}

// Needs an overload for each alternative of the variant, or std::visit does not compile.
// Alternatives without a field return their bare name.
struct Debug {
    std::string operator()(const ImportSkipReason::UnrepresentableEntity& r) const {
        return field("UnrepresentableEntity", "keyword", support::debug_string(r.keyword));
    }
    std::string operator()(const ImportSkipReason::NonManifoldEdge& r) const {
        return field("NonManifoldEdge", "uses", std::to_string(r.uses));
    }
    std::string operator()(const ImportSkipReason::OpenShell&) const { return "OpenShell"; }
    std::string operator()(const ImportSkipReason::FaceNotConstructible& r) const {
        return field("FaceNotConstructible", "detail", support::debug_string(r.detail));
    }
    std::string operator()(const ImportSkipReason::SolidNotConstructible& r) const {
        return field("SolidNotConstructible", "detail", support::debug_string(r.detail));
    }
    std::string operator()(const ImportSkipReason::GuessedOuterBound& r) const {
        return field("GuessedOuterBound", "bounds", std::to_string(r.bounds));
    }
    std::string operator()(const ImportSkipReason::DemotedToNurbs& r) const {
        return field("DemotedToNurbs", "keyword", support::debug_string(r.keyword));
    }
    std::string operator()(const ImportSkipReason::SenseMismatch&) const { return "SenseMismatch"; }
    std::string operator()(const ImportSkipReason::ApproximatedPcurve& r) const {
        // Fixed text with six decimals would show a deviation of 2e-7 as zero.
        return field("ApproximatedPcurve", "deviation", support::debug_float(r.deviation));
    }
};

}  // namespace

std::string ImportSkipReason::debug() const { return std::visit(Debug{}, value); }

std::string ImportSkip::display() const {
    // A skip without an entity concerns the document as a whole, yet still reports its line.
    const std::string place = entity ? entity->display() : "the document";
    return place + " on line " + std::to_string(line) + ": " + reason.debug();
}

std::vector<std::string> ImportReport::lines() const {
    std::vector<std::string> out;
    out.reserve(skipped.size());
    for (const ImportSkip& skip : skipped) out.push_back(skip.display());
    return out;
}

}  // namespace vorel::exchange::step
