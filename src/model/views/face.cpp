#include "model/views/face.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "model/views/edge.h"
#include "model/views/face_loop_cycles.h"
#include "model/views/loop.h"
#include "model/views/vertex.h"
#include "support/check.h"
#include "support/small_vector.h"
#include "topology/embedding/logical_region.h"
#include "topology/orbit_iterator.h"

namespace vorel::model::views {
namespace {

using topology::Dart;
using topology::Dim;
using topology::FaceAttr;
using topology::LoopDefinition;

const FaceAttr& face_record(const Model& model, topology::FaceKey key) {
    const auto* record = model.faces().get(key);
    VOREL_CHECK(record != nullptr, "face key should be in map");
    return *record;
}

// The loop definitions of a face record; none for a closed face.
std::span<const LoopDefinition> definitions_of(const FaceAttr& record) {
    const auto* loops = record.boundary.loop_list();
    return loops != nullptr ? std::span<const LoopDefinition>(*loops) : std::span<const LoopDefinition>{};
}

// The cycle through each dart of a face's cycles, stamped per call so that
// a call costs the darts of its cycles rather than the map.
class CycleMarks {
public:
    void begin(std::size_t dart_count) {
        if (stamps_.size() < dart_count) {
            stamps_.resize(dart_count, 0);
            cycles_.resize(dart_count, 0);
        }
        // Stamps of earlier calls read as unmarked; when the counter wraps
        // they are cleared once, so that no old stamp can match a new one.
        if (++generation_ == 0) {
            std::ranges::fill(stamps_, 0u);
            generation_ = 1;
        }
    }
    // Marks `dart` as lying on cycle `cycle`; false when it already lies on
    // another one.
    bool mark(Dart dart, std::size_t cycle) {
        if (stamps_[dart.value] == generation_) return cycles_[dart.value] == cycle;
        stamps_[dart.value] = generation_;
        cycles_[dart.value] = cycle;
        return true;
    }
    // The cycle through `dart`, or none.
    [[nodiscard]] std::optional<std::size_t> cycle(Dart dart) const {
        if (dart.value >= stamps_.size() || stamps_[dart.value] != generation_) return std::nullopt;
        return cycles_[dart.value];
    }

private:
    std::vector<std::uint32_t> stamps_;
    std::vector<std::size_t> cycles_;
    std::uint32_t generation_ = 0;
};

// The darts of the edge through `seed`: its orbit under alpha_0, alpha_2
// and alpha_3, in place while there are few.
support::SmallVector<Dart, 16> edge_darts(const topology::GMap& map, Dart seed) {
    support::SmallVector<Dart, 16> darts{seed};
    for (std::size_t at = 0; at < darts.size(); ++at) {
        const Dart dart = darts[at];
        for (std::size_t involution : {0, 2, 3}) {
            const Dart image = map.alpha(involution, dart);
            if (std::ranges::find(darts, image) == darts.end()) darts.push_back(image);
        }
    }
    return darts;
}

// The kind of each traced cycle: the first definition not yet taken whose
// seed lies on one of the cycle's edges, so that each definition names at
// most one cycle; Outer for a cycle that no definition names.
std::vector<LoopKind> cycle_kinds(const topology::GMap& map, const std::vector<std::vector<Dart>>& cycles,
                                  std::span<const LoopDefinition> definitions) {
    std::vector<LoopKind> kinds(cycles.size(), LoopKind{{}, LoopKind::Outer{}});
    if (definitions.empty()) return kinds;
    // A traced face's cycles share no dart; the marks hold one cycle a dart.
    thread_local CycleMarks marks;
    marks.begin(map.dart_count());
    for (std::size_t c = 0; c < cycles.size(); ++c) {
        for (Dart dart : cycles[c]) {
            if (!marks.mark(dart, c)) support::fail("a face's boundary cycles share " + dart.debug());
        }
    }
    // Whether the edge of seed i meets cycle c, at i * cycles + c.
    const std::size_t count = cycles.size();
    std::vector<bool> meets(definitions.size() * count, false);
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        for (Dart dart : edge_darts(map, definitions[i].seed())) {
            if (const auto cycle = marks.cycle(dart)) meets[i * count + *cycle] = true;
        }
    }
    std::vector<bool> taken(definitions.size(), false);
    for (std::size_t c = 0; c < count; ++c) {
        for (std::size_t i = 0; i < definitions.size(); ++i) {
            if (taken[i] || !meets[i * count + c]) continue;
            taken[i] = true;
            kinds[c] = LoopKind::of(definitions[i]);
            break;
        }
    }
    return kinds;
}

// What a trace of a face read (see `FaceLoopReads`): its boundary record,
// and every dart of the edges through its region's darts and through its
// loop seeds, edge after edge as first met.
FaceLoopReads reads_of(const topology::GMap& map, const topology::embedding::EmbeddingIndex& index,
                       const FaceAttr& record, const std::vector<Dart>& region) {
    FaceLoopReads reads{record.boundary, {}};
    // Most edges have two sides of two darts each in the region and as
    // many beyond it.
    reads.darts.reserve(2 * region.size() + 8);
    // The thread's marks, one generation per call: a call costs the darts
    // it lists rather than the map. A dart outside the map fails on reading.
    thread_local topology::OrbitMarks listed;
    listed.begin_walk(map.dart_count());
    const auto read_edge = [&](Dart start) {
        // Edges are disjoint: one dart listed is the whole edge listed.
        if (!listed.mark(start)) return;
        const std::size_t first = reads.darts.size();
        reads.darts.push_back({start, {}, {}, {}});
        for (std::size_t at = first; at < reads.darts.size(); ++at) {
            const Dart dart = reads.darts[at].dart;
            const std::array<Dart, 4> images{map.alpha(0, dart), map.alpha(1, dart), map.alpha(2, dart),
                                             map.alpha(3, dart)};
            reads.darts[at] = {dart, images, index.owner(Dim::One, dart), index.owner(Dim::Two, dart)};
            for (std::size_t involution : {0, 2, 3}) {
                const Dart image = images[involution];
                if (listed.mark(image)) reads.darts.push_back({image, {}, {}, {}});
            }
        }
    };
    for (Dart dart : region) read_edge(dart);
    for (const auto& definition : definitions_of(record)) read_edge(definition.seed());
    return reads;
}

// Whether two owners are the same, compared alternative by alternative so
// that the comparison inlines into the checks that make many.
bool same_owner(const std::optional<topology::embedding::EntityOwner>& a,
                const std::optional<topology::embedding::EntityOwner>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    const auto& x = a->key;
    const auto& y = b->key;
    if (x.index() != y.index()) return false;
    switch (x.index()) {
        case 0: return *std::get_if<0>(&x) == *std::get_if<0>(&y);
        case 1: return *std::get_if<1>(&x) == *std::get_if<1>(&y);
        case 2: return *std::get_if<2>(&x) == *std::get_if<2>(&y);
        default: return *std::get_if<3>(&x) == *std::get_if<3>(&y);
    }
}

// Whether a trace of the face `key` in `model` as it stands reads what
// `reads` holds, and so gives the cycles traced with them.
bool reads_alike(const Model& model, topology::FaceKey key, const FaceLoopReads& reads) {
    const auto* record = model.faces().get(key);
    if (record == nullptr || record->boundary != reads.boundary) return false;
    const auto& alphas = model.topology().alphas();
    const std::size_t count = model.topology().dart_count();
    const auto& index = model.embedding_index();
    return std::ranges::all_of(reads.darts, [&](const FaceLoopReads::DartRead& read) {
        const std::size_t at = read.dart.value;
        if (at >= count) return false;
        for (std::size_t i = 0; i < read.images.size(); ++i) {
            if (alphas[i][at] != read.images[i]) return false;
        }
        return same_owner(index.owner(Dim::One, read.dart), read.edge_owner) &&
               same_owner(index.owner(Dim::Two, read.dart), read.face_owner);
    });
}

}  // namespace

