/*
 * Decides whether a vertex or edge can be taken out of the model and works out what its removal
 * needs, reading the model without changing it. Control enters at resolve, which tests the cell,
 * gathers its darts and their new links, widens the removed set by cuts that would hang loose, and
 * then lets the distinct edges or faces around the cell pick the merge. The first failed test
 * comes back as an error, while a broken model invariant trips VOREL_CHECK. One ProfileLookup
 * answers the profile questions of a whole run.
 */
#include "builders/removal/preflight.h"

#include <algorithm>

#include "builders/removal/face_seeds.h"
#include "model/profile_iterator.h"
#include "support/check.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::removal {

namespace {

using Error = CellRemovalError;
using PlanResult = std::expected<MergePlan, CellRemovalError>;

// The involutions that generate an edge's orbit: all but alpha_1, which would step over to a
// neighbouring edge.
constexpr std::array<std::size_t, 3> edge_cell_involutions{0, 2, 3};

// The face registered on the 2-cell of `dart`, or none.
std::optional<FaceKey> face_of(const model::Model& model, Dart dart) {
    return model.get_key<model::Cell2>(model.topology().cell_representative(dart, Dim::Two));
}

// The profile of the first dart of `darts` on `face` that has one.
std::optional<ProfileKey> first_profile_on(const model::Model& model, ProfileLookup& profiles,
                                           std::span<const Dart> darts, FaceKey face) {
    // A dart without a registered face gives none, which equals no key, so it is skipped like a
    // dart of another face.
    for (Dart d : darts) {
        if (face_of(model, d) != face) continue;
        if (const auto profile = profiles.key(d)) return profile;
    }
    return std::nullopt;
}

// Whether the seed's profile is none or other than `profile`.
bool off_profile(ProfileLookup& profiles, Dart seed, ProfileKey profile) {
    const auto own = profiles.key(seed);
    return !own || *own != profile;
}

// Whether the wire of the live profile `key` reaches beyond the edge.
bool wire_leaves_edge(const model::Model& model, ProfileLookup& profiles, ProfileKey key, const DartSet& edge_set) {
    const auto* profile = model.profiles().get(key);
    VOREL_CHECK(profile != nullptr, "profile key should be in map");
    return std::ranges::any_of(profiles.wire(profile->dart), [&](Dart d) { return !edge_set.contains(d); });
}

// The merge of the two faces on either side of the edge.
PlanResult plan_two_faces(const model::Model& model, ProfileLookup& profiles, Dart dart,
                          std::span<const Dart> edge_darts, const DartSet& edge_set, FaceKey f0, FaceKey f1) {
    // A face bounded by wrapping loops alone (a band around a periodic
    // support) has no outer loop to carry a merge.
    for (const FaceKey face : {f0, f1}) {
        // Has to come before incident_loop_is_outer, whose check fails hard on a live face without
        // an outer loop; here that is an ordinary refusal. A face that is not live passes and is
        // refused further down.
        const auto* attr = model.faces().get(face);
        if (attr != nullptr && !first_outer_seed(*attr)) return std::unexpected(Error::NotRemovable{Dim::One, dart});
    }
    const auto o0 = incident_loop_is_outer(model, profiles, edge_darts, f0);
    const auto o1 = incident_loop_is_outer(model, profiles, edge_darts, f1);
    FaceKey survivor = std::min(f0, f1);
    FaceKey absorbed = std::max(f0, f1);
    // The smaller key survives unless the edge lies on the outer loop of one face and a hole of
    // the other; then the face with the hole survives, as the other one fills it. With f0 = 3 on
    // its outer loop and f1 = 7 on a hole, 7 survives and 3 is absorbed. If either answer is none,
    // the smaller key stays.
    if (o0 && o1 && *o0 != *o1) {
        survivor = *o0 ? f1 : f0;
        absorbed = *o0 ? f0 : f1;
    }
    const auto p1 = first_profile_on(model, profiles, edge_darts, survivor);
    const auto p2 = first_profile_on(model, profiles, edge_darts, absorbed);
    if (!p1 || !p2) return std::unexpected(Error::UnregisteredIncidentCell{Dim::One, dart});
    if (*p1 == *p2) return std::unexpected(Error::SameCellOnBothSides{Dim::One, dart});
    const auto* s = model.faces().get(survivor);
    const auto* a = model.faces().get(absorbed);
    if (s == nullptr || a == nullptr) return std::unexpected(Error::UnregisteredIncidentCell{Dim::One, dart});

    std::vector<Dart> carried;
    // The absorbed face's loop through the edge is used up by the merge and left out. Its outer
    // loop is carried, ahead of the others, when the edge lies on one of its holes instead.
    if (const auto outer = first_outer_seed(*a); outer && off_profile(profiles, *outer, *p2)) carried.push_back(*outer);
    for (Dart seed : non_outer_seeds(*a)) {
        if (off_profile(profiles, seed, *p2)) carried.push_back(seed);
    }
    // Whether the survivor's loop through the edge is not one of its holes.
    const auto* s_loops = s->boundary.loop_list();
    // A missing loop list counts as not a hole. The loop over s_loops further down relies on this:
    // it is reached only when this is false, so there is a list to dereference.
    const bool not_a_hole = s_loops == nullptr || std::ranges::none_of(*s_loops, [&](const auto& loop) {
                                return loop.is_inner() && profiles.key(loop.seed()) == p1;
                            });
    const auto outer_seed = first_outer_seed(*s);
    VOREL_CHECK(outer_seed.has_value(), "face should have an outer loop");

    // The loops join when either wire goes on past the edge. A hole of the
    // survivor that is nothing but the edge vanishes with it, and so must
    // its loop, whatever the survivor's outer loop is: kept, its seed would
    // stay on a removed dart.
    if (wire_leaves_edge(model, profiles, *p1, edge_set) || wire_leaves_edge(model, profiles, *p2, edge_set) ||
        not_a_hole) {
        return MergePlan::MergeFaces{std::move(carried), survivor, absorbed, *p1, *p2};
    }
    std::vector<Dart> kept_inner;
    for (const auto& loop : *s_loops) {
        if (loop.is_inner() && off_profile(profiles, loop.seed(), *p1)) kept_inner.push_back(loop.seed());
    }
    return MergePlan::MergeFacesRebuildLoops{std::move(kept_inner),
                                             std::move(carried),
                                             survivor,
                                             absorbed,
                                             *p1,
                                             *p2,
                                             *outer_seed};
}

// The plan of a vertex removal: the two edges that meet at it join.
PlanResult plan_vertex(const model::Model& model, Dart dart) {
    const auto& map = model.topology();
    std::vector<topology::EdgeKey> keys;
    for (Dart edge : map.incident_cells(dart, Dim::Zero, Dim::One)) {
        const auto key = model.get_key<model::Cell1>(map.cell_representative(edge, Dim::One));
        if (!key) return std::unexpected(Error::UnregisteredIncidentCell{Dim::Zero, dart});
        // Keys are kept once each, so a closed edge with both ends on this vertex leaves a single
        // key and is refused below as the same cell on both sides.
        if (std::ranges::find(keys, *key) == keys.end()) keys.push_back(*key);
    }
    if (keys.size() == 1) return std::unexpected(Error::SameCellOnBothSides{Dim::Zero, dart});
    // Covers a vertex with no edge as well as one where three or more distinct edges meet.
    if (keys.size() != 2) return std::unexpected(Error::NotRemovable{Dim::Zero, dart});
    return MergePlan::JoinEdges{std::min(keys[0], keys[1]), std::max(keys[0], keys[1])};
}

// The plan of an edge removal: by the faces on its sides.
PlanResult plan_edge(const model::Model& model, ProfileLookup& profiles, Dart dart, std::span<const Dart> edge_darts,
                     const DartSet& edge_set, std::span<const DartPair> pairs) {
    const auto& map = model.topology();
    std::vector<FaceKey> faces;
    for (Dart side : map.incident_cells(dart, Dim::One, Dim::Two)) {
        const auto key = face_of(model, side);
        if (!key) return std::unexpected(Error::UnregisteredIncidentCell{Dim::One, dart});
        if (std::ranges::find(faces, *key) == faces.end()) faces.push_back(*key);
    }
    if (faces.size() == 2) return plan_two_faces(model, profiles, dart, edge_darts, edge_set, faces[0], faces[1]);
    if (faces.size() == 1) {
        return MergePlan::loops(model, profiles, dart, edge_darts, edge_set, pairs,
                                model.staged_face_survivor(faces[0]));
    }
    // No face at all, or three or more around the edge, leaves no pair to merge.
    return std::unexpected(Error::NotRemovable{Dim::One, dart});
}

}  // namespace

