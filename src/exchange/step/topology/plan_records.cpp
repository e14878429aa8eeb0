/*
 * Builds flipped copies of planned records, the face delegating to its loops and each loop to its
 * uses.
 */
#include "exchange/step/topology/plan_records.h"

namespace vorel::exchange::step::topology {

PlannedUse PlannedUse::reversed() const {
    // Positional, so the order must match the fields; swapped vertices would still compile.
    return {curve, pcurve.reversed(), edge, end_vertex, start_vertex, end_point, start_point, !forward};
}

PlannedLoop PlannedLoop::reversed() const {
    PlannedLoop out;
    out.uses.reserve(uses.size());
    // Walking backwards keeps the chain joined: A-B, B-C, C-A becomes A-C, C-B, B-A.
    for (auto use = uses.rbegin(); use != uses.rend(); ++use) out.uses.push_back(use->reversed());
    out.area = -area;
    return out;
}

PlannedFace PlannedFace::reversed() const {
    if (const auto* boundaryless = std::get_if<Boundaryless>(&value)) {
        return Boundaryless{boundaryless->surface, !boundaryless->reversed};
    }
    const auto& bounded = std::get<Bounded>(value);
    // The outer index stays valid because loops keep their order.
    Bounded out{bounded.surface, {}, bounded.outer, bounded.band, bounded.cap};
    out.loops.reserve(bounded.loops.size());
    for (const PlannedLoop& loop : bounded.loops) out.loops.push_back(loop.reversed());
    return out;
}

}  // namespace vorel::exchange::step::topology
