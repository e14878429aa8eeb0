#include "boolean/compute_contacts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "boolean/candidate_pairs.h"
#include "boolean/clip.h"
#include "boolean/contacts.h"
#include "boolean/probe.h"

namespace vorel::builders::boolean {

namespace {

// Adds the counts and reasons of one probe to the pair's diagnostics.
void merge_probe_diagnostics(BooleanDiagnostics& diagnostics, const PairKind& pair, const Probed& probed) {
    for (const auto reason : probed.incomplete) {
        if (std::ranges::find(diagnostics.incomplete, reason) == diagnostics.incomplete.end()) {
            diagnostics.incomplete.push_back(reason);
        }
    }
    diagnostics.unaccepted_branches += probed.unaccepted_branches;
    if (const auto* faces = pair.get_if<PairKind::FaceFace>()) {
        diagnostics.coincident_face_pairs.insert(diagnostics.coincident_face_pairs.end(), probed.coincident_regions,
                                                 {faces->first, faces->second});
    }
}

// Every point contact recorded so far, in recording order.
std::vector<RawIntersection::Point> snap_points_of(const ContactRecorder& recorder) {
    std::vector<RawIntersection::Point> points;
    for (const auto& raw : recorder.raw) {
        if (const auto* point = raw.get_if<RawIntersection::Point>()) points.push_back(*point);
    }
    return points;
}

}  // namespace

std::expected<void, BooleanError> compute_contacts(const model::Model& model, ContactRecorder& recorder,
                                                   const BooleanOptions& options, double contact_tolerance) {
    PreparedGeometry prepared;
    TrimCache trims;
    std::vector<std::pair<PairKind, Deferred>> pending;
    // Pairs of vertices and edges too far apart for their probes to accept
    // anything are skipped, so the unpruned rows cost box tests, not probes.
    const ProbeReach reach{options.intersection.linear_tolerance, contact_tolerance};
    CandidatePairs pairs(model, recorder.cells, recorder.diagnostics, reach);
    while (const auto pair = pairs.next()) {
        auto probed = contacts::probe(model, prepared, trims, *pair, options, contact_tolerance);
        if (!probed) return std::unexpected(std::move(probed.error()));
        merge_probe_diagnostics(recorder.diagnostics, *pair, *probed);
        for (auto& deferred : probed->deferred) pending.emplace_back(*pair, std::move(deferred));
        pair::record(recorder, *pair, std::move(probed->contacts));
    }
    if (pending.empty()) return {};
    // Every pair is probed first, so each clip snaps to every point contact.
    const auto snap_points = snap_points_of(recorder);
    for (auto& [pair, deferred] : pending) {
        auto clipped = contacts::clip_deferred(model, trims, pair, std::move(deferred), snap_points, contact_tolerance,
                                               options);
        if (!clipped) return std::unexpected(std::move(clipped.error()));
        pair::record(recorder, pair, std::move(*clipped));
    }
    return {};
}

}  // namespace vorel::builders::boolean
