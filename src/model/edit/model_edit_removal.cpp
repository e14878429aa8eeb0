// The ModelEdit operations that merge registered cells and take cells and
// darts out of the model.

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "model/edit/model_edit.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::model::edit {
namespace {

using topology::DartRenumbering;
using topology::EdgeKey;
using topology::FaceKey;
using topology::GMap;
using topology::OrbitMarks;
using topology::ProfileKey;
using topology::VertexKey;
using topology::edit::EditEvent;
using topology::embedding::EntityOwner;

using DartSet = std::unordered_set<Dart>;

// The first dart of the dim-cell of `dart`, in breadth-first order, that
// `accept` takes. The walk uses `marks`, which `accept` must leave alone.
template <class Accept>
std::optional<Dart> first_in_cell(const GMap& map, OrbitMarks& marks, Dart dart, Dim dim, Accept&& accept) {
    for (const Dart walked : map.cell(dart, dim, marks)) {
        if (accept(walked)) return walked;
    }
    return std::nullopt;
}

// The smallest dart of every piece into which the removal splits the
// 0-cell of `dart`, ascending; pieces are joined over alpha_1, alpha_2 and
// alpha_3 through surviving darts only.
std::vector<Dart> component_seeds(const GMap& map, OrbitMarks& marks, Dart dart, const DartSet& removed) {
    std::vector<Dart> remaining;
    for (const Dart walked : map.cell(dart, Dim::Zero, marks)) {
        if (!removed.contains(walked)) remaining.push_back(walked);
    }
    std::ranges::sort(remaining);
    DartSet left(remaining.begin(), remaining.end());
    const auto involutions = topology::orbit_indices(Dim::Zero);
    std::vector<Dart> seeds;
    for (const Dart seed : remaining) {
        if (!left.contains(seed)) continue;
        seeds.push_back(seed);
        left.erase(seed);
        std::deque<Dart> queue{seed};
        while (!queue.empty()) {
            const Dart at = queue.front();
            queue.pop_front();
            for (const std::size_t i : involutions) {
                const Dart image = map.alpha(i, at);
                if (left.erase(image) != 0) queue.push_back(image);
            }
        }
    }
    return seeds;
}

// The new number of `dart`; a removed dart is an internal failure.
Dart renumbered(const DartRenumbering& renumbering, Dart dart) {
    const auto moved = renumbering(dart);
    VOREL_CHECK(moved.has_value(), "retained topology must not reference a removed dart");
    return *moved;
}

}  // namespace

void ModelEdit::merge_vertices_into(VertexKey first, VertexKey second) {
    model_->edit_embedding().retarget(EntityOwner::vertex(second), EntityOwner::vertex(first));
    model_->log_event(EditEvent::merged(first, second));
}

void ModelEdit::merge_edges_into(EdgeKey first, EdgeKey second) {
    model_->edit_embedding().retarget(EntityOwner::edge(second), EntityOwner::edge(first));
    model_->log_event(EditEvent::merged(first, second));
}

void ModelEdit::merge_faces_into(FaceKey first, FaceKey second) {
    model_->edit_embedding().retarget(EntityOwner::face(second), EntityOwner::face(first));
    model_->log_event(EditEvent::merged(first, second));
}

std::optional<topology::VertexAttr> ModelEdit::remove_vertex(VertexKey key) {
    if (!model_->contains(key)) return std::nullopt;
    auto removed = model_->edit_vertices().remove(key);
    model_->edit_embedding().disown(EntityOwner::vertex(key));
    model_->log_event(EditEvent::removed(key));
    return removed;
}

std::optional<topology::EdgeAttr> ModelEdit::remove_edge(EdgeKey key) {
    if (!model_->contains(key)) return std::nullopt;
    auto removed = model_->edit_edges().remove(key);
    model_->edit_embedding().disown(EntityOwner::edge(key));
    model_->log_event(EditEvent::removed(key));
    return removed;
}

std::optional<topology::FaceAttr> ModelEdit::remove_face(FaceKey key) {
    if (!model_->contains(key)) return std::nullopt;
    auto removed = model_->edit_faces().remove(key);
    model_->edit_embedding().disown(EntityOwner::face(key));
    model_->log_event(EditEvent::removed(key));
    return removed;
}

void ModelEdit::remove_profile(ProfileKey key) {
    if (!model_->contains(key)) return;
    static_cast<void>(model_->edit_profiles().remove(key));
    model_->log_event(EditEvent::removed(key));
}

