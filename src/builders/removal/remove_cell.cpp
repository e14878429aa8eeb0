#include "builders/removal/remove_cell.h"

#include <algorithm>

#include "builders/removal/face_seeds.h"
#include "builders/removal/preflight.h"
#include "builders/removal/reseed.h"
#include "builders/scaffold.h"
#include "support/check.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::removal {

namespace {

using model::edit::ModelEdit;
using topology::EdgeKey;
using topology::FaceAttr;
using topology::LoopDefinition;
using topology::VertexKey;
using topology::edit::EditEvent;
using topology::embedding::EntityOwner;

FaceAttr& face_mut(model::Model& model, FaceKey key) {
    auto* face = model.edit_faces().get(key);
    VOREL_CHECK(face != nullptr, "face attribute should be in the map");
    return *face;
}

void set_profile_dart(model::Model& model, ProfileKey key, Dart dart) {
    auto* profile = model.edit_profiles().get(key);
    VOREL_CHECK(profile != nullptr, "profile attribute should be in the map");
    profile->dart = dart;
}

// The seed of the first outer loop of a live face that must have one.
Dart outer_seed_of(const model::Model& model, FaceKey key) {
    const auto* face = model.faces().get(key);
    VOREL_CHECK(face != nullptr, "face key should be in map");
    const auto outer = first_outer_seed(*face);
    VOREL_CHECK(outer.has_value(), "face should have an outer loop");
    return *outer;
}

// Whether `target` runs against `seed` in the joined 2-cell; a target the
// walk does not reach counts as alike.
bool runs_against(const model::Model& model, Dart seed, Dart target) {
    return model.cell_orientation_from_seed(seed, target, Dim::Two).value_or(false);
}

std::vector<Dart> across_alpha0_if(const model::Model& model, std::vector<Dart> seeds, bool flip) {
    if (flip) {
        for (Dart& seed : seeds) seed = model.topology().alpha(0, seed);
    }
    return seeds;
}

// Sets the face's outer seed to seeds[0] and its inner seeds to the rest.
void set_loops(FaceAttr& face, const std::vector<Dart>& seeds) {
    VOREL_CHECK(!seeds.empty(), "index out of range: a face's new seed list is empty");
    face.set_outer(seeds.front());
    face.set_inner(std::vector<Dart>(seeds.begin() + 1, seeds.end()));
}

// A face left only to keep its seeds on live darts until the commit drops
// it: one outer loop, no inner loop, no pcurve.
void park_face(FaceAttr& face, Dart seed) {
    face.set_outer(seed);
    if (auto* loops = std::get_if<topology::BoundaryLoops>(&face.boundary.value)) {
        std::erase_if(loops->loops, [](const LoopDefinition& loop) { return loop.is_inner(); });
    }
    face.pcurves.clear();
}

// Parks every face that an earlier removal of the open edit merged into a
// survivor and whose record, kept until the commit drops it, is still seeded
// on a removed dart: on the survivor's outer seed, which this removal has
// kept. A loop that vanishes whole (the last edge of an island's ring) takes
// with it the darts on which re-seeding had moved such a record.
void park_absorbed_faces(ModelEdit& edit, const DartSet& removed) {
    auto& model = edit.model();
    std::vector<std::pair<FaceKey, FaceKey>> stranded;
    for (const auto& [key, face] : model.faces()) {
        const FaceKey survivor = model.staged_face_survivor(key);
        if (survivor == key) continue;
        if (std::ranges::any_of(seed_list(face), [&](Dart seed) { return removed.contains(seed); })) {
            stranded.emplace_back(key, survivor);
        }
    }
    for (const auto& [key, survivor] : stranded) park_face(face_mut(model, key), outer_seed_of(model, survivor));
}

// Removes the records of the vertices where a dangling cut was re-attached,
// with every record seeded in the same vertex cell: a vertex merged into
// another in this transaction keeps its record until the commit, and left
// behind it would outlive the vertex it was merged into.
void remove_rejoined_vertices(ModelEdit& edit, std::span<const VertexKey> rejoined) {
    // Most removals rejoin nothing: no walk over the model's vertices then.
    if (rejoined.empty()) return;
    const auto& model = edit.model();
    DartSet cells;
    for (VertexKey key : rejoined) {
        const auto* attr = model.vertices().get(key);
        if (attr == nullptr) continue;
        for (Dart d : model.topology().cell(attr->dart, Dim::Zero)) cells.insert(d);
    }
    std::vector<VertexKey> keys;
    for (const auto& [key, vertex] : model.vertices()) {
        if (cells.contains(vertex.dart)) keys.push_back(key);
    }
    for (VertexKey key : keys) (void)edit.remove_vertex(key);
}

// Removes the live records of the cell's own kind seeded on a removed dart;
// false when there was none.
bool remove_own_record(ModelEdit& edit, const DartSet& removed, Dim dim) {
    const auto& model = edit.model();
    if (dim == Dim::Zero) {
        std::vector<VertexKey> keys;
        for (const auto& [key, vertex] : model.vertices()) {
            if (removed.contains(vertex.dart)) keys.push_back(key);
        }
        for (VertexKey key : keys) (void)edit.remove_vertex(key);
        return !keys.empty();
    }
    std::vector<EdgeKey> keys;
    for (const auto& [key, edge] : model.edges()) {
        if (removed.contains(edge.dart)) keys.push_back(key);
    }
    for (EdgeKey key : keys) (void)edit.remove_edge(key);
    return !keys.empty();
}

// Cuts every removed dart out of the map and links the pairs along dim.
std::expected<void, CellRemovalError> relink(ModelEdit& edit, const Preflight& preflight, Dim dim) {
    for (Dart d : preflight.darts) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (!edit.model().topology().is_free(i, d)) edit.model().unlink(i, d);
        }
    }
    for (const auto& [a, b] : preflight.pairs) {
        if (auto linked = edit.link(dim, a, b); !linked) {
            return std::unexpected(CellRemovalError::ModelEdit{std::move(linked.error())});
        }
    }
    return {};
}

