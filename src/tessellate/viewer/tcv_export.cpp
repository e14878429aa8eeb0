/*
 * Meshes one cell of a model and turns the mesh into the viewer's JSON text. Each `to_tcv_json`
 * overload clones the model, builds a view of the cell in the clone and tessellates it;
 * `document_of` then takes the result through a leaf, a root around that leaf and the writer. A
 * tessellation or writer error ends this chain and is returned as a `TcvExportError`, while a
 * missing edge, profile or solid record fails a check.
 */
#include "tessellate/viewer/tcv_export.h"

#include <optional>
#include <utility>

#include "model/views/edge_core.h"
#include "model/views/profile.h"
#include "model/views/shape.h"
#include "model/views/solid.h"
#include "support/check.h"

namespace vorel::tessellate::viewer {
namespace {

// How the leaf of one kind of cell is typed.
struct LeafKind {
    const char* type;
    std::optional<std::string> subtype;
    std::uint8_t state_first;
    std::uint8_t state_second;
};

// Shared by the edge and profile overloads. With no subtype set, the writer leaves the "subtype"
// key out altogether.
const LeafKind edges_leaf{"edges", std::nullopt, 3, 1};

// Takes `mesh` by value so that its buffers can be moved into the shape. Both error returns rely
// on the implicit constructors of `TcvExportError`.
std::expected<std::string, TcvExportError> document_of(tessellate::TessellationResult mesh, const TcvOptions& options,
                                                       const LeafKind& kind) {
    if (!mesh) return std::unexpected(mesh.error());
    auto node = leaf(options, kind.type, kind.subtype, kind.state_first, kind.state_second,
                     tcv_shape(std::move(*mesh)));
    // The same name serves root and leaf: "box" gives the ids "/box" and "/box/box".
    const auto text = write_tcv_json(root_with_leaf(std::move(node), options.name));
    if (!text) return std::unexpected(text.error());
    return *text;
}

}  // namespace

std::string TcvExportError::display() const {
    if (const auto* failure = get_if<tessellate::FaceTessellationFailure>()) {
        return "face " + failure->face.debug() + " could not be tessellated: " + tessellate::display(failure->error);
    }
    // The variant has two alternatives, so with the first ruled out above this pointer is not
    // null.
    return get_if<support::JsonWriteError>()->display();
}

std::expected<std::string, TcvExportError> to_tcv_json(const model::Model& model, topology::EdgeKey key,
                                                       const TcvOptions& options) {
    // `record` and the view refer into this clone, so it has to live until tessellation is done.
    const model::Model copy = model.clone();
    const auto* record = copy.edges().get(key);
    VOREL_CHECK(record != nullptr, "edge should be in the model");
    const auto edge = model::views::EdgeCore(copy, key, record->dart).classify();
    return document_of(tessellate::tessellate_with(edge.core(), options.settings), options, edges_leaf);
}

std::expected<std::string, TcvExportError> to_tcv_json(const model::Model& model, topology::ProfileKey key,
                                                       const TcvOptions& options) {
    const model::Model copy = model.clone();
    const auto* record = copy.profiles().get(key);
    VOREL_CHECK(record != nullptr, "profile should be in the model");
    return document_of(tessellate::tessellate_with(model::views::Profile(copy, record->dart), options.settings),
                       options, edges_leaf);
}

std::expected<std::string, TcvExportError> to_tcv_json(const model::Model& model, topology::FaceKey key,
                                                       const TcvOptions& options) {
    const model::Model copy = model.clone();
    return document_of(tessellate::tessellate_with(model::views::face_of_shape(copy, key), options.settings), options,
                       {"shapes", "face", 1, 1});
}

std::expected<std::string, TcvExportError> to_tcv_json(const model::Model& model, topology::SolidKey key,
                                                       const TcvOptions& options) {
    const model::Model copy = model.clone();
    const auto* record = copy.solids().get(key);
    VOREL_CHECK(record != nullptr, "solid should be in the model");
    const model::views::Solid solid(copy, key, record->outer_shell);
    return document_of(tessellate::tessellate_with(solid, options.settings), options, {"shapes", "solid", 1, 1});
}

}  // namespace vorel::tessellate::viewer
