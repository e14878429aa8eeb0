#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "model/edit/model_edit_error.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/gmap.h"

namespace vorel::builders::removal {

using topology::Dart;
using topology::Dim;

// Why a vertex or edge cannot be removed. Every kind renders as one fixed
// sentence without a closing full stop; the dart is the one the caller asked
// to remove.
struct CellRemovalError : support::VariantAccess<CellRemovalError> {
    struct UnsupportedDimension {
        Dim dimension;
        friend bool operator==(const UnsupportedDimension&, const UnsupportedDimension&) = default;
    };
    // The cell is not of local degree two, or a dart has no removal partner.
    struct NotRemovable {
        Dim dimension;
        Dart dart;
        friend bool operator==(const NotRemovable&, const NotRemovable&) = default;
    };
    // No vertex or edge record is seeded on the cell.
    struct MissingAttribute {
        Dim dimension;
        Dart dart;
        friend bool operator==(const MissingAttribute&, const MissingAttribute&) = default;
    };
    // An edge, face or profile around the cell has no key.
    struct UnregisteredIncidentCell {
        Dim dimension;
        Dart dart;
        friend bool operator==(const UnregisteredIncidentCell&, const UnregisteredIncidentCell&) = default;
    };
    struct SameCellOnBothSides {
        Dim dimension;
        Dart dart;
        friend bool operator==(const SameCellOnBothSides&, const SameCellOnBothSides&) = default;
    };
    // The face's boundary would fall into `loops` loops that cannot be kept.
    struct LoopWouldSplit {
        Dart dart;
        std::size_t loops = 0;
        friend bool operator==(const LoopWouldSplit&, const LoopWouldSplit&) = default;
    };
    struct LoneWrappingLoop {
        Dart dart;
        friend bool operator==(const LoneWrappingLoop&, const LoneWrappingLoop&) = default;
    };
    struct WouldUnboundFace {
        Dart dart;
        friend bool operator==(const WouldUnboundFace&, const WouldUnboundFace&) = default;
    };
    struct WouldEmptyMap {
        Dim dimension;
        Dart dart;
        friend bool operator==(const WouldEmptyMap&, const WouldEmptyMap&) = default;
    };
    // A relink of the map failed.
    struct ModelEdit {
        model::edit::ModelEditError error;
        friend bool operator==(const ModelEdit&, const ModelEdit&) = default;
    };

    using Variant =
        std::variant<UnsupportedDimension, NotRemovable, MissingAttribute, UnregisteredIncidentCell,
                     SameCellOnBothSides, LoopWouldSplit, LoneWrappingLoop, WouldUnboundFace, WouldEmptyMap, ModelEdit>;
    Variant value;

    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Kind>, CellRemovalError>)
    CellRemovalError(Kind&& kind) : value(std::forward<Kind>(kind)) {}  // NOLINT(google-explicit-constructor)

    friend bool operator==(const CellRemovalError&, const CellRemovalError&) = default;

    // The fixed sentence; `ModelEdit` renders the wrapped error's own text.
    [[nodiscard]] std::string display() const;
};

// What a successful removal merged, and which cells survive. The index of
// the variant is the outcome's code, 0 to 6.
struct RemovalOutcome : support::VariantAccess<RemovalOutcome> {
    // Code 0: a vertex went and `absorbed` was merged into `survivor`.
    struct JoinedEdges {
        topology::EdgeKey survivor;
        topology::EdgeKey absorbed;
        friend bool operator==(const JoinedEdges&, const JoinedEdges&) = default;
    };
    // Code 1: loops of one face joined into one.
    struct MergedLoops {
        std::optional<topology::ProfileKey> merged_profile;
        topology::FaceKey face;
        topology::ProfileKey profile;
        friend bool operator==(const MergedLoops&, const MergedLoops&) = default;
    };
    // Code 2: one loop became two (wrapping loops, or on a plane an outer
    // loop and a hole or two holes); `new_profile` is new.
    struct SplitWrappingLoop {
        topology::FaceKey face;
        topology::ProfileKey profile;
        topology::ProfileKey new_profile;
        friend bool operator==(const SplitWrappingLoop&, const SplitWrappingLoop&) = default;
    };
    // Code 3: the remaining loop wraps and caps a pole.
    struct CappedLoop {
        topology::FaceKey face;
        topology::ProfileKey profile;
        friend bool operator==(const CappedLoop&, const CappedLoop&) = default;
    };
    // Code 4: the face on a closed surface lost its last loop.
    struct ClosedFace {
        topology::FaceKey face;
        topology::ProfileKey profile;
        friend bool operator==(const ClosedFace&, const ClosedFace&) = default;
    };
    // Code 5: an inner loop vanished with the edge.
    struct DroppedInnerLoop {
        topology::FaceKey face;
        topology::ProfileKey profile;
        friend bool operator==(const DroppedInnerLoop&, const DroppedInnerLoop&) = default;
    };
    // Code 6: two faces merged; `flipped` when the absorbed face ran against
    // the survivor, so that its carried loop seeds moved across alpha_0.
    struct MergedFaces {
        topology::FaceKey survivor;
        topology::FaceKey absorbed;
        topology::ProfileKey survivor_profile;
        topology::ProfileKey absorbed_profile;
        bool flipped = false;
        friend bool operator==(const MergedFaces&, const MergedFaces&) = default;
    };

    using Variant = std::variant<JoinedEdges, MergedLoops, SplitWrappingLoop, CappedLoop, ClosedFace, DroppedInnerLoop,
                                 MergedFaces>;
    Variant value;

    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Kind>, RemovalOutcome>)
    RemovalOutcome(Kind&& kind) : value(std::forward<Kind>(kind)) {}  // NOLINT(google-explicit-constructor)

    friend bool operator==(const RemovalOutcome&, const RemovalOutcome&) = default;

    // The stored code, 0 to 6.
    [[nodiscard]] std::size_t code() const { return value.index(); }
};

// The result of one removal: the deleted darts ascending (none when the
// face was closed), the renumbering of the surviving darts (empty when
// nothing was deleted) and what merged.
struct CellRemoval {
    std::vector<Dart> darts;
    topology::DartRenumbering renumbering;
    RemovalOutcome outcome;
};

}  // namespace vorel::builders::removal