RemovalOutcome merge_faces(ModelEdit& edit, const MergePlan::MergeFaces& plan) {
    auto& model = edit.model();
    const Dart survivor_seed = outer_seed_of(model, plan.survivor);
    const Dart absorbed_seed = outer_seed_of(model, plan.absorbed);
    const bool flipped = runs_against(model, survivor_seed, absorbed_seed);
    face_mut(model, plan.survivor).extend_inner(across_alpha0_if(model, plan.carried, flipped));
    model.log_event(EditEvent::merged(plan.survivor_profile, plan.absorbed_profile));
    edit.merge_faces_into(plan.survivor, plan.absorbed);
    return RemovalOutcome::MergedFaces{plan.survivor, plan.absorbed, plan.survivor_profile, plan.absorbed_profile,
                                       flipped};
}

RemovalOutcome merge_faces_rebuilding_loops(ModelEdit& edit, const MergePlan::MergeFacesRebuildLoops& plan) {
    auto& model = edit.model();
    const Dart absorbed_seed = outer_seed_of(model, plan.absorbed);
    const bool flipped = runs_against(model, plan.outer_seed, absorbed_seed);
    std::vector<Dart> inner = plan.kept_inner;
    for (Dart seed : across_alpha0_if(model, plan.carried, flipped)) inner.push_back(seed);
    FaceAttr& survivor = face_mut(model, plan.survivor);
    survivor.set_outer(plan.outer_seed);
    survivor.set_inner(inner);
    park_face(face_mut(model, plan.absorbed), plan.outer_seed);
    edit.remove_profile(plan.survivor_profile);
    edit.remove_profile(plan.absorbed_profile);
    edit.merge_faces_into(plan.survivor, plan.absorbed);
    return RemovalOutcome::MergedFaces{plan.survivor, plan.absorbed, plan.survivor_profile, plan.absorbed_profile,
                                       flipped};
}

RemovalOutcome merge_loops(ModelEdit& edit, const MergePlan::MergeLoops& plan) {
    auto& model = edit.model();
    set_profile_dart(model, plan.profile, plan.seed);
    if (plan.merged_profile) set_profile_dart(model, *plan.merged_profile, plan.seed);
    merge_rejoined_profiles(edit, plan.profile);
    set_loops(face_mut(model, plan.face), plan.seeds);
    for (const auto& [face, opposite] : plan.reseeded_faces) {
        FaceAttr& other = face_mut(model, face);
        set_loops(other, across_alpha0_if(model, plan.seeds, opposite));
        other.pcurves.clear();
    }
    return RemovalOutcome::MergedLoops{plan.merged_profile, plan.face, plan.profile};
}

