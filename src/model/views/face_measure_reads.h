#pragma once

#include <array>
#include <optional>
#include <vector>

#include "geometry/dim3/surface.h"
#include "geometry/point3.h"
#include "model/views/loop_kind.h"
#include "topology/cell_attrs.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/face_attr.h"

namespace vorel::topology {
struct DartRenumbering;
}

namespace vorel::model::views {

class Face;

// What laying a face view's loops out in its surface's chart reads from the
// model (see `UnwrappedFaceDomain::of_face`): the view's orientation, its
// loops, the face's surface and pcurves, and per boundary dart the pcurve
// keys beside it, the edge it runs along with that edge's stored dart and
// curve, its orientation on the edge, and the end vertices of the edge's
// stored stretch with their points. A model state in which a view reads
// alike lays out the same chart, so that whatever was measured over it
// holds for it. The records' payload data are not read: a commit sets them
// without changing any geometry.
struct FaceMeasureReads {
    struct DartRead {
        topology::Dart dart;
        // The darts `Face::pcurve` looks up after the dart itself.
        topology::Dart alpha0;
        topology::Dart alpha2;
        std::optional<topology::EdgeKey> edge;
        std::optional<bool> opposite;
        std::array<std::optional<topology::VertexKey>, 2> ends;

        friend bool operator==(const DartRead&, const DartRead&) = default;
    };
    // A dart's read with the record of its edge (of which only the dart
    // and the curve count) and the points of its end vertices.
    struct EdgeUse {
        DartRead read;
        std::optional<topology::EdgeAttr> edge;
        std::array<std::optional<geometry::Point3>, 2> points;
    };
    struct LoopRead {
        LoopKind kind;
        std::vector<EdgeUse> uses;
    };

    bool reversed = false;
    geometry::dim3::Surface surface;
    topology::PcurveMap pcurves;
    std::vector<LoopRead> loops;

    // What `face` reads in its model as it stands. A face key that is not
    // live is an internal failure.
    [[nodiscard]] static FaceMeasureReads of(const Face& face);
    // Whether `face` reads in its model as it stands what these reads hold.
    [[nodiscard]] bool alike(const Face& face) const;
    // The reads with every dart renumbered after a removal of isolated darts
    // from the map, or none when one of them was removed (or lies outside
    // the map renumbered).
    [[nodiscard]] std::optional<FaceMeasureReads> renumbered(const topology::DartRenumbering& renumbering) const;
};

}  // namespace vorel::model::views
