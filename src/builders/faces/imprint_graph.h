#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "builders/faces/imprint_records.h"
#include "geometry/dim2/intersections/curve_intersection_options2.h"
#include "geometry/dim2/intersections/curve_intersections2.h"
#include "geometry/dim3/surface.h"

// The arrangement of a face's open imprints: where they cross one another,
// and the graph of the pieces between those crossings.
namespace vorel::builders::faces {

// The settings under which the imprint split intersects two pcurves.
[[nodiscard]] geometry::dim2::intersections::CurveIntersectionOptions2 imprint_intersection_options();

// The intersections of pairs of a face's imprints, each pair searched once
// whichever stage asks for it first: the split parameters and the graph's
// check for pieces that run along each other ask for the same pairs, the
// other way round, and near-tangent pcurves cost a search its whole budget.
class ImprintPairHits {
public:
    explicit ImprintPairHits(std::span<const FaceImprint> imprints) : imprints_(imprints) {}

    // The intersections of the pcurves of imprints a and b, a's parameters
    // first: searched at the first call for the pair; asked for (a, b) after
    // (b, a), the hits of (b, a) with their two sides swapped. Error:
    // Intersection.
    [[nodiscard]] std::expected<const geometry::dim2::intersections::CurveIntersections2*, FaceImprintSplitError> of(
        std::size_t a, std::size_t b);

private:
    std::span<const FaceImprint> imprints_;
    std::map<std::pair<std::size_t, std::size_t>, geometry::dim2::intersections::CurveIntersections2> hits_;
};

// Per imprint, the normalised parameters at which it must be cut: 0, 1 and
// every crossing with another imprint (both ends of a stretch where two
// coincide), sorted and thinned so that kept values lie more than 1e-9
// apart. Every pair is intersected once, but for pairs whose pcurves'
// control boxes lie more than 1e-9 apart. A crossing beside an end that two
// imprints share is that end: within 1e-7 of it, or, for a `join` (in the
// face's parameters) wider than 1e-9, within its square root where the two
// run within `join` of each other up to the crossing; and one whose points
// on both imprints lie within 1e-7 mm in space of an end they share there.
// Error: Intersection.
[[nodiscard]] std::expected<std::vector<std::vector<double>>, FaceImprintSplitError> imprint_split_parameters(
    std::span<const FaceImprint> imprints, double join = imprint_tolerance);
// The same, its searches kept in `hits` (made for `imprints`).
[[nodiscard]] std::expected<std::vector<std::vector<double>>, FaceImprintSplitError> imprint_split_parameters(
    std::span<const FaceImprint> imprints, ImprintPairHits& hits, double join = imprint_tolerance);

// The rows of a face's surface that collapse to one point each: the u
// values of rows u = c and the v values of rows v = c (a sphere's poles at
// v = -pi/2 and pi/2). None on a surface without such rows.
struct CollapsedRows {
    std::vector<double> u;
    std::vector<double> v;

    [[nodiscard]] static CollapsedRows of(const geometry::dim3::Surface& surface);
    // The position of the row that `uv` lies on within 1e-9, u rows first,
    // then v rows; none off every row.
    [[nodiscard]] std::optional<std::size_t> row_of(geometry::Point2 uv) const;
    // Whether the imprint is closed, or runs from a collapsed row back to
    // it: a loop through the row's one point, wherever along it its ends lie.
    [[nodiscard]] bool closes(const FaceImprint& imprint) const;
};

// The graph of the pieces of `imprints` between consecutive split
// parameters (`parameters`, one list per imprint): pieces shorter than 1e-9
// in parameter, or whose two ends share a node, are left out (one that lies
// within 1e-9 of that node joins the piece beside it, whose range then
// covers it), and so is a piece that an earlier piece between the same two
// nodes already covers (an overlap of the two pcurves holds both). Nodes are the piece ends, ends
// closer than 1e-9 sharing the first node made, and ends within 1e-9 of one
// of `rows` (the one point it collapses to, wherever along it they lie)
// sharing that row's node. Error: Intersection.
[[nodiscard]] std::expected<FaceImprintGraph, FaceImprintSplitError> build_imprint_graph(
    std::span<const FaceImprint> imprints, std::span<const std::vector<double>> parameters,
    const CollapsedRows& rows = {});
// The same, reusing the searches kept in `hits` (made for `imprints`).
[[nodiscard]] std::expected<FaceImprintGraph, FaceImprintSplitError> build_imprint_graph(
    std::span<const FaceImprint> imprints, std::span<const std::vector<double>> parameters, const CollapsedRows& rows,
    ImprintPairHits& hits);

}  // namespace vorel::builders::faces
