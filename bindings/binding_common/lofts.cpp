/*
 * Lofts section handles into a new sheet or solid. Both public functions run one template that
 * copies every section into its own model, checks the v-degree, lofts the copies and moves the
 * resulting model out beside its key. Whichever step fails first is wrapped in a BindingLoftError.
 */
#include "binding_common/lofts.h"

#include <utility>
#include <vector>

#include "binding_common/isolated.h"
#include "modeling/loft/loft_input.h"

namespace vorel::binding_common::modeling {
namespace {

template <class Tag, class Key, class Handle>
std::expected<LoftOutcome<Key>, BindingLoftError> loft(std::span<const Handle> sections,
                                                       std::optional<std::size_t> v_degree) {
    std::vector<model::views::Shape<Tag>> copies;
    copies.reserve(sections.size());
    for (const Handle& section : sections) {
        auto copy = isolated_shape(section);
        // The empty braces initialise the VariantAccess base; the error then initialises the
        // variant.
        if (!copy) return std::unexpected(BindingLoftError{{}, std::move(copy.error())});
        copies.push_back(std::move(*copy));
    }
    // Tested after the copying, so an invalid handle is reported ahead of a zero degree. An absent
    // degree does not equal 0 and passes through to the loft.
    if (v_degree == std::size_t{0}) {
        return std::unexpected(BindingLoftError{{}, geometry::nurbs::NurbsError::DegreeZero{}});
    }
    auto lofted = vorel::modeling::loft::LoftInput<Tag>::loft_sections(copies, v_degree);
    if (!lofted) return std::unexpected(BindingLoftError{{}, std::move(lofted.error())});
    return LoftOutcome<Key>{lofted->key, std::move(lofted->model)};
}

}  // namespace

std::string BindingLoftError::display() const {
    // Each alternative has its own overload because NurbsError offers message() where the others
    // offer display(). A new alternative in Variant needs one here too.
    struct Visitor {
        std::string operator()(const ExploreError& e) const { return e.display(); }
        std::string operator()(const geometry::nurbs::NurbsError& e) const { return e.message(); }
        std::string operator()(const builders::loft::LoftError& e) const { return e.display(); }
    };
    return std::visit(Visitor{}, value);
}

std::expected<LoftOutcome<topology::SheetKey>, BindingLoftError> loft_profiles(std::span<const SharedProfile> sections,
                                                                               std::optional<std::size_t> v_degree) {
    return loft<model::views::ProfileTag, topology::SheetKey>(sections, v_degree);
}

std::expected<LoftOutcome<topology::SolidKey>, BindingLoftError> loft_faces(std::span<const SharedFace> sections,
                                                                            std::optional<std::size_t> v_degree) {
    return loft<model::views::FaceTag, topology::SolidKey>(sections, v_degree);
}

}  // namespace vorel::binding_common::modeling
