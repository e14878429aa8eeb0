#include "builders/removal/reseed.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/removal/preflight.h"
#include "builders/removal/removal_fixtures.h"
#include "geometry/dim3/sphere.h"

namespace vorel::builders::removal {
namespace {

using fixtures::chart_segment;
using fixtures::full_turn;
using topology::edit::EditEvent;

const topology::edit::EventLog& events_of(const model::Model& model) { return model.active_transaction()->events; }

// Plans the removal of the dim-cell at `dart` and re-seeds for it inside a
// new transaction, as the executor does before it unlinks anything.
Preflight reseed_for(model::Model& model, Dart dart, Dim dim) {
    auto preflight = Preflight::resolve(model, dart, dim);
    EXPECT_TRUE(preflight.has_value());
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    reseed_attributes(edit, preflight->removed, preflight->partners);
    return std::move(*preflight);
}

TEST(ReseedAttributes, VertexMovesToItsPartnerOrGoes) {
    auto shape = fixtures::side_by_side(1, false);
    // The vertex at (1, 1) is seeded on the column's dart 3, whose partner
    // across the column is B's dart at that corner.
    const auto top = *shape.model.get_key<model::Cell0>(Dart{3});
    const auto preflight = reseed_for(shape.model, shape.column(1), Dim::One);
    ASSERT_EQ(shape.model.vertices().get(top)->dart, preflight.partners.at(Dart{3}));
    EXPECT_EQ(preflight.partners.at(Dart{3}), Dart{shape.b_first.value + 5});
    EXPECT_TRUE(events_of(shape.model).empty());

    auto spur = fixtures::circle_with_spur(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0},
                                           chart_segment({0, 0}, {full_turn, 0}));
    const auto tip = *spur.model.get_key<model::Cell0>(Dart{3});
    (void)reseed_for(spur.model, Dart{2}, Dim::One);
    EXPECT_FALSE(spur.model.contains(tip));
    EXPECT_EQ(events_of(spur.model), (topology::edit::EventLog{EditEvent::removed(tip)}));
}

TEST(ReseedAttributes, ProfileWithoutPartnerTakesTheNextSurvivingEdgeOrGoes) {
    auto spur = fixtures::circle_with_spur(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0},
                                           chart_segment({0, 0}, {full_turn, 0}));
    // Seeded at the spur's tip: the walk 3, 2, 1 reaches the circle at its
    // third dart.
    spur.model.edit_profiles().get(spur.profile)->dart = Dart{3};
    (void)reseed_for(spur.model, Dart{2}, Dim::One);
    ASSERT_TRUE(spur.model.contains(spur.profile));
    EXPECT_EQ(spur.model.profiles().get(spur.profile)->dart, Dart{1});

    auto loop = fixtures::lone_loop(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0},
                                    chart_segment({0, 0}, {full_turn, 0}));
    (void)reseed_for(loop.model, Dart{0}, Dim::One);
    EXPECT_FALSE(loop.model.contains(loop.profile));
    const auto& log = events_of(loop.model);
    EXPECT_NE(std::ranges::find(log, EditEvent::removed(loop.profile)), log.end());
}

TEST(ReseedAttributes, ShellsAndSolidsAreRerootedOffCuts) {
    auto slit = fixtures::slit_square({false, true});
    auto& model = slit.model;
    const Dart root = slit.up(0, 1);
    const auto sheet = model.edit_sheets().insert({root, {}});
    const auto bare = model.edit_solids().insert({{}, root, std::nullopt});
    const auto listed = model.edit_solids().insert({{}, Dart{0}, std::vector<Dart>{root, Dart{5}}});
    const auto preflight = reseed_for(model, slit.up(0, 0), Dim::One);
    // The root's partner lies on the cut above the removed edge; the first
    // dart of the shell side off it and off the edge is the ring's dart 1.
    const Dart partner = *preflight.partners.at(root);
    ASSERT_TRUE(is_on_cut(model, partner));
    EXPECT_EQ(model.sheets().get(sheet)->root, Dart{1});
    EXPECT_EQ(model.solids().get(bare)->outer_shell, Dart{1});
    EXPECT_EQ(model.solids().get(bare)->inner_shells, std::nullopt);
    EXPECT_EQ(model.solids().get(listed)->outer_shell, Dart{0});
    EXPECT_EQ(model.solids().get(listed)->inner_shells, (std::vector<Dart>{Dart{1}, Dart{5}}));
}

TEST(DropPcurves, ErasesOnlyPcurvesOnRemovedDarts) {
    auto shape = fixtures::side_by_side(1, false);
    auto& model = shape.model;
    const auto b_before = *model.faces().get(shape.b);
    const auto a_count = model.faces().get(shape.a)->pcurves.size();
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    drop_pcurves(edit, DartSet{Dart{2}, Dart{3}});
    const auto& a = *model.faces().get(shape.a);
    EXPECT_EQ(a.pcurves.size(), a_count - 2);
    EXPECT_FALSE(a.pcurves.contains(Dart{2}));
    EXPECT_TRUE(a.pcurves.contains(Dart{4}));
    EXPECT_EQ(*model.faces().get(shape.b), b_before);
}

TEST(MergeRejoinedProfiles, LogsEveryOtherProfileOfTheWireOnce) {
    auto slit = fixtures::slit_square({false});
    auto& model = slit.model;
    model.start_transaction();
    model::edit::ModelEdit edit(model);
    merge_rejoined_profiles(edit, slit.profile);
    EXPECT_TRUE(events_of(model).empty());

    const auto second = model.edit_profiles().insert({Dart{5}, {}});
    merge_rejoined_profiles(edit, slit.profile);
    EXPECT_EQ(events_of(model), (topology::edit::EventLog{EditEvent::merged(slit.profile, second)}));
    // Once merged it is not logged again.
    merge_rejoined_profiles(edit, slit.profile);
    EXPECT_EQ(events_of(model).size(), 1u);
}

}  // namespace
}  // namespace vorel::builders::removal
