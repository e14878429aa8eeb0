/*
 * Moves the darts stored in vertex, edge, profile, sheet, face and solid records off a set of
 * darts about to be cut out, and clears the pcurves keyed by them. remove_cell_edit calls
 * reseed_attributes and then drop_pcurves before it relinks, so both still see the old links. The
 * profile and shell searches share one test for a usable dart: neither removed nor on a cut. The
 * last two functions serve merge steps after relinking, where they compare wire components to log
 * profile merges or to bring back records stranded by a split.
 */
#include "builders/removal/reseed.h"

#include <algorithm>
#include <array>

#include "builders/removal/face_seeds.h"
#include "model/profile_iterator.h"
#include "support/check.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::removal {

namespace {

using topology::ProfileKey;

// Leaving out alpha_3 keeps the orbit on one side of the faces it crosses, so a new root cannot
// come from the volume beyond them.
constexpr std::array<std::size_t, 3> shell_side_involutions{0, 1, 2};

bool is_candidate_seed(const model::Model& model, const DartSet& removed, Dart dart) {
    return !removed.contains(dart) && !is_on_cut(model, dart);
}

// The (key, dart) of every live record of a store, in slot order.
template <class Store, class DartOf>
auto seeds_of(const Store& store, DartOf dart_of) {
    using Key = std::remove_cvref_t<decltype((*store.begin()).first)>;
    // Copied out so that callers can remove or rewrite records without disturbing a walk over the
    // store.
    std::vector<std::pair<Key, Dart>> entries;
    for (const auto& [key, attr] : store) entries.emplace_back(key, dart_of(attr));
    return entries;
}

// Passes 1 and 2: vertices and edges move to their partner or go.
template <class Key, class Store, class Remove>
void reseed_cells(const Store& store, const PartnerMap& partners, model::edit::ModelEdit& edit,
                  Store& (model::Model::*edit_store)(), Remove remove, const char* stale) {
    const auto entries = seeds_of(store, [](const auto& attr) { return attr.dart; });
    for (const auto& [key, partner] : reseeded<Key>(entries, partners)) {
        if (!partner) {
            remove(key);
            continue;
        }
        auto* attr = (edit.model().*edit_store)().get(key);
        VOREL_CHECK(attr != nullptr, stale);
        attr->dart = *partner;
    }
}

// Pass 3: a profile without partner takes the first candidate at an even
// position of its wire walk, one dart per edge, or goes.
void reseed_profiles(model::edit::ModelEdit& edit, const DartSet& removed, const PartnerMap& partners) {
    auto& model = edit.model();
    const auto entries = seeds_of(model.profiles(), [](const auto& attr) { return attr.dart; });
    for (const auto& [key, partner] : reseeded<ProfileKey>(entries, partners)) {
        std::optional<Dart> seed = partner;
        if (!seed) {
            const auto* profile = model.profiles().get(key);
            VOREL_CHECK(profile != nullptr, "profile key should be in map");
            model::ProfileIterator walk(model, profile->dart);
            // next() gives position 0 and nth(1) skips one dart, so positions 0, 2, 4 and so on
            // are tested. The walk starts on the profile's old dart, which works because relink
            // cuts that dart's links only later.
            for (auto next = walk.next(); next; next = walk.nth(1)) {
                if (is_candidate_seed(model, removed, *next)) {
                    seed = next;
                    break;
                }
            }
        }
        // Still empty when the tested positions are all removed or on cuts, so nothing is left to
        // seed the profile on.
        if (!seed) {
            edit.remove_profile(key);
            continue;
        }
        auto* attr = model.edit_profiles().get(key);
        VOREL_CHECK(attr != nullptr, "profile attribute should be in the map");
        attr->dart = *seed;
    }
}

void reseed_sheets(model::edit::ModelEdit& edit, const DartSet& removed, const PartnerMap& partners) {
    auto& model = edit.model();
    std::vector<std::pair<topology::SheetKey, Dart>> moves;
    for (const auto& [key, sheet] : model.sheets()) {
        if (!partners.contains(sheet.root)) continue;
        // When no new root is found, no move is recorded and the sheet keeps the root it has.
        if (const auto root = rerooted_shell(model, removed, partners, sheet.root)) moves.emplace_back(key, *root);
    }
    for (const auto& [key, root] : moves) {
        auto* attr = model.edit_sheets().get(key);
        VOREL_CHECK(attr != nullptr, "sheet attribute should be in the map");
        attr->root = root;
    }
}

// Pass 5: the loop seeds with a partner move to it; the others stay for the
// merge plan to replace.
void reseed_faces(model::edit::ModelEdit& edit, const PartnerMap& partners) {
    auto& model = edit.model();
    std::vector<topology::FaceKey> touched;
    for (const auto& [key, face] : model.faces()) {
        // A closed boundary has no loop seeds to move. The edit below also relies on this skip, as
        // it uses the get_if result without a test.
        if (face.boundary.is_closed()) continue;
        const auto outer = first_outer_seed(face);
        const auto others = non_outer_seeds(face);
        if ((outer && partners.contains(*outer)) ||
            std::ranges::any_of(others, [&](Dart seed) { return partners.contains(seed); })) {
            touched.push_back(key);
        }
    }
    for (topology::FaceKey key : touched) {
        auto* face = model.edit_faces().get(key);
        VOREL_CHECK(face != nullptr, "face attribute should be in the map");
        auto* loops = std::get_if<topology::BoundaryLoops>(&face->boundary.value);
        for (auto& loop : loops->loops) {
            const auto found = partners.find(loop.seed());
            if (found != partners.end() && found->second) loop.set_seed(*found->second);
        }
    }
}

void reseed_solids(model::edit::ModelEdit& edit, const DartSet& removed, const PartnerMap& partners) {
    auto& model = edit.model();
    std::vector<std::pair<topology::SolidKey, topology::SolidAttr>> moves;
    for (const auto& [key, solid] : model.solids()) {
        const bool touched = partners.contains(solid.outer_shell) ||
                             (solid.inner_shells && std::ranges::any_of(*solid.inner_shells, [&](Dart root) {
                                  return partners.contains(root);
                              }));
        if (!touched) continue;
        topology::SolidAttr moved = solid;
        // Untouched roots come back unchanged from rerooted_shell, so one touched root is reason
        // enough to pass them all through it. A root without a replacement stays as it is.
        const auto reroot = [&](Dart root) { return rerooted_shell(model, removed, partners, root).value_or(root); };
        moved.outer_shell = reroot(solid.outer_shell);
        if (moved.inner_shells) std::ranges::transform(*moved.inner_shells, moved.inner_shells->begin(), reroot);
        moves.emplace_back(key, std::move(moved));
    }
    for (auto& [key, moved] : moves) {
        auto* attr = model.edit_solids().get(key);
        VOREL_CHECK(attr != nullptr, "solid attribute should be in the map");
        *attr = std::move(moved);
    }
}

// The smallest dart of the wire component of `dart`.
Dart component_name(const model::Model& model, Dart dart) {
    const auto component = model::ProfileIterator::component(model, dart);
    VOREL_CHECK(!component.empty(), "profile component cannot be empty");
    // Two darts get the same name exactly when they share a component: from 7 or from 9 in {3, 7,
    // 9} the name is 3. Names depend on the current links, so one taken before a relink must not
    // be compared with one taken after.
    return *std::ranges::min_element(component);
}

// Follows the merges already staged in the open edit. An unmerged profile is its own survivor,
// which callers test by comparing the result with the key.
ProfileKey profile_survivor(const model::Model& model, ProfileKey key) {
    const auto survivor = model.staged_survivor(key);
    const auto* profile = survivor.get_if<ProfileKey>();
    return profile != nullptr ? *profile : key;
}

}  // namespace

