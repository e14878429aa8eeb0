/*
 * Converts between points on an edge's curve and fractions of its parameter range, and collects
 * the darts by which faces run along an edge. Each function starts from the edge's record and only
 * reads the model. Both conversions take the range from the record's dart, so a fraction found by
 * one can be handed to the other.
 */
#include "builders/faces/edge_uses.h"

#include <algorithm>
#include <numbers>

#include "builders/faces/imprint_records.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::builders::faces {

std::expected<geometry::Point3, edges::EdgeSplitError> edge_point_at(const model::Model& model, topology::EdgeKey edge,
                                                                     double fraction) {
    const auto* attr = model.edges().get(edge);
    if (attr == nullptr) return std::unexpected(edges::EdgeSplitError::MissingEdge{edge});
    const auto interval = model::views::EdgeCore(model, edge, attr->dart).parameter_interval();
    return attr->curve.point_at(interval.at(geometry::NormalizedParam{fraction}).value);
}

double edge_fraction_of(const model::Model& model, topology::EdgeKey edge, const geometry::Point3& point) {
    const auto* attr = model.edges().get(edge);
    // With no error in the return type, a key that is not live fails this check, where
    // `edge_point_at` returns MissingEdge.
    VOREL_CHECK(attr != nullptr, "edge key should be in map");
    const auto interval = model::views::EdgeCore(model, edge, attr->dart).parameter_interval();
    double t = attr->curve.parameter_at(point);
    if (attr->curve.is<geometry::dim3::Circle>() || attr->curve.is<geometry::dim3::Ellipse>()) {
        // With a range of 1.5 pi to 2.5 pi, an angle of 0 becomes 2 pi, fraction 0.5. The
        // tolerance keeps a point that rounds just outside an end from jumping a whole turn.
        constexpr double turn = 2.0 * std::numbers::pi;
        while (t < interval.min() - imprint_tolerance) t += turn;
        while (t > interval.max() + imprint_tolerance) t -= turn;
    }
    return interval.fraction_of(geometry::NativeParam{t}).value;
}

std::expected<std::vector<FaceOccurrence>, edges::EdgeSplitError> edge_face_occurrences(const model::Model& model,
                                                                                        topology::EdgeKey edge) {
    const auto* attr = model.edges().get(edge);
    if (attr == nullptr) return std::unexpected(edges::EdgeSplitError::MissingEdge{edge});
    std::vector<FaceOccurrence> occurrences;
    for (const auto& face : model::views::EdgeCore(model, edge, attr->dart).faces()) {
        VOREL_CHECK(model.contains(face.key()), "face should be in the model");
        // The boundary darts are matched by their edge key; no edge view of
        // the face needs classifying.
        for (const auto& loop : model::views::Face(model, face.key(), false).loops()) {
            for (const topology::Dart dart : loop.darts()) {
                const auto key = model::views::edge_at(model, dart);
                // Checked for each dart walked, not just those on `edge`.
                VOREL_CHECK(key.has_value(), "a face's boundary dart names the edge it runs along");
                if (*key == edge) occurrences.emplace_back(face.key(), dart);
            }
        }
    }
    // `unique` drops only neighbouring repeats, so the sort must come first. A seam's two uses
    // differ in their dart and both stay.
    std::ranges::sort(occurrences);
    const auto repeated = std::ranges::unique(occurrences);
    occurrences.erase(repeated.begin(), repeated.end());
    return occurrences;
}

}  // namespace vorel::builders::faces
