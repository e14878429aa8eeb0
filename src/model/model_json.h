#pragma once

// The model's JSON document: one compact object with the members
// "topology" ({"alphas": four arrays of dart images, "free_slots"}), the six
// slot lists "vertices", "edges", "profiles", "faces", "sheets" and
// "solids" (one {"value": record or null, "version"} per slot, slot 0
// included), "embedding" ({"cells": four objects from a dart's decimal
// digits to its owner, {"Face": {"idx", "version"}}}) and "revision". It
// carries the persistent state only: a model read back has no derived
// indexes, an empty realization cache and no transaction.

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "geometry/json/geometry_write_error.h"
#include "model/model.h"
#include "support/json/json_error.h"
#include "support/json/json_writer.h"

namespace vorel::model {

// Why a model could not be written: a number inside a record that JSON
// cannot carry, with the place of the record ("vertices[3]").
struct ModelWriteError {
    std::string place;
    std::variant<geometry::json::GeometryWriteError, support::JsonWriteError> cause;

    // "vertices[1]: cannot write the non-finite number NaN in a 3D point as JSON".
    [[nodiscard]] std::string display() const;
};

// The document of `model`, members in the order above. It only reads the
// persistent state: no derived index is built. Fails with ModelWriteError
// rather than hand out a text that cannot be read back.
[[nodiscard]] std::expected<std::string, ModelWriteError> serialize_model(const Model& model);

// A new model read from a document. Records come in object form (members in
// any order, unknown ones skipped) or array form; text after the document
// fails with "trailing characters", and such errors of the text carry the
// line and column where reading stopped ("missing field `revision` at line
// 1 column 402"). Beyond the reading rules, the model must be sound before
// anything walks it, and a fault of what was read is reported without a
// position: involution arrays of one length, a map that passes
// `validate_gmap` ("invalid generalized map: " and its debug form), every
// dart below the dart count ("invalid dart 7; map contains 5 darts"), free
// slots that are isolated darts listed once, embedding owners that name live
// records, no face with an empty loop list, an embedding from which the
// model's embedding index can be built, and faces and solids that the views
// can walk (the walk's own sentence). A model read back carries no datum in
// its records and no derived data.
[[nodiscard]] std::expected<Model, support::JsonError> deserialize_model(std::string_view text);

}  // namespace vorel::model
