#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "builders/faces/imprint_graph.h"
#include "builders/faces/imprint_records.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "model/model.h"
#include "model/views/face_trim_domain.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/face_boundary.h"

// The search for chords: chains of open imprints, meeting end to start,
// that run across a face from one corner of a bounding loop to another.
namespace vorel::builders::faces {

// The vertices at the start and at the end of one imprint, where it ends on
// a boundary vertex.
using ImprintEndVertices = std::pair<std::optional<topology::VertexKey>, std::optional<topology::VertexKey>>;

// The steps a chord search may take before it gives up without a chord: a
// face of an imported solid may carry thousands of imprints, and a walk
// that branches could otherwise try exponentially many paths.
inline constexpr std::size_t chord_walk_budget = 1'000'000;

// The state of one chord search from one corner of one loop of a face. The
// imprints, corners, end vertices and trim domain are borrowed and must
// outlive the search.
class ChordPath {
public:
    // A search from corner `start_corner`. `reference_orientation`, when
    // given, allows a chord back to its start corner whose loop turns the
    // other way (its sign counts). `branching` lets the walk go on where
    // several imprints meet. `cut` marks the imprints that an earlier chord
    // made edges of (empty, or one flag per imprint): the walk never takes
    // them. `rows` are the collapsed rows of the face's surface: imprint
    // ends on one of them meet at its one point wherever along it they lie
    // (a section through a ball's pole, cut there, goes on half a turn along
    // the pole's row). `budget` bounds the steps of one `follow`.
    ChordPath(std::span<const FaceImprint> imprints, std::span<const BoundaryCorner> corners,
              std::span<const ImprintEndVertices> ends, const model::views::FaceTrimDomain& domain,
              std::size_t start_corner, std::optional<double> reference_orientation, bool branching,
              std::vector<bool> cut = {}, CollapsedRows rows = {}, std::size_t budget = chord_walk_budget);

    // The first chord that starts with imprint `imprint` (reversed when
    // `reversed`) from the start corner and ends at a corner, found
    // depth-first: at an inner point the walk goes on with the unused
    // imprints that start there, else end there (reversed), in position
    // order, an imprint meeting it with both ends listed twice, start first;
    // without branching only where exactly one meets it. A found chord stays
    // on the path; a failed one, or one past the step budget, leaves the path
    // as it was and gives nothing. Positions out of range are internal
    // failures.
    [[nodiscard]] std::optional<FaceImprintCut> follow(std::size_t imprint, bool reversed);

    [[nodiscard]] const std::vector<ChordStep>& steps() const { return steps_; }
    [[nodiscard]] bool is_used(std::size_t imprint) const { return used_.at(imprint); }

private:
    struct Frame;

    // Marks the imprint used and pushes its step; the corner its step ends
    // at, if any.
    std::optional<std::size_t> enter(std::size_t imprint, bool reversed);
    // Pops the last step and unmarks its imprint.
    void leave();
    [[nodiscard]] std::optional<std::size_t> end_corner(const ChordStep& step) const;
    [[nodiscard]] std::vector<std::pair<std::size_t, bool>> candidates_at(geometry::Point2 point) const;
    // Whether imprint ends at `a` and `b` meet: within 1e-9, or on one
    // collapsed row.
    [[nodiscard]] bool ends_meet(geometry::Point2 a, geometry::Point2 b) const;
    // Whether the last step ends at an inner point the path passed already:
    // a chord through one point twice would bound a piece that touches
    // itself there, with the loop it closes on the wrong side of the rest.
    [[nodiscard]] bool revisits_inner_point() const;
    // Whether the path that ends at corner `corner` is a chord of the face.
    [[nodiscard]] bool closes_at(std::size_t corner) const;
    [[nodiscard]] bool lies_inside() const;

    std::span<const FaceImprint> imprints_;
    std::span<const BoundaryCorner> corners_;
    std::span<const ImprintEndVertices> ends_;
    const model::views::FaceTrimDomain* domain_;
    std::size_t start_corner_;
    std::optional<double> reference_orientation_;
    bool branching_;
    std::size_t budget_;
    std::vector<ChordStep> steps_;
    // Used imprints by position: a fixed order, whatever the history.
    std::vector<bool> used_;
    std::vector<bool> cut_;
    CollapsedRows rows_;
};

// The loop definitions that are not Inner, in order: the outer loop, and on
// periodic faces the wrapping and capping loops.
[[nodiscard]] std::vector<topology::LoopDefinition> bounding_loops(std::span<const topology::LoopDefinition> loops);

// The position of the corner that `uv`, moved by whole periods of `surface`
// towards each corner, lies within 1e-9 of: the first such corner, replaced
// by a later one only when strictly nearer. None when no corner is that
// near.
[[nodiscard]] std::optional<std::size_t> snap_boundary_corner_on(const geometry::dim3::Surface& surface,
                                                                 std::span<const BoundaryCorner> corners,
                                                                 geometry::Point2 uv);

// The corner of the live face `face` at which the edge use `outgoing` starts:
// the registered vertex there, projected onto the surface and moved to the
// image nearest the face's pcurve of that use (and, on a seam without a
// period, to the side where that pcurve starts), else the pcurve's start
// without vertex. Error: MissingPcurve (face, outgoing). A dart without an
// edge is an internal failure.
[[nodiscard]] std::expected<BoundaryCorner, FaceImprintSplitError> boundary_corner_at(const model::Model& model,
                                                                                      topology::FaceKey face,
                                                                                      topology::Dart outgoing);

// The corner at which an imprint end lies: of those carrying `vertex`, the
// one nearest `point` (the first of equals), else the nearest within 1e-9 of
// `point` (the first such corner, replaced
// only by a strictly nearer one); none when no corner is that near.
[[nodiscard]] std::optional<std::size_t> corner_of_end(std::span<const BoundaryCorner> corners,
                                                       const std::optional<topology::VertexKey>& vertex,
                                                       geometry::Point2 point);

// Whether `profile` is present and holds the profile of one of `darts`.
[[nodiscard]] bool has_profile_among(const model::Model& model, std::optional<topology::ProfileKey> profile,
                                     std::span<const topology::Dart> darts);

}  // namespace vorel::builders::faces
