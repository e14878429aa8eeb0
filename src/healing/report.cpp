/*
 * Turns the healing report's cells and skip reasons into text. Both cell printers take their name
 * and key text from one helper, so the one-line and the indented form differ in layout only.
 */
#include "healing/report.h"

#include <array>

namespace vorel::healing {

namespace {

struct CellParts {
    std::string name;
    std::string key;
};

CellParts parts_of(const HealedCell& cell) {
    if (const auto* vertex = cell.get_if<topology::VertexKey>()) return {"Vertex", vertex->debug()};
    return {"Edge", std::get<topology::EdgeKey>(cell.value).debug()};
}

}  // namespace

std::string HealedCell::debug() const {
    const auto [name, key] = parts_of(*this);
    return name + "(" + key + ")";
}

std::string HealedCell::debug_pretty() const {
    const auto [name, key] = parts_of(*this);
    return name + "(\n    " + key + ",\n)";
}

std::string debug(SkipReason reason) {
    // Indexed by the enumerator's value, so the names must stand in the order of `SkipReason`;
    // `at` throws for a value past the last.
    static constexpr std::array<const char*, 11> names{"NotRemovable",      "NotBetweenTwoCells", "LoopWouldSplit",
                                                       "PeriodicSurface",   "WouldUnboundFace",   "NotOuterLoop",
                                                       "MissingGeometry",   "CurvesNotJoinable",  "SurfacesNotJoinable",
                                                       "PcurveNotJoinable", "Unregistered"};
    return names.at(static_cast<std::size_t>(reason));
}

}  // namespace vorel::healing
