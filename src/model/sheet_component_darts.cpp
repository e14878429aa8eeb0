// The shell of a dart, joined across the cut faces a solid owns.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/kept_indexes.h"
#include "model/model.h"
#include "topology/dart_set.h"

namespace vorel::model {
namespace {

using topology::Dim;
using topology::embedding::EmbeddingIndex;

// Per-dart marks that the traces of one thread reuse: a mark counts only
// when its stamp is the current trace's, so a trace costs the size of its
// volume rather than that of the map.
struct TraceMarks {
    std::vector<std::uint32_t> region_stamp;
    std::vector<std::uint8_t> sense;
    std::vector<std::uint32_t> frontier_stamp;
    std::vector<std::uint32_t> place;
    std::uint32_t generation = 0;
    bool busy = false;

    // Starts a trace over a map of `count` darts.
    void begin(std::size_t count) {
        if (region_stamp.size() < count) {
            region_stamp.resize(count, 0);
            sense.resize(count, 0);
            frontier_stamp.resize(count, 0);
            place.resize(count, 0);
        }
        if (++generation == 0) {
            std::ranges::fill(region_stamp, 0U);
            std::ranges::fill(frontier_stamp, 0U);
            generation = 1;
        }
    }
    [[nodiscard]] bool in_region(Dart dart) const { return region_stamp[dart.value] == generation; }
    // The position of `dart` in the frontier, or none.
    [[nodiscard]] std::optional<std::size_t> frontier_place(Dart dart) const {
        if (frontier_stamp[dart.value] != generation) return std::nullopt;
        return place[dart.value];
    }
};

// The marks of this thread while no trace of it holds them, else fresh ones
// (a trace never starts another, but a fresh set keeps that safe).
class LeasedMarks {
public:
    LeasedMarks() {
        thread_local TraceMarks spare;
        if (!spare.busy) {
            marks_ = &spare;
        } else {
            own_.emplace();
            marks_ = &*own_;
        }
        marks_->busy = true;
    }
    LeasedMarks(const LeasedMarks&) = delete;
    LeasedMarks& operator=(const LeasedMarks&) = delete;
    ~LeasedMarks() { marks_->busy = false; }
    TraceMarks& operator*() { return *marks_; }

private:
    std::optional<TraceMarks> own_;
    TraceMarks* marks_ = nullptr;
};

// The darts of the owner's 3-cell through `start` in flood order (the
// involutions below 3, ascending, breadth first), marked in `marks`; none
// when the flood meets a dart both ways round, as a region recovery finds.
std::optional<std::vector<Dart>> flood_region(const topology::GMap& map, Dart start, TraceMarks& marks) {
    std::vector<Dart> darts;
    std::vector<std::pair<Dart, bool>> queue{{start, true}};
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const auto [dart, sense] = queue[head];
        if (marks.in_region(dart)) {
            if ((marks.sense[dart.value] != 0) == sense) continue;
            return std::nullopt;
        }
        marks.region_stamp[dart.value] = marks.generation;
        marks.sense[dart.value] = sense ? 1 : 0;
        darts.push_back(dart);
        for (std::size_t involution = 0; involution < 3; ++involution) {
            const Dart image = map.alpha(involution, dart);
            if (image == dart) continue;
            // An image already in the region is checked here rather than
            // queued: its sense is settled, and the flood's outcome and order
            // are those of checking it when it comes off the queue.
            if (marks.in_region(image)) {
                if ((marks.sense[image.value] != 0) == sense) return std::nullopt;
                continue;
            }
            queue.emplace_back(image, !sense);
        }
    }
    return darts;
}

// The turn across the edge of `dart` along alpha_2, crossing the cut faces
// a solid owns (`topology::embedding::turn` along alpha_2), noting in
// `reads` every dart whose images or owner it reads beyond `dart` itself.
std::optional<Dart> turn_across(const topology::GMap& map, const EmbeddingIndex& index, Dart dart,
                                std::vector<Dart>& reads) {
    topology::DartSet visited;
    Dart current = dart;
    while (true) {
        const Dart reached = map.alpha(2, current);
        if (reached == current) return std::nullopt;
        reads.push_back(reached);
        const auto owner = index.owner(Dim::Two, reached);
        if (!owner || owner->dimension() != Dim::Three) return reached;
        const Dart across = map.alpha(3, reached);
        if (across == reached) return std::nullopt;
        reads.push_back(across);
        if (visited.empty()) visited.insert(dart);
        if (!visited.insert(across)) return std::nullopt;
        current = across;
    }
}

// The components of `frontier` joined by alpha_0, alpha_1 and turns across
// edges (alpha_2 over the solid's cut faces), in order of their first darts;
// none when a turn finds no dart across. The frontier's places are marked;
// the darts the turns read beyond the frontier go to `reads`.
std::optional<std::vector<std::vector<Dart>>> frontier_components(const topology::GMap& map,
                                                                  const EmbeddingIndex& index,
                                                                  const std::vector<Dart>& frontier,
                                                                  const TraceMarks& marks, std::vector<Dart>& reads) {
    std::vector<bool> visited(frontier.size(), false);
    std::vector<std::vector<Dart>> components;
    // First in, first out: `head` is the front of the queue.
    std::vector<std::pair<Dart, std::size_t>> queue;
    for (std::size_t first = 0; first < frontier.size(); ++first) {
        if (visited[first]) continue;
        std::vector<Dart> component;
        queue.assign({{frontier[first], first}});
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const auto [dart, at] = queue[head];
            if (visited[at]) continue;
            visited[at] = true;
            component.push_back(dart);
            const auto across = turn_across(map, index, dart, reads);
            if (!across) return std::nullopt;
            for (Dart next : {map.alpha(0, dart), map.alpha(1, dart), *across}) {
                if (const auto next_at = marks.frontier_place(next)) queue.emplace_back(next, *next_at);
            }
        }
        components.push_back(std::move(component));
    }
    return components;
}

