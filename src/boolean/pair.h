#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "boolean/inputs.h"
#include "builders/faces/imprint_records.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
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

    using Variant = std::variant<VertexVertex, VertexEdge, EdgeVertex, VertexFace, FaceVertex, EdgeEdge, EdgeFace,
                                 FaceEdge, FaceFace>;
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

// One finding of a probe, in the form in which it is recorded.
struct Contact : support::VariantAccess<Contact> {
    // The two cells meet at an isolated point; `tangential` for a touching
    // contact.
    struct Point {
        geometry::Point3 point;
        bool tangential = false;
        friend bool operator==(const Point&, const Point&) = default;
    };
    // The two edges of an edge-edge pair share a stretch; each range runs
    // over that edge's native curve parameter, in corresponding order.
    struct EdgeOverlap {
        std::pair<double, double> first_range;
        std::pair<double, double> second_range;
        friend bool operator==(const EdgeOverlap&, const EdgeOverlap&) = default;
    };
    // A stretch of the named edge lies on the other cell.
    struct EdgeCurve {
        geometry::dim3::TrimmedCurve curve;
        ContactCell cell = ContactCell::Edge;
        friend bool operator==(const EdgeCurve&, const EdgeCurve&) = default;
    };
    // A curve to imprint on the named face.
    struct Imprint {
        faces::FaceImprint imprint;
        bool tangential = false;
        ContactCell cell = ContactCell::Face;
        friend bool operator==(const Imprint&, const Imprint&) = default;
    };
    // The two faces of a face-face pair lie on one surface and overlap.
    struct CoincidentFaces {
        friend constexpr bool operator==(const CoincidentFaces&, const CoincidentFaces&) = default;
    };

    using Variant = std::variant<Point, EdgeOverlap, EdgeCurve, Imprint, CoincidentFaces>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, Contact>)
    Contact(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const Contact&, const Contact&) = default;
};

struct ContactRecorder;

namespace pair {

// Files `contacts` of `pair` in order: points, edge overlaps, edge curves
// and coincident faces into the raw list, imprints into the imprint map of
// their face (the tangential map for tangential ones). A contact whose cell
// is of the wrong kind for its variant is an internal failure.
void record(ContactRecorder& recorder, const PairKind& pair, std::vector<Contact> contacts);

// The key of the cell that `selector` names in `pair`. A cell of another
// kind is the internal failure "First of EdgeFace(..) is Edge(..), not a
// face"; a selector that names no cell or two, that of `resolve`.
[[nodiscard]] topology::EdgeKey edge_of(const PairKind& pair, ContactCell selector);
[[nodiscard]] topology::FaceKey face_of(const PairKind& pair, ContactCell selector);

}  // namespace pair

}  // namespace vorel::builders::boolean
