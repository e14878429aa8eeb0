/*
 * Pins the exact text of ModelEditError in its three forms: the sentence from display, the
 * one-line structure from debug and the indented structure from debug_pretty. A table of errors
 * with their expected texts drives the first test. The other two cover errors that wrap another
 * error, whose details appear in the debug text but not in the sentence, and the layout of the
 * indented form. A change of wording, field name or field order in a tabled error has to be made
 * here as well.
 */
#include "model/edit/model_edit_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::model::edit {
namespace {

using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using topology::VertexKey;

// One table row: an error and the two texts it must give. The name takes no part in the comparison
// and serves to identify the row when a check fails.
struct DisplayCase {
    const char* name;
    ModelEditError error;
    std::string display;
    std::string debug;
};

TEST(ModelEditError, DisplaysAndDebugsEachVariant) {
    // Keys print as their type with the two numbers joined by a v, so FaceKey{2, 1} gives
    // FaceKey(2v1). Where the error holds a key of any kind, the kind is put in front, as in
    // Face(FaceKey(7v1)); a field of one fixed key type, such as the face of
    // MissingProfileRegistration, prints without it. Entity names are bare in the sentence but
    // quoted in the debug text.
    const std::vector<DisplayCase> cases{
        {"MissingProfileRegistration", MissingProfileRegistration{FaceKey{2, 1}, Dart{9}},
         "face FaceKey(2v1) boundary at Dart(9) has no registered profile",
         "MissingProfileRegistration { face: FaceKey(2v1), dart: Dart(9) }"},
        {"NotSewable", NotSewable{Dim::Two, Dart{4}, Dart{9}}, "darts Dart(4) and Dart(9) are not sewable along Two",
         "NotSewable { dim: Two, first: Dart(4), second: Dart(9) }"},
        {"UnresolvedPreExistingCollision",
         UnresolvedPreExistingCollision{"face", Dart{12}, {FaceKey{1, 1}, FaceKey{2, 1}}},
         "face cell Dart(12) retains multiple pre-existing identities [Face(FaceKey(1v1)), Face(FaceKey(2v1))]",
         "UnresolvedPreExistingCollision { entity: \"face\", representative: Dart(12), candidates: "
         "[Face(FaceKey(1v1)), Face(FaceKey(2v1))] }"},
        {"UnexplainedRemoval", UnexplainedRemoval{VertexKey{5, 3}},
         "Vertex(VertexKey(5v3)) was removed without a merge or consumption declaring it",
         "UnexplainedRemoval { key: Vertex(VertexKey(5v3)) }"},
        {"InvalidMerge", InvalidMerge{EdgeKey{3, 1}, EdgeKey{3, 1}},
         "model edit lineage cannot merge Edge(EdgeKey(3v1)) into itself",
         "InvalidMerge { survivor: Edge(EdgeKey(3v1)), removed: Edge(EdgeKey(3v1)) }"},
        {"MissingSheetRegistration", MissingSheetRegistration{SolidKey{1, 1}, Dart{3}},
         "solid SolidKey(1v1) shell at Dart(3) has no registered sheet",
         "MissingSheetRegistration { solid: SolidKey(1v1), dart: Dart(3) }"},
        {"DartNotFree", DartNotFree{Dart{4}, Dim::One}, "dart Dart(4) is not free along One",
         "DartNotFree { dart: Dart(4), dim: One }"},
        {"DartAlreadyFree", DartAlreadyFree{Dart{4}, Dim::Three}, "dart Dart(4) is already free along Three",
         "DartAlreadyFree { dart: Dart(4), dim: Three }"},
        {"SameDart", SameDart{Dart{2}}, "cannot link dart Dart(2) to itself", "SameDart { dart: Dart(2) }"},
        {"MissingDart", MissingDart{Dart{20}}, "dart Dart(20) does not exist", "MissingDart { dart: Dart(20) }"},
        {"ReferencedDartDeletion", ReferencedDartDeletion{Dart{1}},
         "cannot delete dart Dart(1) while it is a registered sheet or solid root",
         "ReferencedDartDeletion { dart: Dart(1) }"},
        {"MissingLineageAttribute", MissingLineageAttribute{FaceKey{7, 1}},
         "model edit lineage references missing attribute Face(FaceKey(7v1))",
         "MissingLineageAttribute { key: Face(FaceKey(7v1)) }"},
        {"RepeatedMerge", RepeatedMerge{EdgeKey{2, 1}}, "model edit lineage consumes Edge(EdgeKey(2v1)) more than once",
         "RepeatedMerge { removed: Edge(EdgeKey(2v1)) }"},
        {"MergeCycle", MergeCycle{EdgeKey{2, 1}},
         "model edit lineage contains a merge cycle through Edge(EdgeKey(2v1))",
         "MergeCycle { key: Edge(EdgeKey(2v1)) }"},
        {"InvalidLineageSurvivor", InvalidLineageSurvivor{EdgeKey{2, 1}},
         "explicit lineage survivor Edge(EdgeKey(2v1)) does not survive reconciliation",
         "InvalidLineageSurvivor { survivor: Edge(EdgeKey(2v1)) }"},
        {"DuplicateCellAttribute", DuplicateCellAttribute{"edge", Dart{6}},
         "edge attributes contain duplicate keys for representative Dart(6)",
         "DuplicateCellAttribute { entity: \"edge\", representative: Dart(6) }"},
        {"InvalidTopology", InvalidTopology{topology::GMapValidationError::out_of_bounds(0, Dart{3}, Dart{8})},
         "this edit produced an invalid generalized map",
         "InvalidTopology(AlphaOutOfBounds { dim: 0, dart: Dart(3), linked: Dart(8) })"},
        {"InvalidEmbedding", InvalidEmbedding{topology::embedding::EmbeddingError::dangling(Dim::One, Dart{6})},
         "this edit produced a embedding that does not describe its map",
         "InvalidEmbedding(DanglingRecord { dimension: One, representative: Dart(6) })"},
        {"InvalidCellOccupancy",
         InvalidCellOccupancy{{CellOccupancyError::Kind::SpansSeveralCells,
                               topology::embedding::EntityOwner::face(FaceKey{2, 1}), Dart{3}, Dart{9}}},
         "this edit broke logical cell occupancy",
         "InvalidCellOccupancy(SpansSeveralCells { entity: Face(FaceKey(2v1)), first: Dart(3), second: Dart(9) })"},
        {"Policy", PolicyRejection{"Rejected"}, "topology edit policy rejected the edit", "Policy(Rejected)"},
    };
    // The checks do not stop the loop, so one run reports each row whose text differs, and the
    // trace says which row it was.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.display(), row.display);
        EXPECT_EQ(row.error.debug(), row.debug);
    }
}

