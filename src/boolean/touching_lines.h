#pragma once

#include <cstddef>
#include <span>

#include "model/views/face.h"

// Faces of one result shell that touch each other from either side along a
// line inside both, where no edge runs: a plane tangent to a cylinder's wall
// along a ruling, both kept, the material on the far side of each. Sewing
// sees no edge there, so the shell reads as one closed surface although the
// material it bounds may fall apart along the line. Or two edges along one
// line: a block's side tangent to a cylinder's wall along the edge where the
// wall meets a flat end, the side split along that line into two faces.
// The sewing pairs each edge's two faces, so the shell reads as closed and
// manifold although it is pinched there.
namespace vorel::builders::boolean::assemble {

// What the closed shell of `faces` (each as the shell reads it, its normal
// outwards) shows where it touches itself along lines.
struct TouchingLines {
    // The number of parts the shell bounds once it is opened along every
    // straight line where two of its faces, each bounded by one loop that
    // passes both ends of the line at vertices and not along it, lie on each
    // other's surface within the tolerance with opposite normals, unless on
    // one side of the line they stay so up to the edges they share there (a
    // tip thinner than the tolerance): each such face falls into the two
    // sides of the line, which meet the rest of the shell across their own
    // edges only. 1 for a shell without such a line.
    std::size_t parts = 1;
    // Whether the shell touches itself along a line at all: where two of
    // its edges run along each other (`has_edges_along_each_other`). The
    // material then meets itself along the line from two sides, so whatever
    // the parts, the shell does not bound a manifold solid.
    bool pinched = false;
};

// How the closed shell of `faces` touches itself along lines, within
// `tolerance` (mm).
[[nodiscard]] TouchingLines read_touching_lines(std::span<const model::views::Face> faces, double tolerance);

// Whether two different edges of `faces` that bound no face in common run
// along each other over a stretch longer than 100 `tolerance`s (mm): the
// faces on either side of each meet along that line twice, whether the
// edges join the same two vertices, each side keeps vertices of its own
// there, or the edges end at different places along the line. `faces` may
// hold several shells (a result's outer shell and its voids), which then
// touch each other there.
[[nodiscard]] bool has_edges_along_each_other(std::span<const model::views::Face> faces, double tolerance);

}  // namespace vorel::builders::boolean::assemble