RemovalOutcome drop_inner_loop(ModelEdit& edit, const MergePlan::DropInnerLoop& plan) {
    auto& model = edit.model();
    VOREL_CHECK(!plan.doomed_profiles.empty() && !plan.kept_seeds.empty(),
                "index out of range: a dropped loop without profile or kept seed");
    for (ProfileKey key : plan.doomed_profiles) edit.remove_profile(key);
    set_loops(face_mut(model, plan.face), plan.kept_seeds);
    for (FaceKey face : plan.doomed_faces) {
        if (face != plan.face) park_face(face_mut(model, face), plan.kept_seeds.front());
    }
    return RemovalOutcome::DroppedInnerLoop{plan.face, plan.doomed_profiles.front()};
}

// The vertex of each dart of `darts` that has one, looked up before the
// removal changes anything: re-seeding drops a closed edge's vertex, whose
// darts all go, before the face can take its place.
std::vector<std::pair<VertexKey, Dart>> vertices_at(const model::Model& model, std::span<const Dart> darts) {
    std::vector<std::pair<VertexKey, Dart>> vertices;
    for (Dart d : darts) {
        const Dart representative = model.topology().cell_representative(d, Dim::Zero);
        if (const auto key = model.get_key<model::Cell0>(representative)) vertices.emplace_back(*key, d);
    }
    return vertices;
}

RemovalOutcome close_face(ModelEdit& edit, const MergePlan::CloseFace& plan, std::span<const Dart> darts,
                          std::span<const std::pair<VertexKey, Dart>> vertices) {
    auto& model = edit.model();
    VOREL_CHECK(!plan.doomed_profiles.empty() && !darts.empty(),
                "index out of range: a closed face without profile or edge dart");
    for (ProfileKey key : plan.doomed_profiles) edit.remove_profile(key);
    std::vector<FaceKey> faces{plan.face};
    faces.insert(faces.end(), plan.doomed_faces.begin(), plan.doomed_faces.end());
    for (FaceKey face : faces) {
        FaceAttr& attr = face_mut(model, face);
        attr.boundary = topology::FaceBoundary::closed(plan.anchor);
        attr.pcurves.clear();
    }
    const EntityOwner owner = EntityOwner::face(plan.face);
    edit.own_cell(Dim::One, darts.front(), owner);
    for (const auto& [key, d] : vertices) {
        (void)edit.remove_vertex(key);
        edit.own_cell(Dim::Zero, d, owner);
    }
    return RemovalOutcome::ClosedFace{plan.face, plan.doomed_profiles.front()};
}

RemovalOutcome cap_loop(ModelEdit& edit, const MergePlan::CapLoop& plan) {
    auto& model = edit.model();
    set_profile_dart(model, plan.profile, plan.seed);
    std::vector<LoopDefinition> loops{
        LoopDefinition::capping(plan.seed, plan.axis,
                                plan.side ? geometry::dim2::DomainSide::High : geometry::dim2::DomainSide::Low)};
    loops.insert(loops.end(), plan.loops.begin(), plan.loops.end());
    face_mut(model, plan.face).boundary = topology::FaceBoundary::loops(std::move(loops));
    return RemovalOutcome::CappedLoop{plan.face, plan.profile};
}

RemovalOutcome keep_wrapping(ModelEdit& edit, const MergePlan::KeepWrapping& plan) {
    auto& model = edit.model();
    set_profile_dart(model, plan.profile, plan.seed);
    std::vector<LoopDefinition> loops{LoopDefinition::wrapping(plan.seed, plan.axis)};
    loops.insert(loops.end(), plan.loops.begin(), plan.loops.end());
    face_mut(model, plan.face).boundary = topology::FaceBoundary::loops(std::move(loops));
    return RemovalOutcome::MergedLoops{std::nullopt, plan.face, plan.profile};
}

// The face's loop split in two at `seeds`, the first keeping `profile`, the
// second on a new profile, the face bounded by `loops`; the two are joined
// by a cut the face owns, as every loop of a face is.
RemovalOutcome split_in_two(ModelEdit& edit, FaceKey face, ProfileKey profile, std::array<Dart, 2> seeds,
                            std::vector<LoopDefinition> loops) {
    auto& model = edit.model();
    const auto [s0, s1] = seeds;
    set_profile_dart(model, profile, s0);
    gather_merged_profiles(edit, profile, s1);
    const ProfileKey created = edit.add_profile_with_origin(s1, topology::edit::EditOrigin::from(profile));
    face_mut(model, face).boundary = topology::FaceBoundary::loops(std::move(loops));
    const auto cut = scaffold::cut_between_loops(edit, face, s0, s1);
    VOREL_CHECK(cut.has_value(), "the two loops of a split loop are joinable by a cut");
    return RemovalOutcome::SplitWrappingLoop{face, profile, created};
}

