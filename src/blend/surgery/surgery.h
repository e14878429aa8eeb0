#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/edit/edit_key.h"

// The complete plan of one blend's edit: what the planning stages decided,
// reduced to plain owned values (ready curves, pcurves, surfaces and
// points) that refer to their own parts by list index and to the model by
// keys and darts. Applying it is the only step that edits the model.
namespace vorel::builders::blend::surgery {

using topology::edit::EditKey;

// One vertex the blend registers. An empty origin registers a brand-new
// vertex; otherwise the list is its creation origin.
struct PlannedCorner {
    std::vector<EditKey> origin;
    geometry::Point3 point;
};

// The ends of a rail: two corners (the one at the side's dart, then the one
// at its alpha_0 image), or none for a closed rail, whose edge then owns
// the 0-cell at its dart.
struct CutEnds : support::VariantAccess<CutEnds> {
    struct Open {
        std::size_t first = 0;
        std::size_t second = 0;
        friend bool operator==(const Open&, const Open&) = default;
    };
    struct Closed {
        friend bool operator==(const Closed&, const Closed&) = default;
    };
    using Variant = std::variant<Open, Closed>;
    Variant value;

    friend bool operator==(const CutEnds&, const CutEnds&) = default;
};

// The rail that bounds one surviving face after a cut. `dart` is a dart of
// the old edge on `face`; after the cut its orbit carries the rail edge.
// Only `curve`'s curve is registered: the edge's extent follows from its
// end vertices. `pcurve` runs along `dart`.
struct CutSide {
    CutEnds ends;
    geometry::dim3::TrimmedCurve curve;
    geometry::dim2::TrimmedCurve2 pcurve;
    topology::FaceKey face;
    topology::Dart dart;
};

// One old edge replaced by a rail on each of the two faces that met along
// it; the old edge is the creation origin of both rails.
struct Cut {
    std::array<CutSide, 2> sides;
    topology::EdgeKey edge;
};

// Where a joint edge enters existing topology: between `corner` and its old
// alpha_1 partner, on `face` (none for a wire's corner). No pcurve is
// written when `pcurve` is absent.
struct Insertion {
    std::optional<geometry::dim2::TrimmedCurve2> pcurve;
    std::optional<topology::FaceKey> face;
    topology::Dart corner;
};

// One new edge that is not a rail: between two new faces, or inserted at a
// corner of an existing face or wire. `corners` index the vertices at the
// edge's first and second dart. The origin is handed over as a list of
// sources even when empty.
struct Joint {
    geometry::dim3::TrimmedCurve curve;
    std::vector<EditKey> origin;
    std::optional<Insertion> insertion;
    std::array<std::size_t, 2> corners{};
};

// What one side of a new face meets: a cut's side (sewn to that side's
// dart) or a joint (sewn to the joint's other entry).
struct BoundTarget : support::VariantAccess<BoundTarget> {
    struct Side {
        std::size_t cut = 0;
        std::size_t side = 0;
        friend bool operator==(const Side&, const Side&) = default;
    };
    struct Joint {
        std::size_t joint = 0;
        friend bool operator==(const Joint&, const Joint&) = default;
    };
    using Variant = std::variant<Side, Joint>;
    Variant value;

    friend bool operator==(const BoundTarget&, const BoundTarget&) = default;
};

// One side of a new face, with its pcurve on the face's surface. When
// `reversed`, the second of the bound edge's two new darts is the one that
// meets the target's first corner.
struct Bound {
    BoundTarget target;
    geometry::dim2::TrimmedCurve2 pcurve;
    bool reversed = false;
};

// A new face's boundary: a band between two closed bounds, or a loop of
// bounds in boundary order.
struct NewFaceBoundary : support::VariantAccess<NewFaceBoundary> {
    struct Band {
        std::unique_ptr<std::pair<Bound, Bound>> bounds;
    };
    struct Loop {
        std::vector<Bound> bounds;
    };
    using Variant = std::variant<Band, Loop>;
    Variant value;
};

// One face to create; its origin is also that of each of its profiles.
struct NewFace {
    geometry::dim3::Surface surface;
    std::vector<EditKey> origin;
    NewFaceBoundary boundary;
};

// The whole plan. Corners are registered, and new faces created, in list
// order.
struct Surgery {
    std::vector<PlannedCorner> corners;
    std::vector<topology::VertexKey> consumed_vertices;
    std::vector<Cut> cuts;
    std::vector<Joint> joints;
    std::vector<NewFace> new_faces;

    Surgery() = default;
    Surgery(Surgery&&) = default;
    Surgery& operator=(Surgery&&) = default;
    Surgery(const Surgery&) = delete;
    Surgery& operator=(const Surgery&) = delete;
};

// The bounds of a new face in boundary order (the band's two bounds first
// and second).
[[nodiscard]] std::vector<const Bound*> bounds_of(const NewFace& face);

}  // namespace vorel::builders::blend::surgery
