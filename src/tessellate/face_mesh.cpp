/*
 * Joins face meshes into one indexed mesh and reverses a mesh's orientation, keeping indices and
 * normals consistent with the positions.
 */
#include "tessellate/face_mesh.h"

#include <limits>
#include <utility>

#include "support/check.h"

namespace vorel::tessellate {

std::uint32_t index_base(std::size_t base, std::size_t source_positions) {
    // Every index of the source is below its position count, so the joined
    // mesh is reachable when its last position is.
    constexpr std::size_t reachable = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    // Testing `base` first keeps the subtraction from wrapping, and subtracting avoids a sum that
    // could overflow.
    VOREL_CHECK(base <= reachable && source_positions <= reachable - base,
                "a mesh holds more positions than 32-bit indices reach");
    // A `base` of 2^32 passes only with no source positions; it wraps to 0, but then no valid
    // index needs raising.
    return static_cast<std::uint32_t>(base);
}

void append_mesh(FaceMesh& target, FaceMesh&& source) {
    // Must be read before the insertions below change the position count.
    const std::uint32_t base = index_base(target.positions.size(), source.positions.size());
    // With an empty target the base is 0, so the source's indices already hold and its buffers can
    // be moved.
    if (target.positions.empty() && target.normals.empty() && target.indices.empty()) {
        target = std::move(source);
        return;
    }
    target.positions.insert(target.positions.end(), source.positions.begin(), source.positions.end());
    target.normals.insert(target.normals.end(), source.normals.begin(), source.normals.end());
    target.indices.reserve(target.indices.size() + source.indices.size());
    for (std::uint32_t index : source.indices) target.indices.push_back(base + index);
}

void turn_over(FaceMesh& mesh) {
    // Triangle (0, 1, 2) becomes (0, 2, 1), so winding reverses together with the normals below.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    for (geometry::Vector3& normal : mesh.normals) normal = -normal;
}

}  // namespace vorel::tessellate
