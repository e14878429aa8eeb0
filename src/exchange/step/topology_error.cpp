/*
 * Turns a `TopologyError` into one line of text for a person to read. `TopologyError::display`
 * visits the variant, and overload resolution on `Display` picks the sentence for the alternative
 * held. Errors about a model name their cell by the `debug()` form of its key or dart. Errors
 * about a text being read open with the display of their origin, so that the message leads back to
 * the instance concerned.
 */
#include "exchange/step/topology_error.h"

namespace vorel::exchange::step {

namespace {

// There is no catch-all overload, so an alternative added to the variant without a sentence here
// fails to compile in `display`.
struct Display {
    std::string operator()(const TopologyError::UnregisteredSolid& e) const {
        return "solid " + e.solid.debug() + " is not registered in this map";
    }
    std::string operator()(const TopologyError::UnregisteredEdgeDart& e) const {
        return "dart " + e.dart.debug() + " belongs to no registered edge";
    }
    std::string operator()(const TopologyError::EdgeWithoutCurve& e) const {
        return "edge " + e.edge.debug() + " carries no curve";
    }
    std::string operator()(const TopologyError::VertexWithoutPoint& e) const {
        return "vertex " + e.vertex.debug() + " carries no point";
    }
    // `detail` is appended unchanged after the colon, so it should read as the end of the
    // sentence.
    std::string operator()(const TopologyError::NoSeamedBoundary& e) const {
        return "face " + e.face.debug() + " has no seamed boundary: " + e.detail;
    }
    std::string operator()(const TopologyError::MissingSeamCurve& e) const {
        return "face " + e.face.debug() + " needs a seam its support has no analytic curve for";
    }
    std::string operator()(const TopologyError::OverusedEdge& e) const {
        return e.origin.display() + ": edge " + e.edge.display() + " is used by more than two faces";
    }
    std::string operator()(const TopologyError::OpenEdge& e) const {
        return e.origin.display() + ": edge " + e.edge.display() + " is used by only one face";
    }
    std::string operator()(const TopologyError::SewingFailed& e) const {
        return e.origin.display() + " could not be sewn: " + e.detail;
    }
    std::string operator()(const TopologyError::UnknownSense& e) const {
        return "face " + e.face.debug() + " has no readable boundary winding, so its sense is unknown";
    }
};

}  // namespace

std::string TopologyError::display() const { return std::visit(Display{}, value); }

}  // namespace vorel::exchange::step