std::optional<Face> Face::from_dart(const Model& model, Dart dart) {
    const auto key = face_at(model, dart);
    if (!key) return std::nullopt;
    const auto& record = face_record(model, *key);
    const auto opposite = model.cell_orientation_from_seed(record.seed(), dart, Dim::Two);
    VOREL_CHECK(opposite.has_value(), "face orientation requires dart to belong to face");
    return Face(model, *key, *opposite);
}

std::vector<Loop> Face::loops() const {
    const auto cycles = kept_cycles();
    const auto& traced = *cycles;
    std::vector<Loop> loops;
    loops.reserve(traced.darts.size());
    for (std::size_t i = 0; i < traced.darts.size(); ++i) {
        Loop loop(*model_, traced.darts[i], traced.kinds[i]);
        // Reversal keeps each kind, so the outer loops stay in front.
        loops.push_back(reversed_ ? loop.reversed() : std::move(loop));
    }
    return loops;
}

std::shared_ptr<const FaceLoopCycles> Face::kept_cycles() const {
    auto& cache = model_->realization_cache().face_loops;
    if (const auto found = cache.find(key_)) {
        if (found->current) return found->cycles;
        if (reads_alike(*model_, key_, found->cycles->reads)) return cache.keep(key_, found->cycles);
    }
    // The entries of faces gone from the model go once they outnumber the
    // live faces.
    cache.prune(2 * model_->faces().size() + 64, [this](topology::FaceKey key) { return model_->contains(key); });
    return cache.keep(key_, std::make_shared<const FaceLoopCycles>(trace_cycles()));
}

