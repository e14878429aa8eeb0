#include "blend/vertex/trihedral.h"

#include <cmath>

#include "support/check.h"

namespace vorel::builders::blend::vertex::trihedral {

using geometry::cross;
using geometry::dot;
using geometry::Point3;
using geometry::Vector3;

std::optional<Point3> solve_planes(std::span<const Vector3> normals, std::span<const double> offsets) {
    VOREL_CHECK(normals.size() >= 3 && offsets.size() >= 3, "three planes should be given");
    const Vector3& a = normals[0];
    const Vector3& b = normals[1];
    const Vector3& c = normals[2];
    // The columns of the inverse of the matrix with rows a, b, c are the
    // cross products of pairs of rows over the determinant.
    const Vector3 bc = cross(b, c);
    const Vector3 ca = cross(c, a);
    const Vector3 ab = cross(a, b);
    const double determinant = dot(a, bc);
    if (determinant == 0.0) return std::nullopt;
    const Vector3 solution = (offsets[0] * bc + offsets[1] * ca + offsets[2] * ab) / determinant;
    return Point3{solution.x, solution.y, solution.z};
}

Vector3 any_perpendicular(const Vector3& v) {
    const Vector3 unit = v / v.length();
    const Vector3 seed = std::abs(unit.x) < 0.9 ? Vector3{1.0, 0.0, 0.0} : Vector3{0.0, 1.0, 0.0};
    const Vector3 square = seed - dot(seed, unit) * unit;
    return square / square.length();
}

}  // namespace vorel::builders::blend::vertex::trihedral
