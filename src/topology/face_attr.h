#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "topology/cell_attrs.h"
#include "topology/dart.h"
#include "topology/face_boundary.h"

namespace vorel::topology {

// The pcurves of a face's boundary edges, each keyed by a boundary dart of
// the face. No iteration order is defined.
using PcurveMap = std::unordered_map<Dart, geometry::dim2::TrimmedCurve2>;

// The record of a face: its untrimmed support surface, its boundary loops
// (or closed at one seed) and the pcurves of its boundary edges. A plain
// value with deep copies.
//
// The loop edits keep the loop order (but for `set_outer` adding an outer
// loop in front) and never touch the pcurves. An edit that leaves no loop
// makes the face closed at the seed of its first loop before the edit.
struct FaceAttr {
    geometry::dim3::Surface surface;
    StandardDatum data;
    FaceBoundary boundary;
    PcurveMap pcurves;

    friend bool operator==(const FaceAttr&, const FaceAttr&) = default;

    // A face with the given loops; an empty list is an internal failure (a
    // face without loops is built with `closed`).
    [[nodiscard]] static FaceAttr with_loops(geometry::dim3::Surface surface, std::vector<LoopDefinition> loops,
                                             PcurveMap pcurves);
    // A face with an outer loop at `outer` and one inner loop per seed.
    [[nodiscard]] static FaceAttr with_pcurves(geometry::dim3::Surface surface, Dart outer,
                                               const std::vector<Dart>& inner, PcurveMap pcurves);
    // A face without boundary (on a closed surface), without pcurves.
    [[nodiscard]] static FaceAttr closed(geometry::dim3::Surface surface, Dart seed);

    // The closed face's seed, else the seed of the first loop of any kind.
    [[nodiscard]] Dart seed() const;
    // The seed of the first outer loop; none is an internal failure.
    [[nodiscard]] Dart outer_unchecked() const;
    // The seeds of the inner loops, in loop order.
    [[nodiscard]] std::vector<Dart> inner_vec() const;
    // (seed, axis) of every wrapping and capping loop, in loop order.
    [[nodiscard]] std::vector<std::pair<Dart, Axis2>> wrapping() const;

    // The boundary becomes `loops`, or closed at `seed` when it is empty.
    void set_boundary(std::vector<LoopDefinition> loops, Dart seed);
    // The first outer loop takes `seed`; without one, an outer loop at `seed`
    // is put first.
    void set_outer(Dart seed);
    // Replaces the inner loops by one per seed, appended after the others.
    void set_inner(const std::vector<Dart>& seeds);
    // Appends one inner loop per seed.
    void extend_inner(const std::vector<Dart>& seeds);
    // Keeps the loops whose seed `remap` holds, with the seed replaced by its
    // image; a closed face takes the image of its seed when there is one.
    void retain_mapped(const std::unordered_map<Dart, Dart>& remap);
};

}  // namespace vorel::topology
