/*
 * Checks how orient_faces picks a state, 0 or 1, for each new face from the way its darts are
 * sewn. A bound offers a pair of darts: if the first is sewn to the reference dart the state is 1,
 * if the second is, the state is 0. References come from cut sides, from darts of insertions, or
 * across a joint from a face already decided. The tests build just the alpha_2 links they need and
 * pass the dart pairs by hand, in the order of the faces and their bounds.
 */
#include "blend/execute/orient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/builder_fixtures.h"

namespace vorel::builders::blend::execute {
namespace {

using surgery::Bound;
using surgery::BoundTarget;
using surgery::NewFace;
using surgery::NewFaceBoundary;
using surgery::Surgery;
using topology::Dart;
using topology::Dim;

// Orientation reads only the bounds' targets; pcurves and surfaces are
// placeholders.
const geometry::dim2::TrimmedCurve2 any_pcurve{geometry::dim2::Line2{{0, 0}, {1, 0}, 1.0}, {}};

// Names side s of a cut. The tests pair it with the dart at the same place in the cut darts of
// Directions.
Bound side(std::size_t cut, std::size_t s) {
    return Bound{BoundTarget{{}, BoundTarget::Side{cut, s}}, any_pcurve, false};
}
Bound joint(std::size_t j) { return Bound{BoundTarget{{}, BoundTarget::Joint{j}}, any_pcurve, false}; }

NewFace loop_face(std::vector<Bound> bounds) {
    return NewFace{geometry::dim3::Plane{geometry::dim3::Frame::xyz()},
                   {},
                   NewFaceBoundary{{}, NewFaceBoundary::Loop{std::move(bounds)}}};
}

// A model whose darts are only linked along alpha_2 as each case asks.
class Darts {
public:
    Dart add() { return session_.edit().add_dart(); }
    // An ASSERT leaves only this function, so a failed link is reported but the calling test goes
    // on.
    void sew(Dart a, Dart b) { ASSERT_TRUE(session_.edit().link(Dim::Two, a, b).has_value()); }
    const model::Model& model() { return session_.model(); }

private:
    fixtures::EditSession session_;
};

// Gives the text of the refusal, or a fixed word when the call succeeded, so that error() is never
// read from a result that holds a value.
std::string refusal(const std::expected<std::vector<std::uint8_t>, BlendError>& result) {
    EXPECT_FALSE(result.has_value());
    return result ? std::string("oriented") : result.error().display();
}

TEST(OrientFaces, FacesBoundByCutSidesAreDecidedFirstAndJointsFollow) {
    Darts darts;
    const Dart r0 = darts.add(), r1 = darts.add();
    const Dart p0 = darts.add(), q0 = darts.add();
    const Dart p1 = darts.add(), q1 = darts.add();
    // Face 2 meets face 0 and face 1 only through joints.
    const Dart j0a = darts.add(), j0b = darts.add(), j2a = darts.add(), j2b = darts.add();
    const Dart j1a = darts.add(), j1b = darts.add(), j3a = darts.add(), j3b = darts.add();
    darts.sew(q0, r0);  // face 0 lies on its second darts: state 0
    darts.sew(p1, r1);  // face 1 on its first: state 1
    // Joint 0 between faces 1 and 0, joint 1 between faces 2 and 0: each
    // face's dart in use is sewn to the other face's spare dart.
    darts.sew(j0a, j2b);
    darts.sew(j0b, j2a);
    darts.sew(j1b, j3b);
    darts.sew(j1a, j3a);

    Surgery surgery;
    // Face 2 comes first, so it can only be decided in a later pass.
    surgery.new_faces.push_back(loop_face({joint(0), joint(1)}));
    surgery.new_faces.push_back(loop_face({side(0, 0), joint(0)}));
    surgery.new_faces.push_back(loop_face({side(0, 1), joint(1)}));
    // Outer entries follow new_faces and inner ones follow the bounds of that face. Swapping the
    // darts within a pair would flip the state it asks for.
    const FaceDartPairs pairs = {{{j2a, j2b}, {j3a, j3b}}, {{p0, q0}, {j0a, j0b}}, {{p1, q1}, {j1a, j1b}}};
    const Directions directions{{{r0, r1}}, {}};
    const auto states = orient_faces(darts.model(), surgery, pairs, directions, {});
    ASSERT_TRUE(states.has_value()) << states.error().display();
    // The entries follow new_faces. The second face has q0 sewn to r0 and gets 0; the third has p1
    // sewn to r1 and gets 1. The first is then reached from both: j0a is sewn to j2b and j1b to
    // j3b, both of them second darts, so the two joints agree on 0.
    EXPECT_EQ(*states, (std::vector<std::uint8_t>{0, 0, 1}));
}

TEST(OrientFaces, InsertionDartsDecideAFace) {
    Darts darts;
    const Dart inserted = darts.add(), p = darts.add(), q = darts.add();
    darts.sew(p, inserted);
    Surgery surgery;
    surgery.new_faces.push_back(loop_face({joint(0)}));
    // There is no cut here; the last argument maps joint 0 to its inserted dart. As p, the first
    // of the pair, is sewn to it, the state is 1.
    const auto states = orient_faces(darts.model(), surgery, {{{p, q}}}, Directions{}, {{0, inserted}});
    ASSERT_TRUE(states.has_value());
    EXPECT_EQ(*states, std::vector<std::uint8_t>{1});
}

TEST(OrientFaces, RefusesInconsistentPlans) {
    const std::string prefix = "the blend planned an inconsistent surgery: ";
    {
        SCOPED_TRACE("faces joined only to each other");
        Darts darts;
        const Dart a = darts.add(), b = darts.add(), c = darts.add(), d = darts.add();
        darts.sew(a, c);
        Surgery surgery;
        // Each face has the other as its one neighbour, and neither a cut side nor an insertion
        // gives a starting point, so no pass can decide them.
        surgery.new_faces.push_back(loop_face({joint(0)}));
        surgery.new_faces.push_back(loop_face({joint(0)}));
        EXPECT_EQ(refusal(orient_faces(darts.model(), surgery, {{{a, b}}, {{c, d}}}, Directions{}, {})),
                  prefix + "a new face borders nothing already oriented");
    }
    {
        SCOPED_TRACE("a reference dart sewn to neither dart of the pair");
        Darts darts;
        const Dart r = darts.add(), other = darts.add(), p = darts.add(), q = darts.add();
        // q is sewn, but to a dart other than r, so being sewn at all is not enough: the link has
        // to lead to the reference.
        darts.sew(other, q);
        Surgery surgery;
        surgery.new_faces.push_back(loop_face({side(0, 0)}));
        EXPECT_EQ(refusal(orient_faces(darts.model(), surgery, {{{p, q}}}, Directions{{{r, r}}, {}}, {})),
                  prefix + "a new face is not sewn to the neighbour it names");
    }
    {
        SCOPED_TRACE("neighbours asking for different states");
        Darts darts;
        const Dart r0 = darts.add(), r1 = darts.add(), p0 = darts.add(), q0 = darts.add();
        const Dart p1 = darts.add(), q1 = darts.add();
        darts.sew(q0, r0);  // state 0 from the first bound
        darts.sew(p1, r1);  // state 1 from the second
        Surgery surgery;
        // Either bound alone would be satisfiable. One face has a single state for its whole loop,
        // so 0 from the first and 1 from the second cannot both hold.
        surgery.new_faces.push_back(loop_face({side(0, 0), side(0, 1)}));
        EXPECT_EQ(refusal(orient_faces(darts.model(), surgery, {{{p0, q0}, {p1, q1}}}, Directions{{{r0, r1}}, {}}, {})),
                  prefix + "a new face cannot agree with all of its neighbours");
    }
}

}  // namespace
}  // namespace vorel::builders::blend::execute
