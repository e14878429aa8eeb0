/*
 * Answers questions about a candidate pair whatever its kind: its two cells, the cell a contact's
 * selector means, and its text for messages. Visiting the variant turns the typed keys into
 * `BooleanCell`s, and `resolve` builds on that, searching by kind for an edge or face selector and
 * going by slot for the other two.
 */
#include "builders/boolean/pair.h"

#include <array>
#include <string_view>

#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

// Indexed by the variant's place in `debug`, so the order must match the alternatives of
// `PairKind::Variant`.
constexpr std::array<std::string_view, 9> pair_names = {"VertexVertex", "VertexEdge", "EdgeVertex",
                                                        "VertexFace",   "FaceVertex", "EdgeEdge",
                                                        "EdgeFace",     "FaceEdge",   "FaceFace"};

// The one cell of `pair` of kind `Key`, with its side; the text of the
// internal failure names the pair and what it lacks.
template <class Key>
std::pair<BooleanCell, bool> only_cell(const PairKind& pair, std::string_view kind) {
    // A FaceEdge pair asked for its edge gives the second cell and true; an EdgeEdge pair fails
    // because either cell would fit, and a VertexFace pair because neither does.
    const auto first = pair.first();
    const auto second = pair.second();
    const bool on_first = first.is<Key>();
    const bool on_second = second.is<Key>();
    if (on_first && on_second) {
        support::fail(pair.debug() + " has two " + std::string(kind) + "s; address one of them by slot");
    }
    if (on_first) return {first, false};
    if (on_second) return {second, true};
    support::fail(pair.debug() + " has no " + std::string(kind));
}

}  // namespace

std::string debug(ContactCell cell) {
    // Follows the values of `ContactCell`, which index it directly.
    static constexpr std::array<std::string_view, 4> names = {"Edge", "Face", "First", "Second"};
    return std::string(names[static_cast<std::size_t>(cell)]);
}

BooleanCell PairKind::first() const {
    return std::visit([](const auto& pair) { return BooleanCell::of(pair.first); }, value);
}

BooleanCell PairKind::second() const {
    return std::visit([](const auto& pair) { return BooleanCell::of(pair.second); }, value);
}

std::pair<BooleanCell, bool> PairKind::resolve(ContactCell cell) const {
    switch (cell) {
        case ContactCell::First:
            return {first(), false};
        case ContactCell::Second:
            return {second(), true};
        case ContactCell::Edge:
            return only_cell<topology::EdgeKey>(*this, "edge");
        case ContactCell::Face:
            return only_cell<topology::FaceKey>(*this, "face");
    }
    support::fail("contact cell selector out of range");
}

std::string PairKind::debug() const {
    return std::visit(
        [this](const auto& pair) {
            return std::string(pair_names[value.index()]) + "(" + pair.first.debug() + ", " + pair.second.debug() +
                   ")";
        },
        value);
}

}  // namespace vorel::builders::boolean
