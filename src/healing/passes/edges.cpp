#include "healing/passes/edges.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "builders/profiles/planar_pcurves.h"
#include "builders/removal/preflight.h"
#include "builders/removal/profile_lookup.h"
#include "builders/removal/remove_cell.h"
#include "healing/passes/passes.h"
#include "model/profile_iterator.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"

namespace vorel::healing::passes::edges {

namespace {

using builders::removal::CellRemovalError;
using builders::removal::MergePlan;
using builders::removal::RemovalOutcome;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
using topology::FaceKey;

constexpr std::array<std::size_t, 3> edge_involutions{0, 2, 3};

std::vector<EdgeKey> sorted_unique(std::vector<EdgeKey> keys) {
    std::ranges::sort(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// The key of the edge a face's boundary dart runs along.
EdgeKey boundary_edge_key(const model::Model& model, Dart dart) {
    const auto key = model::views::edge_at(model, dart);
    VOREL_CHECK(key.has_value(), "a face's boundary dart names the edge it runs along");
    return *key;
}

SkipReason skip_for(const CellRemovalError& error) {
    using E = CellRemovalError;
    if (error.is<E::NotRemovable>()) return SkipReason::NotRemovable;
    if (error.is<E::LoopWouldSplit>()) return SkipReason::LoopWouldSplit;
    if (error.is<E::LoneWrappingLoop>()) return SkipReason::PeriodicSurface;
    if (error.is<E::WouldUnboundFace>()) return SkipReason::WouldUnboundFace;
    return SkipReason::Unregistered;
}

bool is_seam_plan(const MergePlan& plan) {
    return plan.is<MergePlan::CloseFace>() || plan.is<MergePlan::CapLoop>() || plan.is<MergePlan::SplitWrapping>() ||
           plan.is<MergePlan::KeepWrapping>() || plan.is<MergePlan::SplitOffHole>();
}

std::optional<geometry::dim3::Frame> plane_frame(const geometry::dim3::Surface& surface) {
    if (const auto* plane = surface.get_if<geometry::dim3::Plane>()) return plane->frame;
    return std::nullopt;
}

// Whether some dart of the edge of `dart` is free along alpha_2.
bool has_free_side(const model::Model& model, Dart dart) {
    for (Dart d : model.topology().orbit(dart, edge_involutions)) {
        if (model.topology().is_free(2, d)) return true;
    }
    return false;
}

// The surviving face after a removal, (survivor, absorbed, flipped) for a
// face merge.
struct Survivor {
    FaceKey face;
    std::optional<FaceKey> absorbed;
    bool flipped = false;
};

struct ReadSurvivor {
    FaceKey kept;
    std::expected<Survivor, HealingError> operator()(const RemovalOutcome::JoinedEdges&) const {
        // Only a vertex removal joins edges.
        return std::unexpected(HealingError::ModelEdit{model::edit::MissingLineageAttribute{kept}});
    }
    std::expected<Survivor, HealingError> operator()(const RemovalOutcome::MergedFaces& o) const {
        return Survivor{o.survivor, o.absorbed, o.flipped};
    }
    std::expected<Survivor, HealingError> operator()(const auto& o) const {
        return Survivor{o.face, std::nullopt, false};
    }
};

std::expected<Survivor, HealingError> survivor_of(const RemovalOutcome& outcome, FaceKey kept_face) {
    return std::visit(ReadSurvivor{kept_face}, outcome.value);
}

// The key the derived index holds at the face's seed, else `face` itself.
FaceKey reread_face(const model::Model& model, FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    const Dart seed = attr->seed();
    return model.get_key<model::Cell2>(model.cell_representative(seed, Dim::Two)).value_or(face);
}

topology::FaceAttr& face_attr_mut(model::Model& model, FaceKey face) {
    model.invalidate_derived_indexes();
    auto* attr = model.edit_faces().get(face);
    VOREL_CHECK(attr != nullptr, "face attribute should be in the map");
    return *attr;
}

// Rebuilds the face's pcurves by projecting each boundary edge's curve onto
// the plane of `frame`. The loops are walked from their seeds, so that a
// face whose absorbed partner is still registered in the open edit is read
// the same way as any other.
std::expected<void, HealingError> project_pcurves(model::Model& model, FaceKey face,
                                                  const geometry::dim3::Frame& frame) {
    if (!model.contains(face)) return std::unexpected(HealingError::PcurveRebuildFailed{face});
    topology::PcurveMap pcurves;
    for (const auto& use : face_edge_uses(model, face)) {
        if (!use.edge) return std::unexpected(HealingError::PcurveRebuildFailed{face});
        const auto trimmed = model::views::EdgeCore(model, *use.edge, use.dart).trimmed_curve();
        auto pcurve = builders::profiles::curve_pcurve(trimmed, frame);
        if (!pcurve) return std::unexpected(HealingError::PcurveRebuildFailed{face});
        pcurves.insert_or_assign(use.dart, std::move(*pcurve));
    }
    face_attr_mut(model, face).pcurves = std::move(pcurves);
    return {};
}

// The copied pcurves under their new darts; on a flipped merge under the
// alpha_0 image, running the other way.
void carry_pcurves(model::Model& model, FaceKey face, const topology::PcurveMap& copied,
                   const topology::DartRenumbering& renumbering, bool flipped) {
    if (renumbering.new_darts.empty()) return;
    std::vector<Dart> darts;
    for (const auto& entry : copied) darts.push_back(entry.first);
    std::ranges::sort(darts);
    for (Dart old : darts) {
        auto pcurve = copied.at(old);
        if (old.value >= renumbering.new_darts.size() || !renumbering.new_darts[old.value]) continue;
        const Dart renumbered = *renumbering.new_darts[old.value];
        if (flipped) {
            std::swap(pcurve.interval.start, pcurve.interval.end);
            const Dart image = model.topology().alpha(0, renumbered);
            face_attr_mut(model, face).pcurves.insert_or_assign(image, pcurve);
        } else {
            face_attr_mut(model, face).pcurves.insert_or_assign(renumbered, pcurve);
        }
    }
}

// What the planning of an edge reads about one face beside it: whether the
// edge lies on a loop of the face that is not an inner loop, and the first
// inner loop of the face that holds it. A loop holds the edge when the
// edge's dart in the face lies on the loop's wire and that wire is a
// registered profile: the one profile both name.
struct FaceSide {
    bool fuses_outer = false;
    // The darts of the hole's loop.
    std::optional<std::vector<Dart>> hole;
};

// One loop of a face: its kind, its darts, and the darts of its wire for
// membership when that wire is a registered profile (none otherwise).
struct WiredLoop {
    model::views::LoopKind kind;
    std::vector<Dart> darts;
    std::unordered_set<Dart> wire;
};

// The faces that own a record of the embedding at dimension 0 or 1, and
// whether a solid owns one at dimension 1. Declared outside FaceLoops: an
// optional of a nested type with default member initialisers cannot be
// emplaced inside the class that encloses it.
struct CutOwners {
    std::unordered_set<FaceKey> faces;
    bool solids = false;
};

// The loops of the faces one pass has read since the model last changed,
// and the wires and profiles it has read: a pass plans every edge of a face
// against the same loops until it removes one, so each face's loops and
// each wire are walked once per change. A face's loops are the wires through
// its record's loop seeds, outer loops first: the loops its boundary traces,
// read without the embedding index, which labels every dart of the model
// and which every change drops. Only a face whose boundary may be traced
// across cuts or seams is traced.
class FaceLoops {
public:
    explicit FaceLoops(const model::Model& model) : model_(&model), profiles_(model) {}

    const std::vector<WiredLoop>& of(FaceKey face) {
        auto found = loops_.find(face);
        if (found == loops_.end()) found = loops_.emplace(face, read(face)).first;
        return found->second;
    }
    builders::removal::ProfileLookup& profiles() { return profiles_; }
    // Forgets what was read, after a change of the model.
    void clear() {
        loops_.clear();
        profiles_ = builders::removal::ProfileLookup(*model_);
        cut_owners_.reset();
    }

private:
    std::vector<WiredLoop> read(FaceKey face) {
        const auto* record = model_->faces().get(face);
        VOREL_CHECK(record != nullptr, "face key should be in map");
        const auto* definitions = record->boundary.loop_list();
        if (definitions == nullptr || is_cut(face)) return traced(face);
        std::vector<WiredLoop> wired;
        for (const auto& definition : *definitions) {
            const Dart seed = definition.seed();
            WiredLoop loop{model::views::LoopKind::of(definition), profiles_.wire(seed), {}};
            if (profiles_.key(seed)) loop.wire.insert(loop.darts.begin(), loop.darts.end());
            wired.push_back(std::move(loop));
        }
        std::ranges::stable_partition(wired, [](const WiredLoop& loop) { return loop.kind.is_outer(); });
        return wired;
    }

    // The loops of the face as its boundary traces them, outer loops first,
    // each on the wire through its first dart.
    std::vector<WiredLoop> traced(FaceKey face) {
        std::vector<WiredLoop> wired;
        for (auto& loop : model::views::Face(*model_, face, false).loops()) {
            VOREL_CHECK(!loop.darts().empty(), "a walked boundary cycle has at least one dart");
            const Dart front = loop.darts().front();
            WiredLoop traced{loop.kind(), loop.darts(), {}};
            if (profiles_.key(front)) {
                const auto& darts = profiles_.wire(front);
                traced.wire.insert(darts.begin(), darts.end());
            }
            wired.push_back(std::move(traced));
        }
        return wired;
    }

    // Whether the face or any solid owns a cut or seam, or the face owns a
    // vertex: the cases in which the face's boundary is traced across them
    // and may not run along its loop seeds' wires alone.
    bool is_cut(FaceKey face) {
        if (!cut_owners_) {
            cut_owners_.emplace();
            for (std::size_t dim = 0; dim < 2; ++dim) {
                for (const auto& [dart, owner] : model_->embedding().cells[dim]) {
                    if (const auto* key = std::get_if<FaceKey>(&owner.key)) cut_owners_->faces.insert(*key);
                    if (dim == 1 && owner.dimension() == Dim::Three) cut_owners_->solids = true;
                }
            }
        }
        return cut_owners_->solids || cut_owners_->faces.contains(face);
    }

    const model::Model* model_;
    builders::removal::ProfileLookup profiles_;
    std::unordered_map<FaceKey, std::vector<WiredLoop>> loops_;
    std::optional<CutOwners> cut_owners_;
};

FaceSide read_side(const model::Model& model, std::span<const EdgeDartFace> orbit, FaceKey face, FaceLoops& cache) {
    FaceSide side;
    const auto d = edge_dart_in_face(orbit, face);
    if (!d || !model.contains(face)) return side;
    for (const auto& loop : cache.of(face)) {
        if (!loop.wire.contains(*d)) continue;
        if (!loop.kind.is<model::views::LoopKind::Inner>()) {
            side.fuses_outer = true;
        } else if (!side.hole) {
            side.hole = loop.darts;
        }
        if (side.fuses_outer && side.hole) break;
    }
    return side;
}

// Whether `filler` exactly fills, along the edge of `dart`, the inner loop
// of `host` that holds the edge, given both faces' sides: the loop's edges
// are the filler's edges and each lies between these two faces only.
bool fills_hole(const model::Model& model, const FaceSide& host_side, const FaceSide& filler_side, FaceKey host,
                FaceKey filler, FaceLoops& cache) {
    if (host_side.fuses_outer || !filler_side.fuses_outer) return false;
    if (!host_side.hole || !model.contains(filler)) return false;
    const auto& ring = *host_side.hole;
    std::vector<EdgeKey> ring_keys;
    for (const Dart dart : ring) ring_keys.push_back(boundary_edge_key(model, dart));
    std::vector<EdgeKey> filler_keys;
    for (const auto& wired : cache.of(filler)) {
        for (const Dart dart : wired.darts) filler_keys.push_back(boundary_edge_key(model, dart));
    }
    if (sorted_unique(std::move(ring_keys)) != sorted_unique(std::move(filler_keys))) return false;
    const std::pair pair = std::minmax(host, filler);
    const std::vector<FaceKey> expected{pair.first, pair.second};
    return std::ranges::all_of(ring, [&](Dart dart) {
        auto around = incident_faces(model, dart);
        std::ranges::sort(around);
        return around == expected;
    });
}

}  // namespace

bool fuses_outer_loop(const model::Model& model, Dart dart, FaceKey face) {
    FaceLoops cache(model);
    return read_side(model, edge_dart_faces(model, dart), face, cache).fuses_outer;
}

bool fills_inner_loop(const model::Model& model, Dart dart, FaceKey host, FaceKey filler) {
    FaceLoops cache(model);
    const auto orbit = edge_dart_faces(model, dart);
    return fills_hole(model, read_side(model, orbit, host, cache), read_side(model, orbit, filler, cache), host, filler,
                      cache);
}

namespace {

// Whether the surfaces of `first` and `second` differ whichever of the two
// is kept, or one of the faces is gone: every plan between them is a skip.
bool never_joinable(const model::Model& model, FaceKey first, FaceKey second, const HealingOptions& options) {
    const auto* one = model.faces().get(first);
    const auto* two = model.faces().get(second);
    if (one == nullptr || two == nullptr) return true;
    const auto differ = [&](const topology::FaceAttr& kept, const topology::FaceAttr& removed) {
        return predicates::surface::surfaces_match(kept.surface, removed.surface, options.linear_tolerance,
                                                   options.angular_tolerance) == SurfaceMatch::Different;
    };
    return differ(*one, *two) && differ(*two, *one);
}

// The plan of `edge`; with `listing` Omitted, a skip may come with another
// reason than the first the listed order finds, its faces' surfaces being
// tested before their loops are read and before the edge's removability.
std::expected<EdgeRemovalPlan, SkipReason> plan_with(const model::Model& model, EdgeKey edge,
                                                     const HealingOptions& options, FaceLoops& cache,
                                                     SkipListing listing = SkipListing::Listed) {
    const auto* attr = model.edges().get(edge);
    if (attr == nullptr) return std::unexpected(SkipReason::Unregistered);
    const Dart dart = attr->dart;
    // Omitted, a skip's reason is not kept, so two faces whose surfaces never
    // join skip the edge before the walk that tells whether it is removable.
    const bool omitted = listing == SkipListing::Omitted;
    const auto removable = [&] { return builders::removal::is_removable(model.topology(), dart, Dim::One); };
    if (!omitted && !removable()) return std::unexpected(SkipReason::NotRemovable);
    // The edge's darts and their faces, walked once for every question below.
    const auto orbit = edge_dart_faces(model, dart);
    const auto faces = incident_faces(model, orbit);
    if (omitted && faces.size() == 2 && never_joinable(model, faces[0], faces[1], options)) {
        return std::unexpected(SkipReason::SurfacesNotJoinable);
    }
    if (omitted && !removable()) return std::unexpected(SkipReason::NotRemovable);
    FaceKey kept;
    std::optional<FaceKey> removed;
    // Each face's side is read once for every test below.
    std::array<FaceSide, 2> sides;
    // Whether the second face fills a hole of the first, and the other way
    // round; each is asked once.
    bool fills_first = false;
    bool fills_second = false;
    if (faces.size() == 2) {
        sides = {read_side(model, orbit, faces[0], cache), read_side(model, orbit, faces[1], cache)};
        if (options.remove_filled_inner_loops) {
            fills_first = fills_hole(model, sides[0], sides[1], faces[0], faces[1], cache);
            if (!fills_first) fills_second = fills_hole(model, sides[1], sides[0], faces[1], faces[0], cache);
        }
        if (fills_first) {
            kept = faces[0];
            removed = faces[1];
        } else if (fills_second) {
            kept = faces[1];
            removed = faces[0];
        } else {
            kept = std::min(faces[0], faces[1]);
            removed = std::max(faces[0], faces[1]);
        }
    } else if (faces.size() == 1) {
        if (has_free_side(model, dart)) return std::unexpected(SkipReason::NotBetweenTwoCells);
        kept = faces[0];
    } else {
        return std::unexpected(SkipReason::NotBetweenTwoCells);
    }
    const auto* kept_attr = model.faces().get(kept);
    if (kept_attr == nullptr) return std::unexpected(SkipReason::Unregistered);

    EdgeRemovalPlan result{plane_frame(kept_attr->surface), edge, kept, dart, removed, SurfaceMatch::Identical, false};
    if (removed) {
        const bool kept_first = kept == faces[0];
        const FaceSide& kept_side = sides[kept_first ? 0 : 1];
        const FaceSide& removed_side = sides[kept_first ? 1 : 0];
        const bool outer = kept_side.fuses_outer && removed_side.fuses_outer;
        // The hole test of this order was answered when the faces were
        // chosen; the model has not changed since.
        const bool passes = outer || (kept_first ? fills_first : fills_second);
        if (!passes) return std::unexpected(SkipReason::NotOuterLoop);
        const auto* removed_attr = model.faces().get(*removed);
        if (removed_attr == nullptr) return std::unexpected(SkipReason::Unregistered);
        const auto match = predicates::surface::surfaces_match(kept_attr->surface, removed_attr->surface,
                                                               options.linear_tolerance, options.angular_tolerance);
        if (match == SurfaceMatch::Different) return std::unexpected(SkipReason::SurfacesNotJoinable);
        if (!result.plane && match != SurfaceMatch::Identical) return std::unexpected(SkipReason::SurfacesNotJoinable);
        result.surface_match = match;
    }
    const auto preflight = builders::removal::Preflight::resolve(model, dart, Dim::One, cache.profiles());
    if (!preflight) return std::unexpected(skip_for(preflight.error()));
    result.is_seam = is_seam_plan(preflight->plan);
    return result;
}

}  // namespace

std::expected<EdgeRemovalPlan, SkipReason> plan(const model::Model& model, EdgeKey edge,
                                                const HealingOptions& options) {
    FaceLoops cache(model);
    return plan_with(model, edge, options, cache);
}

std::expected<void, HealingError> apply(model::edit::ModelEdit& edit, const EdgeRemovalPlan& plan,
                                        HealingReport& report) {
    auto& model = edit.model();
    topology::PcurveMap copied;
    if (plan.removed_face && plan.surface_match == SurfaceMatch::Identical) {
        const auto* removed = model.faces().get(*plan.removed_face);
        VOREL_CHECK(removed != nullptr, "face key should be in map");
        copied = removed->pcurves;
    }
    auto removal = builders::removal::remove_cell_edit(edit, plan.dart, Dim::One);
    if (!removal) return std::unexpected(HealingError::Removal{std::move(removal.error())});
    auto survivor = survivor_of(removal->outcome, plan.kept_face);
    if (!survivor) return std::unexpected(std::move(survivor.error()));
    const FaceKey face = reread_face(model, survivor->face);
    if (plan.plane) {
        if (auto rebuilt = project_pcurves(model, face, *plan.plane); !rebuilt) return rebuilt;
    } else if (!copied.empty()) {
        carry_pcurves(model, face, copied, removal->renumbering, survivor->flipped);
    }
    (plan.is_seam ? report.removed_seams : report.removed_edges).push_back(plan.edge);
    if (survivor->absorbed) {
        report.merged_faces.emplace_back(face, *survivor->absorbed);
    } else {
        report.reshaped_faces.push_back(face);
    }
    return {};
}

std::expected<void, HealingError> run_pass(model::edit::ModelEdit& edit, const HealingOptions& options,
                                           HealingReport& report, bool seams) {
    PassPlans memo;
    return run_pass(edit, options, report, seams, memo);
}

std::expected<void, HealingError> run_pass(model::edit::ModelEdit& edit, const HealingOptions& options,
                                           HealingReport& report, bool seams, PassPlans& memo, SkipListing listing) {
    const bool reuse = memo.is_current;
    if (!reuse) {
        auto cells = scoped_cells(edit.model(), options);
        if (!cells) return std::unexpected(cells.error());
        memo.edges = std::move(cells->edges);
        memo.vertices = std::move(cells->vertices);
        memo.plans.clear();
    }
    memo.is_current = false;
    // Until the first removal the model is the one the plans were read from.
    bool changed = false;
    FaceLoops cache(edit.model());
    for (std::size_t i = 0; i < memo.edges.size(); ++i) {
        const EdgeKey key = memo.edges[i];
        std::optional<std::expected<EdgeRemovalPlan, SkipReason>> planned;
        if (reuse && !changed) {
            planned = memo.plans[i];
        } else if (edit.model().contains(key)) {
            planned = plan_with(edit.model(), key, options, cache, listing);
        }
        if (!changed && !reuse) memo.plans.push_back(planned);
        if (!planned) continue;
        if (!*planned) {
            if (listing == SkipListing::Listed) report.skipped.emplace_back(HealedCell::edge(key), planned->error());
            continue;
        }
        if ((*planned)->is_seam != seams) continue;
        cache.clear();
        changed = true;
        if (auto applied = apply(edit, **planned, report); !applied) return applied;
    }
    memo.is_current = !changed;
    return {};
}

}  // namespace vorel::healing::passes::edges
