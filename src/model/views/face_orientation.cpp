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

// The chart polylines that the boundary's sense is read from: the outer
// chain, or the first hole when the chain is empty; none when the face
// cannot be laid out.
std::vector<std::vector<geometry::Point2>> area_polylines(const Face& face) {
    const Request<topology::FaceKey> request{face.model().revision(), face.key(), face.is_reversed(), 0};
    const auto realization = face.model().realization_cache().faces.get_or_compute(request,
                                                                                   [&] { return realize(face); });
    if (!realization) return {};
    const auto& loops = (*realization)->domain.loops;
    // Only the outer chain and, when that is empty, the first hole are read.
    std::vector<std::vector<geometry::Point2>> polylines;
    for (std::size_t i = 0; i < loops.size() && i < 2; ++i) {
        polylines.push_back(loops[i].polyline(area_samples_per_piece));
        if (!polylines.back().empty()) break;
    }
    return polylines;
}

}  // namespace

std::optional<double> Face::boundary_signed_area() const {
    return boundary_signed_area_of_loops(area_polylines(*this));
}

geometry::Vector3 Face::normal_at(double u, double v) const {
    const auto* record = model_->faces().get(key_);
    VOREL_CHECK(record != nullptr, "face key should be in map");
    const auto* loops = record->boundary.loop_list();
    const bool loopless = loops == nullptr || loops->empty();
    const auto polylines = area_polylines(*this);
    return oriented_normal(record->surface.normal_at(u, v), boundary_signed_area_of_loops(polylines), loopless,
                           reversed_, boundary_extent_squared(polylines));
}

}  // namespace vorel::model::views
