#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "exchange/step/topology/seamed_face.h"
#include "geometry/dim2/axis2.h"
#include "geometry/point2.h"
#include "model/views/face.h"
#include "model/views/unwrapped_face_domain.h"
#include "topology/dart.h"

namespace vorel::exchange::step::topology {

// One straight piece of a bridge: its ends differ in one coordinate only.
struct Leg {
    geometry::Point2 from;
    geometry::Point2 to;
    friend bool operator==(const Leg&, const Leg&) = default;
};

// Reroutes the cut of a ring face (two loops wrapping along one periodic
// direction, the other not periodic) that runs across holes: the cut's two
// stretches become paths along parameter lines from rim to hole, around
// half of each crossed hole, and on to the other rim, and the crossed
// holes' own bounds are removed; a hole of one corner (one closed edge),
// which no path can enter and leave at two vertices, is passed beside
// instead and keeps its bound; where that corner is an end of the cut (the
// hole touches a rim there), the path beside it stops just short of that
// rim and runs straight on into the end. Where one of those paths would
// run along the face's boundary, it runs along the wrap direction halfway
// between the ends it joins instead, or along a row between the holes'
// levels, or round a hole's corner that lies straight across from its
// end; where none of those clears the boundary (an end in a corner of the
// boundary that opens away from the parameter lines through it), along
// the route of `route_inside`. Where the path so made still meets the
// boundary (beside a hole of one corner whose image spans more than a
// turn), the whole cut runs from rim to rim along the route of
// `route_inside` instead and every hole keeps its bound. The way back runs
// in the copy of the cut a turn on, where the rim between the stretches
// ends. Any other face is
// left as it is. Fails with a sentence saying why no such path exists;
// changes nothing then.
[[nodiscard]] std::expected<void, std::string> bridge_crossing_holes(const model::views::Face& face,
                                                                     SeamedFace& seamed);

// The legs from `from` to the copy of `to` nearest along the wrap `axis`
// (period `period`): across to the level of the target and then along the
// wrap direction, or from a hole's corner (`from_hole`) along the wrap
// direction first. Legs of 1e-9 or less are left out.
[[nodiscard]] std::vector<Leg> bridge(geometry::Point2 from, bool from_hole, geometry::Point2 to,
                                      geometry::dim2::Axis2 axis, double period);

// Whether a chord of the domain's boundary, in any copy along the wrap
// `axis` (period `period`), meets the straight stretch from `from` to `to`
// farther than 1e-4 of the chart's extent from both its ends.
[[nodiscard]] bool crosses_boundary(const model::views::UnwrappedFaceDomain& domain, geometry::Point2 from,
                                    geometry::Point2 to, geometry::dim2::Axis2 axis, double period);

// The legs from `from` to the copy of `to` nearest along the wrap `axis`
// (period `period`): across to the level halfway between them, along the
// wrap direction there, and across to the target. Legs of 1e-9 or less are
// left out.
[[nodiscard]] std::vector<Leg> halfway_bridge(geometry::Point2 from, geometry::Point2 to, geometry::dim2::Axis2 axis,
                                              double period);

// The shortest route found from `from` to the copy of `to` nearest along
// the wrap `axis` (period `period`) through the face whose unwrapped domain
// is `domain` (a ring: two loops wrapping along `axis`, holes between
// them): straight legs in any direction, bent only at points set just
// inside the boundary beside the samples of its loops, that meet the
// boundary nowhere but at the route's two ends. None when no such route
// is found.
[[nodiscard]] std::optional<std::vector<Leg>> route_inside(const model::views::UnwrappedFaceDomain& domain,
                                                           geometry::Point2 from, geometry::Point2 to,
                                                           geometry::dim2::Axis2 axis, double period);

// Edge elements for darts[a], darts[a + 1], ... cyclically, up to but not
// including darts[b]; nothing when a equals b.
[[nodiscard]] std::vector<SeamedEdge> half(const std::vector<vorel::topology::Dart>& darts, std::size_t a,
                                           std::size_t b);

}  // namespace vorel::exchange::step::topology
