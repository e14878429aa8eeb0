#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "boolean/assemble.h"
#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "boolean/result.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// The pairing of the section edges of a Boolean and the sewing of each pair
// into one edge.
namespace vorel::builders::boolean::assemble {

// A section edge with the one kept face that it bounds.
struct SectionEdge {
    topology::EdgeKey edge;
    topology::FaceKey face;

    friend bool operator==(const SectionEdge&, const SectionEdge&) = default;
};

// Two section edges of one span, one from each side, to sew into one.
struct PairRecord {
    SectionEdge first;
    SectionEdge second;
    IntersectionSpanId span;

    friend bool operator==(const PairRecord&, const PairRecord&) = default;
};

// How a face loop runs along an edge: the dart of the use, the end
// vertices as the loop meets them (none for an edge without vertex, the
// same twice for a closed edge with one) and the start, end and quarter
// point of the edge's trimmed curve in the loop's direction.
struct EdgeUse {
    topology::Dart dart;
    std::optional<topology::VertexKey> start_vertex;
    std::optional<topology::VertexKey> end_vertex;
    geometry::Point3 start;
    geometry::Point3 end;
    geometry::Point3 quarter;
};

// The keys of the faces around the edge of `dart`, each once, in the order
// the edge meets them: the keys of `EdgeCore::faces` without their views.
[[nodiscard]] std::vector<topology::FaceKey> edge_face_keys(const model::Model& model, topology::Dart dart);

// The edges of `edges` (in order) that are live, not yet in `paired` and
// bound exactly one face of `kept` on one side only, each with that face:
// an edge that face runs along on both sides is already joined.
[[nodiscard]] std::vector<SectionEdge> section_edges(std::span<const topology::EdgeKey> edges,
                                                     const std::unordered_set<topology::EdgeKey>& paired,
                                                     const model::Model& model,
                                                     const std::unordered_set<topology::FaceKey>& kept);

// What becomes of a section edge that finds no partner: an error where
// every edge must be sewn (a solid's shell); where the result may have a
// boundary (a face Boolean), a free edge when an edge on the other side of
// its section runs along it and bounds no kept face.
enum class UnpairedEdges : std::uint8_t { Refused, Kept };

// The pairs of section edges of every section in order: each first-side
// edge with its partner among the span's second-side edges; the edges of
// sections whose sides do not pair so, with a partner among each other.
// Errors: UnbalancedSpanEdges, unless `unpaired` keeps them, for an edge
// left without a partner: with its section's two counts when these differ,
// else with the first-side count twice. ValidationFailed (PinchedShell)
// where an edge that one kept face runs along on both sides has an edge
// between two kept faces along it on the section's other side.
[[nodiscard]] std::expected<std::vector<PairRecord>, BooleanError> section_pairs(
    std::span<const BooleanSection> sections, const model::Model& model,
    const std::unordered_set<topology::FaceKey>& kept, double tolerance,
    UnpairedEdges unpaired = UnpairedEdges::Refused);

// The index in `candidates` of the one edge whose ends meet those of
// `edge` (mm); among several, the one whose curve holds the midpoint of
// `edge`, unless none or more than one does. None when there is no partner.
[[nodiscard]] std::optional<std::size_t> partner(double tolerance, const model::Model& model, topology::EdgeKey edge,
                                                 std::span<const SectionEdge> candidates);

// The use of `edge` in the loops of `face`: the first loop entry that names
// it; none when no loop runs along it.
[[nodiscard]] std::optional<EdgeUse> loop_traversal(const model::Model& model, topology::EdgeKey edge,
                                                    topology::FaceKey face);

// Sews the edge of `second` onto the edge of `first` along alpha_2: a
// closed edge with a vertex, or with two vertices at one point, first
// splits a vertexless partner there; the first edge absorbs the second and the first side's vertices
// those of the second, recorded in the merge maps. Errors: SewingMismatch
// for a missing use, ends that do not meet or a dart already sewn;
// EdgeSplitFailed; TransactionFailed when the sew refuses.
[[nodiscard]] std::expected<void, BooleanError> sew_pair(model::edit::ModelEdit& edit, IntersectionSpanId span,
                                                         SectionEdge first, SectionEdge second,
                                                         MergeMap<topology::EdgeKey>& edges, double tolerance,
                                                         MergeMap<topology::VertexKey>& vertices);

// `sew_pair` of every pair in order; the first error ends the sewing.
[[nodiscard]] std::expected<void, BooleanError> sew_pairs(model::edit::ModelEdit& edit,
                                                          std::span<const PairRecord> pairs,
                                                          MergeMap<topology::EdgeKey>& edges, double tolerance,
                                                          MergeMap<topology::VertexKey>& vertices);

}  // namespace vorel::builders::boolean::assemble
