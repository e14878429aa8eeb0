/*
 * Writes a Model as one JSON document and builds a Model back from such a text. Writing goes
 * through the persistent members in a fixed order and stops at the first record that cannot be
 * written. Reading goes in stages: the text fills a DocumentParts, DocumentCheck tests its darts,
 * keys and embedding, model_of moves the parts into a Model, and walk_fault then walks that model
 * through the views. The order matters, because later stages index with darts and keys that the
 * earlier ones have bounded. Writer and reader share the field and tag tables at the top, whose
 * positions serve as field numbers.
 */
#include "model/model_json.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "support/check.h"
#include "support/json/json_array.h"
#include "support/json/json_reader.h"
#include "support/json/json_record.h"
#include "support/json/json_variant.h"
#include "topology/embedding/embedding_index.h"
#include "topology/json/cell_attr_json.h"
#include "topology/validation.h"

namespace vorel::model {

namespace {

using support::JsonError;
using support::JsonKind;
using support::JsonReader;
using support::JsonRecord;
using support::JsonResult;
using support::JsonVariants;
using support::JsonWriter;
using topology::embedding::EntityOwner;

// Positions in this table are used as numbers on both sides: write_model picks names by index and
// read_document switches on the same index. Moving an entry means changing both, or a member's
// data goes under another member's name.
constexpr std::string_view model_fields[] = {"topology", "vertices", "edges",     "profiles", "faces",
                                             "sheets",   "solids",   "embedding", "revision"};
constexpr JsonRecord model_record{"struct Model", "struct Model with 9 elements", model_fields};
constexpr std::string_view gmap_fields[] = {"alphas", "free_slots"};
constexpr JsonRecord gmap_record{"struct GMap", "struct GMap with 2 elements", gmap_fields};
constexpr std::string_view embedding_fields[] = {"cells"};
constexpr JsonRecord embedding_record{"struct Embedding", "struct Embedding with 1 element", embedding_fields};
// "value" may be left out: a vacant slot.
constexpr std::string_view slot_fields[] = {"value", "version"};
// The last argument is a bit mask over slot_fields: bit 0 stands for "value", so that field may be
// absent while "version" may not.
constexpr JsonRecord slot_record{"struct Slot", "struct Slot with 2 elements", slot_fields, 0b1};
constexpr std::string_view key_fields[] = {"idx", "version"};
constexpr JsonRecord key_record{"struct KeyData", "struct KeyData with 2 elements", key_fields};
// The order is tied to two other places: write_owner indexes this table with the alternative
// number of the owner's key variant, and read_owner switches on the tag's position here. All three
// must list the kinds in the same order.
constexpr std::string_view owner_tags[] = {"Vertex", "Edge", "Face", "Solid"};
constexpr JsonVariants owner_variants{"enum EntityOwner", owner_tags};

// ---- writing

using WriteStep = std::expected<void, ModelWriteError>;

// Takes any range of darts, since the involution arrays are vectors while the free slots are a
// deque. An empty range gives an empty array.
void write_darts(JsonWriter& writer, const auto& darts) {
    writer.begin_array();
    for (Dart dart : darts) writer.unsigned_integer(dart.value);
    writer.end_array();
}

void write_topology(JsonWriter& writer, const topology::GMap& map) {
    writer.begin_object();
    writer.key(gmap_fields[0]);
    writer.begin_array();
    for (const auto& alpha : map.alphas()) write_darts(writer, alpha);
    writer.end_array();
    writer.key(gmap_fields[1]);
    write_darts(writer, map.free_slots());
    writer.end_object();
}

// Writes every slot, vacant ones included, because a key names a slot by its index: leaving out a
// vacant slot would shift the records after it and make keys in the embedding point at the wrong
// ones. The version is written for vacant slots too, so the slot's count goes on from there after
// a round trip.
template <class Key, class Value>
WriteStep write_slots(JsonWriter& writer, std::string_view name, const support::SlotMap<Key, Value>& store) {
    writer.key(name);
    writer.begin_array();
    const auto& slots = store.slots();
    for (std::size_t index = 0; index < slots.size(); ++index) {
        writer.begin_object();
        writer.key(slot_fields[0]);
        if (slots[index].value) {
            if (auto written = topology::json::serialize(writer, *slots[index].value); !written) {
                // The place is the store's name with the slot index, so a failure in the fourth
                // slot of "vertices" is reported as "vertices[3]". Returning here leaves the array
                // and object open in the writer, so its content must be thrown away, as
                // serialize_model does.
                return std::unexpected(
                    ModelWriteError{std::string(name) + "[" + std::to_string(index) + "]", written.error()});
            }
        } else {
            writer.null();
        }
        writer.key(slot_fields[1]);
        writer.unsigned_integer(slots[index].version);
        writer.end_object();
    }
    writer.end_array();
    return {};
}

// An owner is an object with a single member: the tag names the kind of entity and the value holds
// the key. A face key with index 2 and version 1 becomes {"Face":{"idx":2,"version":1}}.
void write_owner(JsonWriter& writer, const EntityOwner& owner) {
    writer.begin_object();
    writer.key(owner_tags[owner.key.index()]);
    // The key types differ by alternative but all have an index and a version, so one generic
    // lambda writes them all.
    std::visit(
        [&](const auto& key) {
            writer.begin_object();
            writer.key(key_fields[0]);
            writer.unsigned_integer(key.index);
            writer.key(key_fields[1]);
            writer.unsigned_integer(key.version);
            writer.end_object();
        },
        owner.key);
    writer.end_object();
}

// Writes one object per dimension, in the order of the cells array. The array position is the only
// thing that tells the dimension, so a dimension without cells still gets its empty object.
void write_embedding(JsonWriter& writer, const topology::embedding::Embedding& embedding) {
    writer.begin_object();
    writer.key(embedding_fields[0]);
    writer.begin_array();
    for (const auto& cells : embedding.cells) {
        writer.begin_object();
        for (const auto& [dart, owner] : cells) {
            writer.key(static_cast<std::uint64_t>(dart.value));
            write_owner(writer, owner);
        }
        writer.end_object();
    }
    writer.end_array();
    writer.end_object();
}

// Only the slot lists can fail here, as they hold the records with numbers that JSON may be unable
// to carry. The first failure ends the writing and is passed up unchanged.
WriteStep write_model(JsonWriter& writer, const Model& model) {
    writer.begin_object();
    writer.key(model_fields[0]);
    write_topology(writer, model.topology());
    if (auto w = write_slots(writer, model_fields[1], model.vertices()); !w) return w;
    if (auto w = write_slots(writer, model_fields[2], model.edges()); !w) return w;
    if (auto w = write_slots(writer, model_fields[3], model.profiles()); !w) return w;
    if (auto w = write_slots(writer, model_fields[4], model.faces()); !w) return w;
    if (auto w = write_slots(writer, model_fields[5], model.sheets()); !w) return w;
    if (auto w = write_slots(writer, model_fields[6], model.solids()); !w) return w;
    writer.key(model_fields[7]);
    write_embedding(writer, model.embedding());
    writer.key(model_fields[8]);
    writer.unsigned_integer(model.revision());
    writer.end_object();
    return {};
}

// ---- reading

// The members of a document as read, before they are checked and become a
// model.
struct DocumentParts {
    // One array per involution, alpha 0 to alpha 3; entry d of array i is the image of dart d. The
    // lengths may still differ at this stage, and DocumentCheck refuses them if they do.
    std::array<std::vector<Dart>, 4> alphas;
    std::deque<Dart> free_slots;
    VertexStore vertices;
    EdgeStore edges;
    ProfileStore profiles;
    FaceStore faces;
    SheetStore sheets;
    SolidStore solids;
    topology::embedding::Embedding embedding;
    std::uint64_t revision = 0;
};

// Appends to whatever container it is given, so a caller that wants only the darts just read has
// to pass an empty one.
JsonResult<void> read_dart_list(JsonReader& reader, auto& out) {
    return support::read_sequence(reader, "a sequence", [&]() -> JsonResult<void> {
        const auto dart = topology::json::read_dart(reader);
        if (!dart) return std::unexpected(dart.error());
        out.push_back(*dart);
        return {};
    });
}

// Field numbers follow gmap_fields: 1 is "free_slots" and 0 is "alphas", which must hold exactly
// four dart lists. Nothing is checked here about the darts' range, because the dart count is not
// known until the whole topology has been read.
JsonResult<void> read_topology(JsonReader& reader, DocumentParts& parts) {
    return support::read_record(reader, gmap_record, [&](std::size_t field) -> JsonResult<void> {
        if (field == 1) return read_dart_list(reader, parts.free_slots);
        return support::read_array_of_length(reader, 4, [&](std::size_t i) {
            parts.alphas[i].clear();
            return read_dart_list(reader, parts.alphas[i]);
        });
    });
}

JsonError slot_list_error(const JsonReader& reader, support::SlotListError::Kind kind) {
    return reader.error(support::SlotListError{kind}.display());
}

// One entry of a slot list; a record must come exactly with an odd version.
template <class Value>
JsonResult<support::Slot<Value>> read_slot(JsonReader& reader) {
    // The value starts empty, so an entry that leaves out "value" ends up the same as one with an
    // explicit null.
    support::Slot<Value> slot;
    auto read = support::read_record(reader, slot_record, [&](std::size_t field) -> JsonResult<void> {
        if (field == 1) {
            const auto version = reader.read_u32();
            if (!version) return std::unexpected(version.error());
            slot.version = *version;
            return {};
        }
        // The kind is peeked at, not consumed, because a record has to be left whole for
        // deserialize, while a null is consumed by read_null.
        const auto kind = reader.peek_kind();
        if (!kind) return std::unexpected(kind.error());
        if (*kind == JsonKind::null) {
            slot.value.reset();
            return reader.read_null();
        }
        auto value = topology::json::deserialize<Value>(reader);
        if (!value) return std::unexpected(value.error());
        slot.value.emplace(std::move(*value));
        return {};
    });
    if (!read) return std::unexpected(read.error());
    // This test waits until the whole record is read, since the members may come in either order.
    // A null with version 3 fails (no value, odd version), and so does a record with version 2; a
    // null with version 2 and a record with version 3 pass.
    if (slot.value.has_value() != ((slot.version & 1u) != 0)) {
        return std::unexpected(slot_list_error(reader, support::SlotListError::Kind::InconsistentOccupation));
    }
    return slot;
}

// Collects the slots in a local list and replaces the target store only after from_slots has
// accepted the list, so a failed read leaves `out` as it was.
template <class Key, class Value>
JsonResult<void> read_slots(JsonReader& reader, support::SlotMap<Key, Value>& out) {
    using Store = support::SlotMap<Key, Value>;
    std::vector<support::Slot<Value>> slots;
    auto read = support::read_sequence(reader, "a sequence", [&]() -> JsonResult<void> {
        // Tested before the next entry is read: with null_index slots the highest index is
        // null_index - 1, and one more slot would get the index that is reserved for the null key.
        if (slots.size() >= Store::null_index) {
            return std::unexpected(slot_list_error(reader, support::SlotListError::Kind::TooManySlots));
        }
        auto slot = read_slot<Value>(reader);
        if (!slot) return std::unexpected(slot.error());
        slots.push_back(std::move(*slot));
        return {};
    });
    if (!read) return read;
    auto store = Store::from_slots(std::move(slots));
    if (!store) return std::unexpected(reader.error(store.error().display()));
    out = std::move(*store);
    return {};
}

// A key as written inside an owner. Its version is made odd (a live key's
// parity), and the null index always carries version 1.
template <class Key>
JsonResult<Key> read_key(JsonReader& reader) {
    Key key{};
    auto read = support::read_record(reader, key_record, [&](std::size_t field) -> JsonResult<void> {
        const auto value = reader.read_u32();
        if (!value) return std::unexpected(value.error());
        (field == 0 ? key.index : key.version) = *value;
        return {};
    });
    if (!read) return std::unexpected(read.error());
    // A version of 4 becomes 5, while 5 stays 5. Whether the key names a record is not decided
    // here but in DocumentCheck::embedding_fault, once all stores have been read.
    key.version |= 1u;
    if (key.index == Key::null_index) key.version = 1;
    return key;
}

// Reads the single tagged member that write_owner produces. The key type is picked from the tag at
// run time, so each case passes a type_identity to select the matching read_key.
JsonResult<EntityOwner> read_owner(JsonReader& reader) {
    std::optional<EntityOwner> owner;
    const auto read_as = [&]<class Key>(std::type_identity<Key>) -> JsonResult<void> {
        const auto key = read_key<Key>(reader);
        if (!key) return std::unexpected(key.error());
        owner = EntityOwner{*key};
        return {};
    };
    auto read = support::read_variant(reader, owner_variants, [&](std::size_t tag) {
        switch (tag) {
            case 0: return read_as(std::type_identity<topology::VertexKey>{});
            case 1: return read_as(std::type_identity<topology::EdgeKey>{});
            case 2: return read_as(std::type_identity<topology::FaceKey>{});
            default: return read_as(std::type_identity<topology::SolidKey>{});
        }
    });
    if (!read) return std::unexpected(read.error());
    // The dereference relies on read_variant having run the lambda before it reports success; each
    // branch sets the owner unless it returns an error.
    return *owner;
}

// Reads members until the reader reports the end of the object, which arrives as an empty optional
// within a successful result; an error is the outer result failing.
JsonResult<void> read_owner_map(JsonReader& reader, std::map<Dart, EntityOwner>& cells) {
    if (auto opened = reader.begin_object("a map"); !opened) return opened;
    for (;;) {
        const auto dart = reader.next_numeric_key();
        if (!dart) return std::unexpected(dart.error());
        if (!*dart) return {};
        const auto owner = read_owner(reader);
        if (!owner) return std::unexpected(owner.error());
        // If the same dart appears twice in one map, the later owner replaces the earlier one and
        // no error is raised. The dart's range is checked later, in embedding_fault.
        cells.insert_or_assign(Dart{static_cast<std::size_t>(**dart)}, *owner);
    }
}

JsonResult<void> read_embedding(JsonReader& reader, topology::embedding::Embedding& embedding) {
    return support::read_record(reader, embedding_record, [&](std::size_t) {
        return support::read_array_of_length(reader, 4, [&](std::size_t i) {
            embedding.cells[i].clear();
            return read_owner_map(reader, embedding.cells[i]);
        });
    });
}

JsonResult<void> read_document(JsonReader& reader, DocumentParts& parts) {
    return support::read_record(reader, model_record, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
            case 0: return read_topology(reader, parts);
            case 1: return read_slots(reader, parts.vertices);
            case 2: return read_slots(reader, parts.edges);
            case 3: return read_slots(reader, parts.profiles);
            case 4: return read_slots(reader, parts.faces);
            case 5: return read_slots(reader, parts.sheets);
            case 6: return read_slots(reader, parts.solids);
            case 7: return read_embedding(reader, parts.embedding);
            // The remaining field number is 8, "revision". It is read as 64 bits, unlike the slot
            // versions and key indexes, which are read as 32 bits.
            default: {
                const auto revision = reader.read_u64();
                if (!revision) return std::unexpected(revision.error());
                parts.revision = *revision;
                return {};
            }
        }
    });
}

