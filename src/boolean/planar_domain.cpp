/*
 * Decides which face fragments of a Boolean between coplanar face operands survive. Each operand's
 * lineage becomes a classifier holding one surface and a trim domain per fragment; an interior
 * probe point of every fragment is then tested against the other operands' classifiers, giving a
 * list of records per fragment. Selection replays those records into kept and dropped faces.
 * Classification and selection share one deciding rule, so both must run with the same operation,
 * and fragments, records and operand indices are matched purely by position.
 */
#include "boolean/planar_domain.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "boolean/solid_domain.h"
#include "model/views/face.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

using model::views::FaceTrimDomain;
using model::views::TrimClassification;
using topology::FaceKey;

// The classifier of one operand from the fragments its lineage lists.
std::expected<PlanarOperandClassifier, BooleanError> classifier_of(const BooleanLineage& lineage,
                                                                   const model::Model& model, double step_tolerance) {
    std::optional<geometry::dim3::Surface> surface;
    std::vector<FaceTrimDomain> domains;
    for (const auto& [source, fragments] : lineage.faces) {
        for (const FaceKey fragment : fragments) {
            const auto* attr = model.faces().get(fragment);
            if (attr == nullptr) return std::unexpected(BooleanError::MissingGeometry{BooleanCell::of(fragment)});
            // Only the first fragment supplies the surface, yet its (u, v) is later tested in
            // every domain, so the operand's fragments must agree on their parametrisation.
            if (!surface) surface = attr->surface.clone();
            auto domain = FaceTrimDomain::create(model::views::Face(model, fragment, false), step_tolerance);
            if (!domain) {
                return std::unexpected(BooleanError::MissingTrimCurve{domain.error().face, domain.error().edge});
            }
            domains.push_back(std::move(*domain));
        }
    }
    if (!surface) return std::unexpected(BooleanError::EmptyResult{});
    return PlanarOperandClassifier{std::move(*surface), std::move(domains)};
}

}  // namespace

bool PlanarOperandClassifier::contains(const geometry::Point3& point) const {
    const auto uv = surface.param_at(point);
    // A point without parameters on the surface counts as outside rather than as an error.
    if (!uv) return false;
    return std::ranges::any_of(domains, [&](const FaceTrimDomain& domain) {
        return domain.classify(*uv).is<TrimClassification::Inside>();
    });
}

namespace classify {

std::expected<std::vector<PlanarOperandClassifier>, BooleanError> planar_classifiers(
    std::span<const BooleanLineage> lineages, const model::Model& model, const BooleanTolerances& tolerances) {
    std::vector<PlanarOperandClassifier> classifiers;
    classifiers.reserve(lineages.size());
    for (const BooleanLineage& lineage : lineages) {
        auto classifier = classifier_of(lineage, model, tolerances.step_tolerance);
        if (!classifier) return std::unexpected(std::move(classifier.error()));
        // The position in this vector becomes the operand index that records carry, so no lineage
        // may be skipped.
        classifiers.push_back(std::move(*classifier));
    }
    return classifiers;
}

std::expected<std::vector<ClassRecords>, BooleanError> planar_records(
    std::span<const BoundaryFragment> fragments, std::span<const PlanarOperandClassifier> classifiers,
    const model::Model& model, const BooleanTolerances& tolerances, BooleanOperation operation) {
    std::vector<ClassRecords> records;
    records.reserve(fragments.size());
    for (const BoundaryFragment& fragment : fragments) {
        // One point speaks for the whole fragment, which holds only if the fragment does not
        // straddle another operand's outline.
        const auto probe = SolidDomain::probe(model, fragment.face, tolerances.step_tolerance,
                                              tolerances.probe_clearance);
        if (!probe) return std::unexpected(probe.error());
        ClassRecords record;
        for (std::size_t j = 0; j < classifiers.size(); ++j) {
            if (j == fragment.input) continue;
            const FragmentClass verdict = classifiers[j].contains(probe->point) ? FragmentClass::Inside
                                                                                : FragmentClass::Outside;
            record.push_back({j, verdict});
            // The deciding record is stored before the loop stops, because selection needs to meet
            // it again. In a fuse of three, a fragment of operand 2 found inside operand 0 gets
            // the single record {0, Inside}, and operand 1 is not tested.
            if (is_planar_deciding(operation, fragment.input, record.back())) break;
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace classify

// The first rule settles overlaps: where operands 0 and 1 cover the same region, operand 1's
// fragment is dropped for lying inside 0, while operand 0's fragment is not, as 1 < 0 is false.
bool is_planar_deciding(BooleanOperation operation, std::size_t own, ClassRecord record) {
    const bool inside = record.verdict == FragmentClass::Inside;
    if (inside && record.operand < own) return true;
    switch (operation) {
        case BooleanOperation::Fuse: return false;
        case BooleanOperation::Intersect: return !inside;
        // With the rule above, either verdict against operand 0 drops a tool's fragment. The
        // target's own fragments have no record for operand 0, so nothing here stops their walk.
        case BooleanOperation::Cut: return record.operand == 0 && !inside;
    }
    support::fail("a Boolean operation is fuse, intersect or cut");
}

namespace {

// Whether a fragment whose walk dropped nothing lies in the result, from
// which operands it lies in (its own included).
bool in_planar_result(BooleanOperation operation, const std::vector<bool>& inside) {
    switch (operation) {
        case BooleanOperation::Fuse: return true;
        // An operand without a record still reads false, so an intersect keeps a fragment only
        // when its records cover all the other operands.
        case BooleanOperation::Intersect: return std::ranges::all_of(inside, [](bool flag) { return flag; });
        case BooleanOperation::Cut:
            // Reading the front is valid because the caller has checked that its own index lies
            // below the size.
            return inside.front() && std::none_of(inside.begin() + 1, inside.end(), [](bool flag) { return flag; });
    }
    support::fail("a Boolean operation is fuse, intersect or cut");
}

// The flags in `inside` are scratch space, reset on each call. A deciding record returns early;
// otherwise the completed flags give the answer.
bool keeps(BooleanOperation operation, std::size_t own, const ClassRecords& records, std::vector<bool>& inside) {
    VOREL_CHECK(own < inside.size(), "fragment operand index should be in range");
    std::fill(inside.begin(), inside.end(), false);
    inside[own] = true;
    for (const ClassRecord record : records) {
        VOREL_CHECK(record.verdict == FragmentClass::Inside || record.verdict == FragmentClass::Outside,
                    "a face operand's classifier answers only inside or outside");
        VOREL_CHECK(record.operand < inside.size(), "classified operand index should be in range");
        inside[record.operand] = record.verdict == FragmentClass::Inside;
        if (is_planar_deciding(operation, own, record)) return false;
    }
    return in_planar_result(operation, inside);
}

}  // namespace

SelectionPlan select_planar_fragments(BooleanOperation operation, std::size_t operand_count,
                                      std::span<const BoundaryFragment> fragments,
                                      std::span<const ClassRecords> records) {
    VOREL_CHECK(records.size() == fragments.size(), "every fragment should have its classification records");
    SelectionPlan plan;
    // One buffer serves all fragments; its size is the bound that operand indices are checked
    // against.
    std::vector<bool> inside(operand_count);
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        auto& list = keeps(operation, fragments[i].input, records[i], inside) ? plan.kept : plan.dropped;
        list.push_back(fragments[i].face);
    }
    return plan;
}

}  // namespace vorel::builders::boolean
