/*
 * Records the values a face's chart layout depends on, so that a later model state can be tested
 * against them without laying the chart out again. Recording and comparing go through the same two
 * helpers, one reading a boundary dart and one a vertex's point, so both see a model in the same
 * way. Comparison walks loops and darts in the order recorded, and the first difference ends it.
 * Renumbering works on the record alone and needs no model.
 */
#include "model/views/face_measure_reads.h"

#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::model::views {
namespace {

using topology::Dart;
using topology::Dim;

const topology::FaceAttr& face_record(const Face& face) {
    const auto* record = face.model().faces().get(face.key());
    VOREL_CHECK(record != nullptr, "a measured face is live");
    return *record;
}

// What the chart reads at one boundary dart, and the edge record it reads
// through (null without one).
std::pair<FaceMeasureReads::DartRead, const topology::EdgeAttr*> read_dart(const Model& model, Dart dart) {
    const auto& map = model.topology();
    // The two empty values stand for no orientation and no end vertices. Both early returns below
    // leave them so, and two darts that lack an edge can still compare equal.
    FaceMeasureReads::DartRead read{dart, map.alpha(0, dart), map.alpha(2, dart), edge_at(model, dart), {}, {}};
    if (!read.edge) return {read, nullptr};
    const auto* record = model.edges().get(*read.edge);
    if (record == nullptr) return {read, nullptr};
    read.opposite = model.cell_orientation_from_seed(record->dart, dart, Dim::One);
    // The ends follow the edge's stored dart, not the dart being read, so two darts on one edge
    // give the same ends in the same order.
    read.ends = {vertex_at(model, record->dart), vertex_at(model, map.alpha(0, record->dart))};
    return {read, record};
}

std::optional<geometry::Point3> vertex_point(const Model& model, const std::optional<topology::VertexKey>& key) {
    if (!key) return std::nullopt;
    const auto* record = model.vertices().get(*key);
    if (record == nullptr) return std::nullopt;
    return record->point;
}

}  // namespace

FaceMeasureReads FaceMeasureReads::of(const Face& face) {
    const Model& model = face.model();
    const auto& record = face_record(face);
    FaceMeasureReads reads{face.is_reversed(), record.surface, record.pcurves, {}};
    for (const auto& loop : face.loops()) {
        auto& loop_read = reads.loops.emplace_back(LoopRead{loop.kind(), {}});
        loop_read.uses.reserve(loop.darts().size());
        for (const Dart dart : loop.darts()) {
            const auto [read, edge] = read_dart(model, dart);
            std::optional<topology::EdgeAttr> held;
            // Copied because the pointer leads into the model, while the reads are kept for
            // comparison with other states.
            if (edge != nullptr) held = *edge;
            loop_read.uses.push_back(
                {read, std::move(held), {vertex_point(model, read.ends[0]), vertex_point(model, read.ends[1])}});
        }
    }
    return reads;
}

bool FaceMeasureReads::alike(const Face& face) const {
    if (face.is_reversed() != reversed) return false;
    const Model& model = face.model();
    // A face that is no longer live answers false here, where recording would fail the check.
    const auto* record = model.faces().get(face.key());
    if (record == nullptr || !(record->surface == surface) || record->pcurves != pcurves) return false;
    const auto now = face.loops();
    if (now.size() != loops.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const auto& darts = now[i].darts();
        const auto& kept = loops[i];
        if (!(now[i].kind() == kept.kind) || darts.size() != kept.uses.size()) return false;
        for (std::size_t k = 0; k < darts.size(); ++k) {
            const auto& use = kept.uses[k];
            const auto [read, edge] = read_dart(model, darts[k]);
            if (!(read == use.read)) return false;
            // Equal edge keys do not settle whether both sides found a record, and the next line
            // dereferences both.
            if ((edge != nullptr) != use.edge.has_value()) return false;
            if (edge != nullptr && (edge->dart != use.edge->dart || !(edge->curve == use.edge->curve))) return false;
            for (std::size_t end = 0; end < 2; ++end) {
                // A vertex can keep its key and move, so equal keys are not enough.
                if (vertex_point(model, read.ends[end]) != use.points[end]) return false;
            }
        }
    }
    return true;
}

std::optional<FaceMeasureReads> FaceMeasureReads::renumbered(const topology::DartRenumbering& renumbering) const {
    bool complete = true;
    const auto image = [&](Dart dart) {
        if (dart.value < renumbering.new_darts.size()) {
            if (const auto moved = renumbering.new_darts[dart.value]) return *moved;
        }
        // The dart returned next is only a placeholder: the cleared flag discards the whole result
        // at the end. With three entries in the table, dart 5 ends up here.
        complete = false;
        return dart;
    };
    // The pcurves start empty because darts are their keys and must be inserted anew, while the
    // loops are copied and rewritten in place.
    FaceMeasureReads result{reversed, surface, {}, loops};
    for (const auto& [dart, pcurve] : pcurves) result.pcurves.emplace(image(dart), pcurve);
    for (auto& loop : result.loops) {
        for (auto& use : loop.uses) {
            use.read.dart = image(use.read.dart);
            use.read.alpha0 = image(use.read.alpha0);
            use.read.alpha2 = image(use.read.alpha2);
            if (use.edge) use.edge->dart = image(use.edge->dart);
        }
    }
    if (!complete) return std::nullopt;
    return result;
}

}  // namespace vorel::model::views