// ---- soundness of what was read

// The first fault that would let the document's darts or keys index past
// what the model holds, as a sentence; nothing when it is sound.
class DocumentCheck {
public:
    // Keeps a reference, so the parts must outlive the check and must not be moved from before it
    // is done. The dart count is the length of the first involution array and counts for the whole
    // map only after first_fault has compared the other three with it.
    explicit DocumentCheck(const DocumentParts& parts) : parts_(parts), dart_count_(parts.alphas[0].size()) {}

    // The order is part of the check. Equal lengths come first because the map is built from the
    // arrays; the map is validated before is_isolated asks it about darts; every dart and owner is
    // checked before the embedding index is built from them; and empty loop lists are refused
    // before labelling_fault asks each face for its seed.
    [[nodiscard]] std::optional<std::string> first_fault() const {
        for (std::size_t i = 1; i < 4; ++i) {
            if (parts_.alphas[i].size() != dart_count_) return "involution arrays differ in length";
        }
        // Works on a copy of the involutions, since the parts are still needed for the real model.
        // The free list is left empty here and is tested on its own in the next step.
        const topology::GMap map(parts_.alphas, {});
        if (auto valid = topology::validate_gmap(map); !valid)
            return "invalid generalized map: " + valid.error().debug();
        if (auto fault = free_slot_fault(map)) return fault;
        if (auto fault = record_fault()) return fault;
        if (auto fault = embedding_fault()) return fault;
        if (auto fault = loop_list_fault()) return fault;
        return labelling_fault(map);
    }

private:
    // Returns the fault text or nothing, so callers can pass it straight on. With 5 darts, dart 4
    // is accepted and dart 5 is refused.
    [[nodiscard]] std::optional<std::string> outside(Dart dart) const {
        if (dart.value < dart_count_) return std::nullopt;
        return "invalid dart " + std::to_string(dart.value) + "; map contains " + std::to_string(dart_count_) +
               " darts";
    }

