/*
 * Computes fuse, intersection and cut of coplanar faces in place on the model's own stores.
 * `combine` collects the operands, resolves the tolerances and admits each operand before a
 * transaction opens, then either takes one of two shortcuts or calls `run` inside the transaction.
 * `run` passes the fragments through arrangement, classification and selection, removes or sews
 * them, and finally turns the arrangement's lineages into one lineage per caller input. Operand
 * index 0 is the target throughout, and the operand order has to stay the same in each list that
 * is indexed by it.
 */
#include "boolean/face_boolean.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "boolean/domain.h"
#include "boolean/face_seams.h"
#include "boolean/planar_domain.h"
#include "geometry/dim3/plane.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/planarity.h"
#include "model/views/vertex.h"
#include "support/check.h"
#include "topology/planar/support_plane.h"

namespace vorel::builders::boolean::face_boolean {

namespace {

using topology::FaceKey;
using topology::planar::PlanarityError;

// The error of a step inside a transaction: a stage's own, or the refusal
// of the commit as TransactionFailed.
struct StepFailure {
    BooleanError error;

    // A plain `BooleanError` passes through unchanged, while a `ModelEditError` is no alternative
    // of its variant and has to be wrapped first. With both constructors, a failed stage and a
    // refused commit leave the transaction as one type, from which `combine` takes `error`.
    explicit StepFailure(BooleanError stage) : error(std::move(stage)) {}
    explicit StepFailure(model::edit::ModelEditError commit) : error(transaction_failed(std::move(commit))) {}

