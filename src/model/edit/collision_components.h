#pragma once

#include <algorithm>
#include <cstddef>
#include <expected>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/edit/model_edit_error.h"
#include "model/edit/transaction_lineage.h"
#include "support/check.h"

namespace vorel::model::edit {

// A key of one kind with the darts by which reconciliation identifies the
// cell or cells that its record names; the list may be empty or repeat a
// dart.
template <class Key>
struct CollisionItem {
    Key key;
    std::vector<Dart> cell_darts;
};

// Two or more keys of one kind whose cell darts overlap, directly or through
// other keys of the component, in discovery order; `representative` is the
// smallest dart that two entries share.
template <class Key>
struct CollisionComponent {
    Dart representative;
    std::vector<Key> keys;
};

// Groups the keys whose cell darts overlap into components, in ascending
// order of representative. A key that shares no dart with another (itself
// counting when it names a dart twice) takes no part. Keys are visited in
// the order they are first given, so the grouping is the same in every run;
// a key given twice keeps the darts given last. Linear in the number of cell
// darts.
template <class Key>
[[nodiscard]] std::vector<CollisionComponent<Key>> collision_components(std::vector<CollisionItem<Key>> items) {
    // Most passes find no dart named by two items; a sorted list of each
    // item's distinct darts tells that without hashing, and then no two keys
    // can share one (a key naming a dart twice shares it with none).
    std::vector<Dart> named;
    for (const auto& item : items) {
        const auto first = static_cast<std::ptrdiff_t>(named.size());
        named.insert(named.end(), item.cell_darts.begin(), item.cell_darts.end());
        std::sort(named.begin() + first, named.end());
        named.erase(std::unique(named.begin() + first, named.end()), named.end());
    }
    std::ranges::sort(named);
    if (std::ranges::adjacent_find(named) == named.end()) return {};
    // The key index, in first-given order.
    std::vector<Key> keys;
    std::vector<std::vector<Dart>> darts_of;
    std::unordered_map<Key, std::size_t> position_of;
    for (auto& item : items) {
        const auto [entry, inserted] = position_of.try_emplace(item.key, keys.size());
        if (inserted) {
            keys.push_back(item.key);
            darts_of.push_back(std::move(item.cell_darts));
        } else {
            darts_of[entry->second] = std::move(item.cell_darts);
        }
    }
    // The dart index: each dart to the positions of the keys naming it, one
    // entry per occurrence.
    std::unordered_map<Dart, std::vector<std::size_t>> naming;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        for (const Dart dart : darts_of[k]) naming[dart].push_back(k);
    }
    const auto keys_naming = [&naming](Dart dart) -> const std::vector<std::size_t>& {
        const auto found = naming.find(dart);
        VOREL_CHECK(found != naming.end(), "no entry found for key");
        return found->second;
    };

    std::vector<CollisionComponent<Key>> components;
    std::vector<bool> visited(keys.size(), false);
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < keys.size(); ++start) {
        if (visited[start]) continue;
        visited[start] = true;
        stack.assign(1, start);
        std::vector<std::size_t> members;
        while (!stack.empty()) {
            const std::size_t k = stack.back();
            stack.pop_back();
            members.push_back(k);
            for (const Dart dart : darts_of[k]) {
                for (const std::size_t other : keys_naming(dart)) {
                    if (visited[other]) continue;
                    visited[other] = true;
                    stack.push_back(other);
                }
            }
        }
        if (members.size() < 2) continue;
        std::optional<Dart> representative;
        CollisionComponent<Key> component;
        for (const std::size_t k : members) {
            component.keys.push_back(keys[k]);
            for (const Dart dart : darts_of[k]) {
                if (keys_naming(dart).size() < 2) continue;
                if (!representative || dart < *representative) representative = dart;
            }
        }
        VOREL_CHECK(representative.has_value(), "a collision component must share a representative");
        component.representative = *representative;
        components.push_back(std::move(component));
    }
    std::ranges::stable_sort(components, {}, &CollisionComponent<Key>::representative);
    return components;
}

// Keeps one key per component and removes the records of the others: the
// one key that existed before the transaction, else the new key of smallest
// rank in `lineage` (a key without a rank after all ranked ones, ties to the
// earlier in discovery order). Two or more keys of the snapshot in one
// component fail with UnresolvedPreExistingCollision, naming them in
// discovery order; the components before it stay reconciled. The surviving
// record is not changed.
template <class Key>
[[nodiscard]] std::expected<void, ModelEditError> reconcile_components(
    Model& edited, const Model& snapshot, const TransactionLineage& lineage,
    std::vector<CollisionComponent<Key>> components) {
    for (auto& component : components) {
        VOREL_CHECK(!component.keys.empty(), "a collision component cannot be empty");
        std::vector<EditKey> keys(component.keys.begin(), component.keys.end());
        std::vector<EditKey> pre_existing;
        for (const auto& key : keys) {
            if (contains_edit_key(snapshot, key)) pre_existing.push_back(key);
        }
        if (pre_existing.size() >= 2) {
            return std::unexpected(UnresolvedPreExistingCollision{std::string(keys.front().entity()),
                                                                  component.representative, std::move(pre_existing)});
        }
        EditKey survivor;
        if (pre_existing.size() == 1) {
            survivor = pre_existing.front();
        } else {
            const auto rank_of = [&lineage](const EditKey& key) {
                const auto found = lineage.ranks.find(key);
                return found == lineage.ranks.end() ? std::optional<std::size_t>{} : found->second;
            };
            // An absent rank counts as larger than every rank; the first of
            // equal ranks wins.
            const auto earlier = [](std::optional<std::size_t> a, std::optional<std::size_t> b) {
                return a.has_value() && (!b.has_value() || *a < *b);
            };
            std::size_t best = 0;
            for (std::size_t i = 1; i < keys.size(); ++i) {
                if (earlier(rank_of(keys[i]), rank_of(keys[best]))) best = i;
            }
            survivor = keys[best];
        }
        for (const auto& key : keys) {
            if (key != survivor) remove_edit_key(edited, key);
        }
    }
    return {};
}

}  // namespace vorel::model::edit