    [[nodiscard]] std::optional<std::string> free_slot_fault(const topology::GMap& map) const {
        std::vector<std::uint8_t> listed(dart_count_, 0);
        for (Dart dart : parts_.free_slots) {
            // The range test has to come first: both is_isolated and the `listed` array are
            // indexed with this dart.
            if (auto fault = outside(dart)) return fault;
            const std::string slot = "free slot " + std::to_string(dart.value);
            if (!map.is_isolated(dart)) return slot + " is not an isolated dart";
            // The count is read before it is raised, so the first listing sees 0 and passes and a
            // second one sees 1 and is refused.
            if (listed[dart.value]++ != 0) return slot + " is listed twice";
        }
        return std::nullopt;
    }

    // Applies the range test to each dart of each record that iteration over the store yields.
    // `darts_of` returns the darts of one record as a list, which lets records with one dart and
    // records with many share this loop.
    template <class Key, class Value, class Darts>
    [[nodiscard]] std::optional<std::string> store_fault(const support::SlotMap<Key, Value>& store,
                                                         Darts&& darts_of) const {
        for (const auto& [key, value] : store) {
            for (Dart dart : darts_of(value)) {
                if (auto fault = outside(dart)) return fault;
            }
        }
        return std::nullopt;
    }

    // Covers all six stores. A new dart member in a record type has to be added to its lambda
    // here, or a document could carry an out-of-range dart past the check.
    [[nodiscard]] std::optional<std::string> record_fault() const {
        using namespace topology;
        const auto one = [](Dart dart) { return std::vector<Dart>{dart}; };
        if (auto f = store_fault(parts_.vertices, [&](const VertexAttr& v) { return one(v.dart); })) return f;
        if (auto f = store_fault(parts_.edges, [&](const EdgeAttr& e) { return one(e.dart); })) return f;
        if (auto f = store_fault(parts_.profiles, [&](const ProfileAttr& p) { return one(p.dart); })) return f;
        if (auto f = store_fault(parts_.faces, face_darts)) return f;
        if (auto f = store_fault(parts_.sheets, [&](const SheetAttr& s) { return one(s.root); })) return f;
        return store_fault(parts_.solids, [](const SolidAttr& solid) {
            std::vector<Dart> darts{solid.outer_shell};
            // A solid may have no inner shell list at all, so the optional is tested before its
            // darts are appended to the outer shell's.
            if (solid.inner_shells) darts.insert(darts.end(), solid.inner_shells->begin(), solid.inner_shells->end());
            return darts;
        });
    }

