#include "builders/profiles/profile_from_edges.h"

#include <optional>
#include <vector>

#include "builders/profiles/append_edge.h"
#include "builders/profiles/profile_points.h"

namespace vorel::builders::profiles {
namespace {

using geometry::Point3;
using model::edit::EditOrigin;
using topology::edit::EditKey;

// How many end points of all records (its own included) coincide with `point`.
std::size_t coinciding_ends(std::span<const ProfileEdgeEndpoints> records, const Point3& point) {
    std::size_t count = 0;
    for (const auto& record : records) {
        count += coincide(record.start_point, point) ? 1 : 0;
        count += coincide(record.end_point, point) ? 1 : 0;
    }
    return count;
}

// The point the chain starts from: the first free end in record order, or
// the first edge's start when no end is free.
std::expected<Point3, PolylineError> chain_start(std::span<const ProfileEdgeEndpoints> records) {
    std::optional<Point3> first_free;
    std::size_t free_ends = 0;
    for (const auto& record : records) {
        for (const Point3& point : {record.start_point, record.end_point}) {
            const std::size_t count = coinciding_ends(records, point);
            if (count > 2) return std::unexpected(PolylineError::NonManifoldEdgeConnection{point});
            if (count == 1) {
                ++free_ends;
                if (!first_free) first_free = point;
            }
        }
    }
    if (first_free) {
        if (free_ends != 2) return std::unexpected(PolylineError::DisconnectedEdges{});
        return *first_free;
    }
    return records.front().start_point;
}

// The records ordered from `start`, each taken as the first remaining one
// with an end at the current point; the last remaining record fills the gap.
std::expected<std::vector<ProfileEdgeEndpoints>, PolylineError> chain_from(std::vector<ProfileEdgeEndpoints> remaining,
                                                                           Point3 current) {
    std::vector<ProfileEdgeEndpoints> chain;
    chain.reserve(remaining.size());
    while (!remaining.empty()) {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < remaining.size() && !found; ++i) {
            if (coincide(remaining[i].start_point, current) || coincide(remaining[i].end_point, current)) found = i;
        }
        if (!found) return std::unexpected(PolylineError::DisconnectedEdges{});
        ProfileEdgeEndpoints record = remaining[*found];
        remaining[*found] = remaining.back();
        remaining.pop_back();
        current = coincide(record.start_point, current) ? record.end_point : record.start_point;
        chain.push_back(record);
    }
    return chain;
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
    const auto start = chain_start(records);
    if (!start) return std::unexpected(start.error());
    const auto chain = chain_from(std::move(records), *start);
    if (!chain) return std::unexpected(chain.error());

    std::vector<EditKey> sources;
    sources.reserve(chain->size());
    for (const auto& record : *chain) sources.emplace_back(record.edge);
    const auto& first = chain->front();
    const topology::Dart seed = coincide(first.start_point, *start) ? first.start : first.end;
    const auto profile = edit.add_profile_with_origin(seed, EditOrigin::from_many(std::move(sources)));
    for (std::size_t i = 1; i < chain->size(); ++i) {
        if (auto appended = append_edge_edit(edit, profile, (*chain)[i].edge); !appended) {
            return std::unexpected(appended.error());
        }
    }
    return profile;
}

}  // namespace vorel::builders::profiles
