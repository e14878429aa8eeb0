#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "support/variant_access.h"
#include "topology/cell_key.h"

namespace vorel::healing {

// Which cells the healing passes visit.
struct HealingScope : support::VariantAccess<HealingScope> {
    // Every live vertex and edge, in slot order.
    struct WholeModel {
        friend bool operator==(const WholeModel&, const WholeModel&) = default;
    };
    // The vertices and edges of one registered solid, outer shell first.
    struct Solid {
        topology::SolidKey solid;
        friend bool operator==(const Solid&, const Solid&) = default;
    };
    // Exactly these cells, in this order, repeats included.
    struct Cells {
        std::vector<topology::VertexKey> vertices;
        std::vector<topology::EdgeKey> edges;
        friend bool operator==(const Cells&, const Cells&) = default;
    };

    using Variant = std::variant<WholeModel, Solid, Cells>;
    Variant value;

    HealingScope() = default;
    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> && (!std::is_same_v<std::remove_cvref_t<Kind>, HealingScope>)
    HealingScope(Kind&& kind) : value(std::forward<Kind>(kind)) {}  // NOLINT(google-explicit-constructor)

    friend bool operator==(const HealingScope&, const HealingScope&) = default;
};

// What healing removes and how strictly it tests. No field is validated: a
// tolerance of zero, a negative or NaN one only makes the tests fail.
struct HealingOptions {
    HealingScope scope;
    // Distance tolerance of every test (mm).
    double linear_tolerance = 1e-9;
    // Angle tolerance (rad) of direction tests and of the arc test.
    double angular_tolerance = 1e-9;
    // The highest iteration the driver runs.
    std::uint32_t max_iterations = 16;
    bool remove_redundant_vertices = true;
    bool remove_redundant_edges = true;
    bool remove_seams = true;
    // Lets the edge pass merge a face that fills a hole into the holed face.
    bool remove_filled_inner_loops = true;

    friend bool operator==(const HealingOptions&, const HealingOptions&) = default;
};

}  // namespace vorel::healing
