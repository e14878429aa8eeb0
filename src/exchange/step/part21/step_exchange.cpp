#include "exchange/step/part21/step_exchange.h"

#include <algorithm>
#include <limits>

#include "support/check.h"

namespace vorel::exchange::step::part21 {

std::string DuplicateEntityId::debug() const {
    return "DuplicateEntityId { id: " + id.debug() + ", line: " + std::to_string(line) +
           ", first_line: " + std::to_string(first_line) + " }";
}

std::expected<StepExchange, DuplicateEntityId> StepExchange::make(std::vector<Record> header,
                                                                  std::vector<ParsedInstance> instances) {
    VOREL_CHECK(instances.size() <= std::numeric_limits<std::uint32_t>::max(),
                "an exchange holds fewer than 2^32 instances");
    StepExchange exchange;
    exchange.index_.reserve(instances.size());
    for (std::size_t position = 0; position < instances.size(); ++position) {
        exchange.index_.emplace_back(instances[position].id.value, static_cast<std::uint32_t>(position));
    }
    // Sorting by (name, position) puts the occurrences of one name in
    // instance order; the repetition to report is the one that comes first
    // in the instances, i.e. the smallest second position of any name.
    std::sort(exchange.index_.begin(), exchange.index_.end());
    std::size_t repeat = instances.size();
    std::size_t first = 0;
    for (std::size_t i = 1; i < exchange.index_.size(); ++i) {
        if (exchange.index_[i].first == exchange.index_[i - 1].first) {
            const std::size_t position = exchange.index_[i].second;
            // The previous entry of the same name is its first occurrence
            // only when it starts the run.
            if (position < repeat && (i == 1 || exchange.index_[i - 2].first != exchange.index_[i].first)) {
                repeat = position;
                first = exchange.index_[i - 1].second;
            }
        }
    }
    if (repeat != instances.size()) {
        return std::unexpected(DuplicateEntityId{instances[repeat].id, instances[repeat].line, instances[first].line});
    }
    exchange.header_ = std::move(header);
    exchange.instances_ = std::move(instances);
    return exchange;
}

const ParsedInstance* StepExchange::get(EntityId id) const {
    if (instances_.empty()) return nullptr;
    const auto it = std::lower_bound(index_.begin(), index_.end(), std::pair{id.value, std::uint32_t{0}});
    if (it == index_.end() || it->first != id.value) return nullptr;
    return &instances_[it->second];
}

}  // namespace vorel::exchange::step::part21
