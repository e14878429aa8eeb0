/*
 * Builds a chain of straight edges in two passes. The first makes two linked darts for each
 * segment, with its edge and the vertex at its start; the second sews the end of each segment to
 * the start of the next. A closing sew or a last vertex then completes the chain before the
 * profile is registered. A rectangle is checked for size, turned into a list of corners and built
 * the same way.
 */
#include "builders/profiles/polyline.h"

#include <array>
#include <cmath>
#include <vector>

#include "builders/edges/segment_line.h"
#include "builders/profiles/profile_points.h"
#include "geometry/tolerance.h"

namespace vorel::builders::profiles {
namespace {

using model::edit::EditOrigin;
using topology::Dart;
using topology::Dim;

// A side within the length tolerance would join two corners into one.
bool is_valid_size(double size) { return std::isfinite(size) && size > geometry::tolerance::length; }

}  // namespace

std::expected<topology::ProfileKey, PolylineError> add_polyline_edit(model::edit::ModelEdit& edit,
                                                                     std::span<const geometry::Point3> points) {
    if (points.size() < 2) return std::unexpected(PolylineError::EmptyPolyline{});
    const bool closed = coincide(points.back(), points.front());
    // Five points with the last on the first give four segments and four vertices; four distinct
    // points give three segments and four vertices.
    const std::size_t segments = points.size() - 1;
    // The (a, b) darts of each segment, a at its start.
    std::vector<std::pair<Dart, Dart>> sides;
    sides.reserve(segments);
    for (std::size_t i = 0; i < segments; ++i) {
        const Dart a = edit.add_dart();
        const Dart b = edit.add_dart();
        if (auto linked = edit.link(Dim::Zero, a, b); !linked)
            return std::unexpected(polyline_edit_error(linked.error()));
        // Only the start of a segment gets a vertex here: its b comes to share the one at the next
        // segment's a once the two are sewn.
        static_cast<void>(edit.add_vertex_with_origin({a, points[i], {}}, EditOrigin::fresh()));
        static_cast<void>(
            edit.add_edge_with_origin({a, edges::segment_line(points[i], points[i + 1]), {}}, EditOrigin::fresh()));
        sides.emplace_back(a, b);
    }
    for (std::size_t i = 1; i < segments; ++i) {
        if (auto sewn = edit.sew(Dim::One, sides[i - 1].second, sides[i].first); !sewn) {
            return std::unexpected(polyline_edit_error(sewn.error()));
        }
    }
    if (closed) {
        if (auto sewn = edit.sew(Dim::One, sides.back().second, sides.front().first); !sewn) {
            return std::unexpected(polyline_edit_error(sewn.error()));
        }
    } else {
        // No later segment supplies a vertex for the last b of an open chain, so it is registered
        // here.
        static_cast<void>(edit.add_vertex_with_origin({sides.back().second, points.back(), {}}, EditOrigin::fresh()));
    }
    // The size check at the top leaves at least one segment, so the front exists.
    return edit.add_profile_with_origin(sides.front().first, EditOrigin::fresh());
}

std::expected<topology::ProfileKey, PolylineError> add_rectangle_edit(model::edit::ModelEdit& edit,
                                                                      const geometry::dim3::Frame& frame, double x,
                                                                      double y) {
    if (!is_valid_size(x)) return std::unexpected(PolylineError::InvalidRectangleSize{"x", x});
    if (!is_valid_size(y)) return std::unexpected(PolylineError::InvalidRectangleSize{"y", y});
    const auto corner = [&frame](double u, double v) { return frame.origin + u * frame.x_dir + v * frame.y_dir; };
    // The first corner is repeated so that the ends coincide and the chain closes: five points,
    // four sides.
    const std::array<geometry::Point3, 5> points{corner(0.0, 0.0), corner(x, 0.0), corner(x, y), corner(0.0, y),
                                                 corner(0.0, 0.0)};
    return add_polyline_edit(edit, points);
}

}  // namespace vorel::builders::profiles