std::expected<void, ModelEditError> ModelEdit::remove_faces(std::span<const FaceKey> faces) {
    const Model& model = *model_;
    const GMap& map = model.topology();

    DartSet removed;
    for (const FaceKey key : faces) {
        if (!model.contains(key)) return std::unexpected(MissingLineageAttribute{key});
        for (const Dart dart : views::Face(model, key, false).region_darts()) removed.insert(dart);
    }

    if (!removed.empty()) {
        std::vector<Dart> roots;
        for (const auto& [key, sheet] : model.sheets()) roots.push_back(sheet.root);
        for (const auto& [key, solid] : model.solids()) {
            roots.push_back(solid.outer_shell);
            if (solid.inner_shells) roots.insert(roots.end(), solid.inner_shells->begin(), solid.inner_shells->end());
        }
        for (const Dart root : roots) {
            if (removed.contains(root)) return std::unexpected(ReferencedDartDeletion{root});
        }
    }

    // Each walk costs its cell's size only; the vertex lookups run inside
    // the edge walks, so they keep marks of their own.
    OrbitMarks cell_marks;
    OrbitMarks vertex_marks;
    const auto vertex_at = [&](Dart dart) {
        return model.get_key<Cell0>(map.cell_representative(dart, Dim::Zero, vertex_marks));
    };
    // An edge whose dart survives keeps it: the walk of its 1-cell would
    // take that dart first. Only the edges named by a removed dart move to
    // another dart of their cell, or go.
    std::vector<std::pair<EdgeKey, std::optional<Dart>>> edge_plan;
    for (const auto& [key, edge] : model.edges()) {
        if (!removed.contains(edge.dart)) continue;
        const auto vertex = vertex_at(edge.dart);
        const auto replacement = first_in_cell(map, cell_marks, edge.dart, Dim::One, [&](Dart dart) {
            return !removed.contains(dart) && vertex_at(dart) == vertex;
        });
        edge_plan.emplace_back(key, replacement);
    }
    // The darts of the 0-cells that hold a removed dart: only those cells
    // can split or go. Every other vertex is named by its cell's smallest
    // dart afterwards, as each piece of a split one is.
    DartSet touched;
    for (const Dart dart : removed) {
        if (touched.contains(dart)) continue;
        for (const Dart walked : map.cell(dart, Dim::Zero, cell_marks)) touched.insert(walked);
    }
    struct VertexPlan {
        VertexKey key;
        geometry::Point3 point;
        std::vector<Dart> seeds;
    };
    std::vector<VertexPlan> vertex_plan;
    for (const auto& [key, vertex] : model.vertices()) {
        if (touched.contains(vertex.dart)) {
            vertex_plan.push_back(
                VertexPlan{key, vertex.point, component_seeds(map, cell_marks, vertex.dart, removed)});
            continue;
        }
        const Dart smallest = map.cell_representative(vertex.dart, Dim::Zero, cell_marks);
        if (smallest != vertex.dart) vertex_plan.push_back(VertexPlan{key, vertex.point, {smallest}});
    }
    std::vector<ProfileKey> profile_plan;
    for (const auto& [key, profile] : model.profiles()) {
        if (removed.contains(profile.dart)) profile_plan.push_back(key);
    }

    for (const FaceKey key : faces) static_cast<void>(remove_face(key));
    for (const ProfileKey key : profile_plan) remove_profile(key);
    for (const auto& [key, replacement] : edge_plan) {
        if (replacement) {
            edge_attr_mut_unchecked(key).dart = *replacement;
        } else {
            static_cast<void>(remove_edge(key));
        }
    }
    std::vector<std::pair<VertexKey, topology::VertexAttr>> set_aside;
    for (const auto& plan : vertex_plan) {
        if (plan.seeds.empty()) {
            static_cast<void>(remove_vertex(plan.key));
            continue;
        }
        auto* attr = model_->edit_vertices().get(plan.key);
        VOREL_CHECK(attr != nullptr, "vertex attribute should be in the map");
        attr->dart = plan.seeds.front();
        for (std::size_t i = 1; i < plan.seeds.size(); ++i) {
            set_aside.emplace_back(plan.key, topology::VertexAttr{plan.seeds[i], plan.point, {}});
        }
    }

    std::vector<Dart> sorted(removed.begin(), removed.end());
    std::sort(sorted.begin(), sorted.end());
    for (const Dart dart : sorted) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (model_->topology().is_free(i, dart)) continue;
            model_->unlink(i, dart);
        }
    }
    for (auto& [source, attr] : set_aside) {
        static_cast<void>(add_vertex_with_origin(std::move(attr), EditOrigin::from(source)));
    }
    static_cast<void>(remove_isolated_darts(sorted));
    return {};
}

