/*
 * Defines the values that describe why an edit or a commit failed. Each kind of failure is a small
 * struct holding the darts, keys or lower error involved, and a single variant gathers them.
 * ModelEditError wraps that variant and converts implicitly from its alternatives, which lets an
 * operation return std::unexpected(MissingDart{a}) directly. Equality is defaulted throughout, so
 * two errors are equal when they hold the same kind with equal contents.
 */
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "model/cell_occupancy.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/edit/edit_key.h"
#include "topology/embedding/embedding_error.h"
#include "topology/validation.h"

namespace vorel::model::edit {

using topology::Dart;
using topology::Dim;
using topology::edit::EditKey;

// From remove_faces, this names the first root found inside the region to be removed; sheet roots
// are searched before solid shells.
struct ReferencedDartDeletion {
    Dart dart;
    friend bool operator==(const ReferencedDartDeletion&, const ReferencedDartDeletion&) = default;
};
// An EditKey can stand for a vertex, edge, profile, face, sheet or solid, so one struct serves all
// these kinds. remove_faces fills it with the first face key that has no record.
struct MissingLineageAttribute {
    EditKey key;
    friend bool operator==(const MissingLineageAttribute&, const MissingLineageAttribute&) = default;
};
struct UnexplainedRemoval {
    EditKey key;
    friend bool operator==(const UnexplainedRemoval&, const UnexplainedRemoval&) = default;
};
struct RepeatedMerge {
    EditKey removed;
    friend bool operator==(const RepeatedMerge&, const RepeatedMerge&) = default;
};
struct InvalidMerge {
    EditKey survivor;
    EditKey removed;
    friend bool operator==(const InvalidMerge&, const InvalidMerge&) = default;
};
struct MergeCycle {
    EditKey key;
    friend bool operator==(const MergeCycle&, const MergeCycle&) = default;
};
struct UnresolvedPreExistingCollision {
    // A word for the kind of cell, used as text in the messages.
    std::string entity;
    Dart representative;
    std::vector<EditKey> candidates;
    friend bool operator==(const UnresolvedPreExistingCollision&, const UnresolvedPreExistingCollision&) = default;
};
struct InvalidLineageSurvivor {
    EditKey survivor;
    friend bool operator==(const InvalidLineageSurvivor&, const InvalidLineageSurvivor&) = default;
};
// Returned when a dart's value is not below the map's dart count. When both darts of a link or sew
// are missing, the first argument is the one reported.
struct MissingDart {
    Dart dart;
    friend bool operator==(const MissingDart&, const MissingDart&) = default;
};
struct MissingProfileRegistration {
    topology::FaceKey face;
    Dart dart;
    friend bool operator==(const MissingProfileRegistration&, const MissingProfileRegistration&) = default;
};
struct MissingSheetRegistration {
    topology::SolidKey solid;
    Dart dart;
    friend bool operator==(const MissingSheetRegistration&, const MissingSheetRegistration&) = default;
};
// link returns this for equal darts; sew reports the same condition as NotSewable.
struct SameDart {
    Dart dart;
    friend bool operator==(const SameDart&, const SameDart&) = default;
};
struct DartNotFree {
    Dart dart;
    // The initializer gives a default-constructed error a definite dimension, so comparing or
    // printing it never reads an unset value.
    Dim dim = Dim::Zero;
    friend bool operator==(const DartNotFree&, const DartNotFree&) = default;
};
struct DartAlreadyFree {
    Dart dart;
    Dim dim = Dim::Zero;
    friend bool operator==(const DartAlreadyFree&, const DartAlreadyFree&) = default;
};
struct NotSewable {
    // The dimension comes first here but last in DartNotFree and DartAlreadyFree, which matters
    // because these structs are filled by position, as in NotSewable{dim, a, b}.
    Dim dim = Dim::Zero;
    Dart first;
    Dart second;
    friend bool operator==(const NotSewable&, const NotSewable&) = default;
};
struct InvalidTopology {
    topology::GMapValidationError error;
    friend bool operator==(const InvalidTopology&, const InvalidTopology&) = default;
};
struct InvalidEmbedding {
    topology::embedding::EmbeddingError error;
    friend bool operator==(const InvalidEmbedding&, const InvalidEmbedding&) = default;
};
struct InvalidCellOccupancy {
    CellOccupancyError error;
    friend bool operator==(const InvalidCellOccupancy&, const InvalidCellOccupancy&) = default;
};
struct DuplicateCellAttribute {
    std::string entity;
    Dart representative;
    friend bool operator==(const DuplicateCellAttribute&, const DuplicateCellAttribute&) = default;
};
// An error of a payload policy, kept by its debug text.
struct PolicyRejection {
    // Keeping text instead of the policy's own error keeps its type out of the variant. Equality
    // therefore compares the text: two different errors that print alike count as equal.
    std::string debug;
    friend bool operator==(const PolicyRejection&, const PolicyRejection&) = default;
};

// The one error of edit operations and commits; builders wrap it in their
// own errors. Each variant displays as one fixed sentence; the variants that
// wrap a lower error show it only in the debug form.
struct ModelEditError : support::VariantAccess<ModelEditError> {
    using Variant = std::variant<ReferencedDartDeletion, MissingLineageAttribute, UnexplainedRemoval, RepeatedMerge,
                                 InvalidMerge, MergeCycle, UnresolvedPreExistingCollision, InvalidLineageSurvivor,
                                 MissingDart, MissingProfileRegistration, MissingSheetRegistration, SameDart,
                                 DartNotFree, DartAlreadyFree, NotSewable, InvalidTopology, InvalidEmbedding,
                                 InvalidCellOccupancy, DuplicateCellAttribute, PolicyRejection>;
    Variant value;

    // Holds the first alternative of Variant, a ReferencedDartDeletion with a default dart, so the
    // default does not mean "no error". Putting another type first in the list changes this
    // default.
    ModelEditError() = default;
    // Implicit on purpose of the conversions described above. The constraint removes this
    // constructor for types the variant cannot be built from, so they are rejected at the call and
    // not inside the initializer.
    template <class V>
        requires std::is_constructible_v<Variant, V&&>
    ModelEditError(V&& variant) : value(std::forward<V>(variant)) {}  // NOLINT(google-explicit-constructor)

    friend bool operator==(const ModelEditError&, const ModelEditError&) = default;

    // The sentence, for example "dart Dart(4) is not free along Two".
    [[nodiscard]] std::string display() const;
    // Debug form: "InvalidMerge { survivor: Edge(EdgeKey(3v1)), removed: Edge(EdgeKey(3v1)) }",
    // "InvalidTopology(AlphaOutOfBounds { ... })".
    [[nodiscard]] std::string debug() const;
    // Pretty debug form: each field or the wrapped value on its own line,
    // indented by four spaces and followed by a comma.
    [[nodiscard]] std::string debug_pretty() const;
};

}  // namespace vorel::model::edit
