#include "builders/profiles/profile_from_edges.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "builders/profiles/append_edge.h"
#include "builders/profiles/coinciding_points.h"
#include "builders/profiles/profile_points.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::profiles {
namespace {

using geometry::Point3;
using model::edit::EditOrigin;
using topology::Dart;
using topology::Dim;
using topology::VertexKey;
using topology::edit::EditKey;

// The end points of the records, the end of record r at 2r + 1 and its
// start at 2r.
std::vector<Point3> end_points(std::span<const ProfileEdgeEndpoints> records) {
    std::vector<Point3> points;
    points.reserve(2 * records.size());
    for (const auto& record : records) {
        points.push_back(record.start_point);
        points.push_back(record.end_point);
    }
    return points;
}

// The end point the chain starts from: the first free end in record order,
// or the first edge's start when no end is free. Ends are checked in record
// order, so the error names the first end where more than two meet.
std::expected<std::size_t, PolylineError> chain_start(std::span<const Point3> ends,
                                                      std::span<const PointCoincidence> coincidences) {
    std::optional<std::size_t> first_free;
    std::size_t free_ends = 0;
    for (std::size_t end = 0; end < ends.size(); ++end) {
        const std::size_t count = coincidences[end].count;
        if (count > 2) return std::unexpected(PolylineError::NonManifoldEdgeConnection{ends[end]});
        if (count == 1) {
            ++free_ends;
            if (!first_free) first_free = end;
        }
    }
    if (first_free) {
        if (free_ends != 2) return std::unexpected(PolylineError::DisconnectedEdges{});
        return *first_free;
    }
    return 0;
}

// The records ordered from the end `start`: each next record is the first
// remaining one, in the order of a list from which taken records are
// replaced by the last remaining one, with an end at the current point. No
// end has more than one other end coinciding with it, so after the first
// step at most one remaining record qualifies, and at the first step the
// list is still in record order: the lowest remaining record index of the
// current end and its coinciding end is that record.
std::expected<std::vector<ProfileEdgeEndpoints>, PolylineError> chain_from(
    std::span<const ProfileEdgeEndpoints> records, std::span<const Point3> ends,
    std::span<const PointCoincidence> coincidences, std::size_t start) {
    std::vector<bool> taken(records.size(), false);
    std::vector<ProfileEdgeEndpoints> chain;
    chain.reserve(records.size());
    std::size_t current = start;
    while (chain.size() < records.size()) {
        std::optional<std::size_t> found;
        for (const auto end : {std::optional<std::size_t>(current), coincidences[current].other}) {
            if (!end || !coincide(ends[*end], ends[current])) continue;
            const std::size_t record = *end / 2;
            if (!taken[record] && (!found || record < *found)) found = record;
        }
        if (!found) return std::unexpected(PolylineError::DisconnectedEdges{});
        taken[*found] = true;
        const auto& record = records[*found];
        current = coincide(record.start_point, ends[current]) ? 2 * *found + 1 : 2 * *found;
        chain.push_back(record);
    }
    return chain;
}

// The vertices at the start and at the end of each record.
std::expected<std::vector<std::pair<VertexKey, VertexKey>>, PolylineError> end_vertices(
    const model::Model& model, std::span<const ProfileEdgeEndpoints> records) {
    std::vector<std::pair<VertexKey, VertexKey>> vertices;
    vertices.reserve(records.size());
    for (const auto& record : records) {
        const auto start = vertex_key(model, record.start);
        if (!start) return std::unexpected(start.error());
        const auto end = vertex_key(model, record.end);
        if (!end) return std::unexpected(end.error());
        vertices.emplace_back(*start, *end);
    }
    return vertices;
}

// One end of a profile being chained: its dart, the vertex there and its point.
struct ChainEnd {
    Dart dart;
    VertexKey vertex;
    Point3 point;
};

// The edits and checks of `append_edge_edit` for the free edge `record`
// (vertices `vertices`) after the open profile from `start` to `end`, with
// the ends known rather than walked and looked up: every edit drops the
// model's derived vertex index, so looking them up again would rebuild it
// for each edge. Moves `end` to the edge's far end; returns whether the edge
// closes the profile.
std::expected<bool, PolylineError> append_known(model::edit::ModelEdit& edit, const ChainEnd& start, ChainEnd& end,
                                                const ProfileEdgeEndpoints& record,
                                                const std::pair<VertexKey, VertexKey>& vertices) {
    const auto orientation = append_orientation(end.point, record.start, record.start_point, record.end,
                                                record.end_point);
    if (!orientation) return std::unexpected(PolylineError::NonContiguousEdge{end.point, record.start_point});
    const bool from_start = orientation->near == record.start;
    const VertexKey near_vertex = from_start ? vertices.first : vertices.second;
    const VertexKey far_vertex = from_start ? vertices.second : vertices.first;
    const bool closes = coincide(orientation->far_point, start.point);
    if (auto sewn = edit.sew(Dim::One, end.dart, orientation->near); !sewn) {
        return std::unexpected(polyline_edit_error(sewn.error()));
    }
    edit.merge_vertices_into(end.vertex, near_vertex);
    if (closes) {
        if (auto sewn = edit.sew(Dim::One, orientation->far, start.dart); !sewn) {
            return std::unexpected(polyline_edit_error(sewn.error()));
        }
        edit.merge_vertices_into(start.vertex, far_vertex);
    }
    end = {orientation->far, far_vertex, orientation->far_point};
    return closes;
}

bool is_free_at_vertex(const model::Model& model, Dart dart) { return model.topology().alpha(Dim::One, dart) == dart; }

// Whether no edge of the chain lies in a face or a solid: the profile walk
// crosses such an edge's darts instead of stopping, so its end is then found
// by walking.
bool has_only_loose_edges(const model::Model& model, std::span<const ProfileEdgeEndpoints> chain) {
    const auto& records = model.embedding().cells[1];
    return std::ranges::none_of(chain, [&](const ProfileEdgeEndpoints& record) {
        return topology::embedding::is_embedded_cell(model.topology(), records, record.start);
    });
}

// Appends the chain's further edges to `profile`, registered at the chain's
// first edge. While the profile is a plain open chain of free edges its end
// is the last far dart, as the walk would find; once it is not (an edge that
// was not free or lies in a face, or a closed profile) every further edge goes through
// `append_edge_edit`, which walks and checks the profile itself.
std::expected<void, PolylineError> append_chain(model::edit::ModelEdit& edit, topology::ProfileKey profile,
                                                std::span<const ProfileEdgeEndpoints> chain,
                                                std::span<const std::pair<VertexKey, VertexKey>> vertices) {
    const Dart b = edit.model().profiles().get(profile)->dart;
    const auto& first = chain.front();
    const bool from_start = b == first.start;
    ChainEnd start{b, from_start ? vertices[0].first : vertices[0].second,
                   from_start ? first.start_point : first.end_point};
    ChainEnd end{from_start ? first.end : first.start, from_start ? vertices[0].second : vertices[0].first,
                 from_start ? first.end_point : first.start_point};
    bool known = (b == first.start || b == first.end) && is_free_at_vertex(edit.model(), b) &&
                 is_free_at_vertex(edit.model(), end.dart) && has_only_loose_edges(edit.model(), chain);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (!known) {
            if (auto appended = append_edge_edit(edit, profile, chain[i].edge); !appended) {
                return std::unexpected(appended.error());
            }
            continue;
        }
        const auto closes = append_known(edit, start, end, chain[i], vertices[i]);
        if (!closes) return std::unexpected(closes.error());
        known = !*closes && is_free_at_vertex(edit.model(), end.dart);
    }
    return {};
}

}  // namespace

