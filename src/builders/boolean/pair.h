#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "builders/boolean/inputs.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

// The candidate pairs of the contact stage: one cell of each operand of an
// operand pair, and the selector by which a contact names one of them.
namespace vorel::builders::boolean {

// Which cell of a pair a contact concerns.
enum class ContactCell : std::uint8_t {
    // The pair's only edge.
    Edge = 0,
    // The pair's only face.
    Face = 1,
    // The first operand's cell.
    First = 2,
    // The second operand's cell.
    Second = 3,
};

// "Edge", "Face", "First" or "Second".
[[nodiscard]] std::string debug(ContactCell cell);

// A candidate pair: the first key belongs to the pair's first operand, the
// second to its second operand. The variant's place is its tag, 0 to 8.
struct PairKind : support::VariantAccess<PairKind> {
    template <class First, class Second, int Tag>
    struct Of {
        First first;
        Second second;
        friend constexpr bool operator==(const Of&, const Of&) = default;
    };
    using VertexVertex = Of<topology::VertexKey, topology::VertexKey, 0>;
    using VertexEdge = Of<topology::VertexKey, topology::EdgeKey, 1>;
    using EdgeVertex = Of<topology::EdgeKey, topology::VertexKey, 2>;
    using VertexFace = Of<topology::VertexKey, topology::FaceKey, 3>;
    using FaceVertex = Of<topology::FaceKey, topology::VertexKey, 4>;
    using EdgeEdge = Of<topology::EdgeKey, topology::EdgeKey, 5>;
    using EdgeFace = Of<topology::EdgeKey, topology::FaceKey, 6>;
    using FaceEdge = Of<topology::FaceKey, topology::EdgeKey, 7>;
    using FaceFace = Of<topology::FaceKey, topology::FaceKey, 8>;

    using Variant =
        std::variant<VertexVertex, VertexEdge, EdgeVertex, VertexFace, FaceVertex, EdgeEdge, EdgeFace, FaceEdge, FaceFace>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, PairKind>)
    PairKind(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const PairKind&, const PairKind&) = default;

    // The first operand's cell and the second operand's cell.
    [[nodiscard]] BooleanCell first() const;
    [[nodiscard]] BooleanCell second() const;

    // The cell that `cell` names, with its side (false for the first
    // operand). A selector that names no cell or two cells is an internal
    // failure.
    [[nodiscard]] std::pair<BooleanCell, bool> resolve(ContactCell cell) const;

    // "EdgeFace(EdgeKey(3v1), FaceKey(7v2))".
    [[nodiscard]] std::string debug() const;
};

}  // namespace vorel::builders::boolean