bool is_on_cut(const model::Model& model, Dart dart) {
    return topology::embedding::is_embedded_cell(model.topology(), model.embedding().cells[1], dart);
}

// Must run while the removed darts are still linked: the profile walk and the shell orbit start on
// old seeds and could not leave them after relink. Without a partner, a vertex or edge record is
// removed, a profile or shell looks for another dart, and a face loop keeps its seed for now.
void reseed_attributes(model::edit::ModelEdit& edit, const DartSet& removed, const PartnerMap& partners) {
    auto& model = edit.model();
    reseed_cells<topology::VertexKey>(
        model.vertices(), partners, edit, &model::Model::edit_vertices,
        [&](topology::VertexKey key) { (void)edit.remove_vertex(key); }, "vertex attribute should be in the map");
    reseed_cells<topology::EdgeKey>(
        model.edges(), partners, edit, &model::Model::edit_edges,
        [&](topology::EdgeKey key) { (void)edit.remove_edge(key); }, "edge attribute should be in the map");
    reseed_profiles(edit, removed, partners);
    reseed_sheets(edit, removed, partners);
    reseed_faces(edit, partners);
    reseed_solids(edit, removed, partners);
}

std::optional<Dart> rerooted_shell(const model::Model& model, const DartSet& removed, const PartnerMap& partners,
                                   Dart root) {
    const auto found = partners.find(root);
    if (found == partners.end()) return root;
    // A partner reached by s of removal_partner needs no orientation test: s applies two
    // involutions, which restores the orientation, and neither is alpha_3, so the dart stays on
    // the root's side.
    if (found->second && !is_on_cut(model, *found->second)) return found->second;
    // The shell side holds both orientations of its faces; a root of the
    // other one would read every face, and so the shell, turned inside out.
    const auto opposite = model.cell_orientations_from_seed(root, topology::Dim::Three);
    for (Dart d : model.topology().orbit(root, shell_side_involutions)) {
        // False marks a dart that runs the same way as the root; the first such candidate in orbit
        // order is taken.
        if (opposite[d.value] == false && is_candidate_seed(model, removed, d)) return d;
    }
    return std::nullopt;
}