// The darts of the shell that holds `dart` (see `Model::sheet_component_darts`),
// traced afresh over `index`; `reads` gets every dart whose involution
// images or owners the trace read.
std::vector<Dart> trace_shell(const topology::GMap& map, const EmbeddingIndex& index, Dart dart,
                              std::vector<Dart>& reads) {
    // The dart's 3-cell in walk order, where no solid's region says more.
    const auto volume = [&] {
        auto darts = map.cell(dart, Dim::Three).collect();
        reads.insert(reads.end(), darts.begin(), darts.end());
        return darts;
    };
    reads.push_back(dart);
    const auto owner = index.owner(Dim::Three, dart);
    if (!owner || owner->dimension() != Dim::Three) return volume();
    LeasedMarks leased;
    auto& marks = *leased;
    marks.begin(map.dart_count());
    const auto region = flood_region(map, dart, marks);
    if (!region) return volume();
    reads.insert(reads.end(), region->begin(), region->end());
    // The region's darts on none of the solid's own cut faces.
    std::vector<Dart> frontier;
    for (Dart walked : *region) {
        if (index.owner(Dim::Two, walked) == *owner) continue;
        marks.frontier_stamp[walked.value] = marks.generation;
        marks.place[walked.value] = static_cast<std::uint32_t>(frontier.size());
        frontier.push_back(walked);
    }
    if (frontier.empty()) return volume();
    auto components = frontier_components(map, index, frontier, marks, reads);
    if (!components) return volume();
    for (auto& component : *components) {
        if (std::ranges::find(component, dart) != component.end()) return std::move(component);
    }
    return volume();
}

}  // namespace

std::vector<Dart> Model::sheet_component_darts(Dart dart) const {
    // Laying the index notes the darts whose owners changed since the last.
    const auto& index = embedding_index();
    auto& kept = *kept_index_;
    {
        const std::lock_guard lock(kept.mutex);
        if (const auto* shell = kept.kept_shell(dart)) return shell->component;
    }
    std::vector<Dart> reads;
    auto component = trace_shell(topology_, index, dart, reads);
    const std::lock_guard lock(kept.mutex);
    kept.keep_shell(dart, KeptShell{kept.touches, std::move(reads), component});
    return component;
}

}  // namespace vorel::model
