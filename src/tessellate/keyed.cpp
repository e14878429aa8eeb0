#include "tessellate/keyed.h"

#include <unordered_map>
#include <unordered_set>

#include "model/model.h"
#include "support/check.h"
#include "tessellate/close_vertices.h"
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

// Rounds in which the edges of a face whose boundary makes no simple
// polygon get twice their segments: up to 256 times, so that a sliver
// whose sides' chords cross gets chords short enough that they no longer
// do. A thinner one would need chords shorter again, where every round
// remeshes every face; a crescent between two arcs (a cap of a cylinder
// fused with its copy turned by 1e-5 rad about the centre of an end disc)
// is meshed as a strip without them.
constexpr int refinement_rounds = 8;
// The most points a failed face's boundary may hold before its edges get
// twice their segments again. The searches for crossing sides of a loop
// laid round a pole compare every side with every other, several times
// over, so that each round costs four times the one before: past this a
// face that still makes no simple polygon is refused at once, not after
// minutes of rounds.
constexpr std::size_t most_refined_points = std::size_t{1} << 13;

// The face that failed, by its place in the list, and why.
struct FailedFace {
    std::size_t index = 0;
    TessellateError error{};
};

std::expected<void, FailedFace> mesh_faces(std::span<const model::views::Face> faces,
                                           const TessellationSettings& settings, SegmentCounts& counts,
                                           Tessellation& record) {
    for (std::size_t i = 0; i < faces.size(); ++i) {
        auto mesh = tessellate_face(faces[i], settings, counts);
        if (!mesh) return std::unexpected(FailedFace{i, mesh.error()});
        append_face(record, faces[i].key(), std::move(*mesh));
    }
    return {};
}

// The points of the polylines along the face's boundary, an edge counted
// each time the boundary runs along it; edges with no polyline yet count
// none.
std::size_t boundary_points(const model::views::Face& face, const SegmentCounts& counts) {
    std::size_t points = 0;
    for (const auto& edge : face.edges()) {
        if (const EdgePolyline* polyline = counts.find_polyline(edge.core().key())) points += polyline->points.size();
    }
    return points;
}

// The faces' meshes over shared edge counts. Where a face's boundary makes
// no simple polygon (a curve of its loop runs within the sag of a coarse
// edge's chords and crosses them, as a section that grazes a cap's rim
// does), its edges get twice their segments and every face is meshed
// again, so that the faces on either side of an edge sample it alike.
std::expected<SegmentCounts, FaceTessellationFailure> mesh_faces_refined(std::span<const model::views::Face> faces,
                                                                         const TessellationSettings& settings,
                                                                         Tessellation& record) {
    std::unordered_map<topology::EdgeKey, std::size_t> factors;
    for (int round = 0;; ++round) {
        record = Tessellation{};
        SegmentCounts counts(settings.segments_per_turn);
        for (const auto& [edge, factor] : factors) counts.refine(edge, factor);
        const auto meshed = mesh_faces(faces, settings, counts, record);
        if (meshed) return counts;
        const model::views::Face& failed = faces[meshed.error().index];
        if (meshed.error().error != TessellateError::NotSimplePolygon || round == refinement_rounds ||
            2 * boundary_points(failed, counts) > most_refined_points) {
            return std::unexpected(FaceTessellationFailure{failed.key(), meshed.error().error});
        }
        // A seam runs twice along the face's boundary, but its segments
        // double once a round, as every other edge's do.
        std::unordered_set<topology::EdgeKey> doubled;
        for (const auto& edge : failed.edges()) {
            const topology::EdgeKey key = edge.core().key();
            if (!doubled.insert(key).second) continue;
            auto& factor = factors.try_emplace(key, 1).first->second;
            factor *= 2;
        }
    }
}

}  // namespace

TessellationResult assemble(std::span<const model::views::Face> faces, std::span<const model::views::Edge> edges,
                            std::span<const model::views::Vertex> vertices, const TessellationSettings& settings) {
    Tessellation record;
    const auto firsts = first_of_each(faces, [](const model::views::Face& f) { return f.key(); });
    auto counts = mesh_faces_refined(firsts, settings, record);
    if (!counts) return std::unexpected(counts.error());
    for (const auto& vertex : first_of_each(vertices, [](const model::views::Vertex& v) { return v.key(); })) {
        const topology::VertexAttr* attr = vertex.model().vertices().get(vertex.key());
        VOREL_CHECK(attr != nullptr, "vertex key should be in map");
        record.vertices.emplace_back(vertex.key(), attr->point);
    }
    std::vector<geometry::Point3> vertex_points;
    vertex_points.reserve(record.vertices.size());
    for (const auto& [key, point] : record.vertices) vertex_points.push_back(point);
    for (const auto& edge : first_of_each(edges, [](const model::views::Edge& e) { return e.core().key(); })) {
        const auto curve = edge.core().trimmed_curve();
        const auto points = polyline_of(curve, counts->of(edge.core().model(), edge.core().key(), curve));
        record.edges.push_back({edge.core().key(), record.edge_points.size(), points.size()});
        record.edge_points.insert(record.edge_points.end(), points.begin(), points.end());
    }
    join_close_vertices(record, vertex_points, record.edge_points);
    mend_shared_boundaries(record);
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
