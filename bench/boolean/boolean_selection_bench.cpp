// The selection of the fragments of a solid Boolean, run once per fragment
// after the classification.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "boolean/select.h"

namespace {

using namespace vorel::builders::boolean;

constexpr std::size_t operand_count = 8;

// Fragments spread over the operands, each with a record against every
// other operand, the classes cycling so that few records decide early.
struct Fragments {
    std::vector<BoundaryFragment> fragments;
    std::vector<ClassRecords> records;
};

Fragments fragments(std::size_t count) {
    constexpr FragmentClass classes[] = {FragmentClass::Outside, FragmentClass::OnSame, FragmentClass::Outside,
                                         FragmentClass::OnOpposite};
    Fragments all;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t own = i % operand_count;
        const vorel::topology::FaceKey face{static_cast<std::uint32_t>(i + 1), 1};
        all.fragments.push_back({face, face, own});
        ClassRecords records;
        for (std::size_t k = own + 1; k < operand_count; ++k) records.push_back({k, classes[(i + k) % 4]});
        all.records.push_back(std::move(records));
    }
    return all;
}

void select_fuse_fragments(benchmark::State& state) {
    const auto all = fragments(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(select_fragments(BooleanOperation::Fuse, operand_count, all.fragments, all.records));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(select_fuse_fragments)->Arg(64)->Arg(4096);

}  // namespace
