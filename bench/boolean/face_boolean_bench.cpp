// Face Booleans through `combine_faces`: the working clone, the copy of a
// foreign tool, the arrangement, classification and seams.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "binding_common/face_booleans.h"
#include "binding_common/result_handles.h"
#include "geometry/dim3/frame.h"
#include "model/edit/model_edit.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "modeling/faces.h"

namespace {

using vorel::binding_common::SharedFace;
using vorel::binding_common::SharedModel;
using vorel::builders::boolean::BooleanOperation;
using vorel::geometry::Point3;

// Both operands are built in this one frame with all corners at z = 0, which makes target and tool
// coplanar.
vorel::geometry::dim3::Frame world() {
    return vorel::geometry::dim3::Frame::from_xy({0.0, 0.0, 0.0}, vorel::geometry::Vector3{1.0, 0.0, 0.0},
                                                 vorel::geometry::Vector3{0.0, 1.0, 0.0});
}

// The corners are world points in order around the outline, without repeating the first; the empty
// last argument means no holes.
vorel::modeling::FaceShape flat_polygon(const std::vector<Point3>& corners) {
    return *vorel::modeling::polygon_with_holes_with(world(), corners, {});
}

// The corner (x, y) is the lowest in both axes and the outline runs counterclockwise from it:
// square(1, 1, 2) covers [1, 3]^2.
vorel::modeling::FaceShape square(double x, double y, double side) {
    return flat_polygon({{x, y, 0.0}, {x + side, y, 0.0}, {x + side, y + side, 0.0}, {x, y + side, 0.0}});
}

// Takes the shape by value so that its model can be moved into the shared one. The move leaves
// `shape.key` untouched, so reading it in the same call is sound in either order of evaluation.
SharedFace handle_of(vorel::modeling::FaceShape shape) {
    return *vorel::binding_common::face_handle(SharedModel::make(std::move(shape.model)), shape.key);
}

// The target square [0, 2]^2 in a model that also holds `extra` unit
// squares far off, so that the cost of copying the model shows.
SharedFace target_among(std::size_t extra) {
    auto target = square(0.0, 0.0, 2.0);
    for (std::size_t k = 0; k < extra; ++k) {
        // Unit squares at x = 10, 12, 14 and so on leave gaps of 1 and stay clear of the target
        // and of the tools, which end at x = 3. They add to the model's size but not to the
        // intersection work.
        const auto other = square(10.0 + 2.0 * static_cast<double>(k), 0.0, 1.0);
        (void)target.model.run_transaction(
            [&](vorel::model::edit::ModelEdit& edit)
                -> std::expected<vorel::topology::Dart, vorel::model::edit::ModelEditError> {
                return edit.model().merge(vorel::model::views::Face(other.model, other.key, false));
            });
    }
    return handle_of(std::move(target));
}

// The same two handles serve every iteration, so building the operands is not timed.
void run(benchmark::State& state, const SharedFace& target, const SharedFace& tool, BooleanOperation operation) {
    const std::vector tools = {tool};
    for (auto _ : state) {
        auto result = vorel::binding_common::modeling::combine_faces(target, tools, operation);
        if (!result) state.SkipWithError(result.error().to_string().c_str());
        benchmark::DoNotOptimize(result);
    }
}

void BM_FuseTwoSquares(benchmark::State& state) {
    const SharedFace target = target_among(static_cast<std::size_t>(state.range(0)));
    // The tool [1, 3]^2 overlaps the target in [1, 2]^2, so the outlines cross and the union has
    // area 4 + 4 - 1 = 7. The tool lives in its own model, which brings in the copy of a foreign
    // tool.
    run(state, target, handle_of(square(1.0, 1.0, 2.0)), BooleanOperation::Fuse);
}
BENCHMARK(BM_FuseTwoSquares)->Arg(0)->Arg(400)->Unit(benchmark::kMillisecond);

// The copy of the target's model alone, for comparison with the call.
void BM_CloneTargetModel(benchmark::State& state) {
    const SharedFace target = target_among(static_cast<std::size_t>(state.range(0)));
    // Uses the same targets as the fuse benchmark, so times for equal arguments can be compared
    // directly.
    for (auto _ : state) benchmark::DoNotOptimize(target.model->clone());
}
BENCHMARK(BM_CloneTargetModel)->Arg(0)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_CutSquareByPolygon(benchmark::State& state) {
    const auto sides = static_cast<std::size_t>(state.range(0));
    std::vector<Point3> corners;
    for (std::size_t k = 0; k < sides; ++k) {
        // The polygon has radius 0.5 about (1, 1), strictly inside the target, so the cut leaves a
        // hole and no outline edges cross. Dividing by `sides` stops the last corner one step
        // short of the first.
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(sides);
        corners.push_back({1.0 + 0.5 * std::cos(angle), 1.0 + 0.5 * std::sin(angle), 0.0});
    }
    run(state, target_among(0), handle_of(flat_polygon(corners)), BooleanOperation::Cut);
}
BENCHMARK(BM_CutSquareByPolygon)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
