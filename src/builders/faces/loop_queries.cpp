#include "builders/faces/loop_queries.h"

#include "builders/faces/chord_path.h"
#include "builders/faces/support.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::builders::faces {
namespace {

// The darts of the loop walk from `seed`, one per edge use.
std::vector<topology::Dart> walked_loop(const model::Model& model, topology::Dart seed) {
    VOREL_CHECK(model.profile_key(seed).has_value(), "face loop must have a registered profile");
    return loop_edge_darts(model, seed);
}

}  // namespace

std::expected<std::vector<geometry::Point2>, FaceImprintSplitError> sampled_loop_uvs(
    const model::Model& model, topology::FaceKey face, topology::Dart seed, const topology::PcurveMap& pcurves) {
    std::vector<geometry::Point2> samples;
    for (const topology::Dart dart : walked_loop(model, seed)) {
        const auto found = pcurves.find(dart);
        if (found == pcurves.end()) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, dart});
        for (std::size_t k = 0; k < loop_samples_per_edge; ++k) {
            samples.push_back(found->second.point_at(static_cast<double>(k) / loop_samples_per_edge));
        }
    }
    return samples;
}

std::expected<void, FaceImprintSplitError> extend_loop_pcurves(const model::Model& model, topology::FaceKey face,
                                                               topology::Dart seed, const topology::PcurveMap& source,
                                                               topology::PcurveMap& target) {
    for (const topology::Dart dart : walked_loop(model, seed)) {
        const auto found = source.find(dart);
        if (found == source.end()) return std::unexpected(FaceImprintSplitError::MissingPcurve{face, dart});
        target.insert_or_assign(dart, found->second);
    }
    return {};
}

double loop_travel(const model::Model& model, const topology::PcurveMap& pcurves, topology::Dart seed,
                   geometry::dim2::Axis2 axis) {
    double travel = -0.0;
    for (const topology::Dart dart : walked_loop(model, seed)) {
        const auto found = pcurves.find(dart);
        if (found == pcurves.end()) continue;
        const auto step = found->second.point_at(1.0) - found->second.point_at(0.0);
        travel += axis == geometry::dim2::Axis2::U ? step.x : step.y;
    }
    return travel;
}

std::expected<std::vector<BoundaryCorner>, FaceImprintSplitError> loop_boundary_edges(const model::Model& model,
                                                                                       topology::FaceKey face,
                                                                                       topology::Dart seed) {
    if (!model.contains(face)) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    std::optional<model::views::Loop> loop;
    for (const auto& candidate : model::views::Face(model, face, false).loops()) {
        if (std::ranges::find(candidate.darts(), seed) != candidate.darts().end()) {
            loop = candidate.starting_at(seed);
            break;
        }
    }
    if (!loop) return std::unexpected(FaceImprintSplitError::LoopNotOnFace{face, seed});
    std::vector<BoundaryCorner> corners;
    for (const topology::Dart outgoing : loop->darts()) {
        auto corner = boundary_corner_at(model, face, outgoing);
        if (!corner) return std::unexpected(corner.error());
        corners.push_back(*corner);
    }
    return corners;
}

std::expected<std::vector<BoundaryCorner>, FaceImprintSplitError> face_boundary_edges(const model::Model& model,
                                                                                       topology::FaceKey face) {
    const auto* attr = model.faces().get(face);
    if (attr == nullptr) return std::unexpected(FaceImprintSplitError::MissingFace{face});
    std::vector<BoundaryCorner> corners;
    const auto* loops = attr->boundary.loop_list();
    if (loops == nullptr) return corners;
    for (const auto& loop : bounding_loops(*loops)) {
        auto found = loop_boundary_edges(model, face, loop.seed());
        if (!found) return std::unexpected(found.error());
        corners.insert(corners.end(), found->begin(), found->end());
    }
    return corners;
}

}  // namespace vorel::builders::faces