    static BooleanError transaction_failed(model::edit::ModelEditError error) {
        return BooleanError::TransactionFailed{Owned<model::edit::ModelEditError>::make(std::move(error))};
    }
};

// Every corner of `loop` within the absolute planarity bound of `frame`.
std::expected<void, PlanarityError> check_corners(const model::views::Loop& loop, const geometry::dim3::Frame& frame) {
    for (const auto& corner : model::views::corner_points(loop.vertices())) {
        // The distance is taken from the face's own support plane, not from the target's;
        // coplanarity with the target is decided later in `shares_plane`.
        const double distance = topology::planar::distance_from_plane(frame, corner.point);
        // Written so that a point without a finite distance fails too.
        if (!(distance <= topology::planar::planarity_tolerance)) {
            return std::unexpected(PlanarityError{
                topology::planar::NonPlanarPoint{corner.dart, distance, topology::planar::planarity_tolerance}});
        }
    }
    return {};
}

// Whether a face with support `plane` lies in the target's plane `target`.
bool shares_plane(const geometry::dim3::Frame& plane, const geometry::dim3::Frame& target,
                  const BooleanTolerances& tolerances) {
    // The offset is measured at one point only, so it says nothing about tilt: a plane crossing
    // the target's plane at its own origin has offset 0. The angle test below excludes that case.
    const double offset = topology::planar::distance_from_plane(target, plane.origin);
    // For unit normals the length of the cross product is the sine of the angle between them.
    // Normals (0,0,1) and (0,0,-1) give 0, so a face turned the other way still passes, while
    // perpendicular normals give 1.
    const double sine = geometry::cross(plane.z_dir, target.z_dir).length();
    // A NaN on either side fails.
    return offset <= tolerances.linear_tolerance && sine <= tolerances.angular_tolerance;
}

// Keeps the order of the operands, so an index into the arrangement's lineages is also an index
// into `operands.operands`. `origins_of` and `lineages_of` depend on this.
std::vector<Operand<BooleanOperand>> as_boolean_operands(const Operands<FaceKey>& operands) {
    std::vector<Operand<BooleanOperand>> widened;
    widened.reserve(operands.operands.size());
    for (const auto& operand : operands.operands) widened.push_back({operand.input, BooleanOperand::of(operand.key)});
    return widened;
}

// The options of the arrangement: the resolved budgets made explicit.
BooleanOptions arrangement_options(BooleanOptions options, const BooleanTolerances& tolerances) {
    // `options` is a copy, so the caller's policy stays as it was. The policy is replaced first
    // because the next call passes the whole record on.
    options.tolerance_policy = BooleanTolerancePolicy::explicit_budgets(tolerances);
    return with_intersection_budgets(std::move(options), tolerances);
}

std::expected<void, BooleanError> remove_faces(model::edit::ModelEdit& edit, std::span<const FaceKey> faces) {
    if (auto removed = edit.remove_faces(faces); !removed) {
        return std::unexpected(StepFailure::transaction_failed(std::move(removed.error())));
    }
    return {};
}

// The target key onto the smallest kept fragment when its own fragment is
// dropped, so that the result still holds the target's key.
void keep_target_key(model::Model& model, FaceKey target, SelectionPlan& plan) {
    if (std::ranges::find(plan.dropped, target) == plan.dropped.end()) return;
    // `front` needs a non-empty `kept`; `run` returns before this call when nothing is kept. It is
    // the smallest key only as long as the selection lists its kept fragments in ascending order.
    const FaceKey kept = plan.kept.front();
    exchange_faces(model, target, kept);
    // After the exchange each of the two keys stands for the other fragment, so both lists must
    // follow, or the wrong face would be removed. With target 10, kept [7, 9] and dropped [10,
    // 12], the lists become kept [10, 9] and dropped [7, 12].
    const auto swap_keys = [&](FaceKey& key) {
        if (key == target) {
            key = kept;
        } else if (key == kept) {
            key = target;
        }
    };
    std::ranges::for_each(plan.kept, swap_keys);
    std::ranges::for_each(plan.dropped, swap_keys);
}

// Per fragment, the operand faces it came from: every operand's for a
// fuse, the target's only otherwise.
FaceOrigins origins_of(std::span<const BooleanLineage> lineages, BooleanOperation operation) {
    // Inverts the lineages from source-to-fragments into fragment-to-sources. If operand 0 turns A
    // into {F1, F2} and operand 1 turns B into {F2}, a fuse records F2 as {(0, A), (1, B)}, and a
    // cut records it as {(0, A)} alone.
    FaceOrigins origins;
    // The minimum keeps the loop from reading `lineages[0]` when there are no lineages.
    const std::size_t count = operation == BooleanOperation::Fuse ? lineages.size()
                                                                  : std::min<std::size_t>(1, lineages.size());
    for (std::size_t i = 0; i < count; ++i) {
        for (const auto& [source, fragments] : lineages[i].faces) {
            for (const FaceKey fragment : fragments) origins[fragment].insert({i, source});
        }
    }
    return origins;
}

// The kept faces after the face merges of healing, still registered, in
// key order; the origins of an absorbed face move to its survivor.
std::vector<FaceKey> result_faces(const model::Model& model, std::vector<FaceKey> kept,
                                  std::span<const std::pair<FaceKey, FaceKey>> merges, FaceOrigins& origins) {
    // Merges are applied in the order given, so chains work: (A, B) followed by (C, A) carries B's
    // origins to A and then on to C.
    for (const auto& [survivor, absorbed] : merges) {
        // The subscript may insert an entry and rehash the map, which would invalidate an
        // iterator, so it comes before `find`.
        auto& into = origins[survivor];
        if (const auto found = origins.find(absorbed); found != origins.end()) {
            // `into` stays valid: the map is only read or erased from here.
            into.insert(found->second.begin(), found->second.end());
            origins.erase(found);
        }
        std::erase(kept, absorbed);
    }
    std::erase_if(kept, [&](FaceKey face) { return model.faces().get(face) == nullptr; });
    // The sort is needed even if the selection was ordered, since `keep_target_key` can put a
    // larger key in front, as in [10, 9].
    std::ranges::stable_sort(kept);
    return kept;
}

// The one-operand result: the target unchanged, its own lineage.
FaceBoolean target_itself(const Operands<FaceKey>& operands, BooleanOperation operation,
                          const BooleanTolerances& tolerances) {
    const FaceKey target = operands.operands.front().key;
    BooleanLineage lineage;
    lineage.faces.emplace(target, std::vector{target});
    // Each caller tool gets a copy, because with a single operand a tool can only be the target
    // itself. The copies are made before `lineage` is moved from.
    auto tools = repeated_lineage(lineage, operands.tool_operands.size());
    return {{target}, std::move(lineage), std::move(tools), BooleanDiagnostics::fresh(tolerances), operation};
}

// `tool_operands` holds one operand index per caller tool, and index 0 is the target, so a 0 among
// them means that the target was also passed as a tool.
bool is_cut_by_target(const Operands<FaceKey>& operands, BooleanOperation operation) {
    return operation == BooleanOperation::Cut &&
           std::ranges::find(operands.tool_operands, std::size_t{0}) != operands.tool_operands.end();
}

// Removes every operand face: the cut of the target by itself.
std::expected<FaceBoolean, StepFailure> cut_by_target(model::edit::ModelEdit& edit, const Operands<FaceKey>& operands,
                                                      const BooleanTolerances& tolerances) {
    // The tools go along with the target, since a cut consumes its tools even when nothing of the
    // target remains.
    std::vector<FaceKey> faces;
    for (const auto& operand : operands.operands) faces.push_back(operand.key);
    if (auto removed = remove_faces(edit, faces); !removed) return std::unexpected(StepFailure(removed.error()));
    return no_face(operands, BooleanOperation::Cut, BooleanDiagnostics::fresh(tolerances));
}

}  // namespace

std::expected<geometry::dim3::Frame, PlanarityError> admit(const model::Model& model, FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face should be in the model");
    const auto* plane = attr->surface.get_if<geometry::dim3::Plane>();
    // The test is on the stored surface type: a surface of another type is refused even if its
    // shape happens to be flat.
    if (plane == nullptr) return std::unexpected(PlanarityError{topology::planar::NonPlanarSurface{}});
    const geometry::dim3::Frame& frame = plane->frame;
    for (const auto& loop : model::views::Face(model, face, false).loops()) {
        if (auto corners = check_corners(loop, frame); !corners) return std::unexpected(corners.error());
        // Corners in the plane do not keep the curve between them there, as an arc can bulge out
        // of it, so each edge curve is checked too. The first failure ends the check.
        for (const auto& edge : loop.edges()) {
            if (auto curve = model::views::check_edge_curve(edge.core(), frame); !curve) {
                return std::unexpected(curve.error());
            }
        }
    }
    return frame;
}

std::expected<void, BooleanError> admit_operands(const model::Model& model, std::span<const Operand<FaceKey>> operands,
                                                 const BooleanTolerances& tolerances) {
    VOREL_CHECK(!operands.empty(), "a face Boolean has a target operand");
    const FaceKey target = operands.front().key;
    const auto target_plane = admit(model, target);
    if (!target_plane) return std::unexpected(BooleanError::NotCoplanar{BooleanInput::target(), target, target});
    for (const auto& operand : operands.subspan(1)) {
        const auto plane = admit(model, operand.key);
        // Each tool is compared with the target and not with the tool before it, so deviations do
        // not add up along the list. The left side of the test also guards the dereference of
        // `plane`.
        if (!plane || !shares_plane(*plane, *target_plane, tolerances)) {
            return std::unexpected(BooleanError::NotCoplanar{operand.input, operand.key, target});
        }
    }
    return {};
}

// Starts from one empty lineage per operand, which `per_input` spreads over the caller's inputs:
// two operands with `tool_operands` [1, 1, 0] give one target lineage and three tool lineages.
FaceBoolean no_face(const Operands<FaceKey>& operands, BooleanOperation operation, BooleanDiagnostics diagnostics) {
    auto [target, tools] = Operands<FaceKey>::per_input(operands.tool_operands,
                                                        std::vector<BooleanLineage>(operands.operands.size()));
    return {{}, std::move(target), std::move(tools), std::move(diagnostics), operation};
}

std::vector<BooleanLineage> lineages_of(const FaceOrigins& origins, std::span<const FaceKey> faces,
                                        std::size_t operand_count) {
    std::vector<BooleanLineage> lineages(operand_count);
    for (const FaceKey face : faces) {
        const auto found = origins.find(face);
        // A face without recorded origins is left out of the lineages but stays in the result; it
        // is not an error.
        if (found == origins.end()) continue;
        for (const auto& [operand, source] : found->second) {
            VOREL_CHECK(operand < operand_count, "operand index should be in range");
            lineages[operand].faces[source].push_back(face);
        }
    }
    return lineages;
}

void exchange_faces(model::Model& model, FaceKey from, FaceKey to) {
    using topology::embedding::EntityOwner;
    auto& store = model.edit_faces();
    auto* first = store.get(from);
    auto* second = store.get(to);
    VOREL_CHECK(first != nullptr && second != nullptr, "face should be in the model");
    // Only these three fields change places; whatever else the face attribute holds stays with its
    // key.
    std::swap(first->surface, second->surface);
    std::swap(first->boundary, second->boundary);
    std::swap(first->pcurves, second->pcurves);

    // Both record lists are taken before the first write. If `to` were read after the first loop,
    // the cells just given to it would count as its own and go straight back to `from`.
    const auto records_from = model.embedding().records_of(EntityOwner::face(from));
    const auto records_to = model.embedding().records_of(EntityOwner::face(to));
    for (const auto& record : records_from) {
        model.edit_embedding().cells[static_cast<std::size_t>(record.dimension)][record.dart] = EntityOwner::face(to);
    }
    for (const auto& record : records_to) {
        model.edit_embedding().cells[static_cast<std::size_t>(record.dimension)][record.dart] = EntityOwner::face(from);
    }
    // The owners were rewritten directly in the embedding, so anything derived from the former
    // owners is out of date.
    model.invalidate_derived_indexes();
}

std::expected<FaceBoolean, BooleanError> run(model::edit::ModelEdit& edit, const Operands<FaceKey>& operands,
                                             BooleanOperation operation, const BooleanOptions& options,
                                             const BooleanTolerances& tolerances, const Arrange& arrange) {
    VOREL_CHECK(!operands.operands.empty(), "a face Boolean has a target operand");
    const auto widened = as_boolean_operands(operands);
    auto arrangement = arrange(edit, widened, arrangement_options(options, tolerances), tolerances);
    if (!arrangement) return std::unexpected(std::move(arrangement.error()));

    const auto fragments = fragment_list(arrangement->lineages);
    const auto classifiers = classify::planar_classifiers(arrangement->lineages, edit.model(), tolerances);
    if (!classifiers) return std::unexpected(classifiers.error());
    const auto records = classify::planar_records(fragments, *classifiers, edit.model(), tolerances, operation);
    if (!records) return std::unexpected(records.error());
    auto plan = select_planar_fragments(operation, widened.size(), fragments, *records);
    // Nothing kept is a valid outcome, for example a cut whose tool covers the target, and
    // succeeds without faces. `EmptyResult` below is reserved for faces lost after the selection
    // kept some.
    if (plan.kept.empty()) {
        if (auto removed = remove_faces(edit, plan.dropped); !removed) return std::unexpected(removed.error());
        return no_face(operands, operation, std::move(arrangement->diagnostics));
    }
    // Has to run before any fragment is removed, because the exchange needs both faces live, and
    // before the lists are used, because it rewrites them.
    keep_target_key(edit.model(), operands.operands.front().key, plan);

    std::vector<std::pair<FaceKey, FaceKey>> merges;
    if (operation == BooleanOperation::Fuse) {
        // The dropped fragments are handed over here because this branch makes no `remove_faces`
        // call of its own. The sections are passed to both steps, and `fuse_seams` continues from
        // what the sewing returns.
        const auto sewn = sew_union(edit, arrangement->sections, plan.kept, plan.dropped, tolerances);
        if (!sewn) return std::unexpected(sewn.error());
        auto healed = fuse_seams(edit, arrangement->sections, *sewn, tolerances);
        if (!healed) return std::unexpected(std::move(healed.error()));
        merges = std::move(*healed);
    } else if (auto removed = remove_faces(edit, plan.dropped); !removed) {
        return std::unexpected(removed.error());
    }

    FaceOrigins origins = origins_of(arrangement->lineages, operation);
    auto faces = result_faces(edit.model(), std::move(plan.kept), merges, origins);
    if (faces.empty()) return std::unexpected(BooleanError::EmptyResult{});
    // Built while `faces` is still intact; the return statement below moves it away.
    auto [target, tools] = Operands<FaceKey>::per_input(operands.tool_operands,
                                                        lineages_of(origins, faces, widened.size()));
    return FaceBoolean{std::move(faces), std::move(target), std::move(tools), std::move(arrangement->diagnostics),
                       operation};
}

std::expected<FaceBoolean, BooleanError> combine(model::Model& model, FaceKey target, std::span<const FaceKey> tools,
                                                 BooleanOperation operation, const Arrange& arrange) {
    // The fixed options of a face Boolean are the record's defaults.
    const BooleanOptions options;
    const auto operands = Operands<FaceKey>::collect(target, tools);
    // Keys the model does not hold must be turned away before `admit_operands`, since `admit`
    // treats a missing face as an internal failure and not as a returned error.
    const auto cells = operands_cells(model, operands.operands);
    if (!cells) return std::unexpected(cells.error());
    const auto budgets = BooleanTolerances::from_operands(model, *cells, options.tolerance_policy);
    if (!budgets) return std::unexpected(budgets.error());
    if (auto admitted = admit_operands(model, operands.operands, *budgets); !admitted) {
        return std::unexpected(std::move(admitted.error()));
    }

    // This test must precede the single-operand shortcut. Cutting A by [A] also leaves one
    // operand, and `target_itself` would then return A where the result has no face.
    if (is_cut_by_target(operands, operation)) {
        auto result = model.run_transaction(
            [&](model::edit::ModelEdit& edit) { return cut_by_target(edit, operands, *budgets); });
        if (!result) return std::unexpected(std::move(result.error().error));
        return std::move(*result);
    }
    if (operands.operands.size() == 1) return target_itself(operands, operation, *budgets);

    // The return type is spelled out because the two returns have different types, an
    // `std::unexpected` and a plain `FaceBoolean`.
    auto result = model.run_transaction([&](model::edit::ModelEdit& edit) -> std::expected<FaceBoolean, StepFailure> {
        auto ran = run(edit, operands, operation, options, *budgets, arrange);
        if (!ran) return std::unexpected(StepFailure(std::move(ran.error())));
        return std::move(*ran);
    });
    if (!result) return std::unexpected(std::move(result.error().error));
    return std::move(*result);
}

}  // namespace vorel::builders::boolean::face_boolean
