/*
 * Pins the codes and sentences of `RevolveError`, the way `revolve_turn` takes or refuses an
 * angle, and the distance measure that decides whether a point lies on the axis. The tests are
 * tables or single values and need no model. Exact text and exact floating-point results are
 * compared, so a changed word, code or tolerance shows up here.
 */
#include "builders/revolve/revolve_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "builders/revolve/revolve_angle.h"
#include "model/edit/model_edit_error.h"

namespace vorel::builders::revolve {
namespace {

using topology::Dart;
using topology::Dim;

// Codes run from 0 to 14 in the order of the rows, so inserting an alternative in the middle would
// shift the later ones. The arguments show how keys and darts are printed: the pair 4, 2 becomes
// `EdgeKey(4v2)`.
TEST(RevolveError, PrintsItsFixedSentences) {
    const struct {
        const char* name;
        RevolveError error;
        std::uint8_t code;
        std::string text;
    } rows[] = {
        {"non-planar", RevolveError::NonPlanarProfile{}, 0, "The provided profile is not planar"},
        {"missing edge", RevolveError::MissingEdge{{4, 2}}, 1, "Missing edge for key EdgeKey(4v2)"},
        {"missing point", RevolveError::MissingVertexPoint{Dart{5}}, 2, "Missing vertex point for dart Dart(5)"},
        {"missing curve", RevolveError::MissingEdgeCurve{Dart{6}}, 3, "Missing edge curve for dart Dart(6)"},
        {"missing face", RevolveError::MissingFace{{1, 1}}, 4, "Missing face for key FaceKey(1v1)"},
        {"not isolated", RevolveError::EdgeNotIsolated{{3, 1}}, 5,
         "Edge EdgeKey(3v1) must be isolated before it can be consumed by a full revolution"},
        {"on axis", RevolveError::EdgeOnAxis{{3, 1}}, 6,
         "Edge EdgeKey(3v1) lies on the revolution axis and sweeps no area"},
        {"corner", RevolveError::CornerOnFullTurn{{3, 1}}, 7,
         "edge EdgeKey(3v1) carries a corner, which a whole turn sweeps into a boundary"},
        {"touches axis", RevolveError::EdgeTouchesAxis{{3, 1}}, 8,
         "Edge EdgeKey(3v1) touches the revolution axis; apex faces are not supported yet"},
        {"closed cell", RevolveError::ClosedFaceCellFailed{scaffold::ClosedFaceCellError::SupportNotClosed{}}, 9,
         "failed to build the 2-cell of a boundaryless revolved face"},
        {"sew", RevolveError::SewFailed{Dart{3}, Dart{7}, Dim::Two}, 10,
         "Darts Dart(3) and Dart(7) are not sewable in dimension Two"},
        {"topology", RevolveError(model::edit::SameDart{Dart{2}}), 11, "failed to create revolved face topology"},
        {"angle", RevolveError::InvalidAngle{-std::numeric_limits<double>::infinity()}, 12,
         "revolve angle must be finite, got -inf"},
        {"no outer loop", RevolveError::FaceWithoutOuterLoop{{0, 1}}, 13,
         "Face FaceKey(0v1) has no outer loop to revolve"},
        {"across the axis", RevolveError::FaceAcrossAxis{{2, 1}}, 14,
         "Face FaceKey(2v1) turns within its plane or folds over itself about the revolution axis"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.code(), row.code);
        EXPECT_EQ(row.error.display(), row.text);
    }
}

TEST(RevolveError, KeepsTheLowerErrorItDoesNotPrint) {
    const model::edit::ModelEditError lower = model::edit::SameDart{Dart{2}};
    // A lower error passed to the constructor becomes the `TopologyFailed` alternative. Its
    // printed sentence is a fixed one that leaves out the cause, so the cause has to be read back
    // from `failure`.
    const RevolveError error(lower);
    ASSERT_TRUE(error.is<RevolveError::TopologyFailed>());
    EXPECT_EQ(error.get_if<RevolveError::TopologyFailed>()->failure.error(), lower);
}

TEST(RevolveTurn, ClampsFiniteAnglesAndRefusesTheRest) {
    constexpr double whole = 2.0 * std::numbers::pi;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows fix the limits of the clamp. Negative angles give 0, and 7, which is above 2 pi
    // (about 6.283), gives 2 pi. An angle 5e-10 short of a whole turn counts as full but keeps its
    // own value, while one 2e-9 short is not full.
    const struct {
        const char* name;
        double angle;
        // Empty when the angle is taken.
        std::string refusal;
        double turned;
        bool full;
    } rows[] = {
        {"NaN", nan, "revolve angle must be finite, got NaN", 0.0, false},
        {"negative NaN", -nan, "revolve angle must be finite, got NaN", 0.0, false},
        {"inf", inf, "revolve angle must be finite, got inf", 0.0, false},
        {"-inf", -inf, "revolve angle must be finite, got -inf", 0.0, false},
        {"-1", -1.0, "", 0.0, false},
        {"-2pi", -whole, "", 0.0, false},
        {"-0", -0.0, "", -0.0, false},
        {"1e-9", 1e-9, "", 1e-9, false},
        {"2e-9", 2e-9, "", 2e-9, false},
        {"2pi", whole, "", whole, true},
        {"7", 7.0, "", whole, true},
        {"just under 2pi", whole - 5e-10, "", whole - 5e-10, true},
        {"under 2pi", whole - 2e-9, "", whole - 2e-9, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto turn = revolve_turn(row.angle);
        if (!row.refusal.empty()) {
            ASSERT_FALSE(turn.has_value());
            EXPECT_TRUE(turn.error().is<RevolveError::InvalidAngle>());
            EXPECT_EQ(turn.error().display(), row.refusal);
            // A refused angle holds no turn, so the checks on its value must be skipped.
            continue;
        }
        ASSERT_TRUE(turn.has_value());
        EXPECT_EQ(turn->angle, row.turned);
        // Zero and negative zero compare equal, so the sign is checked apart. An input of -1 must
        // give plain zero, whereas -0.0 keeps its sign.
        EXPECT_EQ(std::signbit(turn->angle), std::signbit(row.turned));
        EXPECT_EQ(turn->full, row.full);
    }
}

TEST(AxisDistance, MeasuresToTheFootOrToTheOriginOfADegenerateAxis) {
    const geometry::Axis axis{{1.0, 1.0, 0.0}, {0.0, 0.0, 2.0}};
    // The point lies (3, 4) away from the axis across its direction, hence 5. Neither its height
    // of 7 nor the direction's length of 2 may enter the result.
    EXPECT_DOUBLE_EQ(axis_distance(axis, {4.0, 5.0, 7.0}), 5.0);
    // These two points bracket the tolerance: 5e-10 counts as on the axis and 2e-9 does not.
    EXPECT_TRUE(is_on_axis(axis, {1.0, 1.0 + 5e-10, -3.0}));
    EXPECT_FALSE(is_on_axis(axis, {1.0, 1.0 + 2e-9, -3.0}));
    // |d|^2 below 1e-18: no line, only its origin.
    const geometry::Axis point{{1.0, 1.0, 0.0}, {0.0, 0.0, 1e-10}};
    // The squared length is 1e-20. Measured to a line along z the distance would be 0; measured to
    // the origin it is 3.
    EXPECT_DOUBLE_EQ(axis_distance(point, {1.0, 1.0, 3.0}), 3.0);
}

}  // namespace
}  // namespace vorel::builders::revolve
