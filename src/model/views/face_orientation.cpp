// The orientation of a face view read from its boundary in the surface's
// chart: the boundary's signed area and the normal turned to agree with it.
#include <vector>

#include "model/model.h"
#include "model/views/boundary_orientation.h"
#include "model/views/face.h"
#include "model/views/face_realization.h"
#include "support/check.h"

namespace vorel::model::views {
namespace {

// Samples per boundary piece when the area is measured.
constexpr std::size_t area_samples_per_piece = 8;

std::optional<FaceRealization> realize(const Face& face) {
    const auto* record = face.model().faces().get(face.key());
    if (record == nullptr) return std::nullopt;
    auto domain = UnwrappedFaceDomain::of_face(face);
    if (!domain) return std::nullopt;
    return FaceRealization{std::move(*domain), record->surface, face.is_reversed()};
}

}  // namespace

std::optional<double> Face::boundary_signed_area() const {
    const Request<topology::FaceKey> request{model_->revision(), key_, reversed_, 0};
    const auto realization = model_->realization_cache().faces.get_or_compute(request,
                                                                              [this] { return realize(*this); });
    if (!realization) return std::nullopt;
    const auto& loops = (*realization)->domain.loops;
    // Only the outer chain and, when that is empty, the first hole are read.
    std::vector<std::vector<geometry::Point2>> polylines;
    for (std::size_t i = 0; i < loops.size() && i < 2; ++i) {
        polylines.push_back(loops[i].polyline(area_samples_per_piece));
        if (!polylines.back().empty()) break;
    }
    return boundary_signed_area_of_loops(polylines);
}

geometry::Vector3 Face::normal_at(double u, double v) const {
    const auto* record = model_->faces().get(key_);
    VOREL_CHECK(record != nullptr, "face key should be in map");
    const auto* loops = record->boundary.loop_list();
    const bool loopless = loops == nullptr || loops->empty();
    return oriented_normal(record->surface.normal_at(u, v), boundary_signed_area(), loopless, reversed_);
}

}  // namespace vorel::model::views
