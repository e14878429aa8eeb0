#pragma once

#include <string>

#include <gtest/gtest.h>

#include "exchange/step/convert/read_context.h"
#include "exchange/step/part21/part21_text.h"
#include "exchange/step/schema/origin.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::exchange::step::convert::testing {

// A DATA section `data` (its first line is line 5) parsed, with a read
// context over it.
struct ReadText {
    part21::StepExchange exchange;
    ReadContext context;

    explicit ReadText(const std::string& data, double length_scale = 1.0, double angle_scale = 1.0)
        : exchange(part21::testing::parsed(part21::testing::file_with(data))),
          context{exchange, length_scale, angle_scale, 1e-6} {}
};

// The origin that refers to the instance under test: nothing in the text.
inline const schema::Origin referrer{part21::EntityId{0}, 0};

inline void expect_near(const geometry::Vector3& actual, const geometry::Vector3& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expect_near(const geometry::Point3& actual, const geometry::Point3& expected, double tolerance = 1e-12) {
    expect_near(actual - geometry::Point3{}, expected - geometry::Point3{}, tolerance);
}

}  // namespace vorel::exchange::step::convert::testing