    [[nodiscard]] static std::vector<Dart> face_darts(const topology::FaceAttr& face) {
        std::vector<Dart> darts;
        // With a loop list, the seeds are taken loop by loop and face.seed() is not called, so an
        // empty list just adds no seeds here; loop_list_fault reports it afterwards.
        if (const auto* loops = face.boundary.loop_list()) {
            for (const auto& loop : *loops) darts.push_back(loop.seed());
        } else {
            darts.push_back(face.seed());
        }
        // The curves are keyed by dart, so their keys need the range test as much as the loop
        // seeds do.
        for (const auto& entry : face.pcurves) darts.push_back(entry.first);
        return darts;
    }

    // The type of the key decides which store is asked. The last branch takes whatever is left, so
    // a further kind of owner would need its own branch before it.
    [[nodiscard]] bool is_live(const EntityOwner& owner) const {
        return std::visit(
            [&](const auto& key) {
                using Key = std::decay_t<decltype(key)>;
                if constexpr (std::is_same_v<Key, topology::VertexKey>) {
                    return parts_.vertices.contains(key);
                } else if constexpr (std::is_same_v<Key, topology::EdgeKey>) {
                    return parts_.edges.contains(key);
                } else if constexpr (std::is_same_v<Key, topology::FaceKey>) {
                    return parts_.faces.contains(key);
                } else {
                    return parts_.solids.contains(key);
                }
            },
            owner.key);
    }

