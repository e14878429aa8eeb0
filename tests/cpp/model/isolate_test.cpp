/*
 * Cuts one cell out of a fixture model with isolate and checks the records, cell counts and
 * returned dart of the result. Each selection names its source by pointer, so that model has to
 * outlive the call. Two tests expect a committed result, and the third expects the copy to be
 * rejected with an exact message.
 */
#include "model/isolate.h"

#include <gtest/gtest.h>

#include <string>

#include "model/edit/transaction_fixtures.h"
#include "model/model_fixtures.h"
#include "model/model_json.h"

namespace vorel::model {
namespace {

using fixtures::expect_valid_with_cells;
using fixtures::failure_text;
using fixtures::Registration;
using topology::Dart;
using topology::Dim;

TEST(Isolate, VertexComesAloneInACommittedModel) {
    const Model source = fixtures::registered_model(topology::fixtures::two_sewn_triangles(), Registration::Faces);
    const Model before = source.clone();
    // The 0-cell of dart 1 holds darts 1, 2, 7 and 8; its vertex has x = 1
    // and the three edges at it start on darts 0, 2 and 8.
    const auto [model,
                dart] = isolate(MergeSelection{&source, source.topology().cell(Dart{1}, Dim::Zero).collect(), Dart{1}});
    EXPECT_EQ(model.revision(), 1u);
    EXPECT_FALSE(model.has_active_transaction());
    EXPECT_EQ(dart, Dart{0});
    const auto key = model.get_key<Cell0>(model.topology().cell_representative(dart, Dim::Zero));
    ASSERT_TRUE(key.has_value());
    // The point keeps the x of the source, 1, although the returned dart is 0, so the record is
    // carried over and not derived from the new dart numbers.
    EXPECT_EQ(model.vertices().get(*key)->point.x, 1.0);
    EXPECT_EQ(model.vertices().size(), 1u);
    EXPECT_EQ(model.edges().size(), 3u);
    EXPECT_TRUE(model.faces().empty());
    EXPECT_TRUE(model.profiles().empty());
    fixtures::expect_restored(source, before);
    expect_valid_with_cells(model.topology(), {1, 3, 2, 1});
}

TEST(Isolate, CopyThatDoesNotCommitIsAnInternalFailure) {
    // A face record whose loop no profile covers: copied as it is, it fails
    // the commit's profile check.
    Model source = fixtures::model_of(topology::fixtures::triangle());
    (void)source.edit_faces().insert(topology::FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{2}, {}, {}));
    const MergeSelection selection{&source, source.topology().cell(Dart{2}, Dim::Two).collect(), Dart{2}};
    // The record was inserted at dart 2, but the error names dart 0, the smallest dart of the same
    // loop.
    const edit::ModelEditError expected = edit::MissingProfileRegistration{topology::FaceKey{1, 1}, Dart{0}};
    EXPECT_EQ(failure_text([&] { (void)isolate(selection); }),
              "isolating valid topology should produce a valid model: " + expected.debug());
    expect_valid_with_cells(source.topology(), {3, 3, 1, 1});
}

TEST(Isolate, VertexOfAModelReadBackCommits) {
    const Model committed = fixtures::registered_model(fixtures::block(), Registration::Solids);
    const auto read_back = deserialize_model(serialize_model(committed).value());
    ASSERT_TRUE(read_back.has_value()) << read_back.error().text;
    const auto [model, dart] = isolate(
        MergeSelection{&*read_back, read_back->topology().cell(Dart{0}, Dim::Zero).collect(), Dart{0}});
    // Corner 0 of the block lies on three of its quadrilaterals, so one vertex, three edges and
    // three 2-cells remain.
    EXPECT_EQ(model.vertices().size(), 1u);
    EXPECT_EQ(model.edges().size(), 3u);
    // Records of a committed model carry their datum, so the edges must have it here too, even
    // after the trip through JSON.
    for (const auto& [key, edge] : model.edges()) EXPECT_TRUE(edge.data.has_value());
    expect_valid_with_cells(model.topology(), {1, 3, 3, 1});
}

}  // namespace
}  // namespace vorel::model
