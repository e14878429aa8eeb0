/*
 * Turns a ModelEditError into text in three forms. The display form visits the variant and builds
 * a sentence directly. The two debug forms share one step, which reduces the held alternative to a
 * name with either fields or a wrapped text, and differ only in how they lay these parts out. Both
 * visitors have one overload for each alternative and no catch-all, so a new alternative in the
 * variant does not compile until both of them handle it.
 */
#include "model/edit/model_edit_error.h"

#include <optional>
#include <utility>

namespace vorel::model::edit {
namespace {

using Field = std::pair<std::string_view, std::string>;

// The parts of a debug form: the variant name, then either named fields or
// one wrapped value.
struct DebugParts {
    // A view, not a copy: parts_of fills it, and the field names, from string literals, which live
    // as long as the program. A name built at run time would dangle here.
    std::string_view name;
    std::vector<Field> fields;
    // When set, it decides the layout: both debug forms print it in parentheses and do not look at
    // the fields.
    std::optional<std::string> wrapped;
};

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Used by both the debug and the display form, so a list of candidates reads the same in each.
std::string join_keys(const std::vector<EditKey>& keys) { return topology::edit::debug_list(keys); }

// Each overload fills the three members of DebugParts in order. An empty third brace leaves
// wrapped unset and selects the named-field layout; an empty second brace with a text after it
// selects the wrapped layout. Every alternative supplies one or the other, so neither printer
// meets a value with nothing to show.
DebugParts parts_of(const ModelEditError::Variant& value) {
    struct Visitor {
        DebugParts operator()(const ReferencedDartDeletion& e) const {
            return {"ReferencedDartDeletion", {{"dart", e.dart.debug()}}, {}};
        }
        DebugParts operator()(const MissingLineageAttribute& e) const {
            return {"MissingLineageAttribute", {{"key", e.key.debug()}}, {}};
        }
        DebugParts operator()(const UnexplainedRemoval& e) const {
            return {"UnexplainedRemoval", {{"key", e.key.debug()}}, {}};
        }
        DebugParts operator()(const RepeatedMerge& e) const {
            return {"RepeatedMerge", {{"removed", e.removed.debug()}}, {}};
        }
        DebugParts operator()(const InvalidMerge& e) const {
            // Fields are printed in the order listed here, which for this alternative is also the
            // order of the struct's members.
            return {"InvalidMerge", {{"survivor", e.survivor.debug()}, {"removed", e.removed.debug()}}, {}};
        }
        DebugParts operator()(const MergeCycle& e) const { return {"MergeCycle", {{"key", e.key.debug()}}, {}}; }
        DebugParts operator()(const UnresolvedPreExistingCollision& e) const {
            return {"UnresolvedPreExistingCollision",
                    {{"entity", quoted(e.entity)},
                     {"representative", e.representative.debug()},
                     {"candidates", join_keys(e.candidates)}},
                    {}};
        }
        DebugParts operator()(const InvalidLineageSurvivor& e) const {
            return {"InvalidLineageSurvivor", {{"survivor", e.survivor.debug()}}, {}};
        }
        DebugParts operator()(const MissingDart& e) const { return {"MissingDart", {{"dart", e.dart.debug()}}, {}}; }
        DebugParts operator()(const MissingProfileRegistration& e) const {
            return {"MissingProfileRegistration", {{"face", e.face.debug()}, {"dart", e.dart.debug()}}, {}};
        }
        DebugParts operator()(const MissingSheetRegistration& e) const {
            return {"MissingSheetRegistration", {{"solid", e.solid.debug()}, {"dart", e.dart.debug()}}, {}};
        }
        DebugParts operator()(const SameDart& e) const { return {"SameDart", {{"dart", e.dart.debug()}}, {}}; }
        DebugParts operator()(const DartNotFree& e) const {
            // The dimension goes through the same topology::debug as in the display form, so both
            // name it alike.
            return {"DartNotFree", {{"dart", e.dart.debug()}, {"dim", topology::debug(e.dim)}}, {}};
        }
        DebugParts operator()(const DartAlreadyFree& e) const {
            return {"DartAlreadyFree", {{"dart", e.dart.debug()}, {"dim", topology::debug(e.dim)}}, {}};
        }
        DebugParts operator()(const NotSewable& e) const {
            return {"NotSewable",
                    {{"dim", topology::debug(e.dim)}, {"first", e.first.debug()}, {"second", e.second.debug()}},
                    {}};
        }
        // The lower error contributes its own debug text, which ends up between the parentheses
        // after the name.
        DebugParts operator()(const InvalidTopology& e) const { return {"InvalidTopology", {}, e.error.debug()}; }
        DebugParts operator()(const InvalidEmbedding& e) const { return {"InvalidEmbedding", {}, e.error.debug()}; }
        DebugParts operator()(const InvalidCellOccupancy& e) const {
            return {"InvalidCellOccupancy", {}, e.error.debug()};
        }
        DebugParts operator()(const DuplicateCellAttribute& e) const {
            return {"DuplicateCellAttribute",
                    {{"entity", quoted(e.entity)}, {"representative", e.representative.debug()}},
                    {}};
        }
        // The printed name is "Policy", shorter than the struct's name. The stored text is already
        // a debug form, so it is neither quoted nor escaped again.
        DebugParts operator()(const PolicyRejection& e) const { return {"Policy", {}, e.debug}; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace

// Builds the sentence from the held alternative alone; the debug parts play no role here.
std::string ModelEditError::display() const {
    struct Visitor {
        std::string operator()(const ReferencedDartDeletion& e) const {
            return "cannot delete dart " + e.dart.debug() + " while it is a registered sheet or solid root";
        }
        std::string operator()(const MissingLineageAttribute& e) const {
            return "model edit lineage references missing attribute " + e.key.debug();
        }
        std::string operator()(const UnexplainedRemoval& e) const {
            return e.key.debug() + " was removed without a merge or consumption declaring it";
        }
        std::string operator()(const RepeatedMerge& e) const {
            return "model edit lineage consumes " + e.removed.debug() + " more than once";
        }
        std::string operator()(const InvalidMerge& e) const {
            // Only the removed key is named, because the sentence describes a key merged into
            // itself. The debug form shows both keys.
            return "model edit lineage cannot merge " + e.removed.debug() + " into itself";
        }
        std::string operator()(const MergeCycle& e) const {
            return "model edit lineage contains a merge cycle through " + e.key.debug();
        }
        std::string operator()(const UnresolvedPreExistingCollision& e) const {
            // The entity opens the sentence as a plain word before "cell", followed by the
            // representative dart and the whole list of candidates.
            return e.entity + " cell " + e.representative.debug() + " retains multiple pre-existing identities " +
                   join_keys(e.candidates);
        }
        std::string operator()(const InvalidLineageSurvivor& e) const {
            return "explicit lineage survivor " + e.survivor.debug() + " does not survive reconciliation";
        }
        std::string operator()(const MissingDart& e) const { return "dart " + e.dart.debug() + " does not exist"; }
        std::string operator()(const MissingProfileRegistration& e) const {
            return "face " + e.face.debug() + " boundary at " + e.dart.debug() + " has no registered profile";
        }
        std::string operator()(const MissingSheetRegistration& e) const {
            return "solid " + e.solid.debug() + " shell at " + e.dart.debug() + " has no registered sheet";
        }
        std::string operator()(const SameDart& e) const { return "cannot link dart " + e.dart.debug() + " to itself"; }
        std::string operator()(const DartNotFree& e) const {
            return "dart " + e.dart.debug() + " is not free along " + topology::debug(e.dim);
        }
        std::string operator()(const DartAlreadyFree& e) const {
            return "dart " + e.dart.debug() + " is already free along " + topology::debug(e.dim);
        }
        std::string operator()(const NotSewable& e) const {
            // Names the darts first and the dimension last, while the debug form starts with the
            // dimension.
            return "darts " + e.first.debug() + " and " + e.second.debug() + " are not sewable along " +
                   topology::debug(e.dim);
        }
        std::string operator()(const InvalidTopology&) const { return "this edit produced an invalid generalized map"; }
        std::string operator()(const InvalidEmbedding&) const {
            return "this edit produced a embedding that does not describe its map";
        }
        std::string operator()(const InvalidCellOccupancy&) const { return "this edit broke logical cell occupancy"; }
        std::string operator()(const DuplicateCellAttribute& e) const {
            return e.entity + " attributes contain duplicate keys for representative " + e.representative.debug();
        }
        std::string operator()(const PolicyRejection&) const { return "topology edit policy rejected the edit"; }
    };
    return std::visit(Visitor{}, value);
}

// Builds the one-line form. A SameDart holding dart 4 starts as "SameDart", gains the opening
// brace, then "dart: Dart(4)", then the closing brace, giving "SameDart { dart: Dart(4) }".
std::string ModelEditError::debug() const {
    const DebugParts parts = parts_of(value);
    std::string text(parts.name);
    if (parts.wrapped) return text + "(" + *parts.wrapped + ")";
    text += " { ";
    for (std::size_t i = 0; i < parts.fields.size(); ++i) {
        // The separator precedes every field but the first, so no comma trails before the closing
        // brace.
        if (i > 0) text += ", ";
        text += std::string(parts.fields[i].first) + ": " + parts.fields[i].second;
    }
    return text + " }";
}

// Uses the same parts as debug, so names, order and values agree between the two forms and only
// the white space and commas differ.
std::string ModelEditError::debug_pretty() const {
    const DebugParts parts = parts_of(value);
    std::string text(parts.name);
    // The wrapped text is inserted as it stands, so the inner error is not itself spread over
    // indented lines.
    if (parts.wrapped) return text + "(\n    " + *parts.wrapped + ",\n)";
    text += " {\n";
    // Here the comma follows each field, the last one included, so no test for the first field is
    // needed.
    for (const auto& [name, field] : parts.fields) text += "    " + std::string(name) + ": " + field + ",\n";
    return text + "}";
}

}  // namespace vorel::model::edit
