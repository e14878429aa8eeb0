#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::tessellate {

// The triangle mesh of one face or face piece: positions (mm), one normal
// per position, and three indices into the positions per triangle, each
// triangle counter-clockwise about its normals. A plain value.
struct FaceMesh {
    std::vector<geometry::Point3> positions;
    std::vector<geometry::Vector3> normals;
    std::vector<std::uint32_t> indices;

    friend bool operator==(const FaceMesh&, const FaceMesh&) = default;
};

// Appends `source` to `target`: positions and normals in order, and every
// index raised by the number of positions the target had. Positions past
// the reach of 32-bit indices are an internal failure.
void append_mesh(FaceMesh& target, FaceMesh&& source);

// The amount added to the indices of `source_positions` positions appended
// after `base` positions; an internal failure when the joined mesh would
// hold positions that a 32-bit index cannot reach.
[[nodiscard]] std::uint32_t index_base(std::size_t base, std::size_t source_positions);

// Turns the mesh over: in every complete triple of indices the second and
// third swap places, and every normal is negated.
void turn_over(FaceMesh& mesh);

}  // namespace vorel::tessellate