DartRenumbering ModelEdit::remove_isolated_darts(std::span<const Dart> darts) {
    const DartSet removed(darts.begin(), darts.end());
    const GMap& map = model_->topology();

    OrbitMarks marks;
    // Per record in record order, the dart it moves to, none when its whole
    // cell goes.
    std::array<std::vector<std::optional<Dart>>, 4> targets;
    for (std::size_t i = 0; i < 4; ++i) {
        const Dim dim = topology::dim_from_index(i);
        targets[i].reserve(model_->embedding().cells[i].size());
        for (const auto& [dart, owner] : model_->embedding().cells[i]) {
            // A surviving dart is the first its own walk would take.
            targets[i].push_back(removed.contains(dart) ? first_in_cell(map, marks, dart, dim,
                                                                        [&](Dart d) { return !removed.contains(d); })
                                                        : std::optional<Dart>(dart));
        }
    }

    DartRenumbering renumbering;
    if (darts.empty()) {
        renumbering.new_darts.reserve(map.dart_count());
        for (std::size_t i = 0; i < map.dart_count(); ++i) {
            renumbering.new_darts.emplace_back(Dart{static_cast<std::uint32_t>(i)});
        }
    } else {
        renumbering = model_->remove_isolated_darts(darts);
    }

    // The records move to their new darts in record order, a later one
    // replacing an earlier one at the same dart; their nodes are reused.
    auto& embedding = model_->edit_embedding();
    for (std::size_t i = 0; i < 4; ++i) {
        auto& records = embedding.cells[i];
        std::map<Dart, EntityOwner> cells;
        for (const auto& target : targets[i]) {
            auto node = records.extract(records.begin());
            if (!target) continue;
            node.key() = renumbered(renumbering, *target);
            auto placed = cells.insert(std::move(node));
            if (!placed.inserted) placed.position->second = placed.node.mapped();
        }
        records = std::move(cells);
    }

    bool moved = false;
    for (std::size_t i = 0; i < renumbering.new_darts.size() && !moved; ++i) {
        moved = renumbering.new_darts[i] != std::optional<Dart>(Dart{static_cast<std::uint32_t>(i)});
    }
    if (!moved) return renumbering;

    const auto rewrite = [&](Dart dart) { return renumbered(renumbering, dart); };
    for (auto [key, vertex] : model_->edit_vertices()) vertex.dart = rewrite(vertex.dart);
    for (auto [key, edge] : model_->edit_edges()) edge.dart = rewrite(edge.dart);
    for (auto [key, profile] : model_->edit_profiles()) profile.dart = rewrite(profile.dart);
    for (auto [key, face] : model_->edit_faces()) {
        if (auto* closed = std::get_if<topology::ClosedBoundary>(&face.boundary.value)) {
            closed->seed = rewrite(closed->seed);
        } else {
            for (auto& loop : std::get<topology::BoundaryLoops>(face.boundary.value).loops) {
                loop.set_seed(rewrite(loop.seed()));
            }
        }
        // Rekeyed in iteration order, a later entry replacing an earlier one
        // at the same dart, over the same nodes.
        topology::PcurveMap pcurves;
        while (!face.pcurves.empty()) {
            auto node = face.pcurves.extract(face.pcurves.begin());
            node.key() = rewrite(node.key());
            auto placed = pcurves.insert(std::move(node));
            if (!placed.inserted) placed.position->second = std::move(placed.node.mapped());
        }
        face.pcurves = std::move(pcurves);
    }
    for (auto [key, sheet] : model_->edit_sheets()) sheet.root = rewrite(sheet.root);
    for (auto [key, solid] : model_->edit_solids()) {
        solid.outer_shell = rewrite(solid.outer_shell);
        if (solid.inner_shells) {
            for (Dart& shell : *solid.inner_shells) shell = rewrite(shell);
        }
    }
    return renumbering;
}

}  // namespace vorel::model::edit