std::optional<bool> incident_loop_is_outer(const model::Model& model, std::span<const Dart> darts,
                                           topology::FaceKey face) {
    ProfileLookup profiles(model);
    return incident_loop_is_outer(model, profiles, darts, face);
}

std::optional<bool> incident_loop_is_outer(const model::Model& model, ProfileLookup& profiles,
                                           std::span<const Dart> darts, topology::FaceKey face) {
    for (Dart d : darts) {
        if (face_of(model, d) != face) continue;
        const auto profile = profiles.key(d);
        // A dart without a profile decides nothing and the search goes on; the first dart on the
        // face that has one settles the answer.
        if (!profile) continue;
        const auto* attr = model.faces().get(face);
        if (attr == nullptr) return std::nullopt;
        const auto outer = first_outer_seed(*attr);
        VOREL_CHECK(outer.has_value(), "face should have an outer loop");
        // An outer seed without a profile compares unequal here, so the answer is then false
        // rather than none.
        return profiles.key(*outer) == profile;
    }
    return std::nullopt;
}

std::expected<Preflight, CellRemovalError> Preflight::resolve(const model::Model& model, Dart dart, Dim dim) {
    ProfileLookup profiles(model);
    return resolve(model, dart, dim, profiles);
}

std::expected<Preflight, CellRemovalError> Preflight::resolve(const model::Model& model, Dart dart, Dim dim,
                                                              ProfileLookup& profiles) {
    const auto& map = model.topology();
    if (!is_removable(map, dart, dim)) return std::unexpected(Error::NotRemovable{dim, dart});
    std::vector<Dart> cell_darts;
    for (Dart d : map.cell(dart, dim)) cell_darts.push_back(d);
    const DartSet cell_set(cell_darts.begin(), cell_darts.end());
    auto found = removal_pairs(model, cell_darts, cell_set, dim);
    if (!found) return std::unexpected(Error::NotRemovable{dim, dart});

    std::vector<Dart> darts = cell_darts;
    DartSet removed = cell_set;
    std::vector<Dart> dangling;
    for (const auto& [a, b] : found->pairs) {
        // Such a link would join a kept edge to its own alpha_2 neighbour and leave it hanging.
        // When that edge is a cut owned by a face or solid, it goes along with the cell. In an
        // edge removal, these are the cuts that removal_pairs did not re-attach at the far end.
        if (map.alpha(2, a) == b && topology::embedding::is_embedded_cell(map, model.embedding().cells[1], a)) {
            dangling.push_back(a);
        }
    }
    if (!dangling.empty()) {
        for (Dart a : dangling) {
            for (Dart d : map.orbit(a, edge_cell_involutions)) {
                // Two links can name the same cut, so only newly inserted darts are appended; this
                // keeps darts free of repeats and equal to removed as a set.
                if (removed.insert(d).second) darts.push_back(d);
            }
        }
        // The first links may end on darts that now go too, so links and rejoined darts are worked
        // out afresh over the wider set.
        found = removal_pairs(model, darts, removed, dim);
        if (!found) return std::unexpected(Error::NotRemovable{dim, dart});
    }

    std::vector<topology::VertexKey> rejoined;
    for (Dart d : found->rejoined) {
        if (const auto key = model.get_key<model::Cell0>(map.cell_representative(d, Dim::Zero))) {
            rejoined.push_back(*key);
        }
    }
    // unique drops only adjacent repeats, hence the sort: keys 5, 2, 5 become 2, 5, 5 and then 2,
    // 5.
    std::ranges::sort(rejoined);
    rejoined.erase(std::unique(rejoined.begin(), rejoined.end()), rejoined.end());

    std::unordered_map<Dart, std::optional<Dart>> partners;
    // Runs after the widening so that each walk also steps past the absorbed cuts. A walk that
    // stays inside the removed set is stored as none.
    for (Dart d : darts) partners.insert_or_assign(d, removal_partner(map, removed, dim, d));

    // An edge plan looks at the darts of the edge asked for, without the absorbed cuts, but takes
    // the links of the widened removal.
    auto plan = dim == Dim::Zero ? plan_vertex(model, dart)
                                 : plan_edge(model, profiles, dart, cell_darts, cell_set, found->pairs);
    if (!plan) return std::unexpected(std::move(plan.error()));
    // Counts the absorbed cuts too, since they can be what takes the last darts. Closing a face is
    // exempt from the refusal.
    if (!plan->is<MergePlan::CloseFace>() && darts.size() == map.dart_count()) {
        return std::unexpected(Error::WouldEmptyMap{dim, dart});
    }
    return Preflight{std::move(darts), std::move(found->pairs), std::move(rejoined),
                     std::move(*plan), std::move(removed),      std::move(partners)};
}

}  // namespace vorel::builders::removal
