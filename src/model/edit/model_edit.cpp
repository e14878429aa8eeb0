/*
 * Checks and applies the elementary edits to a model's generalized map, and registers records for
 * its cells. Linking, unlinking and sewing read the map first and test their preconditions before
 * the first write, so a returned error leaves the map as it was. A sew works in two phases: the
 * orbits of both darts are walked together and matched into a full list of pairs, and only then is
 * each pair written. Registering a record inserts it into its store first, because the creation
 * event needs the key that the insertion yields.
 */
#include "model/edit/model_edit.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "support/check.h"
#include "topology/gmap.h"

namespace vorel::model::edit {
namespace {

using topology::edit::EditEvent;
using topology::edit::EditKey;

// The involutions carried across a sew along dim: those at least two
// dimensions away from it, ascending.
std::span<const std::size_t> carried_involutions(Dim dim) {
    // The arrays are static because the caller gets a span into them, which must outlive this
    // call. For Dim::One only index 3 qualifies: 3 - 1 = 2, while 0 and 2 are one step away.
    static constexpr std::array<std::size_t, 2> zero{2, 3};
    static constexpr std::array<std::size_t, 1> one{3};
    static constexpr std::array<std::size_t, 1> two{0};
    static constexpr std::array<std::size_t, 2> three{0, 1};
    switch (dim) {
        case Dim::Zero: return zero;
        case Dim::One: return one;
        case Dim::Two: return two;
        case Dim::Three: return three;
    }
    // Reached only by a Dim value outside the four enumerators, such as one made by a cast.
    support::fail("a dimension is one of Zero to Three");
}

// Orbits of up to this many darts are matched against the pairs found so
// far; a longer one (a face's boundary, sewn along dim 3) gets a table.
constexpr std::size_t listed_pairs = 16;

// The pairs of darts that a sew of `a` and `b` along dim links, in pairing
// order, or none when the two orbits do not match dart for dart.
std::optional<std::vector<std::pair<Dart, Dart>>> sew_pairs(const topology::GMap& map, Dim dim, Dart a, Dart b) {
    // Both orbits are walked over the same involutions in the same order, so the nth dart of one
    // is held against the nth dart of the other.
    const auto involutions = carried_involutions(dim);
    auto from_a = map.orbit(a, involutions);
    auto from_b = map.orbit(b, involutions);
    std::vector<std::pair<Dart, Dart>> pairs;
    std::unordered_map<Dart, Dart> paired;
    // Gives the partner already chosen for x, or none while x is still unpaired. None is no
    // mismatch: the link is tested from its other end once that dart is paired.
    const auto image_of = [&](Dart x) -> std::optional<Dart> {
        if (pairs.size() <= listed_pairs) {
            const auto found = std::ranges::find(pairs, x, &std::pair<Dart, Dart>::first);
            if (found == pairs.end()) return std::nullopt;
            return found->second;
        }
        const auto found = paired.find(x);
        if (found == paired.end()) return std::nullopt;
        return found->second;
    };
    while (true) {
        const auto x = from_a.next();
        const auto y = from_b.next();
        // Both walks ending in the same step means equal sizes. With orbits of 4 and 6 darts, the
        // fifth step finds x empty and y set, and the next line refuses the sew.
        if (!x && !y) return pairs;
        if (!x || !y) return std::nullopt;
        // An orbit meets each dart once, so every x is new.
        pairs.emplace_back(*x, *y);
        // The 17th pair copies all 17 into the table, and from the 18th on each pair is added
        // singly. This bound must agree with the one in image_of, which turns to the table above
        // 16 pairs; otherwise it would search an incomplete table.
        if (pairs.size() == listed_pairs + 1) {
            paired.insert(pairs.begin(), pairs.end());
        } else if (pairs.size() > listed_pairs + 1) {
            paired.emplace(*x, *y);
        }
        for (const std::size_t j : involutions) {
            const auto image = image_of(map.alpha(j, *x));
            // The pairing has to carry alpha_j of x to alpha_j of y. As the current pair is
            // already in the list, an x that is its own image demands a y that is its own image
            // too.
            if (image && *image != map.alpha(j, *y)) return std::nullopt;
        }
    }
}

}  // namespace

Dart ModelEdit::add_dart() { return model_->add_dart(); }

std::expected<void, ModelEditError> ModelEdit::link(Dim dim, Dart a, Dart b) {
    const auto& map = model_->topology();
    // The range tests come first so that is_free is asked only about darts the map has. With 10
    // darts the values 0 to 9 pass and 10 is missing.
    if (a.value >= map.dart_count()) return std::unexpected(MissingDart{a});
    if (b.value >= map.dart_count()) return std::unexpected(MissingDart{b});
    // Tested before freeness, so equal darts give SameDart even when that dart is bound.
    if (a == b) return std::unexpected(SameDart{a});
    if (!map.is_free(dim, a)) return std::unexpected(DartNotFree{a, dim});
    if (!map.is_free(dim, b)) return std::unexpected(DartNotFree{b, dim});
    model_->link(topology::index_of(dim), a, b);
    return {};
}

std::expected<void, ModelEditError> ModelEdit::unlink(Dim dim, Dart dart) {
    const auto& map = model_->topology();
    if (dart.value >= map.dart_count()) return std::unexpected(MissingDart{dart});
    if (map.is_free(dim, dart)) return std::unexpected(DartAlreadyFree{dart, dim});
    model_->unlink(topology::index_of(dim), dart);
    return {};
}

std::expected<void, ModelEditError> ModelEdit::sew(Dim dim, Dart a, Dart b) {
    const auto& map = model_->topology();
    if (a.value >= map.dart_count()) return std::unexpected(MissingDart{a});
    if (b.value >= map.dart_count()) return std::unexpected(MissingDart{b});
    // Unlike link, which has an error for each case, these three conditions share NotSewable.
    if (a == b || !map.is_free(dim, a) || !map.is_free(dim, b)) return std::unexpected(NotSewable{dim, a, b});
    // The list is complete before anything is written, so a mismatch found late in the walk needs
    // no undoing.
    const auto pairs = sew_pairs(map, dim, a, b);
    if (!pairs) return std::unexpected(NotSewable{dim, a, b});
    const std::size_t involution = topology::index_of(dim);
    for (const auto& [x, y] : *pairs) {
        // Both directions are set, since alpha_dim must lead back from y to x to remain an
        // involution.
        model_->set_alpha(involution, x, y);
        model_->set_alpha(involution, y, x);
    }
    return {};
}

void ModelEdit::log_created(EditOrigin origin, EditKey key) {
    model_->log_event(EditEvent::created(std::move(origin), key));
}

topology::VertexKey ModelEdit::add_vertex_with_origin(topology::VertexAttr attr, EditOrigin origin) {
    // The caller may name any dart of the 0-cell: for a cell of darts 7, 3 and 9, a record passed
    // with 7 is stored with 3. This has to precede the insertion, which moves attr away.
    attr.dart = model_->topology().cell_representative(attr.dart, Dim::Zero);
    const auto key = model_->edit_vertices().insert(std::move(attr));
    log_created(std::move(origin), key);
    return key;
}

topology::EdgeKey ModelEdit::add_edge_with_origin(topology::EdgeAttr attr, EditOrigin origin) {
    // The dart in attr is stored as given, without the change to the smallest dart that vertices
    // get.
    const auto key = model_->edit_edges().insert(std::move(attr));
    log_created(std::move(origin), key);
    return key;
}

topology::ProfileKey ModelEdit::add_profile_with_origin(Dart dart, EditOrigin origin) {
    const auto key = model_->edit_profiles().insert(topology::ProfileAttr{dart, {}});
    log_created(std::move(origin), key);
    return key;
}

topology::FaceKey ModelEdit::add_face_with_origin(topology::FaceAttr attr, EditOrigin origin) {
    const auto key = model_->edit_faces().insert(std::move(attr));
    log_created(std::move(origin), key);
    return key;
}

topology::SheetKey ModelEdit::add_sheet_with_origin(Dart root, EditOrigin origin) {
    const auto key = model_->edit_sheets().insert(topology::SheetAttr{root, {}});
    log_created(std::move(origin), key);
    return key;
}

topology::SolidKey ModelEdit::add_solid_with_origin(topology::SolidAttr attr, EditOrigin origin) {
    const auto key = model_->edit_solids().insert(std::move(attr));
    log_created(std::move(origin), key);
    return key;
}

void ModelEdit::own_cell(Dim dim, Dart dart, topology::embedding::EntityOwner owner) {
    // Each dimension has its own map keyed by dart, so one dart can carry an owner in several
    // dimensions at once.
    model_->edit_embedding().cells[topology::index_of(dim)].insert_or_assign(dart, owner);
}

topology::EdgeAttr& ModelEdit::edge_attr_mut_unchecked(topology::EdgeKey key) {
    auto* attr = model_->edit_edges().get(key);
    VOREL_CHECK(attr != nullptr, "edge attribute should be in the map");
    return *attr;
}

}  // namespace vorel::model::edit