    // Runs over the four dimensions and tests both sides of each entry: the dart against the dart
    // count and the owner against its store.
    [[nodiscard]] std::optional<std::string> embedding_fault() const {
        for (std::size_t dim = 0; dim < 4; ++dim) {
            for (const auto& [dart, owner] : parts_.embedding.cells[dim]) {
                if (auto fault = outside(dart)) return fault;
                if (!is_live(owner)) return "embedding owner " + owner.debug() + " is not in the model";
            }
        }
        return std::nullopt;
    }

    // A face must have a seed: a closed one, or at least one loop.
    [[nodiscard]] std::optional<std::string> loop_list_fault() const {
        for (const auto& [key, face] : parts_.faces) {
            const auto* loops = face.boundary.loop_list();
            if (loops != nullptr && loops->empty()) return "face " + key.debug() + " has an empty loop list";
        }
        return std::nullopt;
    }

    // The embedding index that the model builds on first use must stand: a
    // committed model's always does, and one that does not would end that
    // first use in an internal failure.
    [[nodiscard]] std::optional<std::string> labelling_fault(const topology::GMap& map) const {
        using topology::Dim;
        // One anchor for each vertex, edge, face and solid: the cell's dimension, a dart in it and
        // the owner expected there. Profiles and sheets are left out, as EntityOwner has no kind
        // for them.
        std::vector<topology::embedding::EmbeddedCell> anchors;
        for (const auto& [key, vertex] : parts_.vertices) {
            anchors.push_back({Dim::Zero, vertex.dart, EntityOwner::vertex(key)});
        }
        for (const auto& [key, edge] : parts_.edges) {
            anchors.push_back({Dim::One, edge.dart, EntityOwner::edge(key)});
        }
        for (const auto& [key, face] : parts_.faces) {
            anchors.push_back({Dim::Two, face.seed(), EntityOwner::face(key)});
        }
        for (const auto& [key, solid] : parts_.solids) {
            anchors.push_back({Dim::Three, solid.outer_shell, EntityOwner::solid(key)});
        }
        // The index is built only to see whether that succeeds and is dropped on return.
        const auto index = topology::embedding::EmbeddingIndex::build_with_anchors(map, parts_.embedding, anchors);
        if (!index) return "invalid embedding: " + index.error().display();
        return std::nullopt;
    }

