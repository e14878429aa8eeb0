#include "builders/faces/face_winding.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "model/views/face.h"

namespace vorel::builders::faces {
namespace {

using fixtures::EditSession;
using fixtures::polygon_face;
using geometry::Vector3;
using topology::FaceKey;

// Turning a list of faces at once leaves every face turned as often as the
// list names it: an odd count flips the normal and moves each loop seed and
// pcurve to the alpha_0 partner, an even count gives back the record it had.
TEST(ReverseFacesWindingEdit, TurnsEachFaceAsOftenAsTheListNamesIt) {
    struct Row {
        const char* name;
        std::vector<int> listed;  // 0 and 1 the two faces, -1 a key that is not live
    };
    const Row rows[] = {
        {"both faces", {0, 1}},
        {"both faces, the second first", {1, 0}},
        {"one face twice", {0, 0}},
        {"one face three times beside the other", {0, 1, 0, 0}},
        {"a stale key between them", {0, -1, 1}},
        {"nothing", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditSession session;
        const std::array faces = {polygon_face(session, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                  polygon_face(session, {{3, 0, 0}, {4, 0, 0}, {3, 2, 0}})};
        const auto& model = session.model();
        std::vector<FaceKey> listed;
        std::map<std::size_t, int> turns;
        for (const int index : row.listed) {
            listed.push_back(index < 0 ? FaceKey{9, 1} : faces[static_cast<std::size_t>(index)]);
            if (index >= 0) ++turns[static_cast<std::size_t>(index)];
        }
        const std::array before = {*model.faces().get(faces[0]), *model.faces().get(faces[1])};

        reverse_faces_winding_edit(session.edit(), listed);

        for (std::size_t k = 0; k < faces.size(); ++k) {
            SCOPED_TRACE(k);
            const auto& now = *model.faces().get(faces[k]);
            const bool turned = turns[k] % 2 == 1;
            EXPECT_EQ(model::views::Face(model, faces[k], false).normal_at(0.25, 0.25),
                      (Vector3{0, 0, turned ? -1.0 : 1.0}));
            if (!turned) {
                EXPECT_EQ(now, before[k]);
                continue;
            }
            EXPECT_EQ(now.seed(), session.map().alpha(topology::Dim::Zero, before[k].seed()));
            ASSERT_EQ(now.pcurves.size(), before[k].pcurves.size());
            for (const auto& [dart, pcurve] : before[k].pcurves) {
                const auto moved = now.pcurves.find(session.map().alpha(topology::Dim::Zero, dart));
                ASSERT_NE(moved, now.pcurves.end());
                EXPECT_EQ(moved->second, pcurve.reversed());
            }
        }
        session.commit_and_expect_cells({7, 7, 2, 2});
    }
}

}  // namespace
}  // namespace vorel::builders::faces
