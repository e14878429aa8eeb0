/*
 * Routes a candidate pair of cells to the contact probe that fits its kind and brings the
 * differing return types into one result. Mixed kinds come in both orders, and the mirrored arms
 * swap the keys so that each probe needs a single argument order. The caches are passed by
 * reference to the probes that use them.
 */
#include "boolean/probe.h"

#include <utility>
#include <variant>
#include <vector>

#include "boolean/edge_edge_contacts.h"
#include "boolean/edge_face_contacts.h"
#include "boolean/face_face_contacts.h"
#include "boolean/vertex_probes.h"

namespace vorel::builders::boolean::contacts {

namespace {

// Inherits the call operators of all its lambdas; the using declaration makes them one overload
// set, without which a call would be ambiguous between the bases.
template <class... Arms>
struct Dispatch : Arms... {
    using Arms::operator()...;
};

using Result = std::expected<Probed, BooleanError>;

// Only the vertex-face probe needs this step: it can fail but yields a bare contact list, whereas
// the vertex-vertex and vertex-edge lists are wrapped directly.
Result of(std::expected<std::vector<Contact>, BooleanError> contacts) {
    if (!contacts) return std::unexpected(std::move(contacts.error()));
    return Probed::of(std::move(*contacts));
}

}  // namespace

Result probe(const model::Model& model, PreparedGeometry& prepared, TrimCache& trims, const PairKind& pair,
             const BooleanOptions& options, double contact_tolerance) {
    const double linear = options.intersection.linear_tolerance;
    const double step = options.intersection.step_tolerance;
    // Each arm takes its vertex or edge first, whichever operand holds it.
    const Dispatch arms{
        [&](const PairKind::VertexVertex& p) -> Result {
            return Probed::of(probe_vertex_vertex(model, p.first, p.second, linear));
        },
        [&](const PairKind::VertexEdge& p) -> Result {
            return Probed::of(probe_vertex_edge(model, p.first, p.second, linear));
        },
        [&](const PairKind::EdgeVertex& p) -> Result {
            return Probed::of(probe_vertex_edge(model, p.second, p.first, linear));
        },
        [&](const PairKind::VertexFace& p) -> Result {
            return of(probe_vertex_face(model, trims, p.first, p.second, linear, step));
        },
        [&](const PairKind::FaceVertex& p) -> Result {
            return of(probe_vertex_face(model, trims, p.second, p.first, linear, step));
        },
        [&](const PairKind::EdgeEdge& p) -> Result {
            return probe_edge_edge(model, prepared, p, options, contact_tolerance);
        },
        [&](const PairKind::EdgeFace& p) -> Result {
            return probe_edge_face(model, prepared, trims, p.first, p.second, options, contact_tolerance);
        },
        [&](const PairKind::FaceEdge& p) -> Result {
            // The keys are swapped on the way in, but the result is returned as it comes, with no
            // swap back.
            return probe_edge_face(model, prepared, trims, p.second, p.first, options, contact_tolerance);
        },
        [&](const PairKind::FaceFace& p) -> Result {
            return probe_face_face(model, prepared, trims, p.first, p.second, options, contact_tolerance);
        },
    };
    // The visit needs an arm for every alternative and one common return type, hence the explicit
    // Result on each lambda; a new kind without a matching arm does not compile.
    return std::visit(arms, pair.value);
}

}  // namespace vorel::builders::boolean::contacts
