#include "tessellate/keyed.h"

#include "model/model.h"
#include "support/check.h"
#include "tessellate/curve.h"
#include "tessellate/fins.h"

namespace vorel::tessellate {

namespace {

void append_face(Tessellation& record, topology::FaceKey key, FaceMesh&& mesh) {
    const std::uint32_t base = index_base(record.positions.size(), mesh.positions.size());
    record.faces.push_back({key, record.indices.size(), mesh.indices.size()});
    record.positions.insert(record.positions.end(), mesh.positions.begin(), mesh.positions.end());
    record.normals.insert(record.normals.end(), mesh.normals.begin(), mesh.normals.end());
    // No reserve of the exact sum: each face would then move every index
    // laid before it, which makes many faces cost their count squared.
    for (std::uint32_t index : mesh.indices) record.indices.push_back(base + index);
}

}  // namespace

TessellationResult assemble(std::span<const model::views::Face> faces, std::span<const model::views::Edge> edges,
                            std::span<const model::views::Vertex> vertices, const TessellationSettings& settings) {
    Tessellation record;
    SegmentCounts counts(settings.segments_per_turn);
    for (const auto& face : first_of_each(faces, [](const model::views::Face& f) { return f.key(); })) {
        auto mesh = tessellate_face(face, settings, counts);
        if (!mesh) return std::unexpected(FaceTessellationFailure{face.key(), mesh.error()});
        append_face(record, face.key(), std::move(*mesh));
    }
    drop_fins(record);
    for (const auto& edge : first_of_each(edges, [](const model::views::Edge& e) { return e.core().key(); })) {
        const auto curve = edge.core().trimmed_curve();
        const auto points = polyline_of(curve, counts.of(edge.core().model(), edge.core().key(), curve));
        record.edges.push_back({edge.core().key(), record.edge_points.size(), points.size()});
        record.edge_points.insert(record.edge_points.end(), points.begin(), points.end());
    }
    for (const auto& vertex : first_of_each(vertices, [](const model::views::Vertex& v) { return v.key(); })) {
        const topology::VertexAttr* attr = vertex.model().vertices().get(vertex.key());
        VOREL_CHECK(attr != nullptr, "vertex key should be in map");
        record.vertices.emplace_back(vertex.key(), attr->point);
    }
    return record;
}

TessellationResult tessellate_with(const model::views::Solid& solid, const TessellationSettings& settings) {
    return assemble(solid.faces(), solid.edges(), solid.vertices(), settings);
}

TessellationResult tessellate_with(const model::views::Face& face, const TessellationSettings& settings) {
    const std::vector<model::views::Face> faces{face};
    return assemble(faces, face.edges(), face.vertices(), settings);
}

TessellationResult tessellate_with(const model::views::Profile& profile, const TessellationSettings& settings) {
    return assemble({}, profile.edges(), profile.vertices(), settings);
}

TessellationResult tessellate_with(const model::views::EdgeCore& edge, const TessellationSettings& settings) {
    const std::vector<model::views::Edge> edges{edge.classify()};
    return assemble({}, edges, edge.vertices(), settings);
}

}  // namespace vorel::tessellate
