/*
 * Names and resolves the cells of a candidate pair and files a probe's contacts in the recorder. A
 * contact refers to a cell by selector; PairKind::resolve turns that into a cell and its side, and
 * edge_of and face_of also demand the right kind. The function record relies on these to give each
 * contact its keys before storing it. A selector that does not fit its pair ends in support::fail
 * rather than in an error value.
 */
#include "boolean/pair.h"

#include <array>
#include <string_view>

#include "boolean/operations.h"
#include "support/check.h"

namespace vorel::builders::boolean {

namespace {

// Indexed by the variant's index in PairKind::debug, so the order must match the alternatives of
// PairKind::Variant.
constexpr std::array<std::string_view, 9> pair_names = {"VertexVertex", "VertexEdge", "EdgeVertex",
                                                        "VertexFace",   "FaceVertex", "EdgeEdge",
                                                        "EdgeFace",     "FaceEdge",   "FaceFace"};

// The one cell of `pair` of kind `Key`, with its side; the text of the
// internal failure names the pair and what it lacks.
template <class Key>
std::pair<BooleanCell, bool> only_cell(const PairKind& pair, std::string_view kind) {
    const auto first = pair.first();
    const auto second = pair.second();
    const bool on_first = first.is<Key>();
    const bool on_second = second.is<Key>();
    // Two cells of the kind make the selector ambiguous: Edge on an EdgeFace pair gives the first
    // cell with side false, on a FaceEdge pair the second with side true, and on an EdgeEdge pair
    // it fails.
    if (on_first && on_second) {
        support::fail(pair.debug() + " has two " + std::string(kind) + "s; address one of them by slot");
    }
    if (on_first) return {first, false};
    if (on_second) return {second, true};
    support::fail(pair.debug() + " has no " + std::string(kind));
}

}  // namespace

std::string debug(ContactCell cell) {
    // Indexed by the enumerator's value, so the order must follow ContactCell's values 0 to 3.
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
        case ContactCell::First: return {first(), false};
        case ContactCell::Second: return {second(), true};
        case ContactCell::Edge: return only_cell<topology::EdgeKey>(*this, "edge");
        case ContactCell::Face: return only_cell<topology::FaceKey>(*this, "face");
    }
    // Reached only by a value outside the four enumerators, as each case above returns or fails.
    support::fail("contact cell selector out of range");
}

std::string PairKind::debug() const {
    return std::visit(
        [this](const auto& pair) {
            return std::string(pair_names[value.index()]) + "(" + pair.first.debug() + ", " + pair.second.debug() + ")";
        },
        value);
}

namespace pair {

namespace {

// The key of the cell `selector` names when it is of kind `Key`; else the
// internal failure "First of EdgeFace(..) is Face(FaceKey(..)), not an edge".
template <class Key>
Key cell_key(const PairKind& pair, ContactCell selector, std::string_view kind) {
    // First and Second resolve for any pair, whatever kind the cell is, so the kind still has to
    // be checked below.
    const auto cell = pair.resolve(selector).first;
    const auto* key = cell.get_if<Key>();
    if (key == nullptr) {
        support::fail(debug(selector) + " of " + pair.debug() + " is " + cell.debug() + ", not " + std::string(kind));
    }
    return *key;
}

}  // namespace

topology::EdgeKey edge_of(const PairKind& pair, ContactCell selector) {
    return cell_key<topology::EdgeKey>(pair, selector, "an edge");
}

topology::FaceKey face_of(const PairKind& pair, ContactCell selector) {
    return cell_key<topology::FaceKey>(pair, selector, "a face");
}

void record(ContactRecorder& recorder, const PairKind& pair, std::vector<Contact> contacts) {
    for (auto& contact : contacts) {
        if (const auto* point = contact.get_if<Contact::Point>()) {
            recorder.raw.push_back(
                RawIntersection::Point{point->point, pair.first(), pair.second(), point->tangential});
        } else if (const auto* overlap = contact.get_if<Contact::EdgeOverlap>()) {
            // Both lookups fail unless the pair is edge-edge, so an overlap cannot be recorded for
            // another pair.
            const auto first = edge_of(pair, ContactCell::First);
            const auto second = edge_of(pair, ContactCell::Second);
            recorder.raw.push_back(
                RawIntersection::EdgeOverlap{first, second, overlap->first_range, overlap->second_range});
        } else if (auto* along = std::get_if<Contact::EdgeCurve>(&contact.value)) {
            const auto edge = edge_of(pair, along->cell);
            const bool side = pair.resolve(along->cell).second;
            recorder.raw.push_back(RawIntersection::EdgeCurve{std::move(along->curve), edge, side});
        } else if (auto* imprint = std::get_if<Contact::Imprint>(&contact.value)) {
            // On a face-face pair the contact must say First or Second; its default selector,
            // Face, would match both cells and fail.
            const auto face = face_of(pair, imprint->cell);
            auto& imprints = imprint->tangential ? recorder.tangential_imprints : recorder.imprints;
            // The first imprint of a face creates its list; later ones are appended, so they keep
            // the order of the contacts.
            imprints[face].push_back(std::move(imprint->imprint));
        } else {
            // Only CoincidentFaces is left at this point. A new alternative of Contact would also
            // land here unless it gets a branch of its own above.
            const auto* faces = pair.get_if<PairKind::FaceFace>();
            if (faces == nullptr) {
                support::fail("a region contact needs two faces, got " + pair.first().debug() + " and " +
                              pair.second().debug());
            }
            recorder.raw.push_back(RawIntersection::CoincidentFaces{faces->first, faces->second});
        }
    }
}

}  // namespace pair

}  // namespace vorel::builders::boolean
