/*
 * Fills a vector with equal lineage records, sparing one map copy.
 */
#include "boolean/lineage.h"

#include <utility>

namespace vorel::builders::boolean {

std::vector<BooleanLineage> repeated_lineage(BooleanLineage lineage, std::size_t count) {
    std::vector<BooleanLineage> lineages;
    // Without this return, the push_back after the loop would still add one entry.
    if (count == 0) return lineages;
    lineages.reserve(count);
    for (std::size_t i = 1; i < count; ++i) lineages.push_back(lineage);
    lineages.push_back(std::move(lineage));
    return lineages;
}

}  // namespace vorel::builders::boolean