void drop_pcurves(model::edit::ModelEdit& edit, const DartSet& removed) {
    auto& model = edit.model();
    std::vector<topology::FaceKey> touched;
    for (const auto& [key, face] : model.faces()) {
        // Keys are collected first, so faces without an affected pcurve are never opened for
        // editing.
        if (std::ranges::any_of(face.pcurves, [&](const auto& entry) { return removed.contains(entry.first); })) {
            touched.push_back(key);
        }
    }
    for (topology::FaceKey key : touched) {
        auto* face = model.edit_faces().get(key);
        VOREL_CHECK(face != nullptr, "face attribute should be in the map");
        std::erase_if(face->pcurves, [&](const auto& entry) { return removed.contains(entry.first); });
    }
}

// Needs the new links in place and the profile's dart already on a surviving dart, as merge_loops
// arranges, because sharing a component is what shows that two profiles have become one.
void merge_rejoined_profiles(model::edit::ModelEdit& edit, ProfileKey profile) {
    auto& model = edit.model();
    const ProfileKey survivor = profile_survivor(model, profile);
    const auto* attr = model.profiles().get(survivor);
    VOREL_CHECK(attr != nullptr, "profile key should be in map");
    const Dart name = component_name(model, attr->dart);
    std::vector<ProfileKey> joined;
    for (const auto& [key, other] : model.profiles()) {
        if (key == survivor) continue;
        if (component_name(model, other.dart) != name) continue;
        // Already merged into another profile, so a second merge event for it would be wrong.
        if (profile_survivor(model, key) != key) continue;
        joined.push_back(key);
    }
    // Logged after the scan, since a staged merge changes what profile_survivor answers.
    for (ProfileKey key : joined) model.log_event(topology::edit::EditEvent::merged(survivor, key));
}

// Expects the profile's dart to be on the part it keeps already, as split_in_two sets it just
// before. Records merged into the same survivor may still sit on the split-off part, which is
// about to get a profile of its own; they are moved to the kept dart.
void gather_merged_profiles(model::edit::ModelEdit& edit, ProfileKey profile, Dart split_off) {
    auto& model = edit.model();
    const ProfileKey survivor = profile_survivor(model, profile);
    const auto* attr = model.profiles().get(profile);
    VOREL_CHECK(attr != nullptr, "profile key should be in map");
    const Dart kept = attr->dart;
    const Dart name = component_name(model, split_off);
    std::vector<ProfileKey> stranded;
    for (const auto& [key, other] : model.profiles()) {
        if (key == profile || profile_survivor(model, key) != survivor) continue;
        // With the kept dart in {2, 4} and split_off in {5, 8}, a merged record on 8 has the name
        // 5 and moves, while one on 4 stays.
        if (component_name(model, other.dart) == name) stranded.push_back(key);
    }
    for (ProfileKey key : stranded) model.edit_profiles().get(key)->dart = kept;
}

}  // namespace vorel::builders::removal
