/*
 * Turns a removal error into one line of text by visiting its variant with one overload per
 * alternative. Two helpers build the phrases that several sentences share, so a cell or an edge is
 * worded alike wherever it appears.
 */
#include "builders/removal/cell_removal_error.h"

namespace vorel::builders::removal {

namespace {

// Has no capital or full stop because callers use it both to begin a sentence and in the middle of
// one.
std::string cell_at(Dim dimension, Dart dart) {
    return "the " + topology::debug(dimension) + "-cell at dart " + dart.debug();
}

// Takes no dimension: the errors that use it carry only a dart and always concern an edge.
std::string edge_at(Dart dart) { return "removing the edge at dart " + dart.debug(); }

}  // namespace

std::string CellRemovalError::display() const {
    // There is no catch-all overload, so a new alternative in the variant needs its own sentence
    // here before the visit compiles.
    struct Text {
        std::string operator()(const UnsupportedDimension& e) const {
            return "cell removal is implemented for dimensions 0 and 1, not " + topology::debug(e.dimension);
        }
        std::string operator()(const NotRemovable& e) const {
            return cell_at(e.dimension, e.dart) + " is not removable";
        }
        std::string operator()(const MissingAttribute& e) const {
            return cell_at(e.dimension, e.dart) + " has no registered attribute";
        }
        std::string operator()(const UnregisteredIncidentCell& e) const {
            return "a cell incident to " + cell_at(e.dimension, e.dart) + " has no registered identity";
        }
        std::string operator()(const SameCellOnBothSides& e) const {
            return cell_at(e.dimension, e.dart) + " has the same cell on both sides";
        }
        std::string operator()(const LoopWouldSplit& e) const {
            // The count is printed as stored, so loops = 2 ends the text with "into 2 loops".
            return edge_at(e.dart) + " would split its boundary into " + std::to_string(e.loops) + " loops";
        }
        std::string operator()(const LoneWrappingLoop& e) const {
            return edge_at(e.dart) + " would leave a lone wrapping loop";
        }
        std::string operator()(const WouldUnboundFace& e) const { return edge_at(e.dart) + " would unbound its face"; }
        std::string operator()(const WouldEmptyMap& e) const {
            return "removing " + cell_at(e.dimension, e.dart) + " would empty the map";
        }
        std::string operator()(const ModelEdit& e) const { return e.error.display(); }
    };
    return std::visit(Text{}, value);
}

}  // namespace vorel::builders::removal
