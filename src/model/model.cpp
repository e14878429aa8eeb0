#include "model/model.h"

#include <algorithm>
#include <utility>

#include "model/profile_iterator.h"
#include "support/check.h"

namespace vorel::model {

using topology::Dim;
using topology::embedding::EmbeddedCell;
using topology::embedding::EmbeddingIndex;
using topology::embedding::EntityOwner;

Model::Model() { reset_derived(); }

Model::Model(const Model& other)
    : topology_(other.topology_),
      vertices_(other.vertices_),
      edges_(other.edges_),
      profiles_(other.profiles_),
      faces_(other.faces_),
      sheets_(other.sheets_),
      solids_(other.solids_),
      embedding_(other.embedding_),
      revision_(other.revision_) {
    reset_derived();
}

Model& Model::operator=(const Model& other) {
    if (this != &other) *this = Model(other);
    return *this;
}

Model::Model(Model&& other) noexcept : Model() { *this = std::move(other); }

Model& Model::operator=(Model&& other) noexcept {
    if (this == &other) return *this;
    topology_ = std::exchange(other.topology_, {});
    vertices_ = std::exchange(other.vertices_, {});
    edges_ = std::exchange(other.edges_, {});
    profiles_ = std::exchange(other.profiles_, {});
    faces_ = std::exchange(other.faces_, {});
    sheets_ = std::exchange(other.sheets_, {});
    solids_ = std::exchange(other.solids_, {});
    embedding_ = std::exchange(other.embedding_, {});
    revision_ = std::exchange(other.revision_, 0);
    derived_ = std::move(other.derived_);
    embedding_index_ = std::move(other.embedding_index_);
    cache_ = std::move(other.cache_);
    transaction_ = std::move(other.transaction_);
    other.reset_derived();
    return *this;
}
Model::~Model() = default;

void Model::reset_derived() {
    derived_ = std::make_unique<OnceCell<DerivedCellIndexes>>();
    embedding_index_ = std::make_unique<OnceCell<EmbeddingIndex>>();
    cache_ = std::make_unique<RealizationCache>();
}

void Model::invalidate_derived_indexes() { reset_derived(); }

topology::GMap& Model::edit_topology() {
    invalidate_derived_indexes();
    return topology_;
}
VertexStore& Model::edit_vertices() {
    invalidate_derived_indexes();
    return vertices_;
}
EdgeStore& Model::edit_edges() {
    invalidate_derived_indexes();
    return edges_;
}
ProfileStore& Model::edit_profiles() {
    invalidate_derived_indexes();
    return profiles_;
}
FaceStore& Model::edit_faces() {
    invalidate_derived_indexes();
    return faces_;
}
SheetStore& Model::edit_sheets() {
    invalidate_derived_indexes();
    return sheets_;
}
SolidStore& Model::edit_solids() {
    invalidate_derived_indexes();
    return solids_;
}
topology::embedding::Embedding& Model::edit_embedding() {
    invalidate_derived_indexes();
    return embedding_;
}

const DerivedCellIndexes& Model::derived_indexes() const {
    return derived_->get_or_init([this] { return DerivedCellIndexes::build(*this); });
}

std::vector<EmbeddedCell> Model::entity_anchors() const {
    std::vector<EmbeddedCell> anchors;
    anchors.reserve(vertices_.size() + edges_.size() + faces_.size() + solids_.size());
    for (const auto& [key, vertex] : vertices_) anchors.push_back({Dim::Zero, vertex.dart, EntityOwner::vertex(key)});
    for (const auto& [key, edge] : edges_) anchors.push_back({Dim::One, edge.dart, EntityOwner::edge(key)});
    for (const auto& [key, face] : faces_) anchors.push_back({Dim::Two, face.seed(), EntityOwner::face(key)});
    for (const auto& [key, solid] : solids_) {
        anchors.push_back({Dim::Three, solid.outer_shell, EntityOwner::solid(key)});
    }
    return anchors;
}

const EmbeddingIndex& Model::embedding_index() const {
    return embedding_index_->get_or_init([this] {
        const auto anchors = entity_anchors();
        auto index = EmbeddingIndex::build_with_anchors(topology_, embedding_, anchors);
        if (!index) {
            support::fail("a committed model's labelling should describe its own map: " + index.error().debug());
        }
        return std::move(*index);
    });
}

const topology::VertexAttr* Model::get(Cell0, Dart dart) const {
    const auto key = get_key<Cell0>(dart);
    return key ? vertices_.get(*key) : nullptr;
}

topology::FaceKey Model::attribute_unchecked(Cell2, Dart dart) const {
    const auto key = get_key<Cell2>(topology_.cell_representative(dart, Dim::Two));
    VOREL_CHECK(key.has_value(), "attribute should be in the model");
    return *key;
}

std::optional<topology::ProfileKey> Model::profile_key(Dart dart) const {
    const auto component = ProfileIterator::component(*this, dart);
    VOREL_CHECK(!component.empty(), "profile component cannot be empty");
    const auto& profiles = derived_indexes().profiles;
    const auto found = profiles.find(*std::ranges::min_element(component));
    if (found == profiles.end()) return std::nullopt;
    return found->second;
}

std::optional<topology::SheetKey> Model::sheet_key(Dart dart) const {
    const auto& sheets = derived_indexes().sheets;
    const auto found = sheets.find(dart);
    if (found == sheets.end()) return std::nullopt;
    return found->second;
}

std::optional<topology::SolidKey> Model::solid_key(Dart dart) const {
    const Dart representative = topology_.cell_representative(dart, Dim::Three);
    const auto& solids = derived_indexes().solids;
    const auto found = solids.find(representative);
    if (found == solids.end()) return std::nullopt;
    return found->second;
}

void Model::start_transaction() {
    auto state = std::make_unique<TransactionState>(TransactionState{clone(), {}});
    transaction_ = std::move(state);
}

namespace {

using topology::edit::EditKey;

// The key that `key` has been merged into so far: the survivor of the first
// Merged event of the log that removes it, searched again from the start of
// the log for each survivor, until none applies or a key comes back.
EditKey merged_into(const topology::edit::EventLog& events, EditKey key) {
    std::vector<EditKey> met{key};
    while (true) {
        const auto merge = std::ranges::find_if(events, [&key](const auto& event) {
            const auto* merged = event.template get_if<topology::edit::MergedEvent>();
            return merged != nullptr && merged->removed == key;
        });
        if (merge == events.end()) return key;
        key = merge->template get_if<topology::edit::MergedEvent>()->survivor;
        if (std::ranges::find(met, key) != met.end()) return key;
        met.push_back(key);
    }
}

// The position of the first Created or Copied event naming `key`, or the
// length of the log when there is none.
std::size_t creation_position(const topology::edit::EventLog& events, const EditKey& key) {
    for (std::size_t position = 0; position < events.size(); ++position) {
        const auto& event = events[position];
        const auto* created = event.get_if<topology::edit::CreatedEvent>();
        const auto* copied = event.get_if<topology::edit::CopiedEvent>();
        if ((created != nullptr && created->key == key) || (copied != nullptr && copied->key == key)) return position;
    }
    return events.size();
}

bool is_live(const Model& model, const EditKey& key) {
    return std::visit([&model](const auto& k) { return model.contains(k); }, key.value);
}

}  // namespace

bool Model::prefers_candidate(const EditKey& existing, const EditKey& candidate) const {
    if (!transaction_) return false;
    const auto& events = transaction_->events;
    if (merged_into(events, existing) == candidate) return true;
    if (merged_into(events, candidate) == existing) return false;
    const bool existing_before = is_live(transaction_->snapshot, existing);
    const bool candidate_before = is_live(transaction_->snapshot, candidate);
    if (existing_before != candidate_before) return candidate_before;
    return creation_position(events, candidate) < creation_position(events, existing);
}

void Model::log_event(topology::edit::EditEvent event) {
    VOREL_CHECK(transaction_ != nullptr, "model events require an active transaction");
    // Merges and creations decide which key the indexes prefer.
    invalidate_derived_indexes();
    transaction_->events.push_back(std::move(event));
}

std::unique_ptr<TransactionState> Model::take_transaction() { return std::move(transaction_); }

}  // namespace vorel::model
