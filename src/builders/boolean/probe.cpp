/*
 * Picks the contact probe for a candidate pair by the variant's alternative and brings the answers
 * to one result type. For a pair that holds a vertex, the matching arm hands the keys and the
 * tolerances from the options to a vertex probe, whose contacts are then wrapped as `Probed`. The
 * trim cache belongs to the caller and is passed on to the vertex-face probe, so domains built for
 * one pair can serve later ones.
 */
#include "builders/boolean/probe.h"

#include <variant>

#include "builders/boolean/edge_edge_contacts.h"
#include "builders/boolean/edge_face_contacts.h"
#include "builders/boolean/vertex_probes.h"
#include "support/check.h"

namespace vorel::builders::boolean::contacts {

namespace {

// Joins the lambdas into one overload set; the using declaration is needed because call operators
// found in different bases would be ambiguous. With no catch-all arm, a new pair kind without its
// own arm does not compile.
template <class... Arms>
struct Dispatch : Arms... {
    using Arms::operator()...;
};

using Result = std::expected<Probed, BooleanError>;

// Moves the contacts or the error out of the vertex-face probe's answer, the one vertex probe that
// can return an error.
Result of(std::expected<std::vector<Contact>, BooleanError> contacts) {
    if (!contacts) return std::unexpected(std::move(contacts.error()));
    return Probed::of(std::move(*contacts));
}

}  // namespace

Result probe(const model::Model& model, PreparedGeometry& prepared, TrimCache& trims, const PairKind& pair,
             const BooleanOptions& options, double contact_tolerance) {
    const double linear = options.intersection.linear_tolerance;
    const double step = options.intersection.step_tolerance;
    return std::visit(Dispatch{
                          [&](const PairKind::VertexVertex& p) -> Result {
                              return Probed::of(probe_vertex_vertex(model, p.first, p.second, linear));
                          },
                          [&](const PairKind::VertexEdge& p) -> Result {
                              return Probed::of(probe_vertex_edge(model, p.first, p.second, linear));
                          },
                          [&](const PairKind::EdgeVertex& p) -> Result {
                              // The probe takes the vertex first, so the keys of this mirrored
                              // pair are swapped.
                              return Probed::of(probe_vertex_edge(model, p.second, p.first, linear));
                          },
                          [&](const PairKind::VertexFace& p) -> Result {
                              return of(probe_vertex_face(model, trims, p.first, p.second, linear, step));
                          },
                          [&](const PairKind::FaceVertex& p) -> Result {
                              return of(probe_vertex_face(model, trims, p.second, p.first, linear, step));
                          },
                          // NOT BUILT YET: the edge-edge arm lands with its own branch.
                          [&](const PairKind::EdgeEdge&) -> Result { support::fail("the edge-edge probe is missing"); },
                          // NOT BUILT YET: the edge-face arm lands with its own branch.
                          [&](const PairKind::EdgeFace&) -> Result { support::fail("the edge-face probe is missing"); },
                          [&](const PairKind::FaceEdge&) -> Result { support::fail("the edge-face probe is missing"); },
                          // NOT BUILT YET: the face-face arm lands with its own branch.
                          [&](const PairKind::FaceFace&) -> Result { support::fail("the face-face probe is missing"); },
                      },
                      pair.value);
}

}  // namespace vorel::builders::boolean::contacts
