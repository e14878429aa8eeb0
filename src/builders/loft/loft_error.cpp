/*
 * Gives a loft error as a number or as a sentence by visiting the variant it holds. The sentences
 * use the counts, indices, points and darts of the alternative; a caller who wants a wrapped
 * reason has to take it from the value. Indices are printed as stored, counted from zero.
 */
#include "builders/loft/loft_error.h"

#include "builders/message_text.h"

namespace vorel::builders::loft {

std::uint8_t LoftError::code() const {
    // The argument is a const reference, and `::code` cannot be named on a reference type, so the
    // qualifiers are stripped first.
    return std::visit([](const auto& alternative) { return std::remove_cvref_t<decltype(alternative)>::code; }, value);
}

std::string LoftError::display() const {
    // Holds one overload for each alternative. `std::visit` must be able to call it with all of
    // them, so a new alternative needs its sentence here before the code compiles.
    struct Visitor {
        std::string operator()(const FaceWithHoles& e) const {
            return "a face with " + std::to_string(e.inner_loops) + " inner loops has holes a loft cannot correspond";
        }
        std::string operator()(const FaceWithoutOuterLoop&) const {
            return "a face with no outer loop names no section";
        }
        std::string operator()(const TooFewSections& e) const {
            return "a loft needs at least 2 sections, got " + std::to_string(e.count);
        }
        std::string operator()(const ClosureMismatch& e) const {
            return "profile " + std::to_string(e.profile) + " is not closed the way the run's first profile is";
        }
        std::string operator()(const UnregisteredSection& e) const {
            return "section " + std::to_string(e.section) + " names no registered entity";
        }
        std::string operator()(const SectionWithoutOuterLoop& e) const {
            return "section " + std::to_string(e.section) + " is a face with no outer loop";
        }
        std::string operator()(const SectionNotOneTraversal& e) const {
            return "section " + std::to_string(e.section) + " is not one traversal";
        }
        std::string operator()(const SkinningFailed& e) const {
            return "column " + std::to_string(e.column) + " of " + std::to_string(e.sections) +
                   " sections could not be skinned";
        }
        std::string operator()(const CapCutFailed& e) const {
            return "the cap of section " + std::to_string(e.section) + " could not be cut at " + point_text(e.point);
        }
        std::string operator()(const CapEdgeMissing& e) const {
            // Column 2 and end 1 mean the third column at the cap of the last section.
            return "column " + std::to_string(e.column) + " has no matching edge on the cap at end " +
                   std::to_string(e.end);
        }
        std::string operator()(const SewFailed& e) const {
            return "darts " + dart_text(e.first) + " and " + dart_text(e.second) + " are not sewable in dimension " +
                   dim_text(e.dim);
        }
        std::string operator()(const DartWithoutEdge& e) const {
            return "dart " + dart_text(e.dart) + " carries no edge to sew";
        }
        std::string operator()(const ModelEditFailed&) const { return "loft model edit failed"; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace vorel::builders::loft
