#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "builders/faces/face_edge_split_error.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

// Where a 3D point on a boundary edge lies on the pcurves that the incident
// faces store for that edge, up to whole periods of periodic supports, and
// the darts of a face's loops: the questions a cut of a face edge asks.
namespace vorel::builders::faces {

// One use of an edge by a face: the face and its boundary dart on the edge.
using FaceOccurrence = std::pair<topology::FaceKey, topology::Dart>;

// A face's pcurve for an edge that is cut, as stored, with the cut's
// position `fraction` in [0, 1] along the pcurve's interval.
struct IncidentFacePcurve {
    geometry::dim2::TrimmedCurve2 pcurve;
    topology::FaceKey face;
    topology::Dart dart;
    double fraction = 0.0;
    // The split point's own parameters in the face's chart, on the pcurve's
    // side of a period: where the pieces are to meet, like every other
    // pcurve that ends at the new vertex.
    geometry::Point2 point;
    friend bool operator==(const IncidentFacePcurve&, const IncidentFacePcurve&) = default;
};

// A face's closed pcurve restarted at the cut, under the dart at which the
// face stores it.
struct RebasedFacePcurve {
    geometry::dim2::TrimmedCurve2 pcurve;
    topology::FaceKey face;
    topology::Dart dart;
    friend bool operator==(const RebasedFacePcurve&, const RebasedFacePcurve&) = default;
};

// `uv` moved by whole periods of `surface`, in each periodic direction, to
// the image nearest `target` (halves rounded away from zero).
[[nodiscard]] geometry::Point2 periodic_image_near(const geometry::dim3::Surface& surface, geometry::Point2 uv,
                                                   geometry::Point2 target);

// The same with the periods of the surface taken once, for callers that move
// many points on one surface.
[[nodiscard]] geometry::Point2 periodic_image_near(const geometry::dim3::SurfacePeriodicity& periods,
                                                   geometry::Point2 uv, geometry::Point2 target);

// The shifts by whole periods of `surface` that move `uv` into the box from
// `low` to `high`, one per image of `uv` in it: none when no image lies in
// it, and along a direction without a period (or where the box is
// unbounded) no move. A loop can span more than half a period, so the
// image nearest one of its points need not be the one it holds.
[[nodiscard]] std::vector<geometry::Vector2> periodic_shifts_into(const geometry::dim3::Surface& surface,
                                                                  geometry::Point2 uv, geometry::Point2 low,
                                                                  geometry::Point2 high);

// `uv`, the parameters of a point on `surface`, moved to the other side of
// each seam where a NURBS surface closes without a period (its two domain
// edges across a direction meet within `length` mm, as a swept or lofted
// wall's do) when it lies on that seam (within `length` in the chart's
// measure) and `near` is nearer the other side: a point on such a seam
// inverts onto either edge, and a curve running next to one edge meets the
// seam on that edge. Unchanged on any other surface.
[[nodiscard]] geometry::Point2 seam_side_near(const geometry::dim3::Surface& surface, geometry::Point2 uv,
                                              geometry::Point2 near, double length);

// `uv` moved by whole periods of `surface`, in each periodic direction, to
// the image nearest the midpoint of the pcurve's end points (halves rounded
// away from zero), or, where that image lies off the pcurve, to the image
// within a period of it nearest the pcurve (a closed loop that does not go
// round the surface, or a long arc, reaches farther than half a period
// from that midpoint). Unchanged on a surface without periods, except that
// a point on the seam of a surface closed without wrapping takes the
// seam's image at the end of the domain nearer that midpoint.
[[nodiscard]] geometry::Point2 periodic_image_near_pcurve(const geometry::dim3::Surface& surface,
                                                          const geometry::dim2::TrimmedCurve2& pcurve,
                                                          geometry::Point2 uv);

// For every occurrence, in ascending (face, dart) order, the face's pcurve at
// its dart and the position of `point` along it. Errors, the first in that
// order: MissingFace, MissingPcurve, PcurveSplitFailed (the inversion),
// PointOffPcurve (off the pcurve by more than 1e-9 mm read in the chart, at
// least 1e-9, plus a few units in the last place of the point's parameters,
// and the pcurve's foot of those parameters farther than `off_pcurve` (mm)
// from the point on the surface).
[[nodiscard]] std::expected<std::vector<IncidentFacePcurve>, FaceEdgeSplitError> incident_face_pcurves(
    const model::Model& model, std::vector<FaceOccurrence> occurrences, const geometry::Point3& point,
    double off_pcurve = 0.0);

// For every occurrence whose pcurve closes (ends within 1e-9, or once around
// a period), in ascending (face, dart) order, the pcurve restarted at the
// image of `point` with its span kept; an image within 1e-9 of the end keeps
// the interval. Pcurves that do not close, or whose span is zero, are
// skipped. Errors as for `incident_face_pcurves`.
[[nodiscard]] std::expected<std::vector<RebasedFacePcurve>, FaceEdgeSplitError> rebased_face_pcurves(
    const model::Model& model, std::vector<FaceOccurrence> occurrences, const geometry::Point3& point,
    double off_pcurve = 0.0);

// The point (mm) where the first pcurve, in ascending (face, dart) order,
// that does not close starts: a closed edge on a surface closed without a
// period (a lofted wall) meets it at the surface's seam, where its pcurve
// starts and ends; none when every pcurve closes. A closed edge without
// vertex can be cut only at that point first, since a pcurve restarted
// elsewhere would leave the surface's domain. Errors: MissingFace,
// MissingPcurve.
[[nodiscard]] std::expected<std::optional<geometry::Point3>, FaceEdgeSplitError> open_pcurve_start(
    const model::Model& model, std::vector<FaceOccurrence> occurrences);

// The dart by which the walk of the loop at `seed` enters each edge, from
// the seed on: the seed, then alpha_1 of alpha_0 of the last, until the walk
// comes back to the seed or ends at a free dart.
[[nodiscard]] std::vector<topology::Dart> loop_edge_darts(const model::Model& model, topology::Dart seed);

// One dart per edge use of every loop of the live face `face`, loop by loop
// in the face record's order, each loop from its seed on: the dart by which
// the loop's walk enters each edge. A face without boundary has none. A loop
// seed without a registered profile is an internal failure.
[[nodiscard]] std::vector<topology::Dart> face_edge_darts(const model::Model& model, topology::FaceKey face);

}  // namespace vorel::builders::faces