FaceLoopCycles Face::trace_cycles() const {
    const auto& record = face_record(*model_, key_);
    const auto& map = model_->topology();
    const auto& index = model_->embedding_index();
    const auto owner = topology::embedding::EntityOwner::face(key_);
    const auto region = topology::embedding::recover_region(map, index, owner, record.seed());
    if (!region) {
        support::fail("face " + key_.debug() + " covers no recoverable region: " + region.error().display());
    }
    auto cycles = region->boundary_cycles(index, map);
    if (!cycles) support::fail("face " + key_.debug() + " has no walkable boundary: " + cycles.error().display());

    const auto kinds = cycle_kinds(map, *cycles, definitions_of(record));
    std::vector<std::size_t> order(cycles->size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_partition(order, [&kinds](std::size_t i) { return kinds[i].is_outer(); });
    FaceLoopCycles traced;
    traced.darts.reserve(order.size());
    traced.kinds.reserve(order.size());
    for (std::size_t i : order) {
        traced.darts.push_back(std::move((*cycles)[i]));
        traced.kinds.push_back(kinds[i]);
    }
    traced.reads = reads_of(map, index, record, region->darts);
    return traced;
}

std::optional<Loop> Face::outer_loop() const {
    auto all = loops();
    const auto outer = std::ranges::find_if(all, [](const Loop& loop) { return loop.kind().is_outer(); });
    if (outer == all.end()) return std::nullopt;
    return std::move(*outer);
}

Loop Face::loop_from_seed(Dart dart) const {
    const Dart edge = model_->cell_representative(dart, Dim::One);
    for (auto& loop : loops()) {
        const bool runs_along = std::ranges::any_of(loop.darts(), [&](Dart walked) {
            return model_->cell_representative(walked, Dim::One) == edge;
        });
        if (runs_along) return std::move(loop);
    }
    support::fail("face loop seed must lie on a boundary of its face");
}

std::vector<Dart> Face::region_darts() const {
    const auto& record = face_record(*model_, key_);
    const auto& map = model_->topology();
    std::vector<Dart> seeds;
    for (const auto& definition : definitions_of(record)) seeds.push_back(definition.seed());
    if (seeds.empty()) seeds.push_back(record.seed());
    static constexpr std::array<std::size_t, 3> face_involutions{0, 1, 3};
    std::unordered_set<Dart> listed;
    std::vector<Dart> darts;
    for (Dart seed : seeds) {
        for (Dart dart : map.orbit(seed, face_involutions)) {
            if (listed.insert(dart).second) darts.push_back(dart);
        }
    }
    return darts;
}

std::vector<Edge> Face::edges() const {
    std::vector<Edge> edges;
    for (const auto& loop : loops()) std::ranges::move(loop.edges(), std::back_inserter(edges));
    return edges;
}

std::vector<Vertex> Face::vertices() const {
    std::vector<Vertex> vertices;
    for (const auto& loop : loops()) std::ranges::move(loop.vertices(), std::back_inserter(vertices));
    return vertices;
}

std::optional<geometry::dim2::TrimmedCurve2> Face::pcurve(Dart dart) const {
    const auto& record = face_record(*model_, key_);
    if (record.pcurves.empty()) return std::nullopt;
    const auto& map = model_->topology();
    for (Dart candidate : {dart, map.alpha(0, dart), map.alpha(2, dart)}) {
        const auto found = record.pcurves.find(candidate);
        if (found == record.pcurves.end()) continue;
        return reversed_ ? found->second.reversed() : found->second;
    }
    return std::nullopt;
}

}  // namespace vorel::model::views