    const DocumentParts& parts_;
    std::size_t dart_count_;
};

// Whether the views can walk what the model registers: every face's loops
// with their edges and vertices, and every solid's shells with their faces.
// The views treat a model they cannot walk as broken, with an internal
// failure; a document read from outside that leads there is refused with
// the first walk's text instead.
std::optional<std::string> walk_fault(const Model& model) {
    // Only InternalFailure is turned into a refusal; any other exception, such as running out of
    // memory, passes through to the caller.
    try {
        for (const auto& [key, face] : model.faces()) {
            // The results are thrown away because the walk itself is the test: a face that cannot
            // be walked throws while its edges or vertices are gathered.
            const views::Face view(model, key, false);
            (void)view.edges();
            (void)view.vertices();
        }
        for (const auto& [key, solid] : model.solids()) (void)views::Solid(model, key, solid.outer_shell).faces();
    } catch (const support::InternalFailure& failure) {
        // The text is copied into the returned string here, as the exception object ends with the
        // handler.
        return failure.what();
    }
    return std::nullopt;
}

// Moves every part into an empty model without any checks of its own, so it must run after
// DocumentCheck has found no fault. The parts are spent afterwards.
Model model_of(DocumentParts&& parts) {
    Model model;
    model.edit_topology() = topology::GMap(std::move(parts.alphas), std::move(parts.free_slots));
    model.edit_vertices() = std::move(parts.vertices);
    model.edit_edges() = std::move(parts.edges);
    model.edit_profiles() = std::move(parts.profiles);
    model.edit_faces() = std::move(parts.faces);
    model.edit_sheets() = std::move(parts.sheets);
    model.edit_solids() = std::move(parts.solids);
    model.edit_embedding() = std::move(parts.embedding);
    model.set_revision(parts.revision);
    return model;
}

}  // namespace