TEST(ModelEditError, WrappedErrorsShowOnlyTheirSentence) {
    // A default-constructed wrapper is enough here, since the sentence does not depend on the
    // error inside.
    const ModelEditError occupancy = InvalidCellOccupancy{};
    EXPECT_EQ(occupancy.display(), "this edit broke logical cell occupancy");
    // Compares the start of the text alone, which shows that the wrapped error is printed by its
    // own kind directly inside the parentheses. The field values of a default-constructed error
    // are left open.
    EXPECT_TRUE(occupancy.debug().starts_with("InvalidCellOccupancy(OccupiesNoCell"));
    const ModelEditError embedding = InvalidEmbedding{};
    EXPECT_EQ(embedding.display(), "this edit produced a embedding that does not describe its map");
    EXPECT_TRUE(embedding.debug().starts_with("InvalidEmbedding(DanglingRecord"));
}

TEST(ModelEditError, PrettyFormPutsEachFieldOnItsOwnLine) {
    // Both fields hold the same key, so the field names are what tells the two lines apart and
    // fixes their order.
    const ModelEditError merge = InvalidMerge{EdgeKey{3, 1}, EdgeKey{3, 1}};
    // Fields are indented by four spaces and the last one also ends in a comma, with the closing
    // brace back at the margin. A nested key stays on one line and is not broken up further.
    EXPECT_EQ(merge.debug_pretty(),
              "InvalidMerge {\n    survivor: Edge(EdgeKey(3v1)),\n    removed: Edge(EdgeKey(3v1)),\n}");
    const ModelEditError policy = PolicyRejection{"Rejected"};
    // The variant prints as Policy although the type is PolicyRejection. It has no field names, so
    // it takes parentheses in place of braces, and its text is printed without quotes.
    EXPECT_EQ(policy.debug_pretty(), "Policy(\n    Rejected,\n)");
}

}  // namespace
}  // namespace vorel::model::edit
