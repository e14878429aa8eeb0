/*
 * Gathers points from vertices and edge curves for planarity tests, and checks one edge's curve
 * against a given plane. Points are paired with the dart they came from, so that a caller can tell
 * which part of the boundary a point belongs to. Curves are judged by samples only, and both the
 * gathering and the check draw them from the same helper.
 */
#include "model/views/planarity.h"

#include "model/model.h"
#include "model/views/edge.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"
#include "support/check.h"

namespace vorel::model::views {
namespace {

using topology::planar::PointOnDart;

const topology::EdgeAttr& edge_record(const EdgeCore& edge) {
    // The view holds only a key, so the record is looked up afresh; a key the model no longer
    // holds fails the check.
    const auto* record = edge.model().edges().get(edge.key());
    VOREL_CHECK(record != nullptr, "edge key should be in map");
    return *record;
}

// The samples of the edge's curve over the stretch the view runs along.
std::vector<geometry::Point3> edge_samples(const EdgeCore& edge) {
    const auto& record = edge_record(edge);
    const geometry::Interval interval = edge.parameter_interval();
    return topology::planar::sampled_curve_points(record.curve, interval.start.value, interval.end.value);
}

}  // namespace

std::vector<PointOnDart> corner_points(std::span<const Vertex> vertices) {
    std::vector<PointOnDart> points;
    points.reserve(vertices.size());
    for (const Vertex& vertex : vertices) {
        const auto* record = vertex.model().vertices().get(vertex.key());
        VOREL_CHECK(record != nullptr, "vertex key should be in map");
        points.push_back({record->point, vertex.dart()});
    }
    return points;
}

std::vector<PointOnDart> profile_points(const Profile& profile) {
    // The profile's corners come first, then each edge's end vertices and curve samples, so a
    // corner shared by edges appears several times.
    std::vector<PointOnDart> points = corner_points(profile.vertices());
    for (const Edge& edge : profile.edges()) {
        const EdgeCore& core = edge.core();
        const auto ends = corner_points(core.vertices());
        points.insert(points.end(), ends.begin(), ends.end());
        // Samples inside an edge have no dart of their own and carry the edge's.
        for (const geometry::Point3& sample : edge_samples(core)) points.push_back({sample, core.dart()});
    }
    return points;
}

std::expected<void, topology::planar::PlanarityError> check_edge_curve(const EdgeCore& edge,
                                                                       const geometry::dim3::Frame& frame) {
    // Stops at the first sample out of tolerance, so the reported distance is that sample's and
    // not necessarily the largest.
    for (const geometry::Point3& sample : edge_samples(edge)) {
        const double distance = topology::planar::distance_from_plane(frame, sample);
        // Written so that a sample without a finite distance fails too.
        if (!(distance <= topology::planar::planarity_tolerance)) {
            return std::unexpected(topology::planar::PlanarityError{
                topology::planar::NonPlanarCurve{edge.dart(), distance, topology::planar::planarity_tolerance}});
        }
    }
    return {};
}

}  // namespace vorel::model::views