RemovalOutcome split_wrapping(ModelEdit& edit, const MergePlan::SplitWrapping& plan) {
    const auto [s0, s1] = plan.seeds;
    std::vector<LoopDefinition> loops{LoopDefinition::wrapping(s0, plan.axis), LoopDefinition::wrapping(s1, plan.axis)};
    loops.insert(loops.end(), plan.loops.begin(), plan.loops.end());
    return split_in_two(edit, plan.face, plan.profile, plan.seeds, std::move(loops));
}

RemovalOutcome carry_out(ModelEdit& edit, const Preflight& preflight,
                         std::span<const std::pair<VertexKey, Dart>> closing_vertices) {
    struct Step {
        ModelEdit& edit;
        const Preflight& preflight;
        std::span<const std::pair<VertexKey, Dart>> closing_vertices;
        RemovalOutcome operator()(const MergePlan::JoinEdges& plan) const {
            edit.merge_edges_into(plan.first, plan.second);
            return RemovalOutcome::JoinedEdges{plan.first, plan.second};
        }
        RemovalOutcome operator()(const MergePlan::MergeFaces& plan) const { return merge_faces(edit, plan); }
        RemovalOutcome operator()(const MergePlan::MergeFacesRebuildLoops& plan) const {
            return merge_faces_rebuilding_loops(edit, plan);
        }
        RemovalOutcome operator()(const MergePlan::MergeLoops& plan) const { return merge_loops(edit, plan); }
        RemovalOutcome operator()(const MergePlan::DropInnerLoop& plan) const { return drop_inner_loop(edit, plan); }
        RemovalOutcome operator()(const MergePlan::CloseFace& plan) const {
            return close_face(edit, plan, preflight.darts, closing_vertices);
        }
        RemovalOutcome operator()(const MergePlan::CapLoop& plan) const { return cap_loop(edit, plan); }
        RemovalOutcome operator()(const MergePlan::SplitWrapping& plan) const { return split_wrapping(edit, plan); }
        RemovalOutcome operator()(const MergePlan::KeepWrapping& plan) const { return keep_wrapping(edit, plan); }
        RemovalOutcome operator()(const MergePlan::SplitLoop& plan) const {
            return split_in_two(edit, plan.face, plan.profile, plan.seeds, plan.loops);
        }
        RemovalOutcome operator()(const MergePlan::SplitOffHole& plan) const {
            return split_in_two(edit, plan.face, plan.profile, plan.seeds, plan.loops);
        }
    };
    return std::visit(Step{edit, preflight, closing_vertices}, preflight.plan.value);
}

}  // namespace

std::expected<CellRemoval, CellRemovalError> remove_cell_edit(ModelEdit& edit, Dart dart, Dim dim) {
    if (dim != Dim::Zero && dim != Dim::One) return std::unexpected(CellRemovalError::UnsupportedDimension{dim});
    auto preflight = Preflight::resolve(edit.model(), dart, dim);
    if (!preflight) return std::unexpected(std::move(preflight.error()));
    const bool closes = preflight->plan.is<MergePlan::CloseFace>();
    const auto closing_vertices = closes ? vertices_at(edit.model(), preflight->darts)
                                         : std::vector<std::pair<VertexKey, Dart>>{};
    if (!remove_own_record(edit, preflight->removed, dim)) {
        return std::unexpected(CellRemovalError::MissingAttribute{dim, dart});
    }
    remove_rejoined_vertices(edit, preflight->rejoined_vertices);
    reseed_attributes(edit, preflight->removed, preflight->partners);
    drop_pcurves(edit, preflight->removed);

    if (!closes) {
        if (auto relinked = relink(edit, *preflight, dim); !relinked) return std::unexpected(relinked.error());
    }
    RemovalOutcome outcome = carry_out(edit, *preflight, closing_vertices);
    if (closes) return CellRemoval{{}, {}, std::move(outcome)};
    park_absorbed_faces(edit, preflight->removed);
    std::vector<Dart> darts = preflight->darts;
    std::ranges::stable_sort(darts);
    topology::DartRenumbering renumbering = edit.remove_isolated_darts(darts);
    return CellRemoval{std::move(darts), std::move(renumbering), std::move(outcome)};
}

}  // namespace vorel::builders::removal
