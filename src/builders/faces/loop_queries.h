#pragma once

#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "builders/faces/imprint_records.h"
#include "geometry/dim2/axis2.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "model/model.h"
#include "model/views/loop.h"
#include "model/views/loop_kind.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/face_attr.h"

// What the face splits read of a face's loops: their corners in the face's
// parameter plane, their sampled polygons, their pcurves and how far they
// run along a periodic axis. Each loop is walked from its seed, one dart
// per edge use; a seed without a registered profile is an internal failure
// "face loop must have a registered profile".
namespace vorel::builders::faces {

// The darts of the wire walk from `seed` that start its edge uses: the seed
// and every second dart after it, the face's cuts passed over.
[[nodiscard]] std::vector<topology::Dart> walked_loop(const model::Model& model, topology::Dart seed);

// Whether the edge of `dart` is one that the face (or its solid) owns: a cut
// between loops, which the loops' walks pass over.
[[nodiscard]] bool is_cut(const model::Model& model, topology::Dart dart);

// The cuts that leave the corner where the walk goes on at `next` (the dart
// after an edge use of a loop), in turn, each followed by the dart that
// comes back along it: several hang at one corner where holes were joined
// at one vertex.
[[nodiscard]] std::vector<topology::Dart> cuts_at_corner(const model::Model& model, topology::Dart next);

// The edge use that goes on from the corner where the walk goes on at
// `next`, past the cuts that leave that corner.
[[nodiscard]] topology::Dart use_past_cuts(const model::Model& model, topology::Dart next);

// The loop of the live face `face` that holds `seed`, rotated to start at
// it; none when no loop of the face holds it.
[[nodiscard]] std::optional<model::views::Loop> face_loop_at(const model::Model& model, topology::FaceKey face,
                                                             topology::Dart seed);

// The number of samples per edge use in `sampled_loop_uvs`.
inline constexpr std::size_t loop_samples_per_edge = 64;

// The closed polygon of the loop at `seed`: each edge use's pcurve from
// `pcurves` (looked up by its dart) at s = k/64, k = 0 to 63, moved by
// whole periods of the face's surface to follow on from the use before
// when the loop then comes back to its start. Error:
// MissingPcurve (face, dart) for the first use without one.
[[nodiscard]] std::expected<std::vector<geometry::Point2>, FaceImprintSplitError> sampled_loop_uvs(
    const model::Model& model, topology::FaceKey face, topology::Dart seed, const topology::PcurveMap& pcurves);

// Copies the pcurve of every edge use of the loop at `seed` from `source`
// into `target`. Error: MissingPcurve (face, dart) for the first use that
// `source` lacks; the uses before it are copied.
[[nodiscard]] std::expected<void, FaceImprintSplitError> extend_loop_pcurves(const model::Model& model,
                                                                             topology::FaceKey face,
                                                                             topology::Dart seed,
                                                                             const topology::PcurveMap& source,
                                                                             topology::PcurveMap& target);

// The sum of the pcurve steps (end minus start) along `axis` over the edge
// uses of the loop at `seed` that `pcurves` holds under their own dart,
// from -0.0; a loop once around a period travels plus or minus it.
[[nodiscard]] double loop_travel(const model::Model& model, const topology::PcurveMap& pcurves, topology::Dart seed,
                                 geometry::dim2::Axis2 axis);

// The corners of the face's loop through `seed`, from the seed on. Errors:
// MissingFace, LoopNotOnFace (face, seed) when no loop of the face holds the
// seed, MissingPcurve for a corner whose outgoing use has no pcurve.
[[nodiscard]] std::expected<std::vector<BoundaryCorner>, FaceImprintSplitError> loop_boundary_edges(
    const model::Model& model, topology::FaceKey face, topology::Dart seed);

// The corners of every loop of the face that is not Inner, loop by loop in
// the face record's order; none for a face without loops. Errors as for
// `loop_boundary_edges`, the first ending the call.
[[nodiscard]] std::expected<std::vector<BoundaryCorner>, FaceImprintSplitError> face_boundary_edges(
    const model::Model& model, topology::FaceKey face);

// One part of a loop divided by a chord: its pcurves, its seed and its kind.
// It is bounded when it is an Outer or an Inner loop.
struct SplitSide {
    topology::PcurveMap pcurves;
    topology::Dart seed;
    model::views::LoopKind kind;

    [[nodiscard]] bool is_bounded() const;
};

// Whether `point` lies in the closed polygon `polygon`: within 1e-9 of one
// of its sides (a side of squared length at most 2^-52 measured from its
// start), else by the even-odd rule along a ray towards +u. An empty
// polygon holds nothing.
[[nodiscard]] bool polygon_holds(geometry::Point2 point, std::span<const geometry::Point2> polygon);

// The sample of `samples` farthest from the sides of the closed `polygon`.
[[nodiscard]] geometry::Point2 clearest_sample(std::span<const geometry::Point2> samples,
                                               std::span<const geometry::Point2> polygon);

// Whether the region that `polygon` samples, which does not wrap round
// `surface`, holds the loop sampled by `samples`, which does not cross the
// region's boundary. The loop is moved by whole periods of the surface into
// each image whose box meets the polygon's: the polygon is laid in an image
// of its own that the loop's pcurves need not share, and the region holds
// one image at most. Of each image the sample farthest from the polygon's
// sides decides: the polygon's chords cut the corners of the boundary they
// sample, and a loop that passes the boundary closer than that can have
// samples on the far side of a chord. An empty loop or polygon: false.
[[nodiscard]] bool region_holds_loop(const geometry::dim3::Surface& surface, std::span<const geometry::Point2> samples,
                                     std::span<const geometry::Point2> polygon);

// The inner loops at `inner_seeds` shared between the two sides, each list
// in input order. With one bounded side, a hole goes to it when all its
// samples (from `face_pcurves`) lie in that side's polygon, else to the
// other side; with both or neither bounded, to the only side whose polygon
// holds all of them, or, where neither does, to the only side whose polygon
// holds each of them or passes within 2e-9 of it. On a periodic face each
// image of the hole whose box meets the polygon's is tried, as its pcurves
// may lie in another image than the side's, and a side wider than a period
// holds an image that need not be the one nearest its middle. Errors: those
// of `sampled_loop_uvs`, and InnerLoopUnassigned (face) for a hole in both
// sides, in neither, or without samples.
[[nodiscard]] std::expected<std::pair<std::vector<topology::Dart>, std::vector<topology::Dart>>, FaceImprintSplitError>
partition_inner_loops(const model::Model& model, topology::FaceKey face, std::span<const topology::Dart> inner_seeds,
                      const topology::PcurveMap& face_pcurves, const SplitSide& a, const SplitSide& b);

}  // namespace vorel::builders::faces
