#pragma once

#include <expected>
#include <string>
#include <variant>

#include "model/model.h"
#include "support/json/json_writer.h"
#include "support/variant_access.h"
#include "tessellate/keyed.h"
#include "tessellate/viewer/tcv_node.h"
#include "topology/cell_key.h"

// One edge, profile, face or solid of a model meshed and written as the
// viewer's JSON document.
namespace vorel::tessellate::viewer {

// Why an export gave no text: a face that cannot be triangulated, or a
// string that the JSON writer refused.
struct TcvExportError : support::VariantAccess<TcvExportError> {
    using Variant = std::variant<tessellate::FaceTessellationFailure, support::JsonWriteError>;
    Variant value;

    TcvExportError(tessellate::FaceTessellationFailure failure) : value(failure) {}
    TcvExportError(support::JsonWriteError error) : value(error) {}

    friend bool operator==(const TcvExportError&, const TcvExportError&) = default;

    // "face FaceKey(3v1) could not be tessellated: " and the reason, or the
    // writer's own text.
    [[nodiscard]] std::string display() const;
};

// The document of the cell `key` of `model`, meshed in a copy of the model
// with `options.settings`: edges and profiles as a leaf of type "edges"
// (state 3, 1), faces and solids as "shapes" of subtype "face" or "solid"
// (state 1, 1). A key whose record is missing is an internal failure ("edge
// should be in the model" and so on).
[[nodiscard]] std::expected<std::string, TcvExportError> to_tcv_json(const model::Model& model, topology::EdgeKey key,
                                                                     const TcvOptions& options);
[[nodiscard]] std::expected<std::string, TcvExportError> to_tcv_json(const model::Model& model,
                                                                     topology::ProfileKey key,
                                                                     const TcvOptions& options);
[[nodiscard]] std::expected<std::string, TcvExportError> to_tcv_json(const model::Model& model, topology::FaceKey key,
                                                                     const TcvOptions& options);
[[nodiscard]] std::expected<std::string, TcvExportError> to_tcv_json(const model::Model& model, topology::SolidKey key,
                                                                     const TcvOptions& options);

}  // namespace vorel::tessellate::viewer