std::expected<ProfileEdgeEndpoints, PolylineError> profile_edge_endpoints(const model::Model& model,
                                                                          topology::EdgeKey edge) {
    const auto* attr = model.edges().get(edge);
    if (attr == nullptr) return std::unexpected(PolylineError::MissingEdge{edge});
    const topology::Dart start = attr->dart;
    const topology::Dart end = model.topology().alpha(topology::Dim::Zero, start);
    const auto start_point = vertex_point(model, start);
    if (!start_point) return std::unexpected(start_point.error());
    const auto end_point = vertex_point(model, end);
    if (!end_point) return std::unexpected(end_point.error());
    return ProfileEdgeEndpoints{edge, start, end, *start_point, *end_point};
}

std::expected<topology::ProfileKey, PolylineError> add_profile_from_edges_edit(
    model::edit::ModelEdit& edit, std::span<const topology::EdgeKey> edges) {
    if (edges.empty()) return std::unexpected(PolylineError::EmptyPolyline{});
    std::vector<ProfileEdgeEndpoints> records;
    records.reserve(edges.size());
    for (const auto edge : edges) {
        auto record = profile_edge_endpoints(edit.model(), edge);
        if (!record) return std::unexpected(record.error());
        records.push_back(*record);
    }
    if (records.size() == 1) {
        return edit.add_profile_with_origin(records.front().start, EditOrigin::from_many({records.front().edge}));
    }
    const auto ends = end_points(records);
    // Three coinciding ends already refuse the edges, so counting stops there.
    const auto coincidences = point_coincidences(ends, 3);
    const auto start_end = chain_start(ends, coincidences);
    if (!start_end) return std::unexpected(start_end.error());
    const auto chain = chain_from(records, ends, coincidences, *start_end);
    if (!chain) return std::unexpected(chain.error());
    const Point3& start = ends[*start_end];

    std::vector<EditKey> sources;
    sources.reserve(chain->size());
    for (const auto& record : *chain) sources.emplace_back(record.edge);
    const auto& first = chain->front();
    const topology::Dart seed = coincide(first.start_point, start) ? first.start : first.end;
    const auto profile = edit.add_profile_with_origin(seed, EditOrigin::from_many(std::move(sources)));
    const auto vertices = end_vertices(edit.model(), *chain);
    if (!vertices) return std::unexpected(vertices.error());
    if (auto appended = append_chain(edit, profile, *chain, *vertices); !appended) {
        return std::unexpected(appended.error());
    }
    return profile;
}

}  // namespace vorel::builders::profiles
