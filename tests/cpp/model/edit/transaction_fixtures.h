#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <tuple>

#include "geometry/dim3/line.h"
#include "model/edit/model_edit.h"
#include "model/model_fixtures.h"
#include "support/check.h"

// Helpers for the tests that edit a model inside a transaction.
namespace vorel::model::fixtures {

// The persistent state of two models is the same, and `after` carries
// nothing of a transaction.
inline void expect_restored(const Model& after, const Model& before) {
    EXPECT_EQ(after.topology(), before.topology());
    EXPECT_EQ(after.vertices(), before.vertices());
    EXPECT_EQ(after.edges(), before.edges());
    EXPECT_EQ(after.profiles(), before.profiles());
    EXPECT_EQ(after.faces(), before.faces());
    EXPECT_EQ(after.sheets(), before.sheets());
    EXPECT_EQ(after.solids(), before.solids());
    EXPECT_EQ(after.embedding(), before.embedding());
    EXPECT_EQ(after.revision(), before.revision());
    EXPECT_FALSE(after.has_active_transaction());
}

// The text of the internal failure that `call` ends with, or "no failure".
template <class Call>
std::string failure_text(Call&& call) {
    try {
        call();
    } catch (const support::InternalFailure& failure) {
        return failure.what();
    }
    return "no failure";
}

// Adds a triangle of six new darts: alpha_0 pairs 0-1, 2-3, 4-5 and alpha_1
// pairs 1-2, 3-4, 5-0 (offsets from the returned first dart).
inline topology::Dart add_triangle(edit::ModelEdit& edit) {
    using topology::Dart;
    using topology::Dim;
    const Dart first = edit.add_dart();
    for (int i = 1; i < 6; ++i) static_cast<void>(edit.add_dart());
    const auto d = [first](std::size_t k) { return Dart{first.value + k}; };
    for (const auto& [dim, a, b] : std::array<std::tuple<Dim, std::size_t, std::size_t>, 6>{{{Dim::Zero, 0, 1},
                                                                                             {Dim::Zero, 2, 3},
                                                                                             {Dim::Zero, 4, 5},
                                                                                             {Dim::One, 1, 2},
                                                                                             {Dim::One, 3, 4},
                                                                                             {Dim::One, 5, 0}}}) {
        EXPECT_TRUE(edit.link(dim, d(a), d(b)).has_value());
    }
    return first;
}

// Registers the vertices, edges, profile and face of the triangle at
// `first`, and a sheet on it when asked.
inline topology::FaceKey register_triangle(edit::ModelEdit& edit, topology::Dart first, bool with_sheet) {
    using topology::Dart;
    using topology::edit::EditOrigin;
    for (std::size_t k = 0; k < 6; k += 2) {
        static_cast<void>(
            edit.add_vertex_with_origin(topology::VertexAttr{Dart{first.value + k}, {}, {}}, EditOrigin::fresh()));
        static_cast<void>(
            edit.add_edge_with_origin(topology::EdgeAttr{Dart{first.value + k}, geometry::dim3::Line{}, {}},
                                      EditOrigin::fresh()));
    }
    static_cast<void>(edit.add_profile_with_origin(first, EditOrigin::fresh()));
    const auto face = edit.add_face_with_origin(topology::FaceAttr::with_pcurves(xy_plane(), first, {}, {}),
                                                EditOrigin::fresh());
    if (with_sheet) static_cast<void>(edit.add_sheet_with_origin(first, EditOrigin::fresh()));
    return face;
}

}  // namespace vorel::model::fixtures
