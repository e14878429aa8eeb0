/*
 * Holds the reason a mapping between topology and STEP text failed, as a single value that can be
 * returned, compared and printed. Each alternative carries just what is needed to name the
 * culprit: a kernel key or dart when a model is written, an origin with an instance id or a detail
 * when a text is read. `display` visits the variant to word it, so a new alternative needs a
 * comparison here and a sentence there.
 */
#pragma once

#include <string>
#include <variant>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/schema/origin.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::exchange::step {

// Why topology could not be mapped: cells of a model being written (keys
// and darts in their debug form) or instances of a text being read.
struct TopologyError {
    struct UnregisteredSolid {
        vorel::topology::SolidKey solid;
        friend bool operator==(const UnregisteredSolid&, const UnregisteredSolid&) = default;
    };
    struct UnregisteredEdgeDart {
        vorel::topology::Dart dart;
        friend bool operator==(const UnregisteredEdgeDart&, const UnregisteredEdgeDart&) = default;
    };
    struct EdgeWithoutCurve {
        vorel::topology::EdgeKey edge;
        friend bool operator==(const EdgeWithoutCurve&, const EdgeWithoutCurve&) = default;
    };
    struct VertexWithoutPoint {
        vorel::topology::VertexKey vertex;
        friend bool operator==(const VertexWithoutPoint&, const VertexWithoutPoint&) = default;
    };
    struct NoSeamedBoundary {
        vorel::topology::FaceKey face;
        // Free text that `display` puts after a colon. It takes part in equality, so two errors
        // for the same face with different wording compare unequal.
        std::string detail;
        friend bool operator==(const NoSeamedBoundary&, const NoSeamedBoundary&) = default;
    };
    struct MissingSeamCurve {
        vorel::topology::FaceKey face;
        friend bool operator==(const MissingSeamCurve&, const MissingSeamCurve&) = default;
    };
    // `edge` names an EDGE_CURVE instance of the text being read.
    struct OverusedEdge {
        schema::Origin origin;
        part21::EntityId edge;
        friend bool operator==(const OverusedEdge&, const OverusedEdge&) = default;
    };
    // The opposite case to `OverusedEdge`: one face uses the edge instead of more than two, so an
    // edge shared by exactly two faces matches neither.
    struct OpenEdge {
        schema::Origin origin;
        part21::EntityId edge;
        friend bool operator==(const OpenEdge&, const OpenEdge&) = default;
    };
    struct SewingFailed {
        schema::Origin origin;
        std::string detail;
        friend bool operator==(const SewingFailed&, const SewingFailed&) = default;
    };
    struct UnknownSense {
        vorel::topology::FaceKey face;
        friend bool operator==(const UnknownSense&, const UnknownSense&) = default;
    };

    std::variant<UnregisteredSolid, UnregisteredEdgeDart, EdgeWithoutCurve, VertexWithoutPoint, NoSeamedBoundary,
                 MissingSeamCurve, OverusedEdge, OpenEdge, SewingFailed, UnknownSense>
        value;

    [[nodiscard]] std::string display() const;

    // Equal when both hold the same alternative with equal members; this needs `operator==` on
    // each alternative.
    friend bool operator==(const TopologyError&, const TopologyError&) = default;
};

}  // namespace vorel::exchange::step