std::string ModelWriteError::display() const {
    return place + ": " + std::visit([](const auto& error) { return error.display(); }, cause);
}

// Yields either the whole text or an error, never a partial text. Failures inside a record name
// that record's slot, while a failure found when the writer finishes is reported under the place
// "model".
std::expected<std::string, ModelWriteError> serialize_model(const Model& model) {
    JsonWriter writer;
    if (auto written = write_model(writer, model); !written) return std::unexpected(written.error());
    auto text = std::move(writer).finish();
    if (!text) return std::unexpected(ModelWriteError{"model", text.error()});
    return *std::move(text);
}

// Errors of the text are returned before the content is judged, so a document with both a syntax
// error and a bad dart reports the syntax error.
std::expected<Model, JsonError> deserialize_model(std::string_view text) {
    JsonReader reader(text);
    DocumentParts parts;
    if (auto read = read_document(reader, parts); !read) return std::unexpected(read.error());
    // Has to come after the document has been read: it rejects text that follows a complete
    // document.
    if (auto end = reader.finish(); !end) return std::unexpected(end.error());
    // Faults of what was read lie in no one place of the text: they have no position.
    const auto refused = [](std::string text) { return std::unexpected(JsonError{std::move(text), 0, 0, false}); };
    // The check object is a temporary that refers to `parts`; it is gone before the next statement
    // moves from them.
    if (auto fault = DocumentCheck(parts).first_fault()) return refused(*std::move(fault));
    Model model = model_of(std::move(parts));
    if (auto fault = walk_fault(model)) return refused(*std::move(fault));
    // The walks built derived data; a freshly read model starts without it.
    model.invalidate_derived_indexes();
    return model;
}

}  // namespace vorel::model
